// The shared controls' decisions, headless.
#include "controls/BitmapComboDraw.h"
#include "controls/ComboTreePaths.h"
#include "controls/CompanySearch.h"
#include "controls/ControlNotify.h"
#include "controls/ListControls.h"
#include "controls/RectTracker.h"
#include "controls/SymbolList.h"

#include "platform/base/Archive.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/gfx/ImageWriter.h"
#include "server/ResultSet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>

using namespace controls;
using pv::gfx::COLORREF;
using pv::gfx::Rect;
using pv::gfx::RGB;

namespace {

// A plain tree for the path rules.
class PlainTree : public PathTree {
public:
    // A parent of 0 marks a top-level item. The children stay in the order they were inserted, and
    // FirstChild and NextSibling rely on that order.
    struct Node {
        std::string text;
        Item parent = 0;
        std::vector<Item> children;
    };
    std::map<Item, Node> nodes;
    std::vector<Item> roots;
    // Counts InsertLast calls, so a test can tell a path that was found from one that was created.
    int inserts = 0;

    // Item 0 doubles as the unseen root and as "no item": asking for its first child gives the
    // first top-level item, and an empty list answers 0. An id that was never handed out throws
    // from at().
    Item FirstChild(Item parent) const override {
        const auto& list = parent ? nodes.at(parent).children : roots;
        return list.empty() ? 0 : list.front();
    }
    // Looks the item up in its parent's list, or in the roots when it has no parent. The loop
    // stops one short of the end so that list[i + 1] is valid; the last item therefore falls
    // through to 0.
    Item NextSibling(Item item) const override {
        const Item p = nodes.at(item).parent;
        const auto& list = p ? nodes.at(p).children : roots;
        for (size_t i = 0; i + 1 < list.size(); ++i)
            if (list[i] == item) return list[i + 1];
        return 0;
    }
    Item Parent(Item item) const override { return nodes.at(item).parent; }
    std::string Text(Item item) const override { return nodes.at(item).text; }
    // Ids start at 1 because 0 means "no item". Taking size() + 1 keeps them unique only while
    // nothing is erased from the map. The conditional yields a reference, so push_back changes the
    // stored list and not a copy.
    Item InsertLast(Item parent, const std::string& text) override {
        const Item id = nodes.size() + 1;
        nodes[id] = {text, parent, {}};
        (parent ? nodes[parent].children : roots).push_back(id);
        ++inserts;
        return id;
    }
};

} // namespace

TEST(ComboTreePaths, SplitFindOrAddAndCurrentPath) {
    // Only the first '/' splits, and the remainder keeps its own separators for the next level
    // down.
    EXPECT_EQ(SplitPath("A/B/C"), (std::pair<std::string, std::string>{"A", "B/C"}));
    EXPECT_EQ(SplitPath("A"), (std::pair<std::string, std::string>{"A", ""}));
    EXPECT_EQ(SplitPath("/A"), (std::pair<std::string, std::string>{"", "A"}));

    PlainTree t;
    // On the empty tree this inserts both A and B, and the item returned is the last level, not
    // the top one.
    const auto ab = FindOrAddPath(t, "A/B");
    EXPECT_EQ(t.roots.size(), 1u);
    EXPECT_EQ(t.Text(ab), "B");
    EXPECT_EQ(PathOf(t, ab), "A/B");
    const auto ac = FindOrAddPath(t, "A/C");
    EXPECT_EQ(t.roots.size(), 1u);  // only C added under the same A
    EXPECT_EQ(t.Parent(ac), t.Parent(ab));
    // Two inserts came from "A/B" and one from "A/C", which reused A.
    EXPECT_EQ(t.inserts, 3);
    EXPECT_EQ(FindOrAddPath(t, "A/B"), ab);  // found, nothing inserted
    EXPECT_EQ(t.inserts, 3);
    // case-sensitive: a/B is a second top-level item
    const auto lower = FindOrAddPath(t, "a/B");
    EXPECT_NE(lower, ab);
    EXPECT_EQ(t.roots.size(), 2u);
    // a leading '/' gives an empty first level
    const auto lead = FindOrAddPath(t, "/X");
    EXPECT_EQ(PathOf(t, lead), "/X");
    EXPECT_EQ(t.roots.size(), 3u);

    EXPECT_EQ(FindPath(t, "A/B"), ab);
    // 0 is the answer both for a missing sibling of B and for a level below B, which has no
    // children.
    EXPECT_EQ(FindPath(t, "A/D"), 0u);
    EXPECT_EQ(FindPath(t, "A/B/C"), 0u);
    // An empty path names no item, so even FindOrAddPath adds nothing for it. This differs from
    // "/X", whose empty first level does become an item.
    EXPECT_EQ(FindPath(t, ""), 0u);
    EXPECT_EQ(FindOrAddPath(t, ""), 0u);
    EXPECT_EQ(PathOf(t, 0), "");
}

