// The chart macro editor without a toolkit: what Apply does, the pages'
// tables (enabled controls and labels, keys and entries, period resets,
// plot types, width and style resets, the border), the views' colours and
// list edits, the sections' removal and paste, and the P&F dialogs.
#include "chartwnd/MacroEditor.h"
#include "chartwnd/PnFDialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace macroedit;

// The sheet edits its own copy, so the macro changes only at Apply. The command is the base of
// time frame 1 plus the view index: 33125 + 1 = 33126.
TEST(MacroEditSheet, ApplyCopiesBackAndNamesTheViewCommand) {
    CChartMacro current;
    CMacroEditSheet sheet(current);
    sheet.m_macro.GetArray(0, 0)->m_period1 = 7;
    // The page is marked so that AnyModified has something to lose: Apply clears the marks.
    sheet.MarkModified(kPageIndicators);
    sheet.m_timeFrame = 1;
    sheet.m_view = 1;
    EXPECT_EQ(sheet.Apply(current), 33126);
    EXPECT_EQ(current.GetArray(0, 0)->m_period1, 7);
    EXPECT_FALSE(sheet.AnyModified());
    EXPECT_TRUE(sheet.m_applied);
    // Apply leaves the modified flag as it was; OK sets it.
    EXPECT_FALSE(current.m_modified);
    sheet.Ok(current);
    EXPECT_TRUE(current.m_modified);
}

TEST(MacroEditSheet, CloseAfterApplyKeepsTheAppliedMacro) {
    CChartMacro current;
    {
        // The inner block ends the sheet's life as Close does. Edits made after the last Apply
        // exist only in the sheet's copy and go with it.
        CMacroEditSheet sheet(current);
        sheet.m_macro.GetView(0, 0)->m_name = "Applied";
        sheet.Apply(current);
        sheet.m_macro.GetView(0, 0)->m_name = "Not applied"; // then Close
    }
    EXPECT_EQ(current.GetView(0, 0)->m_name, "Applied");
    EXPECT_FALSE(current.m_modified);
}

TEST(MacroEditSheet, ViewCommandsPerTimeFrame) {
    // The bases are not evenly spaced (100 apart at first, later 50 and 26), so they have to come
    // from a table. View 2 of frame 3 is 33325 + 2 = 33327.
    const int bases[7] = {33025, 33125, 33225, 33325, 33375, 33401, 33451};
    for (int tf = 0; tf < 7; ++tf) EXPECT_EQ(ViewCommandId(tf, 2), bases[tf] + 2);
    // A frame past 6 or a negative view has no command. Zero stands for that, and a caller can
    // test for it before sending anything.
    EXPECT_EQ(ViewCommandId(7, 0), 0);
    EXPECT_EQ(ViewCommandId(0, -1), 0);
}

// Each row gives the enabled state of three period fields, two inputs and the value field, then
// the first label. Kind 9 uses all three periods and no input, kind 22 two inputs and no period,
// and kind 47 is the only row with the value field.
TEST(MacroIndicators, ControlsAndLabelsPerKind) {
    struct Case {
        int kind;
        bool u1, u2, u3, in1, in2, value;
        const char* label1;
    } cases[] = {
        {1, 0, 0, 0, 0, 0, 0, "Units (1):"},    {2, 1, 0, 0, 0, 0, 0, "Units (1):"},
        {5, 1, 1, 0, 1, 0, 0, "Units (1):"},    {9, 1, 1, 1, 0, 0, 0, "Units(Stoch):"},
        {10, 1, 1, 0, 0, 0, 0, "Units(Stoch):"}, {14, 1, 0, 0, 1, 1, 0, "Units (1):"},
        {22, 0, 0, 0, 1, 1, 0, "Units (1):"},   {47, 0, 0, 0, 1, 0, 1, "Units (1):"},
        {35, 0, 0, 0, 1, 0, 0, "Units (1):"},   {44, 1, 0, 0, 1, 0, 0, "Units(Bars):"},
        {41, 1, 1, 0, 0, 0, 0, "Units (1):"},   {53, 1, 1, 1, 1, 0, 0, "Units(MA):"},
        {0, 1, 0, 0, 1, 0, 0, "Units (1):"},    {51, 1, 0, 0, 1, 0, 0, "Units (1):"},
    };
    for (const Case& c : cases) {
        const ARRAY_CONTROLS a = ArrayControlsFor(c.kind);
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(a.units[0], c.u1);
        EXPECT_EQ(a.units[1], c.u2);
        EXPECT_EQ(a.units[2], c.u3);
        EXPECT_EQ(a.input1, c.in1);
        EXPECT_EQ(a.input2, c.in2);
        EXPECT_EQ(a.value, c.value);
        EXPECT_EQ(a.labels[0], c.label1);
    }
    EXPECT_EQ(ArrayControlsFor(53).labels[2], "Units(Pct):");
    // One name for each kind, 0 to 53; a kind serves as an index, so the count has to match.
    EXPECT_EQ(StudyKindNames().size(), 54u);
}

