// Symbol entry, the editor's states, keys, clicks and selection.
#include "tests/pricewall/support/MonitorFakes.h"

#include <gtest/gtest.h>

namespace {

using pricewall_test::MonitorFixture;

struct MonitorEntry : ::testing::Test, MonitorFixture {
    // Types `text` into the editor over flat index `flat` and presses Enter.
    void Type(int flat, const std::string& text) {
        m->EditCell(flat);
        m->EditDone(VK_RETURN, text);
    }
    CAlarmInfo* Alarm(const std::string& s) { return m->m_alarmMap.count(s) ? m->m_alarmMap[s] : nullptr; }
};

TEST_F(MonitorEntry, TwoNumbersAreClassedByTheLastPrice) {
    const struct {
        float last;
        float limit, stop;
    } cases[] = {{130, 140, 120}, {150, 0, 120}};
    for (const auto& c : cases) {
        MonitorFixture f;
        f.hub.Quote("IBM").last = c.last;
        f.m->EditCell(0);
        f.m->EditDone(VK_RETURN, "ibm 140 120");
        CAlarmInfo* r = f.m->m_alarmMap["IBM"];
        ASSERT_TRUE(r);
        EXPECT_FLOAT_EQ(r->m_fUserLimit, c.limit) << c.last;
        EXPECT_FLOAT_EQ(r->m_fUserStop, c.stop) << c.last;
        EXPECT_EQ(f.m->m_nActiveCell, 1);  // entries go down the column
    }
}

TEST_F(MonitorEntry, RetypingTheSymbolSetsOrKeepsTheAlarm) {
    hub.Quote("IBM").last = 100;
    Type(0, "IBM s=95 l=110");
    ASSERT_TRUE(Alarm("IBM"));
    EXPECT_EQ(m->ShownText(m->GetCell(0)), "IBM S=95.000 L=110.000");
    Type(0, "IBM");  // no token: unchanged
    EXPECT_FLOAT_EQ(Alarm("IBM")->m_fUserStop, 95);
    Type(0, "IBM s=0");  // an explicit 0 clears it
    EXPECT_FLOAT_EQ(Alarm("IBM")->m_fUserStop, 0);
    Type(0, "ibm $120");
    EXPECT_FLOAT_EQ(Alarm("IBM")->m_fUserLimit, 120);
    Type(0, "IBM 90 105");  // first below the last: stop, then limit
    EXPECT_FLOAT_EQ(Alarm("IBM")->m_fUserStop, 90);
    EXPECT_FLOAT_EQ(Alarm("IBM")->m_fUserLimit, 105);
    EXPECT_EQ(hub.subscribes["IBM"], 1);
    // Another symbol over the cell: the old one leaves, its record stays.
    Type(0, "MSFT 80 150");
    EXPECT_EQ(m->GetCell(0)->m_strSymbol, "MSFT");
    EXPECT_EQ(hub.unsubscribes["IBM"], 1);
    EXPECT_TRUE(Alarm("IBM"));
    EXPECT_EQ(m->m_nActiveCell, 5);  // not advanced by a replaced symbol
    // An empty text keeps the cell; Delete removes it.
    Type(0, "");
    EXPECT_EQ(m->GetCell(0)->m_strSymbol, "MSFT");
    m->m_nActiveCell = 0;
    m->OnKeyDown(VK_DELETE, 1, false, false);
    EXPECT_EQ(m->GetCell(0), nullptr);
}

TEST_F(MonitorEntry, ParseCellText) {
    std::string sym, stop, limit, vl, n1, n2;
    EXPECT_EQ(m->ParseCellText("ibm,l=5 S=4\tvl=900 x 1 2 3", sym, stop, limit, vl, n1, n2), 0);
    EXPECT_EQ(sym, "IBM");
    EXPECT_EQ(stop, "4");
    EXPECT_EQ(limit, "5");
    EXPECT_EQ(vl, "900");
    EXPECT_EQ(n1, "2");  // the last two numbers remain
    EXPECT_EQ(n2, "3");
    EXPECT_EQ(m->ParseCellText("*Tech", sym, stop, limit, vl, n1, n2), 0);
    EXPECT_EQ(sym, "*TECH");
    m->m_bScrollRows = true;
    EXPECT_EQ(m->ParseCellText("*Tech", sym, stop, limit, vl, n1, n2), 1);
    EXPECT_EQ(sym, "Tech");
}

TEST_F(MonitorEntry, LabelsLiveInFixedPositionLists) {
    m->AddSymbol("IBM", -1);
    CQuoteCell* plain = m->AddSymbol("*Energy", 5);  // auto list: a plain cell, never subscribed
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->m_nKind, 0);
    EXPECT_EQ(plain->m_strSymbol, "Energy");
    EXPECT_EQ(hub.subscribes.count("Energy"), 0u);
    m->m_cellMatrix.SetLayout(1, 0);
    CQuoteCell* label = m->AddSymbol("*Tech stocks", 7);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->m_nKind, 1);
    EXPECT_EQ(m->GetCell(7), label);
    EXPECT_EQ(m->ShownText(label), "*Tech stocks");
    m->DeleteCell(label);  // kept by the list's labels, out of the grid
    EXPECT_EQ(m->GetCell(7), nullptr);
}

