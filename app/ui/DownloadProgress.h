#pragma once
// "Downloading Updates": the progress window of the program and user-file
// updates. It works as the program's progress box does, with its own
// template, a line above the bar that names the file being received, and a
// bar moved to a position (not stepped). Cancel raises the flag and closes
// the window; the update notices the flag at its next check and ends the run.
#include "shell/Updates.h"
#include "app/ui/ProgressDlg.h"

#include <memory>
#include <string>

class CDownloadProgress : public CProgressDlg, public IUpdateProgress {
public:
    CDownloadProgress();

    // Made from its template with `parent`'s safe owner disabled, the range
    // set to 0-100; null when the window cannot be made.
    static std::unique_ptr<CDownloadProgress> Make(wxWindow* parent);

    // Pumps, moves the bar and updates the percentage.
    void SetPos(int position) override;
    // Pumps, then reports (and clears) the Cancel flag.
    bool CheckCancelButton() override { return CProgressDlg::CheckCancelButton(); }
    // The line above the bar.
    void SetText(const std::string& text) override;
    std::string GetText() const;

protected:
    void OnCancel() override;
};