TEST(ComboTreePaths, DropDownPlacementKeysAndClosingEvents) {
    const Rect control{100, 100, 300, 122};
    // The list normally hangs from the control's bottom edge: 122 + 200 = 322, well within the
    // screen height of 1024.
    EXPECT_EQ(DropDownRect(control, 200, 200, 1280, 1024), (Rect{100, 122, 300, 322}));
    // near the bottom: above; near the right: right edges lined up
    EXPECT_EQ(DropDownRect({100, 900, 300, 922}, 200, 200, 1280, 1024), (Rect{100, 700, 300, 900}));
    // Starting at 1150, a width of 200 would end at 1350, past 1280, so the left edge becomes 1270
    // - 200 = 1070. In the case before it, 922 + 200 = 1122 passes 1024, so the list ends at the
    // control's top, 900.
    EXPECT_EQ(DropDownRect({1150, 100, 1270, 122}, 200, 200, 1280, 1024), (Rect{1070, 122, 1270, 322}));

    // The keys are Windows virtual-key codes: 0x28 is Down, 0x26 Up and 0x73 F4. The same key can
    // mean different things by state: F4 opens a closed tree but accepts in an open one, and a
    // plain Down does nothing until the tree is open. The first flag turns Down into Open, the
    // second turns Tab from next to previous.
    struct Case {
        bool dropped;
        KEY_INPUT key;
        ComboTreeKey want;
    } cases[] = {
        {false, {0x28, true, false}, ComboTreeKey::Open},   {false, {0x73, false, false}, ComboTreeKey::Open},
        {false, {9, false, false}, ComboTreeKey::TabNext},  {false, {9, false, true}, ComboTreeKey::TabPrevious},
        {false, {0x28, false, false}, ComboTreeKey::None},  {true, {0x26, true, false}, ComboTreeKey::Accept},
        {true, {0x73, false, false}, ComboTreeKey::Accept}, {true, {13, false, false}, ComboTreeKey::Accept},
        {true, {27, false, false}, ComboTreeKey::Cancel},   {true, {9, false, false}, ComboTreeKey::AcceptTabNext},
        {true, {0x28, false, false}, ComboTreeKey::ToTree}, {true, {'K', false, false}, ComboTreeKey::ToTree},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComboTreeKeyAction(c.dropped, c.key), c.want) << c.dropped << " " << c.key.key;

    // The last argument is the combo's own id. A command from another id closes the tree even with
    // the flag set, while one from id 77 closes it only with the flag clear. Otherwise the combo's
    // own messages to its parent would shut the tree it had just opened.
    EXPECT_TRUE(ParentEventClosesTree(ParentEvent::ButtonDown, 0, false, 77));
    EXPECT_TRUE(ParentEventClosesTree(ParentEvent::Moved, 0, false, 77));
    EXPECT_TRUE(ParentEventClosesTree(ParentEvent::Command, 5, true, 77));
    EXPECT_TRUE(ParentEventClosesTree(ParentEvent::Command, 77, false, 77));
    EXPECT_FALSE(ParentEventClosesTree(ParentEvent::Command, 77, true, 77));  // its own notification
    EXPECT_FALSE(ParentEventClosesTree(ParentEvent::Other, 0, false, 77));

    // The limit is inclusive: a right edge of 200 against a width of 200 already needs a tip, 199
    // does not.
    EXPECT_TRUE(TipNeeded({10, 0, 200, 16}, 200));
    EXPECT_FALSE(TipNeeded({10, 0, 199, 16}, 200));
    // The tip is 3 pixels wider than the item on each side and keeps its top and bottom.
    EXPECT_EQ(TipRect({10, 5, 200, 21}), (Rect{7, 5, 203, 21}));
}

