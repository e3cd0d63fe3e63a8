#pragma once
// A colour well: a button showing a colour that opens the colour chooser
// when pressed and reports the choice with a wxEVT_COLOURPICKER_CHANGED
// event (only when the colour changed). The event starts at the well and
// goes up to its parent and the windows above, so a handler bound on the
// well and one bound on its page both see it.
#include <wx/button.h>
#include <wx/colour.h>

#include <functional>

namespace pv::ui {

class ColourWell : public wxButton {
public:
    ColourWell(wxWindow* parent, wxWindowID id, const wxColour& colour, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxSize(40, 22));

    const wxColour& GetColour() const { return m_colour; }
    void SetColour(const wxColour& colour);
    // Takes a choice as the chooser would give it and reports a change.
    void Choose(const wxColour& colour);

    // The chooser a press opens: true with the chosen colour, false when
    // cancelled. The toolkit's colour dialog unless replaced.
    std::function<bool(wxColour& colour)> m_chooser;

private:
    void Paint();
    wxColour m_colour;
};

} // namespace pv::ui
