#pragma once
// Edit Price Data (template 3612) without a window toolkit: the dialog's
// texts filled from a bar of the chart, the checks of Save, the correction
// and cache calls (built with CallBuilder: the symbol is always data, the
// prices go out with as many decimals as were typed), and Prev / Next.
// The window (EditPriceWnd.cpp) shows the texts and forwards the buttons;
// after a saved correction it reloads the chart view.
#include "chart/KestroChart.h"
#include "chartwnd/ChartDataCommands.h"

#include <functional>
#include <string>

class CKestroChart;
class CKestroServer;

// The dialog's texts of bar `bar` of frame `tf` (the split and gap-fill rule
// of the daily frame; Adj Last). False when the chart has no such bar.
bool FillEditPriceRecord(const CKestroChart& chart, int tf, int bar, EDIT_PRICE_REQUEST* out);
// The same texts from a quote record (symbol, date, time, prices, volume).
void FillEditPriceQuote(CHART_QUOTE_RECORD q, int tf, EDIT_PRICE_REQUEST* out);

// A price as typed: a whole decimal number ("12", "12.50", ".5"), at most
// 15 digits, blanks around it ignored. *decimals = the digits after the point. False for anything
// else ("12;x", "1e3", "-1", "").
bool ParseTypedPrice(const std::string& text, double* value, int* decimals);
// A volume as typed: a whole number of 0 or more, at most 15 digits.
bool ParseTypedVolume(const std::string& text, long long* value);
// A yyyy-mm-dd text of a real date; *yyyymmdd its number.
bool ParseTypedDate(const std::string& text, int* yyyymmdd);

struct EDIT_PRICE_CALLS {
    std::string fix;   // insert_quote_fix(...)
    std::string cache; // quotes_clear_interval_cache(...) or reset_cache(...)
    int kind = 0;      // server kind of both calls
};

class CEditPrice {
public:
    // The seven texts of the controls (1802, 1315, 1803-1806, 2020).
    std::string m_dateText, m_open, m_high, m_low, m_last, m_volume, m_adjLast;
    std::string m_symbol;
    int m_date = 0; // yyyymmdd of the bar
    int m_time = 0; // hhmm of the bar
    int m_timeFrame = 0;
    int m_bar = 0, m_firstBar = 0, m_lastBar = 0;
    int m_exchange = 0; // the chart data's exchange id (NULL when 0 or less)
    const CKestroChart* m_chart = nullptr;
    CKestroServer* m_server = nullptr;
    // Reloads and repaints the chart after a saved correction.
    std::function<void()> m_reload;

    // The texts of a filled bar; remembers the Date/Time text it showed.
    void Fill(const EDIT_PRICE_REQUEST& request);
    // "<< Prev" / "Next >>": one bar back or on within the shown bars.
    bool Prev();
    bool Next();

    // The checks of Save: numbers, high >= low, low <= last, open <= high,
    // a volume, and a changed 10-character date that is a real date.
    bool Validate() const;
    // The calls of a valid entry; false when the entry is not valid.
    bool BuildCalls(EDIT_PRICE_CALLS* out) const;

    enum class SaveResult { Invalid, NoChart, Refused, Saved };
    // Save: the checks ("Invalid Data" when they fail), the correction, and
    // only when the server took it, the cache call. *message says what
    // failed (Saved with a message: the cache call was refused).
    SaveResult Save(CKestroServer* server, std::string* message);
    // Save on m_server, then m_reload after a saved correction.
    SaveResult SaveAndReload(std::string* message);

    int DoModal();
    static std::function<int(CEditPrice&)> s_runner;

private:
    bool MoveTo(int bar);
    std::string m_filledDateText;
};

inline constexpr const char* kInvalidData = "Invalid Data";
