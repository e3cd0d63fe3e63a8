#pragma once
// "Quote Server Connection": the choice between the maker's delayed quotes
// (server polling) and the quote feed client.
#include <wx/dialog.h>

#include <string>

class CQuoteServerDlg : public wxDialog {
public:
    static constexpr int kDelayed = 2145;
    static constexpr int kFeed = 2146;
    static constexpr int kFeedState = 2147;  // the feed connections' state

    CQuoteServerDlg() = default;
    // Builds the dialog from its template with the button of `feed` checked.
    bool CreateFromTemplate(wxWindow* parent, int feed);
    // The line under the buttons that tells how the feed is connected (empty
    // when the feed is not the running source).
    void SetFeedState(const std::string& text);
    std::string GetFeedState() const;
    // Whether "DTN IQFeed" is checked.
    int FeedChecked() const;
    // Runs it; -1 on Cancel, else whether the feed was chosen.
    static int Choose(wxWindow* parent, int feed, const std::string& feedState = std::string());
};

// The Edit menu's "Quote Server" command: the dialog with [Settings] "QS
// DTN"; a changed choice is written and the user told to restart, since the
// quote hub's mode is chosen at start-up only.
void RunQuoteServerCommand(wxWindow* parent);