TEST(GraphicCheckList, StateCycleAndHitTest) {
    int s = 0;
    std::vector<int> seen;
    // Each result is fed back in, so the three steps record one full cycle from 0 back to 0.
    for (int i = 0; i < 3; ++i) seen.push_back(s = NextCheckState(s));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
    // a state outside 0..2 counts as 0
    EXPECT_EQ(NormalCheckState(3), 0);
    EXPECT_EQ(NormalCheckState(-1), 0);
    // The state is normalised before it is stepped: 3 counts as 0 and so moves to 1.
    EXPECT_EQ(NextCheckState(3), 1);
    // a double click on the picture is a click and a double click: two steps
    EXPECT_EQ(NextCheckState(NextCheckState(0)), 2);
    // the filter id is whole beyond 16 bits
    CHECK_ROW row{70000, 2};
    EXPECT_EQ(row.filterId, 70000u);

    struct Case {
        int top, x, y;
        CHECK_HIT want;
    } cases[] = {
        {0, 5, 0, {0, true}},     {0, 17, 19, {1, true}},  {0, 18, 19, {1, false}},
        {0, 5, 18 * 4, {-1, false}},  // below the last of 4 rows
        {2, 5, 18, {3, true}},    // scrolled by two rows
        {2, 5, 18 * 2, {-1, false}},
        {0, 5, -1, {-1, false}},
    };
    for (const Case& c : cases) {
        // Rows are 18 high, there are 4 of them, and the picture is 16 wide. With y = 19 the row
        // is 19 / 18 = 1; scrolled by two, y = 18 gives 1 + 2 = 3, and y = 36 gives row 4, which
        // does not exist, hence -1. An x of 17 still counts as the picture and 18 does not, so the
        // hit area reaches 2 pixels beyond the picture's width.
        const CHECK_HIT h = CheckListHitTest(c.top, 18, 4, 16, c.x, c.y);
        EXPECT_EQ(h.row, c.want.row) << c.top << "," << c.x << "," << c.y;
        EXPECT_EQ(h.onPicture, c.want.onPicture) << c.top << "," << c.x << "," << c.y;
    }
    // The taller of text and padded picture wins: 16 + 2 = 18 beats 13, while 20 beats 16 + 1 =
    // 17.
    EXPECT_EQ(CheckListRowHeight(13, 16, 2), 18);
    EXPECT_EQ(CheckListRowHeight(20, 16, 1), 20);
}

