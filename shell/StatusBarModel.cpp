/*
 * Holds the status bar's logic without drawing anything: which panes appear, what text and colours
 * they carry, and how the settings are read and written. LoadStatusSettings fills the switches and
 * four index entries from a profile, and SaveStatusSettings writes them back under the same keys.
 * The switches then decide the panes in StatusLeadingPanes and the parts of StatusCurrentText.
 * Values for the current symbol start in StatusCurrentFromBars, which also keeps partial sums so
 * that StatusApplyLiveQuote can refresh the averages without the bars.
 */
#include "shell/StatusBarModel.h"

#include "platform/base/Symbols.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

// Always gives four entries, the number LoadStatusSettings indexes; the fourth stays as its type
// initialises it.
std::vector<STATUS_INDEX_ENTRY> DefaultStatusEntries() {
    std::vector<STATUS_INDEX_ENTRY> e(4);
    e[0].enabled = 1;
    e[0].symbol = "I:DJI";
    e[1].enabled = 1;
    e[1].symbol = "QQQ";
    e[2].enabled = 1;
    e[2].symbol = "I:SPX";
    return e;
}

// Maps two aliases, in any letter case, to the symbols the entries use; anything else passes
// unchanged.
std::string NormaliseStatusSymbol(const std::string& symbol) {
    if (strcasecmp(symbol.c_str(), "NASDAQ") == 0)
        return "QQQ";
    if (strcasecmp(symbol.c_str(), "spx.x") == 0)
        return "I:SPX";
    return symbol;
}

std::string StatusDisplaySymbol(const std::string& symbol) {
    if (strcasecmp(symbol.c_str(), "nasdaq") == 0)
        return "NQCMP";
    return symbol;
}

// The values already in `entries` serve as defaults for missing keys, so call it with the panes'
// present state. Fewer than four entries are replaced as a whole by the defaults; entries past the
// fourth are left alone.
void LoadStatusSettings(const StatusProfile& p, STATUS_SWITCHES& s,
                        std::vector<STATUS_INDEX_ENTRY>& entries,
                        const std::function<std::string(const std::string&)>& feedSymbolOf) {
    s.alertIndicator = p.getInt("Alert Indicator", 1);
    s.listCount = p.getInt("List Count", 1);
    s.listPos = p.getInt("List Pos", 0);
    s.workListCount = p.getInt("Work List Count", 1);
    s.currentSymbol = p.getInt("Current Symbol", 0);
    s.lastPrice = p.getInt("Last Price", 0);
    s.priceChange = p.getInt("Price Change", 0);
    s.volume = p.getInt("Volume", 0);
    s.ma = p.getInt("MA", 0);
    if (entries.size() < 4)
        entries = DefaultStatusEntries();
    for (int n = 1; n <= 4; ++n) {
        STATUS_INDEX_ENTRY& e = entries[n - 1];
        char key[32];
        std::snprintf(key, sizeof key, "Enable Symbol %d", n);
        e.enabled = p.getInt(key, e.enabled);
        std::snprintf(key, sizeof key, "Symbol %d", n);
        // A stored symbol that fails the symbol rule keeps the pane's own.
        const std::string stored = p.getString(key, e.symbol.c_str());
        // An empty stored symbol is accepted as well: it blanks the pane, and the derived symbols
        // are cleared below so that none survives from the earlier symbol.
        if (stored.empty() || pv::IsValidSymbol(stored)) e.symbol = stored;
        if (e.symbol.empty()) {
            e.displaySymbol.clear();
            e.feedSymbol.clear();
            continue;
        }
        // Normalising comes first because the display and feed symbols are both derived from the
        // result: a stored "spx.x" asks feedSymbolOf for "I:SPX".
        e.symbol = NormaliseStatusSymbol(e.symbol);
        e.displaySymbol = StatusDisplaySymbol(e.symbol);
        // Without a mapping function the feed symbol is the symbol itself.
        e.feedSymbol = feedSymbolOf ? feedSymbolOf(e.symbol) : e.symbol;
    }
}

