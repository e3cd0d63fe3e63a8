/*
 * Keeps the bookkeeping for monitor tabs as record numbers in two lists, and moves the saved tabs
 * between the settings and plain structs. A record's index in m_records is its identity, so
 * records are marked absent and never erased, while m_attached and m_display hold those indices in
 * their own orders. Detach takes a record out of m_attached but leaves its place in m_display,
 * which Reattach then uses to work out where the tab belongs. Add, Remove and the two attach
 * operations must keep both lists and the record's flags in step. The free functions at the end
 * use the same kinds and number the saved keys from 1.
 */
#include "shell/MonitorTabs.h"

#include "shell/KestroConfig.h"
#include "platform/base/Printf.h"

#include <algorithm>

namespace monitortabs {

namespace {

const char kTabSection[] = "Quote Monitors";

// Both bounds are inclusive. An unknown kind returns false and leaves the outputs alone, which
// makes NextId and then Add fail with -1.
bool IdRange(int kind, int* first, int* last) {
    if (kind == kQuoteMonitor) {
        *first = kFirstQuoteId;
        *last = kLastQuoteId;
        return true;
    }
    if (kind == kPositionMonitor) {
        *first = kFirstPositionId;
        *last = kLastPositionId;
        return true;
    }
    return false;
}

// Linear search that turns a record number into its place in one of the order lists, or -1 when
// the list does not hold it.
int IndexIn(const std::vector<int>& order, int record) {
    const auto it = std::find(order.begin(), order.end(), record);
    return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

}  // namespace

int TabModel::NextId(int kind) const {
    int first = 0, last = 0;
    if (!IdRange(kind, &first, &last)) return -1;
    // FindById skips removed records, so their ids come free again. With 3100 and 3102 held by
    // present tabs, the result is 3101.
    for (int id = first; id <= last; ++id)
        if (FindById(id) < 0) return id;
    return -1;
}

// Nothing is stored until an id has been found, so a full range leaves the model as it was. The
// returned index stays valid for the life of the model because records are never erased.
int TabModel::Add(int kind, bool detached, int tickerSource, int detachBarId) {
    const int id = NextId(kind);
    if (id < 0) return -1;
    MONITOR_TAB tab;
    tab.kind = kind;
    tab.controlId = id;
    tab.detached = detached;
    tab.tickerSource = tickerSource;
    tab.detachBarId = detached ? detachBarId : 0;
    m_records.push_back(tab);
    const int record = RecordCount() - 1;
    m_display.push_back(record);
    if (!detached) m_attached.push_back(record);
    return record;
}

// The pointer goes into m_records, so a later Add may invalidate it when the vector grows. Keep
// the record number, not the pointer. A removed record is still returned, so callers must test
// present themselves.
const MONITOR_TAB* TabModel::Record(int record) const {
    return record >= 0 && record < RecordCount() ? &m_records[static_cast<std::size_t>(record)] : nullptr;
}

int TabModel::AttachedRecord(int position) const {
    return position >= 0 && position < AttachedCount() ? m_attached[static_cast<std::size_t>(position)] : -1;
}

int TabModel::DisplayRecord(int index) const {
    return index >= 0 && index < DisplayCount() ? m_display[static_cast<std::size_t>(index)] : -1;
}

int TabModel::AttachedPosition(int record) const { return IndexIn(m_attached, record); }
int TabModel::DisplayPosition(int record) const { return IndexIn(m_display, record); }

int TabModel::FindById(int controlId) const {
    for (int r = 0; r < RecordCount(); ++r) {
        const MONITOR_TAB& t = m_records[static_cast<std::size_t>(r)];
        // The present test matters because a removed record keeps its controlId, which a newer tab
        // may now hold.
        if (t.present && t.controlId == controlId) return r;
    }
    return -1;
}

int TabModel::CountOf(int kind) const {
    int n = 0;
    // Walks the display order, not the records, so removed tabs are left out and detached ones are
    // counted.
    for (int r : m_display)
        if (m_records[static_cast<std::size_t>(r)].kind == kind) ++n;
    return n;
}

int TabModel::Detach(int activePosition, int tabCount) {
    // The last tab is the leader board, which has no record. With tabCount 3, positions 0 and 1
    // may be detached and position 2 is refused.
    if (tabCount <= 1 || activePosition < 0 || activePosition >= tabCount - 1) return -1;
    const int record = AttachedRecord(activePosition);
    if (record < 0) return -1;
    m_attached.erase(m_attached.begin() + activePosition);
    MONITOR_TAB& tab = m_records[static_cast<std::size_t>(record)];
    tab.detached = true;
    // The hosting bar is not known yet; SetDetachBar stores its id later.
    tab.detachBarId = 0;
    m_changed = true;
    return record;
}

void TabModel::UndoDetach(int record, int position) {
    // Only a detached record may go back. Without this test a second call would put the same
    // record into the attached order twice.
    if (!Record(record) || !m_records[static_cast<std::size_t>(record)].detached) return;
    m_records[static_cast<std::size_t>(record)].detached = false;
    // The attached order may have become shorter since the detach, so the old position is limited
    // to a valid insertion point. AttachedCount() itself is allowed and appends.
    position = std::clamp(position, 0, AttachedCount());
    m_attached.insert(m_attached.begin() + position, record);
}

void TabModel::SetDetachBar(int record, int barId) {
    if (Record(record)) m_records[static_cast<std::size_t>(record)].detachBarId = barId;
}

int TabModel::Reattach(int record) {
    const MONITOR_TAB* tab = Record(record);
    if (!tab || !tab->present || !tab->detached) return -1;
    int position = 0;
    // Counts the attached tabs that stand before this one in the display order. With display order
    // 0, 1, 2, 3 and records 1 and 2 detached, re-attaching 2 counts only record 0, so it goes to
    // position 1 and the attached order becomes 0, 2, 3.
    for (int r : m_display) {
        if (r == record) break;
        if (!m_records[static_cast<std::size_t>(r)].detached) ++position;
    }
    MONITOR_TAB& t = m_records[static_cast<std::size_t>(record)];
    t.detached = false;
    t.detachBarId = 0;
    m_attached.insert(m_attached.begin() + std::min(position, AttachedCount()), record);
    m_changed = true;
    return position;
}

bool TabModel::Remove(int record, int* attachedPosition) {
    // Set before any test, so a refused call also reports -1.
    if (attachedPosition) *attachedPosition = -1;
    const MONITOR_TAB* tab = Record(record);
    // At least one tab must remain in the display order, whether attached or detached.
    if (!tab || !tab->present || DisplayCount() < 2) return false;
    // The position has to be looked up before the erase, since the caller gets it afterwards. A
    // detached tab gives -1 and has no entry to erase.
    const int position = AttachedPosition(record);
    if (position >= 0) m_attached.erase(m_attached.begin() + position);
    std::erase(m_display, record);
    MONITOR_TAB& t = m_records[static_cast<std::size_t>(record)];
    // The record stays in the vector so that the indices of later records do not shift. Clearing
    // present also frees its control id for NextId.
    t.present = false;
    t.detachBarId = 0;
    m_changed = true;
    if (attachedPosition) *attachedPosition = position;
    return true;
}

std::vector<std::pair<int, int>> TabModel::QuoteNumbers() const {
    std::vector<std::pair<int, int>> out;
    int n = 0;
    // Position monitors use up no number: a display order of quote, position, quote gives the
    // quote tabs 1 and 2.
    for (int r : m_display)
        if (m_records[static_cast<std::size_t>(r)].kind == kQuoteMonitor) out.emplace_back(r, ++n);
    return out;
}

bool TabModel::SetTickerSource(int index, int source) {
    const int record = DisplayRecord(index);
    if (record < 0) return false;
    m_records[static_cast<std::size_t>(record)].tickerSource = source;
    return true;
}

int TabModel::GetTickerSource(int index) const {
    // An index out of range becomes record -1, then a null pointer, and reads as 0, the same as a
    // tab whose source is 0.
    const MONITOR_TAB* tab = Record(DisplayRecord(index));
    return tab ? tab->tickerSource : 0;
}

std::vector<SAVED_TAB> ReadSavedTabs(const CKestroConfig& config) {
    std::vector<SAVED_TAB> tabs;
    // A negative count reads no tabs, and a large one stops at kMaxSavedTabs.
    const int n = std::clamp(config.GetNumMonitors(), 0, kMaxSavedTabs);
    for (int i = 1; i <= n; ++i) {
        SAVED_TAB tab;
        tab.file = config.GetMonitor(i);
        // Any nonzero stored type counts as a position monitor.
        tab.type = config.GetMonitorType(i) != 0 ? kPositionMonitor : kQuoteMonitor;
        tab.barId = std::max(0, config.GetMonitorID(i));
        tab.tickerSource = config.GetProfileInt(kTabSection, pv::Printf("Ticker Src %d", i), 0);
        tab.serverDoc = config.GetProfileInt(kTabSection, pv::Printf("Server Doc %d", i), 0) != 0;
        // The list id is read only for a server document and otherwise stays 0.
        if (tab.serverDoc) tab.serverListId = config.GetProfileInt(kTabSection, pv::Printf("Server List ID %d", i), 0);
        tabs.push_back(tab);
    }
    return tabs;
}

void WriteSavedTabs(CKestroConfig& config, const std::vector<SAVED_TAB>& tabs) {
    config.SetNumMonitors(static_cast<int>(tabs.size()));
    for (std::size_t k = 0; k < tabs.size(); ++k) {
        const SAVED_TAB& tab = tabs[k];
        // The vector counts from 0 but the keys from 1, matching ReadSavedTabs.
        const int i = static_cast<int>(k) + 1;
        config.SetMonitorType(i, tab.type == kPositionMonitor ? 1 : 0);
        if (tab.type == kPositionMonitor) {
            config.WriteProfileInt(kTabSection, pv::Printf("Server Doc %d", i), tab.serverDoc ? 1 : 0);
            config.WriteProfileInt(kTabSection, pv::Printf("Server List ID %d", i), tab.serverDoc ? tab.serverListId : 0);
            // A server document is known by its list id, so its file entry is written empty.
            config.SetMonitor(i, tab.serverDoc ? std::string() : tab.file);
        } else {
            config.SetMonitor(i, tab.file);
        }
        config.SetMonitorID(i, tab.barId);
    }
}

// The vector must be in display order, since entry k is stored under number k + 1 and read back
// into the tab with that number.
void WriteTickerSources(CKestroConfig& config, const std::vector<int>& sources) {
    for (std::size_t k = 0; k < sources.size(); ++k)
        config.WriteProfileInt(kTabSection, pv::Printf("Ticker Src %d", static_cast<int>(k) + 1), sources[k]);
}

bool ReuseFirstMonitor(int quoteMonitors, int tabWindowTabs, bool barChanged, bool firstModified) {
    return quoteMonitors >= 1 && tabWindowTabs == 2 && !barChanged && !firstModified;
}

// Any kind other than a position monitor gets the "Monitor" form; a position monitor with n 2
// gives "Position 2".
std::string DefaultTitle(int kind, int n) {
    return pv::Printf(kind == kPositionMonitor ? "Position %d" : "Monitor %d", n);
}

}  // namespace monitortabs