TEST(IListBox, BandsAndColumns) {
    LIST_BANDS bands;
    // The red part is ten times the band index, so a returned colour shows which band was picked.
    for (int i = 0; i < 6; ++i) bands.colours.push_back(RGB(i * 10, 0, 0));
    const COLORREF text = RGB(1, 2, 3);
    EXPECT_EQ(RowColour(7, bands, text), text);  // bands off
    bands.on = true;
    // With six colours and repeating on, row 7 wraps to 7 % 6 = 1.
    EXPECT_EQ(RowColour(7, bands, text), RGB(10, 0, 0));  // band 1
    EXPECT_EQ(RowColour(5, bands, text), RGB(50, 0, 0));
    bands.repeat = false;
    // Without repeating, rows past the last colour fall back to the text colour; row 5 is the last
    // one that still has a band.
    EXPECT_EQ(RowColour(7, bands, text), text);
    EXPECT_EQ(RowColour(5, bands, text), RGB(50, 0, 0));
    bands.colours.clear();
    // With no colours to choose from, even row 0 gets the text colour although the bands are on.
    EXPECT_EQ(RowColour(0, bands, text), text);

    const Rect row{0, 20, 300, 36};
    // Tabs separate the fields, and each box starts where the previous width ended: 0 to 50, then
    // 50 to 100. The vertical extent is taken from the row.
    auto f = RowFields("IBM\t12.5", {50, 50}, 2, row);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].text, "IBM");
    EXPECT_EQ(f[0].box, (Rect{0, 20, 50, 36}));
    EXPECT_FALSE(f[0].right);
    EXPECT_EQ(f[1].text, "12.5");
    EXPECT_EQ(f[1].box, (Rect{50, 20, 100, 36}));
    EXPECT_TRUE(f[1].right);
    // clipped at the row's right edge
    f = RowFields("A\tB", {50, 50}, 2, {0, 0, 70, 16});
    // The second column would end at 50 + 50 = 100, but the row stops at 70.
    EXPECT_EQ(f[1].box.right, 70);
    // widths that do not match the column count: the whole text
    f = RowFields("A\tB", {50}, 2, row);
    // One width for two columns cannot place the second field, so the text stays in one piece with
    // its tab.
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].text, "A\tB");
    // With several columns the selection covers their summed widths, 100, and not the full row of
    // 300. With a single column it covers the whole row.
    EXPECT_EQ(SelectionBox({50, 50}, 2, row), (Rect{0, 20, 100, 36}));
    EXPECT_EQ(SelectionBox({50}, 1, row), row);

    // Each item ends in a carriage return and line feed, the last one included.
    EXPECT_EQ(ListClipboardText({"A", "B"}), "A\r\nB\r\n");
    EXPECT_TRUE(IsListCopyKey('C', true));
    EXPECT_FALSE(IsListCopyKey('C', false));
    EXPECT_FALSE(IsListCopyKey(99, false));  // the keypad's 3 does not copy
    EXPECT_TRUE(IsSymbolEntryChar('q'));
    EXPECT_FALSE(IsSymbolEntryChar('3'));
}

TEST(IListBoxEditor, NotificationsFlagsAndMultiRowDelete) {
    CIListBoxEditorCore e;
    std::vector<std::tuple<unsigned, int, int>> sent;
    // The callback keeps a reference to sent, so clearing the vector between steps starts a fresh
    // record without setting the callback again.
    e.m_send = [&](const EDITOR_NOTIFY& n) { sent.emplace_back(n.hdr.code, n.first, n.second); };
    e.m_controlId = 1500;
    e.OnItemAdded(0, "IBM");
    EXPECT_TRUE(sent.empty());  // notify flag off
    // The modified flag does not depend on the notify flag: a silent add is still a change.
    EXPECT_TRUE(e.m_modified);
    e.m_notify = true;
    e.m_modified = false;
    e.OnItemAdded(3, "MSFT  ");
    EXPECT_TRUE(e.m_added);
    // OnEditingEnded consumes the m_added flag left by OnItemAdded. Trailing spaces do not make
    // "MSFT  " empty, whereas text of nothing but spaces ends the entry.
    EXPECT_TRUE(e.OnEditingEnded());  // the next item opens at once
    EXPECT_FALSE(e.m_added);
    e.OnItemAdded(4, "   ");
    EXPECT_FALSE(e.OnEditingEnded());  // an empty item ends the entry
    e.OnItemEdited(2);
    e.OnItemMoved(1, 0);
    EXPECT_TRUE(e.m_modified);

    // three rows selected: all deleted, one 1125 each
    std::vector<std::string> rows{"A", "B", "C", "D", "E"};
    // These flags run parallel to rows, so both must be erased at the same index or the selection
    // would slide onto other items.
    std::vector<bool> sel{false, true, true, false, true};
    sent.clear();
    // The first selected index is asked for afresh after each deletion, because the later rows
    // move up. B goes at 1, C has then moved to 1, and E, first at 4, is at 2 by its turn. That is
    // why the recorded indexes are 1, 1, 2. An answer of -1 ends the loop with success.
    const bool ok = CIListBoxEditorCore::DeleteSelected(
        [&] {
            for (size_t i = 0; i < sel.size(); ++i)
                if (sel[i]) return static_cast<int>(i);
            return -1;
        },
        [&](int r) {
            // The notification goes out before the erase, while the index still names the row
            // being deleted.
            e.OnItemDeleting(r);
            rows.erase(rows.begin() + r);
            sel.erase(sel.begin() + r);
            return true;
        });
    EXPECT_TRUE(ok);
    EXPECT_EQ(rows, (std::vector<std::string>{"A", "D"}));
    EXPECT_EQ(sent, (std::vector<std::tuple<unsigned, int, int>>{{1125, 1, 0}, {1125, 1, 0}, {1125, 2, 0}}));
    // A negative answer other than -1 counts as a failure. So does a refused deletion, which must
    // stop the loop: the finder would go on returning 0 forever.
    EXPECT_FALSE(CIListBoxEditorCore::DeleteSelected([] { return -2; }, [](int) { return true; }));
    EXPECT_FALSE(CIListBoxEditorCore::DeleteSelected([] { return 0; }, [](int) { return false; }));

    sent.clear();
    CIListBoxEditorCore f;
    f.m_notify = true;
    f.m_send = [&](const EDITOR_NOTIFY& n) { sent.emplace_back(n.hdr.code, n.first, n.second); };
    f.OnItemAdded(4, "X");
    f.OnItemEdited(2);
    f.OnItemMoved(1, 0);
    f.OnItemDeleting(3);
    // A move from 1 to 0 arrives with its values swapped, the second argument first. The other
    // three codes use only the first value and leave the second at 0.
    EXPECT_EQ(sent, (std::vector<std::tuple<unsigned, int, int>>{{1124, 4, 0}, {1127, 2, 0}, {1126, 0, 1}, {1125, 3, 0}}));
}