// Entries 0 to 4 equal their keys, entry 5 is key 11, and from entry 6 on the arrays follow with
// key 500 + (entry - 6), so entry 9 is 503.
TEST(MacroIndicators, KeysAndEntriesBothWays) {
    struct Case {
        int entry, key;
    } cases[] = {{0, 0}, {4, 4}, {5, 11}, {6, 500}, {9, 503}};
    for (const Case& c : cases) {
        EXPECT_EQ(InputEntryToKey(c.entry), c.key);
        EXPECT_EQ(InputKeyToEntry(c.key), c.entry);
    }
    EXPECT_EQ(InputKeyToEntry(7), -1); // a key no entry shows
}

// The periods start as 7, 8 and 9, so any of these left in a row marks a period ChooseKind does
// not touch. Kind 5 sets 5 and 34 and keeps the 9, kind 38 sets only the first, and kind 11 sets
// none.
TEST(MacroIndicators, PeriodResetsPerKind) {
    struct Case {
        int kind, p1, p2, p3;
    } cases[] = {{5, 5, 34, 9}, {9, 14, 3, 3}, {10, 14, 3, 9}, {38, 1, 8, 9},
                 {41, 21, 2, 9}, {42, 14, 8, 9}, {53, 21, 250, 85}, {11, 7, 8, 9}};
    for (const Case& c : cases) {
        CArraySpec a;
        a.m_period1 = 7;
        a.m_period2 = 8;
        a.m_period3 = 9;
        ChooseKind(a, c.kind);
        EXPECT_EQ(a.m_kind, c.kind);
        EXPECT_EQ(a.m_period1, c.p1) << c.kind;
        EXPECT_EQ(a.m_period2, c.p2) << c.kind;
        EXPECT_EQ(a.m_period3, c.p3) << c.kind;
    }
}

TEST(MacroIndicators, InputCombosListOnlyEarlierArrays) {
    CChartMacro macro;
    ASSERT_GE(macro.GetArrayCount(0), 3);
    // Six fixed entries come first, then the arrays before the edited one: none for array 0, two
    // for array 2, which makes 8. An array is never offered itself or a later one, so inputs
    // picked here cannot form a loop.
    EXPECT_EQ(InputEntries(macro, 0, 0).size(), 6u);
    const auto entries = InputEntries(macro, 0, 2);
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries[5], "RS Rank");
    EXPECT_EQ(entries[7], macro.GetArray(0, 1)->m_name);
}

TEST(MacroIndicators, NewArrayIsNumberedFromTheCount) {
    CChartMacro macro;
    // With the list emptied the new array gets index 0, and its name is the count plus one.
    macro.m_arrays[6].clear();
    EXPECT_EQ(NewArray(macro, 6), 0);
    EXPECT_EQ(macro.GetArray(6, 0)->m_name, "Array 1");
    EXPECT_EQ(macro.GetArray(6, 0)->m_period1, 21);
    // Frames run from 0 to 6; 7 is refused with -1 in place of an index.
    EXPECT_EQ(NewArray(macro, 7), -1);
}

TEST(MacroViews, ColoursGoToAllViewsWhenAsked) {
    CChartMacro macro;
    const VIEW_COLOURS wells{0x111111, 0x222222, 0x00FF00};
    // Without the "all views" setting a pick changes one colour of one view: the grid here, while
    // the background keeps its old value.
    PickViewColour(macro, 0, 0, kWellGrid, wells);
    EXPECT_EQ(macro.GetView(0, 0)->m_gridColor, 0x00FF00u);
    EXPECT_NE(macro.GetView(6, 0)->m_gridColor, 0x00FF00u);
    EXPECT_NE(macro.GetView(0, 0)->m_bkgndColor, 0x111111u);
    // Switching the setting on copies the wells to every view of every time frame at once, without
    // waiting for the next pick.
    SetApplyColoursToAll(macro, true, wells);
    for (int tf = 0; tf < 7; ++tf)
        for (int i = 0; i < macro.GetViewCount(tf); ++i) {
            EXPECT_EQ(macro.GetView(tf, i)->m_gridColor, 0x00FF00u);
            EXPECT_EQ(macro.GetView(tf, i)->m_bkgndCopy, 0x111111u);
        }
    // While the setting is on, a pick writes the whole set: the text well was picked, yet the grid
    // of another frame's view takes the third colour, 3.
    PickViewColour(macro, 0, 0, kWellText, {1, 2, 3});
    EXPECT_EQ(macro.GetView(6, 0)->m_gridColor, 3u);
}

