#pragma once
// Fakes around the monitor core: a quote hub that hands out records it owns,
// the host, the view, the dialogs, the clipboard and the progress box.
#include "libs/pricewall/PricewallCore.h"
#include "platform/base/EventLoop.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace pricewall_test {

// A hub: answers WM_QF_SUBSCRIBE with a record per symbol (symbols in
// `unknown` are refused), counts subscriptions, and posts changes.
class FakeHub : public pv::MessageTarget {
public:
    explicit FakeHub(pv::EventLoop* loop = nullptr) : pv::MessageTarget(loop) {}
    ~FakeHub() override { DestroyTarget(); }
    pv::LRESULT WndProc(pv::UINT message, pv::WPARAM wParam, pv::LPARAM lParam) override;
    RTQUOTE& Quote(const std::string& symbol);
    // Sets last (and change from a previous close of 100) and posts the change.
    void Post(pv::HWND to, const std::string& symbol);
    std::map<std::string, int> subscribes, unsubscribes;
    int unsubscribeAll = 0;
    std::set<std::string> unknown;

private:
    std::map<std::string, std::unique_ptr<RTQUOTE>> m_quotes;
};

// A quote with last, change and volume.
RTQUOTE MakeQuote(const std::string& symbol, float last, float change, float volume, float prevClose = 100);

struct Notification {
    unsigned code;
    int alarmType = -1;
    std::string text;
};

class FakeNotify : public IPricewallNotify {
public:
    pv::LRESULT Notify(pv::NMHDR& record) override;
    void Char(unsigned ch, unsigned, unsigned) override { chars.push_back(ch); }
    void OpenChart(const std::string& s) override { charts.push_back(s); }
    std::vector<unsigned> Codes() const;
    std::vector<Notification> notes;
    std::vector<unsigned> chars;
    std::vector<std::string> charts;
    std::function<void(pv::NMHDR&)> onNotify;
};

class FakeView : public IPricewallView {
public:
    void RecalcLayout() override { ++layouts; }
    void InvalidateCell(const CQuoteCell* c) override { cells.push_back(c); }
    void InvalidateAll() override { ++all; }
    void OpenEditor(const std::string& text, bool selectAll) override {
        editorText = text;
        editorSelectAll = selectAll;
        editorOpen = true;
    }
    void CloseEditor() override { editorOpen = false; }
    int layouts = 0, all = 0;
    std::vector<const CQuoteCell*> cells;
    std::string editorText;
    bool editorSelectAll = false, editorOpen = false;
};

class FakeDialogs : public IPricewallDialogs {
public:
    bool AskFile(const FileDialogRequest& r, std::string& path, int& filter) override {
        requests.push_back(r);
        if (answers.empty()) return false;
        path = answers.front();
        answers.pop_front();
        filter = 0;
        return true;
    }
    void Message(const std::string& text, int) override { messages.push_back(text); }
    std::deque<std::string> answers;
    std::vector<FileDialogRequest> requests;
    std::vector<std::string> messages;
};

class FakeClipboard : public IPricewallClipboard {
public:
    bool HasText() override { return !text.empty(); }
    bool GetText(std::string& t) override {
        if (locked) return false;
        t = text;
        return true;
    }
    bool SetText(const std::string& t) override {
        text = t;
        return true;
    }
    std::string text;
    bool locked = false;
};

// A progress box whose steps run a callback (the messages a real one lets
// through) and whose Cancel answers once at a given step.
class FakeProgress : public IPricewallProgress {
public:
    void Begin(const std::string& c, int, int) override { captions.push_back(c); }
    void SetPos(int p) override {
        positions.push_back(p);
        if (onStep) onStep();
    }
    bool TestCancel() override { return cancelAt >= 0 && ++tests > cancelAt; }
    void End() override { ++ends; }
    std::vector<std::string> captions;
    std::vector<int> positions;
    std::function<void()> onStep;
    int cancelAt = -1, tests = 0, ends = 0;
};

// A monitor on a fake loop, with every fake attached and a hub set.
struct MonitorFixture {
    MonitorFixture();
    ~MonitorFixture();
    pv::FakeEventLoop loop;
    FakeHub hub{&loop};
    FakeNotify notify;
    FakeView view;
    FakeDialogs dialogs;
    FakeClipboard clipboard;
    FakeProgress progress;
    std::unique_ptr<CPricewallCore> m;
    // Symbols of list `col` in its shown order.
    std::vector<std::string> Shown(int col = 0) const;
    // A scratch folder of the test's own.
    std::string Dir() const;
};

} // namespace pricewall_test
