#include "app/ui/ServerWaitBox.h"

#include "app/KestroApp.h"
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
    if (waitedMs < kShowAfterMs) return true;
    if (!m_box) {
        auto box = std::make_unique<CProgressDlg>();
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
    if (!m_pumping) Close();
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
