#pragma once
// The owner-drawn lists: the three-state check list of server filters, the
// banded and columned list box, and the editable list with the program's
// additions (modified flag, continuous entry, deleting every selected row,
// notifications to the parent).
#include "controls/ControlEventsWnd.h"
#include "controls/ListControls.h"

#include <wx/editlbox.h>
#include <wx/vlbox.h>

#include <functional>
#include <string>
#include <vector>

// Rows of server filters, each with a picture of its state (blank, check
// mark, cross; bitmap 3568) that a click on it or Space cycles. A change by the user sends
// the parent a wxEVT_COMMAND of code 40 (EVT_CHECKLIST_STATE); Space then also
// a wxEVT_LISTBOX.
wxDECLARE_EVENT(EVT_CHECKLIST_STATE, wxCommandEvent);

class CGraphicCheckList : public wxVListBox {
public:
    CGraphicCheckList(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = 0);

    // The text of a filter id (the server's filter names).
    std::function<std::string(std::uint32_t)> m_filterName;

    int AddRow(std::uint32_t filterId, int state);
    // Empties the list.
    void ClearRows();
    int GetCheckState(int row) const;
    void SetCheckState(int row, int state);
    std::uint32_t GetFilterId(int row) const;
    int GetRowHeight() const { return m_rowHeight; }
    int GetPictureWidth() const { return m_pictureWidth; }

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    wxCoord OnMeasureItem(size_t n) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;

private:
    void Advance(int row);
    void NotifyStateChanged();
    controls::CHECK_HIT Hit(wxPoint p) const;
    std::vector<controls::CHECK_ROW> m_rows;
    int m_rowHeight = 18;
    int m_textHeight = 0;
    int m_pictureWidth = 0;   // of one picture of bitmap 3568
    int m_pictureHeight = 0;
};

// An owner-drawn list with its own colours, colour bands by row, tab-separated
// columns of fixed widths, Ctrl+C copying every row, and symbol entry on a
// typed letter.
class CIListBox : public wxVListBox {
public:
    CIListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0);

    void SetRows(std::vector<std::string> rows);  // Windows-1252 text
    const std::vector<std::string>& GetRows() const { return m_rows; }
    void SetSelectionColors(const wxColour& background, const wxColour& text);

    controls::LIST_BANDS m_bands;
    int m_columnCount = 0;
    std::vector<int> m_columnWidths;

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    wxCoord OnMeasureItem(size_t n) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;

private:
    void CopyRows() const;
    std::vector<std::string> m_rows;
    wxColour m_background;
    wxColour m_text;
};

// The toolkit's editable list with the program's additions.
class CIListBoxEditor : public wxEditableListBox {
public:
    CIListBoxEditor(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~CIListBoxEditor() override;
    controls::CIListBoxEditorCore m_core;

    // Deletes the selected rows (every one of a multiple selection).
    bool DeleteSelection();

private:
    int FirstSelected() const;
    bool DeleteRow(int row);
    int m_editing = -1;
    wxString m_oldText;
    bool m_newItem = false;
};
