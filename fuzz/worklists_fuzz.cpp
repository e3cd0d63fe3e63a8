// Server replies given to the work-list handle and the list browser: every
// reply (instance tables, pages of rows, cursor rows, search hits, the menu
// lookups) is the input's body. Byte 0 picks the rows a screen shows (bits
// 0-3) and which commands run (bits 4-7); the rest is the reply body.
#include "fuzz/support/FuzzSupport.h"
#include "lists/ISList.h"
#include "lists/ListBrowser.h"
#include "server/KestroServer.h"
#include "tests/lists/support/BrowserHarness.h"
#include "tests/records/support/ScriptedServer.h"

#include <cstdint>
#include <memory>
#include <string>

using Host = pv::test::TestHost;
using View = pv::test::RecordingView;

// One body answers every query of a run, so the same bytes get read as an instance table, a
// property row and a page of rows in turn. The first block drives a bare list handle, the second a
// browser with its host and view.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    (void)pv::fuzz::ScratchDir();
    // These live across runs because the answer function and the list class keep hold of them;
    // setting up once and swapping the body is enough to change every reply.
    static std::string body;
    static records_test::ScriptedHttp http;
    static CKestroServer server;
    static bool ready = [] {
        http.answer = [](const std::string&) { return body; };
        records_test::SetUpSession(server, http);
        CISList::SetServer(&server);
        return true;
    }();
    (void)ready;
    body.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    http.calls.clear();
    // Instance ids start from the same number on each run, so an input behaves alike whether it
    // runs alone or after others.
    CISList::s_nextInstanceId = 2;
    const int flags = data[0];

    {
        CISList list;
        list.Load(14, true);
        list.Reload();
        list.LoadByName("Tech", false);
        list.LoadChanges("Tech", "ADDITIONS", true);
        std::string call = "work_list_clear(0)";
        std::unique_ptr<CResultSet> table(server.Query(call, kServerData));
        // Row -1 and row 0 are both tried on the same table, which may be null when the reply
        // parses to nothing.
        list.SetFromInstanceRow(table.get(), -1);
        list.SetFromInstanceRow(table.get(), 0);
        list.SetFromPropertyRow(table.get(), -1);
        list.UpdateFromInstanceTable(table.get());
        list.UpdatePosition(table.get());
        int id = -1;
        list.Next(&id);
        list.Next(&id);
        list.Prev(&id);
        list.Current(&id);
        list.Peek(&id);
        list.Merge(3, 0);
        list.Extract(3, 0);
        list.Common(3);
        list.AddSymbol("IBM", true);
        list.DeleteSymbol("IBM", false);
    }
    {
        View view;
        // Gives 0 to 15 rows per page, so a screen without rows is covered too.
        view.perPage = flags & 15;
        Host host;
        CListBrowser browser(host, view);
        // The browser takes the host in its constructor, so the host can be given its browser only
        // afterwards, and before the first call that may need it.
        host.browser = &browser;
        host.active.Load(14, true);
        host.UpdateListCaptions(true, true, true);
        // The last entry is -1 when the browser holds no rows; 500 tries a row far down the list.
        for (int row : {0, 1, 30, 500, browser.RowCount() - 1}) {
            (void)browser.GetRowSymbol(row);
            (void)browser.GetRowCompany(row);
            (void)browser.GetRowSecurityId(row);
        }
        browser.SelectItem("IBM", 0);
        browser.OnClickRow(0);
        if (flags & 16) {
            (void)browser.BuildPopupMenu();
            browser.QuickFilter(1);
            browser.DataArrayColumn(0);
            browser.DataArrayColumn(1);
        }
        if (flags & 32) {
            browser.FindText("A", 0, (flags & 64) != 0);
            // The same search runs twice, so the second starts from whatever state the first left.
            browser.FindText("A", 0, (flags & 64) != 0);
            browser.FindText("A", 1, (flags & 64) != 0);
        }
        if (flags & 128) {
            browser.StartSymbolEntry();
            browser.EndSymbolEntry("IBM", false);
            (void)browser.CopyText();
            browser.Remove(0);
            browser.OnHistoryBack();
        }
        host.history.DeleteAll();
    }
    return 0;
}