TEST(MacroViews, ListEditsAddDeleteMoveRename) {
    CChartMacro macro;
    auto names = [&macro] {
        std::vector<std::string> out;
        for (int i = 0; i < 4; ++i) out.push_back(macro.GetView(0, i)->m_name);
        return out;
    };
    const auto before = names();
    // 1126 moves view 3 to position 0 and the views before it shift down by one. In this test 1124
    // adds, 1125 deletes and 1127 renames.
    EXPECT_TRUE(ApplyListEdit(macro, 0, 1126, 3, 0, ""));
    EXPECT_EQ(names(), (std::vector<std::string>{before[3], before[0], before[1], before[2]}));
    const int n = macro.GetViewCount(0);
    // An index equal to the count appends.
    EXPECT_TRUE(ApplyListEdit(macro, 0, 1124, n, 0, "Mine"));
    const CMacroSpec* added = macro.GetView(0, n);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->m_name, "Mine");
    EXPECT_EQ(added->GetPaneCount(), 0);
    EXPECT_FALSE(added->IsPointFigure());
    EXPECT_TRUE(ApplyListEdit(macro, 0, 1127, n, 0, "Renamed"));
    EXPECT_EQ(macro.GetView(0, n)->m_name, "Renamed");
    EXPECT_TRUE(ApplyListEdit(macro, 0, 1125, n, 0, ""));
    EXPECT_EQ(macro.GetViewCount(0), n);
    // After the deletion n is one past the last view, so it is refused both as the view to delete
    // and, below, as the place to move to.
    EXPECT_FALSE(ApplyListEdit(macro, 0, 1125, n, 0, ""));
    EXPECT_FALSE(ApplyListEdit(macro, 0, 1126, 0, n, ""));
    while (macro.GetViewCount(2) > 0) ApplyListEdit(macro, 2, 1125, 0, 0, "");
    // The last view may be deleted too. The loop above relies on this to end, and code that reads
    // views has to cope with a frame that has none.
    EXPECT_EQ(macro.GetViewCount(2), 0);
}

TEST(MacroSections, RemoveMoveAndNewSection) {
    CMacroSpec view;
    for (int i = 0; i < 3; ++i) NewSection(view);
    EXPECT_EQ(view.GetPane(2)->m_name, "Section 3");
    // The result is the section to select next: the one before if the last was removed, otherwise
    // the one that moved into the gap, and -1 when none is left.
    EXPECT_EQ(RemoveSection(view, 2), 1); // the last of three: the second
    EXPECT_EQ(RemoveSection(view, 0), 0); // the first: the new first
    EXPECT_EQ(view.GetPane(0)->m_name, "Section 2");
    EXPECT_EQ(RemoveSection(view, 0), -1);
    NewSection(view);
    NewSection(view);
    // New names follow the current count, so numbering starts again after the list was emptied.
    EXPECT_EQ(view.GetPane(1)->m_name, "Section 2");
    EXPECT_EQ(MoveSection(view, 1, -1), 0);
    EXPECT_EQ(view.GetPane(0)->m_name, "Section 2");
    // A move past the top changes nothing and returns the same index.
    EXPECT_EQ(MoveSection(view, 0, -1), 0);
    view.m_pnf = 1;
    // Point and figure views take no new sections.
    EXPECT_EQ(NewSection(view), -1);
}

TEST(MacroSections, PasteOnlyInTheSameFrameAndAnotherView) {
    CChartMacro macro;
    CPaneClipboard clip;
    EXPECT_FALSE(clip.CanPaste(0, 6));
    // The clipboard remembers the time frame and view the pane came from, and CanPaste compares
    // both with the target.
    clip.Copy(*macro.GetView(0, 0)->GetPane(0), 0, 0);
    EXPECT_TRUE(clip.CanPaste(0, 6));
    EXPECT_FALSE(clip.CanPaste(0, 0));
    EXPECT_FALSE(clip.CanPaste(1, 0));
    CMacroSpec* target = macro.GetView(0, 1);
    const int before = target->GetPaneCount();
    // Paste appends, so the index it returns equals the old pane count.
    EXPECT_EQ(clip.Paste(*target, 0, 1), before);
    EXPECT_EQ(*target->GetPane(before), *macro.GetView(0, 0)->GetPane(0));
    CMacroSpec pnf;
    pnf.m_pnf = 1;
    // Frame and view would allow this paste; the point and figure view alone refuses it.
    EXPECT_EQ(clip.Paste(pnf, 0, 1), -1);
}