TEST(NotifyGridRecord, FieldsPerCode) {
    const GRID_NOTIFY click = MakeGridNotify(nullptr, 1500, kGridCellClicked, 3, 2, 40, 50);
    EXPECT_EQ(click.hdr.idFrom, 1500u);
    EXPECT_EQ(click.hdr.code, 1226u);
    EXPECT_EQ((std::vector<int>{click.row, click.col, click.reserved, click.x, click.y}),
              (std::vector<int>{3, 2, 0, 40, 50}));
    // Only the click carries the position. The modified record gets the same 40 and 50 but leaves
    // x and y at 0.
    const GRID_NOTIFY mod = MakeGridNotify(nullptr, 1500, kGridCellModified, 1, 4, 40, 50);
    EXPECT_EQ((std::vector<int>{mod.row, mod.col, mod.reserved, mod.x, mod.y}), (std::vector<int>{1, 4, 0, 0, 0}));
}

TEST(IEditKeys, EnterAndEscape) {
    // The arguments are the key, Ctrl and two flags. The third decides Enter: when set, Enter is
    // reported as a return; when clear, Enter ends the markup, provided the fourth flag is set.
    // Escape with the fourth flag clear gets the default handling.
    EXPECT_EQ(IEditKeyAction(13, false, true, true), EditKey::NotifyReturn);
    EXPECT_EQ(IEditKeyAction(13, true, true, true), EditKey::Default);  // Ctrl+Enter: a line break
    EXPECT_EQ(IEditKeyAction(27, false, true, true), EditKey::EndMarkup);
    EXPECT_EQ(IEditKeyAction(27, false, true, false), EditKey::Default);
    EXPECT_EQ(IEditKeyAction(13, false, false, true), EditKey::EndMarkup);
    EXPECT_EQ(IEditKeyAction(13, false, false, false), EditKey::Default);
    EXPECT_EQ(IEditKeyAction('A', false, true, true), EditKey::Default);
}

