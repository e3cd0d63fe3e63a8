#pragma once
// The work filter: every user has one on the server, a set of catalogue
// conditions each required true or false. The server runs it over one
// work-list instance (or every security) into another. This is the protocol
// (call texts, reply reading, the item states and the active filter's bits)
// and the session of the "Edit Filter" dialog over it, without windows: the
// dialog forwards its controls here.
//
// Item states: 0 not in the filter ('DELETE', reply anything but y/n), 1 true
// ('Y', "y"), 2 false ('N', "n"). Pass All is 'N' on the wire, Pass Any 'Y'.
#include "platform/base/Messages.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CLocalFilter;
class CResultSet;

// What the "Save Filter" dialog edits: type index 0 "Buy" ('LONG'), 1 "Sell"
// ('SHORT'); the access id of "lookup('Access')".
struct SAVE_FILTER_VALUES {
    std::string name;
    std::string description;
    int typeIndex = 0;
    int access = 0;
    bool readOnly = false;
};

namespace workfilter {

enum { kOff = 0, kTrue = 1, kFalse = 2 };

// The state a reply's "State" / "filter_state" cell stands for.
int StateFromReply(std::string_view cell);
// 'Y', 'N' or 'DELETE'.
const char* StateWord(int state);

// ----- call texts (all through the call builder)
std::string SetStateCall(std::int64_t filterId, int state);
// "work_filter_view_detail(<category>)", or (NULL) for the whole work filter.
std::string ViewDetailCall(std::optional<int> categoryId);
std::string ClearCall(int flag);
std::string LoadCall(std::int64_t serverId);
std::string StatusCall();
std::string SaveCall(int mode);  // -1 new, 0 over the loaded filter
std::string SetPropertiesCall(std::int64_t id, const std::string& name, const std::string& desc, bool shortType,
                              int access);
// 'DELETE' when the history is off, else 'N' for a band shown only in the
// active filter, else 'Y'.
std::string HistoryConfigCall(std::int64_t filterId, std::uint32_t colour, bool shade, bool history,
                              bool onlyInActive);

// The dialog's run: the date is sent only when earlier than the latest
// trading date; a source of 0 or less runs over every security.
struct RUN_ARGS {
    int filterDate = 0;     // YYYYMMDD
    int latestDate = 0;     // YYYYMMDD, 0 when unknown
    bool passAll = true;
    int source = 0;         // instance, or <= 0 for every security
    int result = 0;         // instance
};
std::string ExecuteCall(const RUN_ARGS& a);
// The run of a command over the active list, in place.
std::string ExecuteInPlaceCall(int instance);

// ----- the active filter's server bits
int StateOfBits(const CLocalFilter& f, int filterId);
// Sets the bits for `state`; false when they already said so.
bool ApplyState(CLocalFilter& f, int filterId, int state);

// ----- replies
struct ITEM {
    std::int64_t filterId = 0;
    int state = 0;
};
// The rows of a view-detail reply that carry `filter_id`; the state from
// `stateColumn` ("State" or "filter_state").
std::vector<ITEM> ReadItems(const CResultSet* set, const char* stateColumn);

struct RUN_ROW {
    std::string desc, state, affected;
};
struct RUN_RESULT {
    std::vector<RUN_ROW> rows;
    std::string passed;  // "remaining" of the last row, as "%d"; empty without
};
RUN_RESULT ReadRun(const CResultSet* set);

struct HISTORY_SETTINGS {
    bool history = false;
    bool staticDisplay = false;
    bool shade = false;
    std::uint32_t colour = 0xFFFF00;
};
// The settings of one filter from "filter_view_columns()" (defaults when the
// reply or the row is missing).
HISTORY_SETTINGS ReadHistorySettings(const CResultSet* set, std::int64_t filterId);

// The access entries of "lookup('Access')" ("access_name", "access_id", 0
// when missing); without a reply "Private", "Shared" and "Read Only" (0, 1, 2).
struct ACCESS_ENTRY {
    std::string name;
    int id = 0;
};
std::vector<ACCESS_ENTRY> ReadAccessEntries(const CResultSet* set);

// "1 Stock passed the filter" / "%d Stocks passed the filter".
std::string PassedMessage(int count);

// ----- the 500 ms run timer: every Restart puts the run 500 ms after the
// last change; when it fires it stops and calls `run`.
class RunTimer : public pv::MessageTarget {
public:
    static constexpr unsigned kDelayMs = 500;
    explicit RunTimer(std::function<void()> run, pv::EventLoop* loop = nullptr);
    ~RunTimer() override;
    void Restart();
    void Stop();
    bool Pending() const { return m_pending; }
    pv::LRESULT WndProc(pv::UINT message, pv::WPARAM wParam, pv::LPARAM lParam) override;

private:
    std::function<void()> m_run;
    bool m_pending = false;
};

// ----- the dialog's session
// A server query: the reply (owned by the caller) or null.
using Query = std::function<CResultSet*(std::string& call)>;

class CWorkFilterSession {
public:
    CWorkFilterSession(Query query, CLocalFilter& filter);
    ~CWorkFilterSession();

    // Reads the categories, fills the items of category 0; true when the
    // work filter holds at least one item (the dialog opens on "Selected").
    bool Open();
    const std::vector<std::string>& Categories() const { return m_categoryNames; }
    void SetCategory(int index);
    int Category() const { return m_category; }
    const std::vector<ITEM>& Items() const { return m_items; }
    const std::vector<ITEM>& Selected() const { return m_selected; }
    void FillItems();
    void FillSelected();

    // An item's state as its list now shows it: when it differs from the
    // filter's bits, sets them and sends the state call; true then (the run
    // timer restarts).
    bool ChangeState(std::int64_t filterId, int state);
    void SetPassAll(bool passAll);
    // Empties the filter (pass all) and the server's work filter.
    void Clear();
    RUN_RESULT Execute(const RUN_ARGS& args);

    HISTORY_SETTINGS HistorySettings(std::int64_t filterId);
    void SendHistory(std::int64_t filterId, const HISTORY_SETTINGS& s, bool onlyInActive);
    bool HistoryChanged() const { return m_historyChanged; }

private:
    std::unique_ptr<CResultSet> Ask(std::string call);
    void Send(std::string call);
    Query m_query;
    CLocalFilter& m_filter;
    std::vector<int> m_categoryIds;
    std::vector<std::string> m_categoryNames;
    int m_category = 0;
    std::vector<ITEM> m_items;
    std::vector<ITEM> m_selected;
    std::unique_ptr<CResultSet> m_columns;
    bool m_columnsAsked = false;
    bool m_historyChanged = false;
};

} // namespace workfilter