// Styles 2, 3 and 10 offer fill colours and hide the width, and only 3 adds the gradient. Style 7
// takes a value in place of an indicator. Styles 0 and 9 show the width but keep it disabled.
TEST(MacroItems, ControlsPerStyle) {
    struct Case {
        int style;
        bool indicator, value, positive, fill, styleOn, widthShown, widthOn, gradient;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 1, 0, 0}, {1, 1, 0, 0, 0, 0, 1, 1, 0}, {8, 1, 0, 0, 0, 0, 1, 1, 0},
        {2, 1, 0, 1, 1, 1, 0, 0, 0}, {10, 1, 0, 1, 1, 1, 0, 0, 0}, {3, 1, 0, 1, 1, 1, 0, 0, 1},
        {4, 0, 0, 0, 0, 0, 1, 1, 0}, {7, 0, 1, 0, 0, 1, 1, 1, 0}, {9, 1, 0, 0, 0, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        const ITEM_CONTROLS i = ItemControlsFor(c.style);
        SCOPED_TRACE(c.style);
        EXPECT_EQ(i.indicator, c.indicator);
        EXPECT_EQ(i.valueShown, c.value);
        EXPECT_EQ(i.positive, c.positive);
        // The negative colour follows the positive one in each row, so the table has no column for
        // it.
        EXPECT_EQ(i.negative, c.positive);
        EXPECT_EQ(i.fillStyles, c.fill);
        EXPECT_EQ(i.styleEnabled, c.styleOn);
        EXPECT_EQ(i.widthShown, c.widthShown);
        EXPECT_EQ(i.widthEnabled, c.widthOn);
        EXPECT_EQ(i.gradient, c.gradient);
    }
}

TEST(MacroItems, StyleMapLabelsAndResets) {
    // PlotTypeEntry has to be the inverse of the style table. Styles 5 and 6 are not in it, so
    // they give -1.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(PlotTypeEntry(kPlotTypeStyles[i]), i);
    EXPECT_EQ(PlotTypeEntry(5), -1);
    EXPECT_EQ(PlotTypeEntry(6), -1);
    CChartMacro macro;
    PLOT_ITEM item;
    item.style = kPlotLine;
    item.source1 = 11;
    EXPECT_EQ(ItemLabel(macro, 0, item), "Line - RS Rank");
    item.source1 = 500;
    EXPECT_EQ(ItemLabel(macro, 0, item), "Line - " + macro.GetArray(0, 0)->m_name);
    // Key 1499 would be array 999, which does not exist; the label then falls back to the plot
    // type alone.
    item.source1 = 500 + 999;
    EXPECT_EQ(ItemLabel(macro, 0, item), "Line");
    item.style = kPlotHashLine;
    EXPECT_EQ(ItemLabel(macro, 0, item), "Hash Line");
    // Unlike an array's inputs, a plotted item may use any array of the frame.
    EXPECT_EQ(IndicatorEntries(macro, 6).size(), 6u + macro.GetArrayCount(6));

    item.penStyle = 1; // dash
    item.width = 1;
    // Width entry 2 means a width of 3. Choosing a width makes the line solid, and choosing a line
    // style sets the width back to 1, so each choice undoes the other.
    ChooseWidth(item, 2);
    EXPECT_EQ(item.width, 3);
    EXPECT_EQ(item.penStyle, 0);
    ChooseLineStyle(item, 1);
    EXPECT_EQ(item.penStyle, 1);
    EXPECT_EQ(item.width, 1);
    // With the border off the colour passed in is ignored and kNoBorder is stored.
    SetBorder(item, false, 0x123456);
    EXPECT_EQ(item.borderColor, kNoBorder);
    SetBorder(item, true, 0x123456);
    EXPECT_EQ(item.borderColor, 0x123456u);
}

TEST(MacroItems, NewItemNeedsAPaneOfABarView) {
    CMacroSpec view;
    NewSection(view);
    EXPECT_EQ(NewItem(&view, view.GetPane(0)), 0);
    EXPECT_EQ(view.GetPane(0)->m_items[0], PLOT_ITEM{});
    EXPECT_EQ(NewItem(&view, nullptr), -1);
    view.m_pnf = 1;
    // The pane exists, but its view is now point and figure, so no item is added.
    EXPECT_EQ(NewItem(&view, view.GetPane(0)), -1);
}

