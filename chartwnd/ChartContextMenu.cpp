/*
 * Builds the chart's popup menu as a tree of plain CHART_MENU_ITEM values from one
 * CHART_MENU_INPUT, without touching a window. The submenus for views, ranges, layout and send-to
 * targets are filled first and then moved into the top-level list, whose push order is the order
 * on screen. Entries made from runtime lists get the id "first id plus index", so a handler can
 * get the index back by subtraction; the caps on those loops keep the ids inside their blocks.
 * Label helpers turn bar counts into lengths of time and view positions into key names.
 */
#include "chartwnd/ChartContextMenu.h"
#include "platform/base/Printf.h"

#include <cstdio>

namespace {

// The format must hold exactly one integer conversion such as %d; a floating-point conversion
// belongs to FmtF below.
std::string Fmt(const char* format, int v) { return pv::Printf(format, v); }
std::string FmtF(const char* format, double v) { return pv::Printf(format, v); }

// The text is stored as given, so a literal that is to show an ampersand must already double it,
// as "Price && Vol" does.
CHART_MENU_ITEM Item(int id, const char* text) { return CHART_MENU_ITEM{id, text, {}, false}; }
CHART_MENU_ITEM Separator() { return CHART_MENU_ITEM{}; }
// The id stays 0 as in a separator; the submenu flag is what tells the two apart, even when the
// popup has no children.
CHART_MENU_ITEM Popup(const char* text, std::vector<CHART_MENU_ITEM> children) {
    return CHART_MENU_ITEM{0, text, std::move(children), true};
}

// "1 Day" or "%d Days" for whole days of `perDay` bars.
std::string Days(int b, int perDay) { return b / perDay == 1 ? "1 Day" : Fmt("%d Days", b / perDay); }

} // namespace

int ChartViewCommandBase(int tf) {
    static constexpr int bases[7] = {33025, 33125, 33225, 33325, 33375, 33401, 33451};
    // The range test comes before the array access, so a frame outside 0 to 6 gives 0 and reads
    // nothing.
    return tf >= 0 && tf < 7 ? bases[tf] : 0;
}

std::string ChartRangeLabel(int tf, int b, int i) {
    switch (tf) {
    case 0:
        // Daily bars count 260 to a year. 130 and 550 have fixed labels, so 550 reads "2 Years"
        // and not "2.1 Years"; 520 reads "2 Years" through the exact division, and 300 gives 300 /
        // 260.0 = 1.15, shown as "1.2 Years".
        if (b < 260) return b == 130 ? "6 Months" : Fmt("%d Days", b);
        if (b == 550) return "2 Years";
        if (b % 260 == 0) return b == 260 ? "1 Year" : Fmt("%d Years", b / 260);
        return FmtF("%0.1f Years", b / 260.0);
    case 1:
        // Integer division drops the part year: 51 bars read "51 Weeks", 52 to 103 read "1 Year "
        // and 104 starts "2 Years ". The trailing blank is part of the label.
        if (b / 52 < 1) return Fmt("%d Weeks", b);
        if (b / 52 == 1) return "1 Year ";
        return Fmt("%d Years ", b / 52);
    case 2:
        if (b / 12 < 1) return Fmt("%d Months", b);
        if (b / 12 == 1) return "1 Year";
        return Fmt("%d Years", b / 12);
    case 3:
        // One-minute bars count 390 to a day. Whole days are tested first, so 390 reads "1 Day"
        // before the hour branch can see it; 120 reads "2 Hrs", 45 reads "45 Min" and 585 reads
        // "1.5 Days".
        if (b % 390 == 0) return Days(b, 390);
        if (b <= 390) {
            if (b % 60 == 0) return b / 60 == 1 ? "1 Hr" : Fmt("%d Hrs", b / 60);
            return Fmt("%d Min", b);
        }
        return FmtF("%0.1f Days", b / 390.0);
    case 4:
        // Five-minute bars count 78 to a day and 12 to an hour: 24 reads "2 Hrs", 30 reads "2.5
        // Hrs" and 117 reads "1.5 Days".
        if (b % 78 == 0) return Days(b, 78);
        if (b <= 78) {
            if (b % 12 == 0) return b / 12 == 1 ? "1 Hr" : Fmt("%d Hrs", b / 12);
            return FmtF("%0.1f Hrs", b / 12.0);
        }
        return FmtF("%0.1f Days", b / 78.0);
    case 5:
        // Fifteen-minute bars count 26 to a day and 4 to an hour, so 6 reads "1.5 Hrs" and 39
        // reads "1.5 Days".
        if (b % 26 == 0) return Days(b, 26);
        if (b > 26) return FmtF("%0.1f Days", b / 26.0);
        if (b % 4 != 0) return FmtF("%0.1f Hrs", b / 4.0);
        return b / 4 == 1 ? "1 Hr" : Fmt("%d Hrs", b / 4);
    case 6:
        if (b % 7 == 0) return Days(b, 7);
        if (b > 7) return FmtF("%0.1f Days", b / 7.0);
        return b < 2 ? Fmt("%d Hr", b) : Fmt("%d Hrs", b);
    // Only this branch uses i, the zero-based range number; the known frames are labelled from the
    // bar count alone.
    default: return Fmt("Time Frame %d", i + 1);
    }
}

