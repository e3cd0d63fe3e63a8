#pragma once
// Small shared controls: the in-place edit that ends with Enter or Escape,
// the grid that tells its parent about each cell, and the picture combo of
// glyph-library pictures.
#include "controls/ControlEventsWnd.h"

#include <wx/grid.h>
#include <wx/odcombo.h>
#include <wx/textctrl.h>

#include <functional>

namespace pv::gfx {
class Bitmap;
class GlyphLibrary;
} // namespace pv::gfx

// An edit that takes Enter and Escape before the dialog's default button and
// the main window's accelerators. Enter with a notify window sends it
// NM_RETURN; otherwise, with an end-of-entry hook (the chart view's markup
// box), Enter commits and Escape abandons; Ctrl+Enter is a line break. A
// read-only edit turns typed characters into symbol entry.
class CIEdit : public wxTextCtrl {
public:
    CIEdit(wxWindow* parent, wxWindowID id, const wxString& value = wxString(), const wxPoint& pos = wxDefaultPosition,
           const wxSize& size = wxDefaultSize, long style = 0);

    wxWindow* m_notifyWnd = nullptr;
    // The chart view's end of markup text entry (13 commits, 27 abandons).
    std::function<void(int key)> m_endMarkup;

private:
    void OnCharHook(wxKeyEvent& e);
    void OnKeyDown(wxKeyEvent& e);
    void OnChar(wxKeyEvent& e);
    // Enter and Escape as the owner wants them; false for other keys.
    bool HandleEnterEscape(wxKeyEvent& e);
};

// A grid that sends its parent the notification record of each cell event
// (EVT_CONTROL_NOTIFY): 1224 a cell was changed, 1225 the change confirmed,
// 1226 a left click with its point, 1227 a cell is about to change. Rows and
// columns count the header row and column as 0.
class CNotifyGrid : public wxGrid {
public:
    CNotifyGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

private:
    bool Notify(unsigned code, int row, int col, wxPoint at = wxPoint());
};

// An owner-drawn combo whose items are glyph-library pictures; each item's
// data is the picture's resource id. Pictures are drawn centred, their olive
// pixels leaving the background, clipped to the item.
class CBitmapCombo : public wxOwnerDrawnComboBox {
public:
    CBitmapCombo() = default;
    CBitmapCombo(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

    // The library the pictures come from (the program's glyph library when
    // not set).
    void SetLibrary(const pv::gfx::GlyphLibrary* library) { m_library = library; }
    // Appends an item showing picture `resourceId`.
    int AppendPicture(int resourceId);
    int GetPictureId(int item) const;

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    wxCoord OnMeasureItem(size_t item) const override;
    wxCoord OnMeasureItemWidth(size_t item) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, int item, int flags) const override;

private:
    bool LoadPicture(int item, pv::gfx::Bitmap& out) const;
    const pv::gfx::GlyphLibrary* m_library = nullptr;
    std::vector<int> m_ids;
    wxDECLARE_DYNAMIC_CLASS(CBitmapCombo);
};
