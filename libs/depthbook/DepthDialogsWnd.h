#pragma once
// The level II window's dialogs on the toolkit, from the library's own
// templates (depthbook.xrc): the property sheet "Market Maker Properties"
// with the colour page (dialog 8001) and the exchange-column page (8002),
// and "Edit Market Watch List" (8003). Each works on its model
// (DepthDialogs.h); the window takes the values back only on OK.
#include "libs/depthbook/DepthDialogs.h"

#include <wx/dialog.h>
#include <wx/odcombo.h>
#include <wx/panel.h>
#include <wx/propdlg.h>

#include <list>
#include <string>
#include <vector>

class CMarketBook;
class wxListBox;
class wxStaticText;
class wxTextCtrl;

// A drop-down list of colours, one colour per item, drawn as a swatch.
class CColorComboBox : public wxOwnerDrawnComboBox {
public:
    CColorComboBox() = default;
    void AddColor(pv::gfx::COLORREF c);
    // Selects the first item of that colour, or none.
    void SelectColor(pv::gfx::COLORREF c);
    // The selected colour, or -1 when none is selected.
    long GetSelectedColor() const;

    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    wxCoord OnMeasureItem(size_t item) const override;
    wxCoord OnMeasureItemWidth(size_t item) const override;

private:
    std::vector<pv::gfx::COLORREF> m_colors;
    wxDECLARE_DYNAMIC_CLASS(CColorComboBox);
};

// "Colors": the ten items and their colours, with a sample.
class CColorPage : public wxPanel {
public:
    CColorPage(wxWindow* parent, const CMarketBook& book);
    CColorPageModel m_model;

    // Shows the model's current item in the controls.
    void ShowItem();

private:
    void ShowSample();
    wxListBox* m_items = nullptr;
    CColorComboBox* m_fore = nullptr;
    CColorComboBox* m_back = nullptr;
    wxStaticText* m_sample = nullptr;
    wxFont m_bodyFont;
    wxFont m_headerFont;
};

// "Exchange Format": the columns of the exchange rows.
class CExchPage : public wxPanel {
public:
    CExchPage(wxWindow* parent, const CMarketBook& book);
    CExchPageModel m_model;

private:
    void Rebuild();
    std::vector<int> Selections(wxListBox* list) const;
    wxListBox* m_available = nullptr;
    wxListBox* m_chosen = nullptr;
};

// "Market Maker Properties".
class CMarketPropertySheet : public wxPropertySheetDialog {
public:
    CMarketPropertySheet(wxWindow* parent, const CMarketBook& book);
    const CColorPageModel& Colors() const { return m_colors->m_model; }
    const CExchPageModel& Columns() const { return m_columns->m_model; }
    CColorPage* ColorPage() const { return m_colors; }
    CExchPage* ExchPage() const { return m_columns; }

private:
    CColorPage* m_colors = nullptr;
    CExchPage* m_columns = nullptr;
};

// "Edit Market Watch List".
class CWatchListDlg : public wxDialog {
public:
    CWatchListDlg(const std::list<std::string>& list, wxWindow* parent);
    // The ids after OK.
    std::list<std::string> m_list;

private:
    void Rebuild(int select);
    CWatchListModel m_model;
    wxTextCtrl* m_edit = nullptr;
    wxListBox* m_box = nullptr;
};
