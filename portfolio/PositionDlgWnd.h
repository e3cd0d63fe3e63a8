#pragma once
// The position monitor's dialogs: Add Position (the Add Trade command) and
// the "Position Properties" sheet with its General, Colors and Rebalance
// pages. Both work on copies: the caller fills them and takes the values
// back on OK; the Rebalance button acts at once through a callback.
#include "portfolio/PMonitorCore.h"

#include <wx/dialog.h>
#include <wx/propdlg.h>

#include <array>
#include <functional>
#include <string>

class wxChoice;
class wxComboBox;
class wxListBox;
class wxRadioButton;
class wxSpinCtrl;
class wxTextCtrl;

namespace pv::ui {
class ColourWell;
}

namespace pv::portfolio {

// Control ids of the dialogs.
namespace pmdlg {
constexpr int kShares = 1310, kSymbol = 1001, kTransaction = 1889, kCommission = 2140, kPrice = 2143;
constexpr int kRowsEdit = 1348, kName = 1083, kCostMode0 = 1490, kCostMode1 = 1491, kCostMode2 = 1494;
constexpr int kColorType = 1492, kBackWell = 1040, kForeWell = 1493, kBasis = 1538;
constexpr int kCash = 2170, kRoundShares = 1310 + 10000, kRebalance = 2167;
} // namespace pmdlg

class CAddPosDlg : public wxDialog {
public:
    CAddPosDlg(wxWindow* parent, const TradeRequest& preset);
    TradeRequest Values() const;

private:
    wxTextCtrl* m_shares = nullptr;
    wxTextCtrl* m_symbol = nullptr;
    wxChoice* m_transaction = nullptr;
    wxTextCtrl* m_commission = nullptr;
    wxTextCtrl* m_price = nullptr;
};

struct PositionPropValues {
    int rows = 52;
    int costMode = 0;
    std::string name;
    std::array<Colour, 8> colours{};  // Positive, Negative, Unchanged, Totals: back, fore
    int basis = 0;
    std::string cash;
    std::string roundShares = "100";
};

class CPositionProp : public wxPropertySheetDialog {
public:
    CPositionProp(wxWindow* owner, const PositionPropValues& values,
                  std::function<void(double cash, long roundShares)> rebalance);
    PositionPropValues Values() const;
    // The colour type shown in the wells (0..3).
    void SelectColourType(int type);

private:
    void ShowColourType();
    void OnRebalance();
    PositionPropValues m_values;
    std::function<void(double, long)> m_rebalance;
    wxSpinCtrl* m_rows = nullptr;
    wxRadioButton* m_mode[3] = {};
    wxTextCtrl* m_name = nullptr;
    wxListBox* m_colourType = nullptr;
    pv::ui::ColourWell* m_back = nullptr;
    pv::ui::ColourWell* m_fore = nullptr;
    wxChoice* m_basis = nullptr;
    wxTextCtrl* m_cash = nullptr;
    wxTextCtrl* m_round = nullptr;
};

// The Rebalance button's reading of its texts: commas removed, the leading
// number (cash) and the leading whole number (round shares).
void ReadRebalanceTexts(const std::string& cashText, const std::string& roundText, double& cash, long& round);

} // namespace pv::portfolio
