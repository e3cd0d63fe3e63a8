#pragma once
// Dialogs built from the XRC templates of res/: positions and sizes in dialog
// units as the templates give them, then scaled where the desktop's widgets
// need more room than the template allows, so nothing is ever clipped.
// Data exchange binds controls to member variables (text as Windows-1252
// bytes, flags, selection indexes) through validators.
#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/geometry.h>
#include <wx/validate.h>

#include <string>
#include <vector>

namespace pv::ui {

// Loads the template `name` into `dlg` (a dialog object not yet created) and
// fits it. False when the template does not exist.
bool LoadDialogTemplate(wxDialog* dlg, wxWindow* parent, const char* name);

// Scales the positions and sizes of the direct children of `w` (and its
// client size) by the smallest factors per axis, at least 1, that give every
// child its best size. Labels, buttons and check boxes are measured across
// and down; edit fields, lists and combo boxes only down. Returns the
// factors used.
wxPoint2DDouble FitTemplateLayout(wxWindow* w);

// A text member (Windows-1252 bytes) exchanged with a text control, an
// editable combo box's text, or a label.
class TextExchange : public wxValidator {
public:
    explicit TextExchange(std::string* value) : m_value(value) {}
    wxObject* Clone() const override { return new TextExchange(*this); }
    bool TransferToWindow() override;
    bool TransferFromWindow() override;
    bool Validate(wxWindow*) override { return true; }

private:
    std::string* m_value;
};

// An int member (0/1) exchanged with a check box.
class CheckExchange : public wxValidator {
public:
    explicit CheckExchange(int* value) : m_value(value) {}
    wxObject* Clone() const override { return new CheckExchange(*this); }
    bool TransferToWindow() override;
    bool TransferFromWindow() override;
    bool Validate(wxWindow*) override { return true; }

private:
    int* m_value;
};

// Windows-1252 bytes to a toolkit string and back.
wxString FromCp(const std::string& text);
std::string ToCp(const wxString& text);
// Each text (Windows-1252 bytes) as a toolkit string, in order.
wxArrayString FromCpList(const std::vector<std::string>& texts);
// A path of the file system to a toolkit string and back. A path is the
// system's own bytes (UTF-8, as the environment and the file choosers give
// it), never Windows-1252 text: a folder or file named with a character
// outside ASCII must reach the system as it is named there. FromPath shows
// bytes that are not UTF-8 (a name written as Windows-1252) as Windows-1252.
wxString FromPath(const std::string& path);
std::string ToPath(const wxString& path);

} // namespace pv::ui
