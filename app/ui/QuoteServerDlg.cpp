/*
 * Asks whether quotes come delayed or from the feed, and keeps the answer in the "QS DTN" setting.
 * RunQuoteServerCommand reads the setting and the link state, Choose shows them in a modal dialog,
 * and only a changed choice is written back.
 */
#include "app/ui/QuoteServerDlg.h"

#include "shell/KestroConfig.h"
#include "platform/base/Prompt.h"
#include "platform/ui/DialogTemplate.h"
#include "quotes/QuoteHub.h"
#include "res/Resources.h"

#include <wx/radiobut.h>
#include <wx/stattext.h>

bool CQuoteServerDlg::CreateFromTemplate(wxWindow* parent, int feed) {
    res::LoadResources();
    if (!pv::ui::LoadDialogTemplate(this, parent, "3726"))
        return false;
    if (auto* button = dynamic_cast<wxRadioButton*>(FindWindow(feed ? kFeed : kDelayed)))
        button->SetValue(true);
    return true;
}

void CQuoteServerDlg::SetFeedState(const std::string& text) {
    if (auto* label = dynamic_cast<wxStaticText*>(FindWindow(kFeedState)))
        label->SetLabel(pv::ui::FromCp(text));
}

std::string CQuoteServerDlg::GetFeedState() const {
    const auto* label = dynamic_cast<const wxStaticText*>(FindWindow(kFeedState));
    return label ? pv::ui::ToCp(label->GetLabel()) : std::string();
}

int CQuoteServerDlg::FeedChecked() const {
    const auto* button = dynamic_cast<const wxRadioButton*>(FindWindow(kFeed));
    return button && button->GetValue() ? 1 : 0;
}

// Answers 1 for the feed and 0 otherwise; -1 means that the template did not load or the dialog
// closed without OK, so callers must test for a negative before using it.
int CQuoteServerDlg::Choose(wxWindow* parent, int feed, const std::string& feedState) {
    CQuoteServerDlg dlg;
    if (!dlg.CreateFromTemplate(parent, feed))
        return -1;
    dlg.SetFeedState(feedState);
    dlg.CentreOnParent();
    if (dlg.ShowModal() != wxID_OK)
        return -1;
    return dlg.FeedChecked();
}

void RunQuoteServerCommand(wxWindow* parent) {
    // Any nonzero setting counts as 1, so a stored 5 with the feed chosen again is no change and
    // stays 5.
    const int current = g_config.GetProfileInt("Settings", "QS DTN", 0) ? 1 : 0;
    const FeedLink link = g_pQuoteFactory ? g_pQuoteFactory->GetFeedLink() : FeedLink::None;
    const int chosen = CQuoteServerDlg::Choose(parent, current, FeedLinkText(link));
    if (chosen < 0 || chosen == current)
        return;
    g_config.WriteProfileInt("Settings", "QS DTN", chosen);
    pv::MessageBox("Restart Kestro to connect to new Quote Server", pv::MB_OK | pv::MB_ICONINFORMATION);
}
