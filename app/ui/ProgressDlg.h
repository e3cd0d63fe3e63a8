#pragma once
// The one generic progress box: a bar, a percentage and a Cancel button,
// shown while a long loop runs on the user-interface thread. Each step pumps
// the pending events, so Cancel, painting and the rest of the program keep
// answering; the owner window stays disabled meanwhile. Cancel (the button,
// Enter, Escape or the close box) only raises a flag that the next
// CheckCancelButton reports once.
#include "platform/base/ProgressModel.h"

#include <type_traits>

#include <wx/window.h>
#include <wx/weakref.h>

#include <cstdint>
#include <functional>
#include <string>

class wxDialog;
class wxGauge;
class wxStaticText;
class wxWindow;

class CProgressDlg {
public:
    // `captionId` names the caption in the string table; 0 means 120.
    explicit CProgressDlg(unsigned captionId = 0);
    virtual ~CProgressDlg();
    CProgressDlg(const CProgressDlg&) = delete;
    CProgressDlg& operator=(const CProgressDlg&) = delete;

    // Disables the safe owner of `parent` (the top-level window above it,
    // or the application's main window) and shows the box. False, with the
    // owner as it was, when the box cannot be made.
    bool Create(wxWindow* parent);
    // 32-bit bounds; the control's answer (the previous range packed as the
    // classic control does, lower in the low word).
    int SetRange(int lower, int upper);
    int SetStep(int step);
    // Pumps, steps the bar, updates the label; returns the position before.
    int StepIt();
    // Pumps, then reports (and clears) the Cancel flag.
    bool CheckCancelButton();
    void PumpMessages();
    // Re-enables the owner (when this box disabled it) and destroys the box.
    bool DestroyWindow();

    wxDialog* GetDialog() const { return m_dlg; }
    std::string GetLabelText() const;
    // Presses Cancel as the button (or Enter, Escape, the close box) does.
    void PressCancel() { OnCancel(); }

    unsigned m_captionId = 120;
    CProgressModel m_model;
    // Whether server calls made while the box shows wait through it (set
    // before Create); the server wait box's own box does not, its requests
    // being watched by the wait box itself.
    bool m_takesServerWaits = true;
    bool m_ownerDisabled = false;
    // The server's wait hook while the box shows (restored when it goes).
    std::function<bool()> m_previousWait;
    bool m_waitInstalled = false;

protected:
    // A progress window of another template: its name, the bar's and the
    // percentage label's control ids; `captionFromTable` sets the title from
    // the caption id (else the template's title stays).
    struct Template {
        const char* name;
        int barId;
        int labelId;
        bool captionFromTable;
    };
    explicit CProgressDlg(const Template& layout);
    // Cancel: raises the flag (the window stays).
    virtual void OnCancel() { m_model.RaiseCancel(); }
    // Pumps, moves the bar to `position` and updates the label for it.
    void MoveTo(int position);

private:
    void UpdateLabel(int64_t position);
    void UpdateBar();

    Template m_template{"119", 1003, 1004, true};

    wxDialog* m_dlg = nullptr;
    wxGauge* m_bar = nullptr;
    wxStaticText* m_label = nullptr;
    wxWeakRef<wxWindow> m_owner;
};