TEST(SymbolListTest, AddCaseRuleGetAtCopyAndRemoveAll) {
    CSymbolList l;
    for (const char* s : {"ibm", "BRK.b", "1234", "msFt"}) l.Add(s);
    // "ibm", all in lower case, is raised to upper case, but a symbol that already holds a capital
    // is kept as typed, so "BRK.b" and "msFt" stay mixed.
    EXPECT_EQ(l.m_symbols, (std::vector<std::string>{"IBM", "BRK.b", "1234", "msFt"}));
    EXPECT_EQ(l.GetAt(0), "IBM");
    // An index outside the list, on either side, gives an empty string and no error.
    EXPECT_EQ(l.GetAt(-1), "");
    EXPECT_EQ(l.GetAt(4), "");

    CSymbolList other;
    other.m_title = "Tech";
    other.m_second = "theirs";
    other.m_third = "third";
    other.m_first = 1;
    other.m_secondInt = 2;
    other.m_thirdInt = 3;
    other.m_current = 1;
    other.Add("AAPL");
    CSymbolList target;
    target.m_second = "mine";
    // Copy takes over the title, the third text, the numbers, the current index and the symbols,
    // but leaves m_second as the target had it.
    target.Copy(other);
    EXPECT_EQ(target.m_second, "mine");
    EXPECT_EQ(target.m_title, "Tech");
    EXPECT_EQ(target.m_third, "third");
    EXPECT_EQ((std::vector<int>{target.m_first, target.m_secondInt, target.m_thirdInt, target.m_current}),
              (std::vector<int>{1, 2, 3, 1}));
    EXPECT_EQ(target.m_symbols, other.m_symbols);

    EXPECT_TRUE(target.RemoveAll());
    EXPECT_TRUE(target.m_symbols.empty());
    EXPECT_EQ(target.m_secondInt, 0);
    // -1 is no valid index, so an emptied list does not keep pointing at a symbol that is gone.
    EXPECT_EQ(target.m_current, -1);
}

TEST(SymbolListTest, ArchiveRoundTripAndDamagedArchives) {
    CSymbolList l;
    l.m_title = "My List";
    l.m_second = "not stored";
    for (const char* s : {"IBM", "MSFT", "T"}) l.Add(s);
    pv::ArchiveWriter w;
    l.Serialize(w);
    // Each string is stored as a length byte and its characters, and the array starts with a
    // two-byte count, low byte first. The total is 8 for the title, 2 for the count and 4 + 5 + 2
    // for the symbols, 21 bytes. The expected literal needs that explicit length because the zero
    // byte in the count would otherwise end it early.
    const std::string bytes = w.Data();
    // the title, then the string array
    EXPECT_EQ(bytes, std::string("\x07My List\x03\x00\x03IBM\x04MSFT\x01T", 21));
    CSymbolList back;
    pv::ArchiveReader r(bytes);
    ASSERT_TRUE(back.Serialize(r));
    EXPECT_EQ(back.m_title, "My List");
    // The second text is not part of the archive, so the new list keeps its empty default.
    EXPECT_EQ(back.m_second, "");
    EXPECT_EQ(back.m_symbols, l.m_symbols);

    // cut short anywhere, or a count beyond the bytes left: fails, unchanged
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        // Every proper prefix is tried, the empty one included. From a cut of 8 on, the title
        // itself is complete, yet a failure in the array must still leave "keep" in place: a new
        // title may not show up without its symbols.
        CSymbolList d;
        d.m_title = "keep";
        pv::ArchiveReader rr(std::string_view(bytes).substr(0, cut));
        EXPECT_FALSE(d.Serialize(rr)) << cut;
        EXPECT_EQ(d.m_title, "keep");
    }
    // After a valid one-letter title comes a count far larger than the two bytes that follow it.
    // Loading has to fail on that mismatch and not try to read or make room for so many strings.
    const std::string huge = std::string("\x01T\xFF\xFF\xFF\xFF\xFF\x7F", 8) + "\x01X";
    CSymbolList d;
    pv::ArchiveReader rh(huge);
    EXPECT_FALSE(d.Serialize(rh));
}