// The display and feed symbols are not written, since loading derives them again. Fewer than four
// entries write only the keys they have.
void SaveStatusSettings(const StatusProfile& p, const STATUS_SWITCHES& s,
                        const std::vector<STATUS_INDEX_ENTRY>& entries) {
    p.writeInt("Alert Indicator", s.alertIndicator);
    p.writeInt("List Count", s.listCount);
    p.writeInt("List Pos", s.listPos);
    p.writeInt("Work List Count", s.workListCount);
    p.writeInt("Current Symbol", s.currentSymbol);
    p.writeInt("Last Price", s.lastPrice);
    p.writeInt("Price Change", s.priceChange);
    p.writeInt("Volume", s.volume);
    p.writeInt("MA", s.ma);
    for (int n = 1; n <= 4 && n <= static_cast<int>(entries.size()); ++n) {
        char key[32];
        std::snprintf(key, sizeof key, "Enable Symbol %d", n);
        p.writeInt(key, entries[n - 1].enabled);
        std::snprintf(key, sizeof key, "Symbol %d", n);
        p.writeString(key, entries[n - 1].symbol);
    }
}

// Derived from the four value switches alone; s.currentSymbol is not consulted.
int CurrentSymbolSwitch(const STATUS_SWITCHES& s) {
    return (s.lastPrice || s.priceChange || s.volume || s.ma) ? 1 : 0;
}

// The ids come back in a fixed order with the message pane always first. The alert pane needs both
// `subscribe` and its own switch.
std::vector<int> StatusLeadingPanes(const STATUS_SWITCHES& s, bool subscribe) {
    std::vector<int> ids{StatusPane::kMessage};
    if (subscribe && s.alertIndicator)
        ids.push_back(StatusPane::kAlert);
    if (s.listCount)
        ids.push_back(StatusPane::kListCount);
    if (s.workListCount)
        ids.push_back(StatusPane::kWorkList);
    if (CurrentSymbolSwitch(s))
        ids.push_back(StatusPane::kCurrentSymbol);
    return ids;
}

PaneColours StatusQuoteColours(float last, float change) {
    // Written as a negated comparison so that a NaN price also lands in the neutral colours, along
    // with a missing price and an unchanged one.
    if (!(last > 0.0001f) || change == 0.0f)
        return {StatusRgb(0, 0, 0), StatusRgb(192, 192, 192)};
    if (change > 0)
        return {StatusRgb(255, 255, 255), StatusRgb(0, 128, 0)};
    return {StatusRgb(255, 255, 255), StatusRgb(128, 0, 0)};
}

// Style 1 shows the change as a percentage of the previous close: last 102, change 2 and prevClose
// 100 end in "102.00 +2.00%". Without a positive prevClose the percentage is dropped, which avoids
// dividing by zero. Other styles show the change in price units.
std::string StatusIndexText(const std::string& symbol, float last, float change, float prevClose,
                            int style) {
    if (!(last > 0.0001f))
        return symbol;
    char text[256];
    if (style == 1) {
        if (prevClose > 0)
            std::snprintf(text, sizeof text, "%s %0.2f %+0.2f%%", symbol.c_str(), last,
                          change / prevClose * 100);
        else
            std::snprintf(text, sizeof text, "%s %0.2f", symbol.c_str(), last);
    } else {
        std::snprintf(text, sizeof text, "%s %0.2f %+0.2f", symbol.c_str(), last, change);
    }
    return text;
}

// Appends the switched-on parts in the order price, change, averages, volume. `largeNumber` must
// be callable when the volume switch is on, as it is called unchecked.
std::string StatusCurrentText(const std::string& symbol, const STATUS_CURRENT_VALUES& v,
                              const STATUS_SWITCHES& s,
                              const std::function<std::string(double)>& largeNumber) {
    if (symbol.empty())
        return "    ";
    std::string out = symbol;
    // With no usable price the symbol stands alone, whatever the switches say.
    if (!(v.last > 0.0001f))
        return out;
    char buf[128];
    if (s.lastPrice) {
        std::snprintf(buf, sizeof buf, " %0.2f", v.last);
        out += buf;
    }
    if (s.priceChange) {
        std::snprintf(buf, sizeof buf, " %+0.2f", v.change);
        out += buf;
    }
    if (s.ma) {
        std::snprintf(buf, sizeof buf, " ma %0.2f/%0.2f/%0.2f", v.ma200, v.ma50, v.ma21);
        out += buf;
    }
    if (s.volume) {
        out += " v " + largeNumber(v.volume) + " av " + largeNumber(v.avgVolume);
        std::snprintf(buf, sizeof buf, " %0.0f%%", v.volumePct);
        out += buf;
    }
    return out;
}

std::string StatusListText(int count) { return "List " + std::to_string(count); }

std::string StatusListPosText(int position, int count) {
    return std::to_string(position) + "/" + std::to_string(count);
}

