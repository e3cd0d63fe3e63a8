#pragma once
// The "Load Chart Macro" combo of the main toolbar (32933): the built-in
// default and the ".chm" files of the documents folder, a chart icon before
// each; picking one loads it (CMacroComboModel, chartwnd/MacroCombo.h).
// Messages 1025 (lParam a const char* name to show) and 1026 (reload) reach
// it through its handle. Characters typed over it (closed) start the symbol
// entry, as over the other toolbar combos, instead of picking an entry.
#include "chartwnd/MacroCombo.h"
#include "platform/ui/MessageWindow.h"

#include <wx/odcombo.h>

#include <functional>

struct MacroComboHost {
    std::function<std::vector<std::string>()> files;  // the folder's macro names
    std::function<std::string()> configured;           // the configured macro's name
    std::function<void(const std::string& name)> load; // loads a picked entry
    std::function<void(int character)> enterSymbol;    // typed characters start the symbol entry
};

class CMacroCombo : public wxOwnerDrawnComboBox {
public:
    CMacroCombo(wxWindow* parent, int id, int width, MacroComboHost host);
    ~CMacroCombo() override;
    CMacroComboModel& Model() { return m_model; }

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    wxCoord OnMeasureItem(size_t item) const override;

private:
    void Sync();
    void OnSelect(wxCommandEvent& e);
    void OnChar(wxKeyEvent& e);
    CMacroComboModel m_model;
    MacroComboHost m_host;
    pv::ui::MessageWindow m_msg;
    wxBitmap m_icon;
    bool m_syncing = false;
};