TEST(CompanySearchCore, FieldNamesCallsAndRows) {
    // The first argument picks the directory field: 0 the company name, 1 the ticker, 2 the
    // business description.
    EXPECT_EQ(SearchCall(0, "Intl Bus"), "security_directory_find('COMPANY_NAME','Intl Bus')");
    EXPECT_EQ(SearchCall(1, "IB"), "security_directory_find('TICKER','IB')");
    EXPECT_EQ(SearchCall(2, "chips"), "security_directory_find('BUSINESS_DESC','chips')");
    // the text is a string argument, never call text
    EXPECT_EQ(SearchCall(0, "a'b"), "security_directory_find('COMPANY_NAME','a\\'b')");

    // The result set is sized for 3 rows and 2 columns. The names are added first, then each row
    // is opened with BeginRow before its cells follow in column order.
    CResultSet reply(3, 2);
    reply.AddName("Ticker");
    reply.AddName("Security Description");
    for (auto [t, d] : {std::pair{"MSFT", "Microsoft"}, {"AAPL", "Apple"}, {"IBM", "IBM Corp"}}) {
        reply.BeginRow();
        reply.AddCell(t);
        reply.AddCell(d);
    }
    auto tickers = [](const std::vector<SEARCH_ROW>& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r.ticker);
        return out;
    };
    // The flag sorts by ticker; without it the rows keep the order of the reply.
    EXPECT_EQ(tickers(SearchRows(&reply, false)), (std::vector<std::string>{"MSFT", "AAPL", "IBM"}));
    EXPECT_EQ(tickers(SearchRows(&reply, true)), (std::vector<std::string>{"AAPL", "IBM", "MSFT"}));
    // The description travels with its ticker through the sort.
    EXPECT_EQ(SearchRows(&reply, true)[0].description, "Apple");
    EXPECT_TRUE(SearchRows(nullptr, true).empty());

    int calls = 0;
    // The list starts with a leftover row so that a cleared list can be told from an untouched
    // one.
    std::vector<SEARCH_ROW> rows{{"X", "Y"}};
    std::unique_ptr<CResultSet> last;
    // Stands in for a failing server call: it returns null, and the counter shows whether it was
    // reached at all.
    auto query = [&](std::string&) -> std::unique_ptr<CResultSet> {
        ++calls;
        return nullptr;
    };
    // Empty text is turned down before any query is made.
    EXPECT_FALSE(RunCompanySearch(query, 0, "", false, rows, last));
    EXPECT_EQ(calls, 0);
    // True means that the search was carried out, not that it found something. The old row must
    // go, or the results of an earlier search would pass for this one.
    EXPECT_TRUE(RunCompanySearch(query, 0, "x", false, rows, last));  // a failed call: no rows
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(rows.empty());
}

TEST(BitmapComboDrawing, OlivePixelsShowTheBackgroundAndBigPicturesAreClipped) {
    // The whole picture starts in the transparent colour, and the loops then paint a red square
    // over pixels 4 to 11 in both directions.
    pv::gfx::Bitmap picture(16, 16, kGlyphTransparent);
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x) picture.SetPixel(x, y, RGB(255, 0, 0));
    const COLORREF back = RGB(10, 200, 30);
    pv::gfx::ImageCanvas canvas(40, 30, back);
    DrawBitmapComboItem(canvas, {0, 0, 40, 24}, picture);
    pv::gfx::Bitmap& out = canvas.GetBitmap();
    // centred: (40-16)/2 = 12, (24-16)/2 = 4
    EXPECT_EQ(out.GetPixel(12 + 8, 4 + 8), RGB(255, 0, 0));
    EXPECT_EQ(out.GetPixel(12 + 1, 4 + 1), back);  // olive: background shows
    EXPECT_EQ(out.GetPixel(12 + 3, 4 + 8), back);

    pv::gfx::Bitmap big(30, 30, RGB(0, 0, 255));
    pv::gfx::ImageCanvas c2(40, 40, back);
    DrawBitmapComboItem(c2, {0, 0, 20, 20}, big);
    // The item is 20 by 20, so pixel 19 is the last one painted and pixel 20 keeps the background
    // on both axes.
    EXPECT_EQ(c2.GetBitmap().GetPixel(19, 19), RGB(0, 0, 255));
    EXPECT_EQ(c2.GetBitmap().GetPixel(20, 5), back);
    EXPECT_EQ(c2.GetBitmap().GetPixel(5, 20), back);

    // The height is the larger of the default and the picture's height plus 4: 16 + 4 = 20 beats
    // 12 but not 30. Without a picture the default stands.
    EXPECT_EQ(MeasureBitmapComboItem(12, &picture), 20);
    EXPECT_EQ(MeasureBitmapComboItem(30, &picture), 30);
    EXPECT_EQ(MeasureBitmapComboItem(12, nullptr), 12);
}