TEST(PnFSettingsDlg, IntradayForcesCustomizedWithoutVariableBox) {
    CMacroSpec view;
    // Both settings start switched on, so finding them off after Init shows that time frame 6
    // overrides the view.
    view.m_pnfDefault = 1;
    view.m_variableBox = 1;
    CPFSettingsDlg dlg;
    dlg.FillFrom(view, 6);
    dlg.Init();
    const auto s = dlg.State();
    EXPECT_FALSE(s.defaultRadio);
    EXPECT_FALSE(s.defaultEnabled);
    EXPECT_FALSE(s.variableChecked);
    EXPECT_FALSE(s.variable);
    EXPECT_TRUE(s.boxEdit);
    // OnOK stores what the controls show, so the forced values replace those taken from the view.
    dlg.OnOK();
    EXPECT_EQ(dlg.m_defaultSettings, 0);
    EXPECT_EQ(dlg.m_variableBox, 0);
}

TEST(PnFSettingsDlg, DailyStatesFollowTheRadios) {
    CPFSettingsDlg dlg;
    dlg.m_defaultSettings = 1;
    dlg.Init();
    auto s = dlg.State();
    EXPECT_TRUE(s.defaultRadio);
    EXPECT_FALSE(s.boxEdit || s.reversal || s.variable || s.dataRadios || s.combo);
    dlg.ClickDefault(false);
    // State returns a snapshot, so it has to be read again after every click.
    s = dlg.State();
    EXPECT_TRUE(s.reversal && s.dataRadios && s.variable && s.boxEdit);
    EXPECT_FALSE(s.combo);
    dlg.ClickData(false);
    dlg.ClickVariable(true);
    s = dlg.State();
    // The combo and the box edit exclude each other: a variable box enables the combo and closes
    // the typed size.
    EXPECT_TRUE(s.combo);
    EXPECT_FALSE(s.boxEdit);
}

TEST(PnFSettingsDlg, IndicatorKeysAndEntries) {
    struct Case {
        // Key 505 is entry 9 here, an offset of 496, while an array's input combo places key 500
        // at entry 6, an offset of 494; the two mappings cannot be swapped. Key 11 has no entry
        // here and falls back to 0, but -1 stays -1.
        int key, entry;
    } cases[] = {{0, 0}, {3, 3}, {505, 9}, {11, 0}, {-1, -1}};
    for (const Case& c : cases) EXPECT_EQ(PnFKeyToEntry(c.key), c.entry) << c.key;
    EXPECT_EQ(PnFEntryToKey(9), 505);
    EXPECT_EQ(PnFEntryToKey(2), 2);
    EXPECT_EQ(PnFEntryToKey(-1), -1);
}

TEST(PnFSettingsDlg, BoxSizeTextAndReversalBounds) {
    struct Case {
        const char* text;
        // Text that is no number, is negative, not finite or too large ("1e400") gives 0, so NaN
        // and infinity never reach the box size from these texts.
        float box;
    } cases[] = {{"2.5", 2.5f}, {"abc", 0.0f}, {"-3", 0.0f}, {"nan", 0.0f}, {"inf", 0.0f}, {"1e400", 0.0f}};
    for (const Case& c : cases) EXPECT_EQ(ParseBoxSize(c.text), c.box) << c.text;
    CPFSettingsDlg dlg;
    dlg.m_reversal = 20000;
    dlg.Init();
    // Init limits a stored reversal to the maximum.
    EXPECT_EQ(dlg.State().reversalPos, kPnFReversalMax);
    CPFDefsDlg defs;
    // A box size of 0 stands for a variable box, so Init checks that option and closes the edit.
    defs.m_boxSize = 0;
    defs.Init();
    EXPECT_TRUE(defs.State().variableChecked);
    EXPECT_FALSE(defs.State().boxEdit);
    defs.ClickVariable(false);
    defs.SetBoxText("junk");
    // The arguments are the reversal and the years of data. 99999 is cut to the maximum and 0
    // years is raised to 1; below, 101 is cut to 100.
    defs.OnOK(99999, 0);
    EXPECT_EQ(defs.m_boxSize, 0.0f);
    EXPECT_EQ(defs.m_reversal, kPnFReversalMax);
    EXPECT_EQ(defs.m_dataYears, 1);
    defs.OnOK(3, 101);
    EXPECT_EQ(defs.m_dataYears, 100);
}
