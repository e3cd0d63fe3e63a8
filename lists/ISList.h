#pragma once
// CISList: the client's handle of one server work-list instance.
//
// Stock lists live on the data server. Inside the logged-on session the
// client asks for numbered work-list instances (scratch sets of securities
// with a cursor) that the server loads from stored lists, edits, combines,
// filters, sorts, pages and saves back. A handle holds the instance number,
// the properties of the list the instance came from, its security count and
// a browse position; it holds no symbols (they are read a page at a time by
// the list browser, or one at a time through the cursor).
//
// Ownership: whoever holds a handle owns the instance named by
// m_instanceId; the destructor releases it ("work_list_reset"). To hand an
// instance over, assign the handle to the receiver and then set the giver's
// m_instanceId to -1 (HandOver does both); otherwise the first handle
// destroyed resets the instance under the other one.
//
// Most work-list procedures answer with the instance table, one row per
// instance of the session; a handle reads only its own row, found by
// "instance_id".
//
// Every call goes through the server session installed with SetServer (the
// program installs theApp.m_server at start-up) on the user-interface
// thread; without one every call fails as a null reply does. Call texts are
// built with CallBuilder.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/ResultSet.h"

class CKestroServer;

// The status-bar progress that removing many symbols shows (the main frame
// fills it; without it nothing is shown).
struct ListStatusProgress {
    std::function<void(const std::string& text, int range)> begin;
    std::function<void(int position)> set;
    std::function<void()> end;
};

class CISList {
public:
    // Access codes.
    enum { kAccessPrivate = 0, kAccessShared = 1, kAccessReadOnly = 2, kAccessPublic = 3, kAccessSharedDE = 4 };

    CISList() = default;
    CISList(const CISList& other) { *this = other; }
    CISList& operator=(const CISList& other);
    virtual ~CISList();

    // ----- wiring (class-wide) -----
    static CKestroServer* SetServer(CKestroServer* server);
    static CKestroServer* GetServer() { return s_server; }
    static void SetStatusProgress(ListStatusProgress progress);
    // The lowest number the next allocation may return (2 at start): the
    // process-wide counter that every work-list handle shares.
    static int& s_nextInstanceId;

    // ----- instance management -----
    void ReleaseInstance();
    void EnsureInstance();
    int AllocateInstanceId();
    void Reset(int minimumInstance);
    void ClearProperties();
    void CopyProperties(const CISList& other);
    // Assigns this handle to `receiver` and gives up the instance here.
    void HandOver(CISList* receiver);

    // ----- loading -----
    bool Load(int listId, bool asList);
    bool Reload();
    bool LoadByName(const std::string& name, bool asList);
    bool LoadChanges(const std::string& listName, const std::string& kind, bool asList);
    void SetFromInstanceRow(const CResultSet* set, int row);
    void SetFromPropertyRow(const CResultSet* set, int row);
    void UpdateFromInstanceTable(const CResultSet* set);
    void UpdatePosition(const CResultSet* set);

    // ----- editing -----
    bool AddSymbol(const std::string& symbol, bool save);
    bool AddSymbols(std::vector<std::string>* symbols, bool clearFirst);
    bool DeleteSymbols(std::vector<std::string>* symbols);
    bool DeleteSymbol(const std::string& symbol, bool save);
    void ClearDetail();
    bool Save();
    bool SetIndex(const std::string& symbol);

    // ----- combining instances -----
    bool Merge(int otherInstance, int targetInstance);
    bool Extract(int otherInstance, int targetInstance);
    bool Common(int otherInstance);

    // ----- browsing through the server cursor -----
    bool MoveCursor(const char* move);
    std::string First(int* securityId);
    std::string Next(int* securityId);
    std::string Prev(int* securityId);
    std::string Current(int* securityId);
    std::string Peek(int* securityId);

    // ----- helpers shared with the list browser -----
    // Index of the row whose "instance_id" equals `instance`, or -1.
    static int FindInstanceRow(const CResultSet* set, int instance);
    // The quick-sort number of a "sort_by" / "ascending" pair; `mode` when
    // the pair names none.
    static int SortModeOf(const std::string& sortBy, const std::string& ascending, int mode);
    // "last_date" text to YYYYMMDD (0 when unreadable).
    static int ParseListDate(const std::string& text);
    // Access code of a "Rights" word.
    static int AccessOfRights(const std::string& rights);

    // ----- members, in the order of the original class -----
    int m_listId = -1;
    int m_listSetId = 0;
    std::string m_title;
    std::string m_name;
    int m_access = 0;
    int m_listType = 1;
    bool m_editable = true;
    bool m_sendTo = false;
    bool m_history = false;
    bool m_static = false;
    bool m_sticky = false;
    int m_lastDate = 0;
    int m_instanceId = -1;
    std::string m_description;
    int m_sortMode = 0;
    int m_stopLossPct = 0;
    int m_count = 0;
    std::unique_ptr<CResultSet> m_current;
    int m_position = -1;
    bool m_modified = false;
    bool m_isFindResult = false;
    int m_quickFilterButton = 0;
    int m_color = 0;

private:
    // The shared reading of Load, Reload and LoadByName.
    enum class LoadKind { List, Merge, Reload, ByName };
    void ReadLoadRow(const CResultSet& set, LoadKind kind);
    // The symbol and id of the first row of a cursor reply.
    static std::string CursorSymbol(const CResultSet* set, int* securityId);
    // Query on the data server (null without a server).
    static CResultSet* Query(std::string call);
    // Query only while connected.
    static CResultSet* QueryConnected(std::string call);

    static CKestroServer* s_server;
};

// A query on the data server of the lists (CISList::GetServer) while
// connected; null without a server or a reply.
std::unique_ptr<CResultSet> AskDataServer(std::string call);