TEST(RectTrackerDrawing, RedInBorderHatchingAndHandles) {
    CIRectTracker t;
    const COLORREF red = RGB(255, 0, 0);
    t.SetColor(red);
    t.m_nStyle = CIRectTracker::solidLine | CIRectTracker::hatchInside | CIRectTracker::resizeInside;
    pv::gfx::ImageCanvas canvas(120, 120, pv::gfx::kWhite);
    const Rect box{30, 30, 90, 90};
    t.Draw(canvas, box);
    pv::gfx::Bitmap& b = canvas.GetBitmap();
    // Right and bottom are exclusive, so a fully coloured rectangle counts exactly width times
    // height pixels.
    auto countIn = [&](const Rect& r, COLORREF c) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += b.GetPixel(x, y) == c;
        return n;
    };
    auto onlyRedOrWhite = [&](const Rect& r) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (b.GetPixel(x, y) != red && b.GetPixel(x, y) != pv::gfx::kWhite) return false;
        return true;
    };
    EXPECT_EQ(b.GetPixel(28, 50), red);  // the solid border, 2 pixels out
    // The sampled square lies 10 pixels inside the box, clear of the border, and holds 1600
    // pixels. The loose bounds prove that there are lines with gaps between them without fixing
    // their exact pattern.
    EXPECT_GT(countIn({40, 40, 80, 80}, red), 40);  // hatching inside
    EXPECT_GT(countIn({40, 40, 80, 80}, pv::gfx::kWhite), 400);  // between the lines
    const Rect handle = CIRectTracker::HandleRect(box, CIRectTracker::hitTopLeft, true);
    EXPECT_EQ(countIn(handle, red), handle.Width() * handle.Height());
    // No pixel of a third colour may appear, so a part drawn in another colour than the one set
    // would fail here.
    EXPECT_TRUE(onlyRedOrWhite({0, 0, 120, 120}));

    // The same tracker is used again without another SetColor, so the colour has to outlast both a
    // draw and a change of style.
    t.m_nStyle = CIRectTracker::hatchedBorder | CIRectTracker::resizeOutside;
    pv::gfx::ImageCanvas c2(120, 120, pv::gfx::kWhite);
    t.Draw(c2, box);
    pv::gfx::Bitmap& b2 = c2.GetBitmap();
    int border = 0;
    // This row runs 3 pixels above the box, whose top is 30. A hatched border colours only part of
    // it, hence a minimum and not an exact count.
    for (int x = 30; x < 90; ++x) border += b2.GetPixel(x, 27) == red;
    EXPECT_GT(border, 5);
    EXPECT_EQ(b2.GetPixel(92, 92), red);  // the bottom-right handle, outside
    EXPECT_EQ(b2.GetPixel(60, 60), pv::gfx::kWhite);  // no hatching inside
}

// The tracker's styles side by side, in red (a picture for the notes when
// PV_UI_SCREENSHOT_DIR names a folder).
TEST(RectTrackerDrawing, StylesPicture) {
    const unsigned styles[] = {
        CIRectTracker::solidLine, CIRectTracker::dottedLine,
        CIRectTracker::hatchedBorder | CIRectTracker::resizeOutside,
        CIRectTracker::solidLine | CIRectTracker::hatchInside | CIRectTracker::resizeInside};
    // Each style gets 110 pixels: a box 70 wide and a gap of 40, which leaves room for borders and
    // handles drawn outside the box.
    pv::gfx::ImageCanvas canvas(4 * 110 + 10, 120, RGB(250, 250, 240));
    CIRectTracker t;
    t.SetColor(RGB(220, 0, 0));
    int x = 20;
    for (unsigned s : styles) {
        t.m_nStyle = s;
        t.Draw(canvas, {x, 25, x + 70, 95});
        x += 110;
    }
    // The first box starts at x = 20 with a solid line, so its border shows 2 pixels further left.
    // This check runs even when no picture is written.
    EXPECT_EQ(canvas.GetBitmap().GetPixel(18, 60), RGB(220, 0, 0));
    // Without the variable nothing is written to disk; with it, a failed write fails the test.
    if (const char* dir = std::getenv("PV_UI_SCREENSHOT_DIR"))
        EXPECT_TRUE(pv::gfx::WritePng(canvas.GetBitmap(), std::string(dir) + "/tracker-styles.png"));
}