std::string StatusWorkListText(int count) { return "Wk List " + std::to_string(count); }

// A quarter of the desktop width, capped at 320: 1024 gives 256, while 1920 would give 480 and so
// gives 320.
int StatusFirstPaneWidth(int desktopWidth) { return std::min(320, desktopWidth / 4); }

// Returns row indexes, not cell texts, in ascending order; matches beyond kMaxWebLinks are
// ignored.
std::vector<int> StatusWebLinkRows(const std::vector<std::string>& displayCells) {
    std::vector<int> rows;
    for (int i = 0; i < static_cast<int>(displayCells.size()); ++i) {
        if (static_cast<int>(rows.size()) == StatusPane::kMaxWebLinks)
            break;
        if (strcasecmp(displayCells[i].c_str(), "y") == 0)
            rows.push_back(i);
    }
    return rows;
}

// Both vectors run from oldest to newest. Without closes the initial values are returned, even if
// volumes were given.
STATUS_CURRENT_VALUES StatusCurrentFromBars(const std::vector<float>& closes, const std::vector<float>& volumes,
                                            bool newestIsLive) {
    STATUS_CURRENT_VALUES v;
    const int n = static_cast<int>(closes.size());
    if (n < 1)
        return v;
    v.last = closes[static_cast<size_t>(n - 1)];
    // The change needs a usable previous close; otherwise it keeps its initial value.
    if (n >= 2 && closes[static_cast<size_t>(n - 2)] > 0.0001f)
        v.change = v.last - closes[static_cast<size_t>(n - 2)];
    // The closes of the `count` bars before the newest.
    auto sumBefore = [&](int count) {
        double sum = 0;
        // The lower bound stops at 0, so a short history sums the bars it has.
        for (int i = std::max(0, n - 1 - count); i < n - 1; ++i)
            sum += closes[static_cast<size_t>(i)];
        return sum;
    };
    // Each sum leaves room for the newest close: 199 + 1 closes make the 200-bar average. They are
    // stored so a live price can take the newest close's place later.
    v.sum199 = sumBefore(199);
    v.sum49 = sumBefore(49);
    v.sum20 = sumBefore(20);
    // Multiplying by 0.005 and 0.02 divides by 200 and 50. The divisors stay fixed however many
    // bars were summed.
    v.ma200 = static_cast<float>((v.last + v.sum199) * 0.005);
    v.ma50 = static_cast<float>((v.last + v.sum49) * 0.02);
    v.ma21 = static_cast<float>((v.last + v.sum20) / 21.0);
    const int m = static_cast<int>(volumes.size());
    if (m >= 1) {
        // A live newest bar is left out of the average, though it still supplies v.volume below.
        const int end = newestIsLive ? m - 1 : m;
        double sum = 0;
        for (int i = std::max(0, end - 50); i < end; ++i)
            sum += volumes[static_cast<size_t>(i)];
        // Bar volumes are scaled by 100 here and in v.volume, so the percentage compares like
        // units. Fifty bars of 2000 average 200000; a newest bar of 3000 gives 300000, or 150%.
        v.avgVolume = static_cast<float>(sum * 100.0 / 50.0);
        v.volume = volumes[static_cast<size_t>(m - 1)] * 100.0f;
        if (v.avgVolume > 0.001f)
            v.volumePct = v.volume / v.avgVolume * 100.0f;
    }
    return v;
}

// Expects `v` to be non-null and already filled by StatusCurrentFromBars, whose sums and average
// volume it reuses. With twenty earlier closes of 10, sum20 is 200 and a live price of 12 makes
// ma21 212 / 21, about 10.10.
void StatusApplyLiveQuote(STATUS_CURRENT_VALUES* v, float last, float change, float volume) {
    // A quote without a price keeps the previous price, change and averages; the volume is still
    // updated.
    if (last > 0.00001f) {
        v->last = last;
        v->change = change;
        v->ma200 = static_cast<float>((last + v->sum199) * 0.005);
        v->ma50 = static_cast<float>((last + v->sum49) * 0.02);
        v->ma21 = static_cast<float>((last + v->sum20) / 21.0);
    }
    // Taken as given, without the factor of 100 applied to bar volumes, so the caller must pass it
    // in the same unit as avgVolume.
    v->volume = volume;
    v->volumePct = v->avgVolume > 0.001f ? v->volume / v->avgVolume * 100.0f : 0.0f;
}
