/*
 * Plays the quote hub, records the core's notifications, and builds a core wired to the fakes. A
 * subscription gets the address of a record held by the hub, and posted changes carry that same
 * address, so a test edits the record and then posts it. The fixture's core uses the fakes through
 * raw pointers, so they must outlive it.
 */
#include "tests/pricewall/support/MonitorFakes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace pricewall_test {

pv::LRESULT FakeHub::WndProc(pv::UINT message, pv::WPARAM, pv::LPARAM lParam) {
    if (message == WM_QF_SUBSCRIBE) {
        auto* r = reinterpret_cast<QUOTE_REQUEST*>(lParam);
        const std::string s = r->symbol;
        // Refused before counting, so subscribes holds accepted requests only.
        if (s.empty() || unknown.count(s)) return -1;
        ++subscribes[s];
        r->quote = &Quote(s);
        return 0;
    }
    if (message == WM_QF_UNSUBSCRIBE) {
        ++unsubscribes[reinterpret_cast<const char*>(lParam)];
        return 0;
    }
    if (message == WM_QF_UNSUBSCRIBE_ALL) ++unsubscribeAll;
    return 0;
}

RTQUOTE& FakeHub::Quote(const std::string& symbol) {
    auto& q = m_quotes[symbol];
    if (!q) {
        q = std::make_unique<RTQUOTE>();
        CopySymbolField(q->symbol, sizeof q->symbol, symbol);
    }
    return *q;
}

void FakeHub::Post(pv::HWND to, const std::string& symbol) {
    // Sends the record as it stands: write new values through Quote() first.
    pv::PostMessage(to, WM_QUOTE_CHANGE, 0, reinterpret_cast<pv::LPARAM>(&Quote(symbol)));
}

RTQUOTE MakeQuote(const std::string& symbol, float last, float change, float volume, float prevClose) {
    RTQUOTE q{};
    CopySymbolField(q.symbol, sizeof q.symbol, symbol);
    q.last = last;
    q.change = change;
    q.volume = volume;
    q.previousClose = prevClose;
    // High and low both start at last, so a last of 105 gives a 105 to 105 range.
    q.high = last;
    q.low = last;
    return q;
}

pv::LRESULT FakeNotify::Notify(pv::NMHDR& record) {
    Notification n{record.code, -1, {}};
    if (record.code == PWN_ALARM) n.alarmType = reinterpret_cast<QUOTE_ALARM_NOTIFY&>(record).type;
    if (record.code == PWN_ACTIVECELL) n.text = reinterpret_cast<PWN_ACTIVECELL_RECORD&>(record).text;
    notes.push_back(n);
    // Runs after the note is stored, so a callback already finds this notification in notes.
    if (onNotify) onNotify(record);
    return 0;
}

std::vector<unsigned> FakeNotify::Codes() const {
    std::vector<unsigned> out;
    // Scroll range notes are skipped, so positions here may not match those in notes.
    for (const auto& n : notes)
        if (n.code != PWN_SCROLLRANGE) out.push_back(n.code);
    return out;
}

MonitorFixture::MonitorFixture() : m(std::make_unique<CPricewallCore>(&loop)) {
    m->SetView(&view);
    m->SetNotify(&notify);
    m->SetDialogs(&dialogs);
    m->SetClipboard(&clipboard);
    m->SetProgress(&progress);
    m->SetQuoteFactory(hub.GetSafeHwnd());
    m->m_nRows = 10;
    m->m_nCols = 4;
}

// Destroys the core while the fakes it points to still exist.
MonitorFixture::~MonitorFixture() { m.reset(); }

std::vector<std::string> MonitorFixture::Shown(int col) const {
    std::vector<std::string> out;
    if (const CQuoteCellList* l = m->m_cellMatrix.List(col))
        for (const CQuoteCell* c : l->ViewArray()) out.push_back(c ? c->m_strSymbol : "-");
    return out;
}

std::string MonitorFixture::Dir() const {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string dir = std::string(PV_BINARY_DIR) + "/test-scratch/pricewall/" + info->test_suite_name() + "." +
                            info->name();
    // Each call wipes the folder, so call once per test and keep the path.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace pricewall_test
