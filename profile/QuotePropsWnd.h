#pragma once
// The "Quote Properties" sheet of the stock profile: pages "Format" (the
// quote line's fields and alignment), "Colors" (its six colours, and two
// "(-Tick)" wells that are shown but not used) and "Custom Links" (the CIK,
// FIGI and CUSIP link templates). "Apply" hands the format and colours to
// the owner at once; OK hands everything back through Values().
#include "profile/QuoteLine.h"
#include "profile/QuoteProps.h"

#include <wx/propdlg.h>

#include <array>
#include <functional>
#include <string>

class wxListBox;
class wxChoice;
class wxColourPickerCtrl;
class wxTextCtrl;

struct QUOTE_PROPS {
    // Background, Text, Up Backgrnd, Up Text, Up Text (-Tick), Down Backgrnd,
    // Down Text, Dn Text (-Tick).
    std::array<uint32_t, 8> colours{};
    std::vector<int> fields;
    int alignment = 0;
    std::string cikLink, figiLink, cusipLink;
};
// The sheet's values from the quote line's style and the templates.
QUOTE_PROPS PropsFromStyle(const profile::QUOTE_LINE_STYLE& style, const std::string& cik, const std::string& figi,
                           const std::string& cusip);
// The quote line's style from the sheet (the "(-Tick)" wells not taken).
void StyleFromProps(const QUOTE_PROPS& props, profile::QUOTE_LINE_STYLE* style);

class CSnapProp : public wxPropertySheetDialog {
public:
    enum {
        kAvailable = 1430, kChosen = 1095, kAdd = 1099, kInsert = 1105, kRemove = 1100, kAlignment = 1461,
        kCikEdit = 2205, kCusipEdit = 2206, kFigiEdit = 1310, kRestore = 2204
    };
    static constexpr int kWellIds[8] = {1311, 1307, 1312, 1313, 1314, 1316, 1440, 1441};

    CSnapProp(wxWindow* parent, const QUOTE_PROPS& initial);
    QUOTE_PROPS Values() const;
    // Apply: the owner takes the values (format and colours).
    std::function<void(const QUOTE_PROPS&)> m_onApply;

private:
    void FillLists();
    void UpdateButtons();
    std::vector<int> Selected(wxListBox* list) const;

    profile::CQuoteFieldChoice m_choice;
    wxListBox* m_available = nullptr;
    wxListBox* m_chosen = nullptr;
    wxChoice* m_alignment = nullptr;
    std::array<wxColourPickerCtrl*, 8> m_wells{};
    wxTextCtrl* m_cik = nullptr;
    wxTextCtrl* m_figi = nullptr;
    wxTextCtrl* m_cusip = nullptr;
};
