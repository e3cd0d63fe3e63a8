#pragma once
// The windows of the annotation, trendline, stop/loss and subscriber
// dialogs. Their decisions live in the cores (AnnotationDlg.h,
// TrendlineDlg.h, StopLossDlg.h, AnnotSubscribers.h); these windows only
// show the members and hand the user's choices back.
#include <wx/dialog.h>

#include <string>

class CAddAnnDlg;
class CAddTrendDlg;
class CMsgBoxPrompt;
class CStopLossDlg;

// The control `id` of a dialog window built from its template, as a
// `Control` (null when it is missing or of another type).
template <class Control>
Control* FindDialogControl(wxWindow& w, int id) {
    return dynamic_cast<Control*>(w.FindWindow(id));
}

// Makes the dialog cores show these windows (their DoModal runners); done
// once, when the first chart view installs its commands.
void InstallAnnotationDialogs();

// Each builds its window from its template over `dlg`'s members; false when
// the template is missing. Tests drive the windows through these.
bool CreateAddAnnDlg(wxDialog& window, wxWindow* parent, CAddAnnDlg& dlg);
bool CreateAddTrendDlg(wxDialog& window, wxWindow* parent, CAddTrendDlg& dlg);
bool CreateStopLossDlg(wxDialog& window, wxWindow* parent, CStopLossDlg& dlg);
bool CreateMsgBoxPrompt(wxDialog& window, wxWindow* parent, CMsgBoxPrompt& dlg);
// Application command 34583 "Subscriber Table": the subscriber table dialog.
void RunSubscriberTable(wxWindow* parent);
