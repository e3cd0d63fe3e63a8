#pragma once
// The ticker property sheets: "Select Ticker Properties" (CTickerProp: the
// tape's format and colour pages) and "Stock Ticker Properties"
// (CSTickProp: format, ticker colours and quote colours). The pages hold
// copies: the window's properties command writes them before the sheet
// opens and reads them back on OK; Cancel keeps nothing. Pages come from
// the templates 7009, 7005, 7008 and 7006.
#include "libs/tapeline/TickerPages.h"
#include "platform/gfx/GdiTypes.h"

#include <wx/propdlg.h>

#include <vector>

class wxChoice;
class wxCheckBox;
class wxListBox;
class wxPanel;
class wxTextCtrl;
namespace pv::ui {
class ColourWell;
}

// "Format" of the tape.
class CTFormatPg {
public:
    double m_fMinTradeSize = 0;
    int m_nFormat = -1;
    int m_bShowBidAsk = 0;
    int m_bShowTrades = 0;
    int m_bShowSizeChange = 0;

    wxPanel* Make(wxWindow* book);
    void Fill();
    void Read();
    wxPanel* m_page = nullptr;
    wxChoice* m_format = nullptr;
    wxTextCtrl* m_minSize = nullptr;
    wxCheckBox *m_trades = nullptr, *m_bidAsk = nullptr, *m_sizes = nullptr;
};

// "Ticker Colors" of both sheets.
class CTColorPg {
public:
    tapeline::TickerColors m_colors;
    bool m_bModified = false;

    wxPanel* Make(wxWindow* book);
    void Fill();
    void Read();
    wxPanel* m_page = nullptr;
    pv::ui::ColourWell* Well(int id) const;
    wxChoice* m_colorCode = nullptr;
};

// "Format" of the stock ticker.
class CSTFormatPg {
public:
    int m_nFormat = 0;
    std::vector<int> m_selected;  // the caller's fields (without the symbol)
    int m_bQuoteOnRight = 0;
    int m_bSeparateLine = 0;
    int m_bFieldHeadings = 0;
    bool m_bModified = false;
    tapeline::FieldLists m_lists;

    wxPanel* Make(wxWindow* book);
    void Fill();
    void Read();
    void ShowLists();
    wxPanel* m_page = nullptr;
    wxChoice* m_format = nullptr;
    wxListBox *m_available = nullptr, *m_chosen = nullptr;
    wxCheckBox *m_right = nullptr, *m_separate = nullptr, *m_headings = nullptr;
};

// "Quote Colors" of the stock ticker: background, down background, up
// background, text, down text, up text.
class CSTQColorPg {
public:
    pv::gfx::COLORREF m_colors[6] = {0x800000, 0x000080, 0x008000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    static constexpr int kWells[6] = {7022, 7025, 7024, 7023, 7027, 7026};
    bool m_bModified = false;

    wxPanel* Make(wxWindow* book);
    void Fill();
    void Read();
    wxPanel* m_page = nullptr;
};

class CTickerProp : public wxPropertySheetDialog {
public:
    CTickerProp(const wxString& caption, wxWindow* parent);
    int ShowModal() override;
    CTFormatPg m_format;
    CTColorPg m_color;
};

class CSTickProp : public wxPropertySheetDialog {
public:
    CSTickProp(const wxString& caption, wxWindow* parent);
    int ShowModal() override;
    CSTFormatPg m_format;
    CTColorPg m_color;
    CSTQColorPg m_quote;
};
