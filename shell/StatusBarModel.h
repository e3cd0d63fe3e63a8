#pragma once
// What the status bar shows that needs no live quotes: its settings and
// switches, the pane ids and their order, the texts and colours of the index
// and current-symbol panes, the list panes and the web-link panes.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Pane ids, in layout order.
namespace StatusPane {
inline constexpr int kMessage = 0;
inline constexpr int kAlert = 32975;
inline constexpr int kListCount = 136;
inline constexpr int kWorkList = 139;
inline constexpr int kCurrentSymbol = 34090;
inline constexpr int kFirstIndex = 34091; // + entry number 0..3
inline constexpr int kHomepage = 36921;
inline constexpr int kFirstWebLink = 36949; // + k, k < 100
inline constexpr int kMaxWebLinks = 100;
} // namespace StatusPane

struct STATUS_INDEX_ENTRY {
    int enabled = 0;
    std::string symbol;        // as configured
    std::string displaySymbol; // "nasdaq" (any case) shows as "NQCMP"
    std::string feedSymbol;    // as the quote source writes it
    std::string spare;
    int paneIndex = -1;
};

struct STATUS_SWITCHES {
    int alertIndicator = 1;
    int listCount = 1;
    int listPos = 0;
    int workListCount = 1;
    int currentSymbol = 0;
    int lastPrice = 0;
    int priceChange = 0;
    int volume = 0;
    int ma = 0;
};

// The four constructed entries: "I:DJI", "QQQ", "I:SPX" enabled, the fourth
// empty and disabled.
std::vector<STATUS_INDEX_ENTRY> DefaultStatusEntries();

// Normalises a configured symbol: "NASDAQ" becomes "QQQ", "spx.x" becomes
// "I:SPX" (any case); anything else stays.
std::string NormaliseStatusSymbol(const std::string& symbol);
// The shown form: "nasdaq" (any case) becomes "NQCMP".
std::string StatusDisplaySymbol(const std::string& symbol);

// Profile access of the section "Status Bar".
struct StatusProfile {
    std::function<int(const char* key, int def)> getInt;
    std::function<std::string(const char* key, const char* def)> getString;
    std::function<void(const char* key, int value)> writeInt;
    std::function<void(const char* key, const std::string& value)> writeString;
};
void LoadStatusSettings(const StatusProfile& p, STATUS_SWITCHES& s,
                        std::vector<STATUS_INDEX_ENTRY>& entries,
                        const std::function<std::string(const std::string&)>& feedSymbolOf);
void SaveStatusSettings(const StatusProfile& p, const STATUS_SWITCHES& s,
                        const std::vector<STATUS_INDEX_ENTRY>& entries);

// The current-symbol switch as the panes use it: on when any of the four
// value switches is on (the stored value is overridden).
int CurrentSymbolSwitch(const STATUS_SWITCHES& s);

// The pane ids before the index panes: 0, then the alert pane (only with
// live quotes and the switch), the list, work-list and current-symbol panes
// as their switches say.
std::vector<int> StatusLeadingPanes(const STATUS_SWITCHES& s, bool subscribe);

// A pane's colours (0x00BBGGRR as the classic colour values).
struct PaneColours {
    uint32_t text;
    uint32_t background;
};
inline constexpr uint32_t StatusRgb(int r, int g, int b) {
    return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) |
           (static_cast<uint32_t>(b) << 16);
}
// Grey when there is no last or no change, green up, dark red down.
PaneColours StatusQuoteColours(float last, float change);
inline constexpr uint32_t kWebLinkBackground = StatusRgb(166, 202, 240);

// The text of an index pane; style 1 shows the change in percent.
std::string StatusIndexText(const std::string& symbol, float last, float change, float prevClose,
                            int style);

struct STATUS_CURRENT_VALUES {
    float last = 0, change = 0, volume = 0, avgVolume = 0, volumePct = 0;
    float ma200 = 0, ma50 = 0, ma21 = 0;
    // The closes of the 199, 49 and 20 bars before the newest, kept so that
    // a live last moves the averages.
    double sum199 = 0, sum49 = 0, sum20 = 0;
};
// The current security's values from its daily bars (oldest first; volumes
// in hundreds, as stored), without a live quote: last and change of the
// newest bar, the 200-, 50- and 21-day averages over the newest bar and the
// 199, 49 and 20 before it, the newest volume and its share of the 50-day
// average volume (the 50 bars before the newest when `newestIsLive`).
STATUS_CURRENT_VALUES StatusCurrentFromBars(const std::vector<float>& closes, const std::vector<float>& volumes,
                                            bool newestIsLive);
// A live quote of the current security: a last above 0.00001 becomes the
// last with the quote's change and moves the three averages (the stored sums
// and the new last); the volume is the quote's and its share of the average
// volume is recomputed.
void StatusApplyLiveQuote(STATUS_CURRENT_VALUES* v, float last, float change, float volume);
// The current-symbol pane's text; `largeNumber` formats a volume with one
// decimal (for example "1.2M").
std::string StatusCurrentText(const std::string& symbol, const STATUS_CURRENT_VALUES& v,
                              const STATUS_SWITCHES& s,
                              const std::function<std::string(double)>& largeNumber);

// "List %d" (or "%d/%d" for a browse position) and "Wk List %d".
std::string StatusListText(int count);
std::string StatusListPosText(int position, int count);
std::string StatusWorkListText(int count);

// The first pane's width limit: 320 pixels and a quarter of the desktop.
int StatusFirstPaneWidth(int desktopWidth);

// The bookmark rows that become web-link panes: those whose "display" cell is
// "y" (any case), in order, at most 100. Returns their row numbers.
std::vector<int> StatusWebLinkRows(const std::vector<std::string>& displayCells);
