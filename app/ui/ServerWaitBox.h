#pragma once
// The box of a server request that keeps the window waiting: once a request
// has waited kShowAfterMs without an answer, the progress box shows with
// Cancel over the main window (which stays disabled meanwhile). Cancel ends
// the request at once, and every further request of the same command to that
// server fails at once too, until the program is back in its event loop.
// The request itself stays synchronous; only painting and the box's own input
// are handled while it waits (no timers, so nothing starts another request).
// A reply over the size cap ends its request the same way: the user is told
// once, and the rest of the command does not ask that server again.
// A command of many short requests (a list sent to the server a batch at a
// time) keeps the window waiting as one long request does: the wait counts
// from the first request that followed the last turn of the event loop, and
// the box, once shown, stays until the loop turns again.
#include "server/ServerWait.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class CProgressDlg;
class wxDialog;

class CServerWaitBox : public IServerWaitWatch {
public:
    static constexpr long kShowAfterMs = 1500;

    CServerWaitBox();
    ~CServerWaitBox() override;
    CServerWaitBox(const CServerWaitBox&) = delete;
    CServerWaitBox& operator=(const CServerWaitBox&) = delete;

    bool Waiting(long waitedMs) override;
    void Ended() override;
    void ReplyDropped(const std::string& host, long long capBytes) override;

    // The box while it shows (null otherwise).
    wxDialog* GetDialog() const;
    // How long the request had waited when the box last showed, and how
    // often it showed.
    long m_shownAfterMs = -1;
    int m_shownCount = 0;
    // Called at each wait while the box shows, before its events are handled
    // (tests act there as a user would).
    std::function<void(wxDialog* box)> m_whileShown;

private:
    void Close();

    std::unique_ptr<CProgressDlg> m_box;
    bool m_pumping = false;
    // The requests since the event loop last turned: when the first began,
    // and whether one has ended with no turn since (the next one goes on
    // from there).
    std::chrono::steady_clock::time_point m_busySince;
    bool m_busy = false;
    // Lets the loop's turn after the last request find the box still there.
    std::shared_ptr<CServerWaitBox*> m_self = std::make_shared<CServerWaitBox*>(this);
};

// The caption of the box.
extern const char* const kTextWaitingForServer;
// The message of a reply dropped at the cap ("%s": ReplyCapText).
std::string ReplyDroppedText(const std::string& host, long long capBytes);
