#include "app/ui/ServerWaitBox.h"

#include "shell/KestroApp.h"
#include "app/ui/ProgressDlg.h"
#include "platform/base/Prompt.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

const char* const kTextWaitingForServer = "Waiting for the KESTRO Server";

namespace {

constexpr int kBarId = 1003;
constexpr int kLabelId = 1004;

// Painting and the box's own buttons; timers, sockets and queued calls wait
// until the request is over.
void PumpBoxEvents() {
    constexpr long kBoxEvents = wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT;
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        loop->YieldFor(kBoxEvents);
        return;
    }
    // Before the application's loop runs (start-up): a loop for the moment.
    wxEventLoop temporary;
    wxEventLoopActivator active(&temporary);
    temporary.YieldFor(kBoxEvents);
}

} // namespace

CServerWaitBox::CServerWaitBox() = default;

CServerWaitBox::~CServerWaitBox() { Close(); }

wxDialog* CServerWaitBox::GetDialog() const { return m_box ? m_box->GetDialog() : nullptr; }

bool CServerWaitBox::Waiting(long waitedMs) {
    // A request made while the box handles events (a paint that asks the
    // server) cannot show a box of its own: it may wait the moment, no more.
    if (m_pumping) return waitedMs < kShowAfterMs;
    // The wait of the command so far: from this request's start, or from the
    // first of the requests that came one after the other since the loop's
    // last turn.
    const auto now = std::chrono::steady_clock::now();
    const auto started = now - std::chrono::milliseconds(waitedMs);
    if (!m_busy || started < m_busySince) m_busySince = started;
    m_busy = true;
    waitedMs = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now - m_busySince).count());
    if (waitedMs < kShowAfterMs) return true;
    if (!m_box) {
        auto box = std::make_unique<CProgressDlg>();
        // It may stay up through the command's later requests, which this
        // box watches itself: the server's wait hook stays as it was.
        box->m_takesServerWaits = false;
        if (!box->Create(nullptr)) return true;
        wxDialog* dlg = box->GetDialog();
        dlg->SetTitle(kTextWaitingForServer);
        if (auto* label = dynamic_cast<wxStaticText*>(dlg->FindWindow(kLabelId))) label->SetLabel(wxString());
        m_box = std::move(box);
        m_shownAfterMs = waitedMs;
        ++m_shownCount;
    }
    if (auto* bar = dynamic_cast<wxGauge*>(m_box->GetDialog()->FindWindow(kBarId))) bar->Pulse();
    m_pumping = true;
    if (m_whileShown) m_whileShown(m_box->GetDialog());
    PumpBoxEvents();
    m_pumping = false;
    if (!m_box || !m_box->m_model.TakeCancel()) return true;
    // The rest of this command gets no answer from that server either.
    SkipHostsAfterCancel(theApp.m_server, true);
    if (wxTheApp) wxTheApp->CallAfter([] { SkipHostsAfterCancel(theApp.m_server, false); });
    Close();
    return false;
}

void CServerWaitBox::Ended() {
    if (m_pumping) return;
    if (!wxTheApp || !wxEventLoopBase::GetActive()) {
        // Start-up, before the program's loop runs: each request on its own.
        m_busy = false;
        Close();
        return;
    }
    // The command's next request goes on from here; the loop's next turn
    // ends the command (and the box, unless a Cancel took it already).
    std::weak_ptr<CServerWaitBox*> self = m_self;
    wxTheApp->CallAfter([self] {
        // (not a turn of the loop: the box's own events within the command)
        if (const std::shared_ptr<CServerWaitBox*> box = self.lock(); box && !(*box)->m_pumping) {
            (*box)->m_busy = false;
            (*box)->Close();
        }
    });
}

std::string ReplyDroppedText(const std::string& host, long long capBytes) {
    return ReplyCapText(host, capBytes) +
           " (the limit of [Settings] \"Max Reply MB\"); the reply was dropped.";
}

void CServerWaitBox::ReplyDropped(const std::string& host, long long capBytes) {
    if (!m_pumping) Close();
    // At start-up the switch is on already and the failed steps are named
    // together; after a Cancel or an earlier drop this command was told.
    if (SkipsHostsAfterCancel(theApp.m_server)) return;
    SkipHostsAfterCancel(theApp.m_server, true);
    if (wxTheApp) wxTheApp->CallAfter([] { SkipHostsAfterCancel(theApp.m_server, false); });
    pv::MessageBox(ReplyDroppedText(host, capBytes), pv::MB_OK | pv::MB_ICONEXCLAMATION);
}

void CServerWaitBox::Close() {
    if (!m_box) return;
    std::unique_ptr<CProgressDlg> box = std::move(m_box);
    box->DestroyWindow();
}
