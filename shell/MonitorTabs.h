#pragma once
// The tab bookkeeping of the "Quote Monitors" bar, without windows: one
// record per monitor tab made in this run (its index is the tab's identity),
// the attached order (the tabs shown in the tab window, left to right; the
// leader board always follows them) and the display order (every present
// tab, attached or detached, in the user's order: saving, the numbered
// settings keys, the tab titles handed out and the ticker sources count in
// it). Detach, re-attach, remove, renumbering, the control ids of each kind
// and the [Quote Monitors] keys live here; the bar moves windows as told.
#include <string>
#include <utility>
#include <vector>

class CKestroConfig;

namespace monitortabs {

enum Kind { kQuoteMonitor = 0, kPositionMonitor = 1 };

// Child ids: quote monitors 3100-3199, position monitors 3200-3299, the
// leader board 3300.
inline constexpr int kFirstQuoteId = 3100, kLastQuoteId = 3199;
inline constexpr int kFirstPositionId = 3200, kLastPositionId = 3299;
inline constexpr int kLeaderBoardId = 3300;

struct MONITOR_TAB {
    int kind = kQuoteMonitor;
    bool detached = false;
    int tickerSource = 0;
    int controlId = 0;
    bool present = true;   // false once removed (the record stays)
    int detachBarId = 0;   // the bar hosting the window while detached
};

class TabModel {
public:
    // A new record, appended to the display order and, when docked, to the
    // attached order; -1 when every id of its kind is taken by a present
    // tab (ids of removed tabs are used again, so a quote monitor never takes
    // an id of the position range).
    int Add(int kind, bool detached = false, int tickerSource = 0, int detachBarId = 0);
    // The lowest id of the kind's range that no present tab holds; -1 when full.
    int NextId(int kind) const;

    int RecordCount() const { return static_cast<int>(m_records.size()); }
    const MONITOR_TAB* Record(int record) const;
    int AttachedCount() const { return static_cast<int>(m_attached.size()); }
    int DisplayCount() const { return static_cast<int>(m_display.size()); }
    int AttachedRecord(int position) const;
    int DisplayRecord(int index) const;
    int AttachedPosition(int record) const;
    int DisplayPosition(int record) const;
    int FindById(int controlId) const;
    int CountOf(int kind) const;

    // Detaching the active tab of a tab window holding `tabCount` tabs (the
    // leader board last): refused (-1) with one tab or less, no active tab,
    // or the leader board active. Otherwise the record leaves the attached
    // order, is marked detached and is returned.
    int Detach(int activePosition, int tabCount);
    // The detach bar failed to appear: the tab goes back where it was.
    void UndoDetach(int record, int position);
    void SetDetachBar(int record, int barId);
    // Re-attaching a detached record: its tab position is the number of
    // attached tabs before it in the display order; the attached order takes
    // it there. -1 for a record that is not detached.
    int Reattach(int record);
    // Where the active tab is after a tab was inserted at `inserted`.
    static int ActiveAfterInsert(int active, int inserted) { return active >= inserted ? active + 1 : active; }
    // Removing a tab: refused while the display order holds fewer than two.
    // `attachedPosition` gets its old tab position (-1 when it was detached).
    bool Remove(int record, int* attachedPosition);

    // The quote monitor tabs in display order numbered from 1: (record, n).
    std::vector<std::pair<int, int>> QuoteNumbers() const;

    // Ticker sources by display index; false (nothing stored) out of range.
    bool SetTickerSource(int index, int source);
    int GetTickerSource(int index) const;

    bool m_changed = false;

private:
    std::vector<MONITOR_TAB> m_records;
    std::vector<int> m_attached;
    std::vector<int> m_display;
};

// One saved tab of [Quote Monitors] ("Type %d", "Monitor %d", "Monitor %d ID",
// "Ticker Src %d", "Server Doc %d", "Server List ID %d").
struct SAVED_TAB {
    int type = kQuoteMonitor;
    std::string file;
    int barId = 0;
    int tickerSource = 0;
    bool serverDoc = false;
    int serverListId = 0;
};
// At most this many tabs are read ("Num Monitors" is clamped).
inline constexpr int kMaxSavedTabs = 200;
std::vector<SAVED_TAB> ReadSavedTabs(const CKestroConfig& config);
// "Num Monitors" and each tab's keys but the ticker source.
void WriteSavedTabs(CKestroConfig& config, const std::vector<SAVED_TAB>& tabs);
// "Ticker Src %d" of each tab in display order.
void WriteTickerSources(CKestroConfig& config, const std::vector<int>& sources);

// Whether opening a monitor file loads it into the first quote monitor
// instead of a new tab: a quote monitor exists, the tab window holds exactly
// that monitor and the leader board, and neither the bar nor the monitor
// has changed.
bool ReuseFirstMonitor(int quoteMonitors, int tabWindowTabs, bool barChanged, bool firstModified);

// The "Monitor %d" title of a quote monitor numbered n.
std::string DefaultTitle(int kind, int n);

}  // namespace monitortabs
