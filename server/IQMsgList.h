#pragma once
// Bounded, thread-safe list of the text lines the program exchanges with its
// servers (calls sent, logon starts, transport errors, raw feed lines). Off
// until Enable(1). Writers check IsEnabled() before building a line; the main
// frame drains it with TakeMessages. Lines never carry a password or a
// session id: callers log call texts and error texts only, never URLs or
// bodies.
#include <mutex>
#include <string>
#include <vector>

class CIQMsgList {
public:
    CIQMsgList() = default;
    virtual ~CIQMsgList();

    CIQMsgList(const CIQMsgList&) = delete;
    CIQMsgList& operator=(const CIQMsgList&) = delete;

    // Appends `text` when it is not empty and returns the index it was stored
    // at (0 when nothing was stored); then, when more than limit + 10 lines
    // are held, drops the oldest so that exactly `limit` remain.
    int AddMessage(const char* text);
    int AddMessage(const std::string& text) { return AddMessage(text.c_str()); }
    int IsEnabled();
    void Enable(int flag);
    // Appends every stored line, oldest first, to *out and empties the list.
    void TakeMessages(std::vector<std::string>* out);

    void SetLimit(int limit);
    int GetLimit();

private:
    int m_enabled = 0;
    int m_limit = 0;
    std::vector<std::string> m_messages;
    std::mutex m_lock;
};