TEST_F(MonitorEntry, TypingOpensTheEditorOrGoesToTheHost) {
    m->AddSymbol("IBM", -1);
    m->m_nActiveCell = 0;
    m->OnChar('a', 1, 0);  // not armed: the host gets it
    EXPECT_EQ(notify.chars, std::vector<unsigned>{'a'});
    m->OnLButtonDown(0, false, false);
    EXPECT_TRUE(m->m_bEntryArmed);
    m->OnChar('b', 1, 0);  // over a filled cell: the host
    EXPECT_EQ(notify.chars.size(), 2u);
    EXPECT_FALSE(view.editorOpen);
    m->OnChar(' ', 1, 0);  // the blank edits the cell's text
    EXPECT_TRUE(view.editorOpen);
    EXPECT_EQ(view.editorText, "IBM ");
    m->EditDone(VK_ESCAPE, "IBM X");
    EXPECT_FALSE(view.editorOpen);
    EXPECT_EQ(m->GetCell(0)->m_strSymbol, "IBM");
    EXPECT_TRUE(m->m_bEntryArmed);
    m->m_nActiveCell = 3;
    m->OnChar('m', 1, 0);  // an empty position: the letter starts the text
    EXPECT_EQ(view.editorText, "m");
    m->EditDone(VK_RETURN, "msft");
    EXPECT_EQ(m->GetCell(1)->m_strSymbol, "MSFT");  // appended in an auto list
    m->m_bSymbolEntry = false;
    m->OnChar('z', 1, 0);
    EXPECT_EQ(notify.chars.back(), 'z');
}

TEST_F(MonitorEntry, KeysMoveTheActiveCell) {
    // 10 rows, 4 columns: last flat index 39.
    const struct {
        unsigned key;
        bool shift, ctrl;
        int repeat, from, to;
    } cases[] = {
        {VK_TAB, false, false, 1, 3, 13},  {VK_TAB, false, false, 5, 3, 33},  {VK_TAB, true, false, 1, 13, 3},
        {VK_TAB, true, false, 2, 13, 3},   {VK_END, false, false, 1, 12, 32}, {VK_END, false, true, 1, 12, 39},
        {VK_HOME, false, false, 1, 32, 2}, {VK_HOME, false, true, 1, 32, 0},  {VK_LEFT, false, false, 1, 5, 5},
        {VK_RIGHT, false, false, 1, 35, 35}, {VK_UP, false, false, 3, 2, 0},  {VK_DOWN, false, false, 1, 9, 10},
        {VK_DOWN, false, false, 5, 37, 39}, {VK_NEXT, false, false, 1, 12, 19}, {VK_PRIOR, false, false, 1, 12, 10},
    };
    m->AddSymbol("IBM", -1);
    for (const auto& c : cases) {
        m->m_nActiveCell = c.from;
        m->OnKeyDown(c.key, static_cast<unsigned>(c.repeat), c.shift, c.ctrl);
        EXPECT_EQ(m->m_nActiveCell, c.to) << "key " << c.key << " from " << c.from;
    }
    // Moving onto a filled cell tells the host its symbol.
    notify.notes.clear();
    m->m_nActiveCell = 5;
    m->OnKeyDown(VK_HOME, 1, false, true);
    ASSERT_EQ(notify.Codes(), std::vector<unsigned>{PWN_ACTIVECELL});
    EXPECT_EQ(notify.notes.back().text, "IBM");
    // Alt+Page Down moves a page of columns.
    m->m_nFullCols = 2;
    m->m_nActiveCell = 3;
    m->OnSysKeyDown(VK_NEXT);
    EXPECT_EQ(m->m_nFirstCol, 2);
    EXPECT_EQ(m->m_nActiveCell, 23);
}

TEST_F(MonitorEntry, TheActiveCellTextIsBounded) {
    m->AddSymbol("*" + std::string(200, 'x'), -1);
    m->m_nActiveCell = 5;
    m->SetActiveCell(0, false);
    ASSERT_FALSE(notify.notes.empty());
    EXPECT_EQ(notify.notes.back().text, std::string(35, 'x'));
}

TEST_F(MonitorEntry, ShiftClickSelects) {
    m->m_nActiveCell = 2;
    m->OnLButtonDown(5, true, false);
    EXPECT_TRUE(m->m_bSelection);
    EXPECT_EQ(m->m_nSelAnchor, 2);
    EXPECT_EQ(m->m_nSelFirst, 2);
    EXPECT_EQ(m->m_nSelLast, 5);
    m->OnLButtonDown(0, true, false);
    EXPECT_EQ(m->m_nSelFirst, 0);
    EXPECT_EQ(m->m_nSelLast, 2);
    m->OnLButtonDown(2, true, false);  // the anchor: cleared
    EXPECT_FALSE(m->m_bSelection);
    m->OnLButtonDown(7, true, false);
    EXPECT_TRUE(m->m_bSelection);
    m->OnLButtonDown(8, false, false);  // a plain click clears and activates
    EXPECT_FALSE(m->m_bSelection);
    EXPECT_EQ(m->m_nActiveCell, 8);
    m->OnLButtonDown(9, false, true);  // with Ctrl the active cell stays
    EXPECT_EQ(m->m_nActiveCell, 8);
    // Separate lists: a shift-click in another column does nothing.
    m->m_cellMatrix.m_bSeparate = true;
    m->OnLButtonDown(15, true, false);
    EXPECT_FALSE(m->m_bSelection);
    m->OnLButtonDown(3, true, false);
    EXPECT_TRUE(m->m_bSelection);
    m->OnKillFocus();
    EXPECT_FALSE(m->m_bSelection);
    EXPECT_FALSE(m->m_bEntryArmed);
}

} // namespace