std::string ChartViewKeyLabel(int tf, int k) {
    struct Keys {
        int count;
        const char* format;
        int offset;
    };
    // Frames that share a modifier key split its function keys without overlap: frames 1 and 2 use
    // Shift with F1-F4 and F5-F8, and frames 3 to 6 divide Ctrl+F1 to F12 as 2, 2, 4 and 4. View 3
    // of frame 6 becomes 3 + 9, "Ctrl+F12".
    static constexpr Keys keys[7] = {{8, "\tF%d", 1},      {4, "\tShift+F%d", 1}, {4, "\tShift+F%d", 5},
                                     {2, "\tCtrl+F%d", 1}, {2, "\tCtrl+F%d", 3},  {4, "\tCtrl+F%d", 5},
                                     {4, "\tCtrl+F%d", 9}};
    if (tf < 0 || tf > 6 || k < 0 || k >= keys[tf].count) return {};
    return Fmt(keys[tf].format, k + keys[tf].offset);
}

std::string MenuEscape(const std::string& name) {
    std::string out;
    for (char c : name) {
        out += c;
        // A single ampersand in a menu text marks the next letter as the access key, so "R&D" has
        // to go out as "R&&D".
        if (c == '&') out += '&';
    }
    return out;
}

std::vector<CHART_MENU_ITEM> BuildChartContextMenu(const CHART_MENU_INPUT& in) {
    using namespace chartmenu;
    static constexpr const char* frameNames[7] = {"Daily", "Weekly", "Monthly", "1 Min", "5 Min", "15 Min", "Hourly"};
    std::vector<CHART_MENU_ITEM> views;
    for (int j = 0; j < 7; ++j) {
        // Sets the daily, weekly and monthly frames apart from the intraday ones.
        if (j == 3) views.push_back(Separator());
        CHART_MENU_ITEM sub = Popup(frameNames[j], {});
        const std::vector<std::string>& names = in.viewNames[j];
        // A frame without macro views still offers one entry, with an id of its own, 33016 to
        // 33022, outside the numbering of the named views.
        if (names.empty()) sub.children.push_back(Item(33016 + j, "Price && Vol"));
        for (size_t k = 0; k < names.size() && k < 100; ++k)
            sub.children.push_back(CHART_MENU_ITEM{ChartViewCommandBase(j) + static_cast<int>(k),
                                                   MenuEscape(names[k]) + ChartViewKeyLabel(j, static_cast<int>(k)),
                                                   {}, false});
        views.push_back(std::move(sub));
    }
    views.push_back(Separator());
    views.push_back(Item(kSetAsDefault, "Set As Default"));

    // 2 Year first: item 32874 - i for i = 3 .. 0, with F9 .. F12.
    std::vector<CHART_MENU_ITEM> ranges;
    for (int i = 3; i >= 0; --i) {
        // The length runs from the range's start bar to the end of the data. With 1000 daily bars
        // and a start at 450, b is 550 and item 3 reads "2 Years" with F9.
        const int b = in.barCount - in.rangeStart[i];
        ranges.push_back(CHART_MENU_ITEM{32874 - i, ChartRangeLabel(in.timeFrame, b, i) + Fmt("\tF%d", 12 - i), {}, false});
    }

    static constexpr const char* frameTypes[8] = {"Simple", "1x1 v", "1x1 h", "1x2 v", "1x2 h", "2x1 v", "2x1 h", "2x2"};
    std::vector<CHART_MENU_ITEM> frameType;
    // The eight frame types take ids 36859 to 36866. Save Current follows at 36867 and the
    // templates start at 36868, so a ninth type would collide with Save Current.
    for (int t = 0; t < 8; ++t) frameType.push_back(Item(36859 + t, frameTypes[t]));
    std::vector<CHART_MENU_ITEM> layout{Popup("Frame Type", std::move(frameType))};
    for (size_t i = 0; i < in.templates.size() && i < static_cast<size_t>(kMaxTemplates); ++i)
        layout.push_back(CHART_MENU_ITEM{36868 + static_cast<int>(i), MenuEscape(in.templates[i]), {}, false});
    layout.push_back(Separator());
    layout.push_back(Item(kSaveCurrentLayout, "Save Current"));

    std::vector<CHART_MENU_ITEM> sendTo;
    // Without a hub or without names the Quote Monitor submenu is left out altogether, while Send
    // Symbol To itself is added below even if it ends up empty.
    if (in.hasQuoteHub && !in.monitors.empty()) {
        CHART_MENU_ITEM monitors = Popup("Quote Monitor", {});
        for (size_t i = 0; i < in.monitors.size() && i < static_cast<size_t>(kMaxMonitors); ++i)
            monitors.children.push_back(
                CHART_MENU_ITEM{kFirstMonitor + static_cast<int>(i), MenuEscape(in.monitors[i]), {}, false});
        sendTo.push_back(std::move(monitors));
    }
    for (size_t i = 0; i < in.sendToLists.size() && i < static_cast<size_t>(kMaxSendTo); ++i)
        sendTo.push_back(CHART_MENU_ITEM{kFirstSendTo + static_cast<int>(i), MenuEscape(in.sendToLists[i]), {}, false});

    using Under = CHART_MENU_INPUT::Under;
    // Only the wording follows what is under the mouse; the command ids stay the same. An editable
    // annotation changes the add text, a markup the delete text, and a text markup both.
    const char* addText = "&Add Annotation...";
    const char* deleteText = "Delete Annotation";
    if (in.under == Under::EditableAnnotation) addText = "Modify Annotation";
    if (in.under == Under::Markup || in.under == Under::TextMarkup) deleteText = "Delete Markup";
    if (in.under == Under::TextMarkup) addText = "Edit Markup Comment";

    std::vector<CHART_MENU_ITEM> menu;
    menu.push_back(Popup("Chart &View", std::move(views)));
    menu.push_back(Item(kSplitAdjusted, "Split Adjusted"));
    menu.push_back(Popup("&Time Frame", std::move(ranges)));
    menu.push_back(Popup("Chart Layout", std::move(layout)));
    menu.push_back(Popup("&Send Symbol To", std::move(sendTo)));
    menu.push_back(Item(kAddAnnotation, addText));
    menu.push_back(Item(kAddTrendline, "Add Trend&line"));
    menu.push_back(Item(kDeleteAnnotation, deleteText));
    menu.push_back(Item(kDeleteTrendline, "Delete Trendline"));
    menu.push_back(Popup("Pattern &Match", {Item(kPatternLoose, "&Loose (Default)"), Item(kPatternTight, "&Tight")}));
    menu.push_back(Popup("Comparison", {Item(kCompareMktGroup, "vs Mkt && Group")}));
    menu.push_back(Item(kCopy, "&Copy"));
    menu.push_back(Item(kScalingBar, "Scaling &Bar"));
    menu.push_back(Item(kBlackAndWhite, "Black and &White"));
    menu.push_back(Item(kCreateDataTable, "Create &Data Table"));
    menu.push_back(Item(kPrint, "&Print"));
    if (in.canEditPrice) menu.push_back(Item(kEditPriceData, "Edit Price Data"));
    menu.push_back(Item(kRequestFix, "Request Fix"));
    menu.push_back(Item(kAliasSymbol, "Alias Symbol"));
    menu.push_back(Item(kSetupSecurity, "Setup Security"));
    menu.push_back(Item(kProperties, "P&roperties"));
    return menu;
}

// Searches depth first and returns the first match. Submenus and id 0 never match, and the pointer
// refers into the caller's vector, so it is valid only while that menu lives unchanged.
const CHART_MENU_ITEM* FindChartMenuItem(const std::vector<CHART_MENU_ITEM>& menu, int id) {
    for (const CHART_MENU_ITEM& item : menu) {
        if (!item.submenu && item.id == id && id != 0) return &item;
        if (const CHART_MENU_ITEM* found = FindChartMenuItem(item.children, id)) return found;
    }
    return nullptr;
}
