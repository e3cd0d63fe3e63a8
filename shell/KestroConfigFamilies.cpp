// The numbered and listed families of the settings object: switches reached by
// number, comparison dates, quote monitor tabs, the stock ticker, snap quote,
// chart templates, tick charts, the file lists and the time frames.
#include "shell/KestroConfig.h"

#include "shell/KestroApp.h"
#include "shell/ProfileBatch.h"

#include "shell/KestroConfigText.h"
#include "data/ViewBars.h"
#include "platform/base/Paths.h"
#include "platform/base/Symbols.h"

#include <algorithm>
#include <sys/stat.h>

using namespace kestro_config;

namespace {

// A family of keys goes to the settings file in one save, not one per key.
class FamilySave : public ProfileBatch {
public:
    // The batch covers the writes made while the object lives, so each saving method declares it
    // as a local before its first write.
    FamilySave() : ProfileBatch(theApp.m_profile) {}
};

const char kStockTicker[] = "Stock Ticker";
const char kSnapQuote[] = "Snap Quote";
const char kChartTemplates[] = "Chart Templates";
const char kTickCharts[] = "Tick Charts";
const char kTimeFramesSection[] = "Time Frames";

// Keys of the numbered switches, from number 1, and the value a number
// outside each family reads as.
const char* const kChartOptionKeys[CKestroConfig::kChartOptions] = {
    "Show Chart View Heading", "Show Chart Horiz Grid",     "Show Chart Vert Grid",
    "Show Chart Web Address",  "Show Chart RS Rank",        "Color Code Price Bars",
    "Color Code Vol Bars",     "Show Add Trendline Dialog", "Load Annotation Records",
    "Show Indicator Popups",   "Print Chart Data Line",     "Paint RS",
    "Print Summary",           "Show EPS",                  "Print Mono",
    "Show EPS Annotations",    "Show BC/SC Annotations",    "Gradient Chart Background",
    "Print Annotations",       "Thick Trendlines"};
const char* const kReportPrintKeys[CKestroConfig::kReportPrintOptions] = {
    "Report Print Date",       "Report Print Last Update",  "Report Print Page Num",
    "Report Print Row Nums",   "Report Print Bold Title",   "Report Print Center Title",
    "Report Live Quotes",      "Report New Tabbed"};
const char* const kStartupKeys[CKestroConfig::kStartupOptions] = {
    "Run Trendline Analysis At Startup", "Prompt to save file changes",
    "Synchronize Local List Files",      "Alert Select Set Chart",
    "Alert Select Set Profile",          "Prompt Del Trends"};
const char* const kListRuleKeys[CKestroConfig::kListRules] = {
    "Alpha List Open", "No Dups List Open", "No Dups List Edit", "No Unrecognized List Open",
    "No Unrecognized List Edit"};

// One row per switch family. The keys array and size must agree, because a checked number is used
// as keys[number - 1].
struct SwitchFamilyInfo {
    const char* const* keys;
    int size;
    int outside; // what a number outside the family reads as
};

// Indexed directly by the family constants, so the order of the rows must match their values.
// Chart and report numbers outside the family read as 1, startup and list rule numbers as 0.
const SwitchFamilyInfo kFamilies[] = {
    {kChartOptionKeys, CKestroConfig::kChartOptions, 1},
    {kReportPrintKeys, CKestroConfig::kReportPrintOptions, 1},
    {kStartupKeys, CKestroConfig::kStartupOptions, 0},
    {kListRuleKeys, CKestroConfig::kListRules, 0},
};

// The number is a 16-bit value; 0 when it is outside the family.
int FamilyNumber(int family, int number) {
    // The cast keeps the low 16 bits before the range test: 65537 becomes 1 and passes, while -1
    // becomes 65535 and is refused.
    int n = static_cast<uint16_t>(number);
    return n >= 1 && n <= kFamilies[family].size ? n : 0;
}

// Only a regular file counts. A directory of that name, or a path that stat cannot read, gives
// false.
bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file lists: section, count key, item key.
struct FileListInfo {
    // The item key is a format with one %d, filled with the item's position counted from 1. The
    // count key bounds how many of those keys a load looks at.
    const char* section;
    const char* countKey;
    const char* itemKey;
};
// These values index kFileLists and select the vector in ListMember, so a new list needs its row
// at the matching position and its own case there.
enum { kMruList, kSendToList, kPatternList, kComparisonList };
const FileListInfo kFileLists[] = {
    {"MRU Symbols", "Num Symbols", "Symbol %d"},
    {"Send To Files", "Num Files", "File %d"},
    {"Pattern Match Files", "Num Patterns", "Pattern %d"},
    {"Comparison List Files", "Num Compare", "Comparison %d"},
};

// These names become part of the stored keys, as in "Weekly 3" and "View Expanded Weekly".
// Renaming one would leave values already saved under the old key unread.
const char* const kTimeFrameNames[3] = {"Daily", "Weekly", "Monthly"};
// The [Time Frames] defaults of the daily, weekly and monthly rows.
const int kTimeFrameDefaults[3][CViewBars::kViewLengths] = {
    {50, 130, 260, 1300}, {156, 260, 364, 520}, {60, 120, 180, 240}};

} // namespace

// ---------------------------------------------------------------------------
// Numbered switches

int* CKestroConfig::SwitchMember(int family, int number) {
    // Null for a number outside the family is what the getters and setters build on: a getter then
    // answers the family's outside value and a setter does nothing.
    int n = FamilyNumber(family, number);
    if (n == 0) return nullptr;
    switch (family) {
    case kChartFamily: {
        // Chart options 1 to 11 live in an array and 12 to 20 in members of their own. The order
        // of rest must follow kChartOptionKeys from its twelfth entry: number 12 takes rest[0],
        // m_paintRS, whose key is "Paint RS".
        if (n <= 11) return &m_chartOptions[n - 1];
        int* const rest[] = {&m_paintRS,          &m_printSummary,       &m_showEPS,
                             &m_printMono,        &m_showEPSAnnotations, &m_showBCSCAnnotations,
                             &m_gradientBackground, &m_printAnnotations, &m_thickTrendlines};
        return rest[n - 12];
    }
    case kReportFamily: return &m_reportPrintOptions[n - 1];
    // Startup numbers 1 to 5 are array entries; number 6, "Prompt Del Trends", has its own member.
    case kStartupFamily: return n <= 5 ? &m_startupOptions[n - 1] : &m_promptDelTrends;
    default: return &m_listRules[n - 1];
    }
}

// The member's present value is passed as the default, so a key absent from the settings leaves
// the switch as it was. Defaults must therefore be in the members before this runs.
void CKestroConfig::LoadSwitch(int family, int number) {
    int* member = SwitchMember(family, number);
    if (member)
        *member = GetProfileInt(kSettings, kFamilies[family].keys[number - 1], *member);
}

// Defines the getter and setter of one family. The const_cast lets the const getter share
// SwitchMember, and it only reads through the pointer. The setter changes the member whether or
// not save is set; save decides only whether the settings are written. It takes the key index from
// FamilyNumber again, so the key matches the member even for a number with higher bits set: 65537
// writes the key of number 1.
#define KESTRO_SWITCH_FAMILY(Name, family)                                                         \
    int CKestroConfig::Get##Name(int number) const {                                              \
        const int* member = const_cast<CKestroConfig*>(this)->SwitchMember(family, number);       \
        return member ? *member : kFamilies[family].outside;                                      \
    }                                                                                             \
    void CKestroConfig::Set##Name(int number, int value, int save) {                              \
        int* member = SwitchMember(family, number);                                               \
        if (!member) return;                                                                      \
        *member = value;                                                                          \
        if (save)                                                                                 \
            WriteProfileInt(kSettings, kFamilies[family].keys[FamilyNumber(family, number) - 1],  \
                            value);                                                               \
    }

KESTRO_SWITCH_FAMILY(ChartOption, kChartFamily)
KESTRO_SWITCH_FAMILY(ReportPrintOption, kReportFamily)
KESTRO_SWITCH_FAMILY(StartupOption, kStartupFamily)
KESTRO_SWITCH_FAMILY(ListRule, kListRuleFamily)

#undef KESTRO_SWITCH_FAMILY

// ---------------------------------------------------------------------------
// Comparison dates

int32_t CKestroConfig::GetCompareDate(int timeFrame) const {
    // Time frame 1 is weekly and 2 is monthly; any other value falls back to the plain compare
    // date. SetCompareDate makes the same choice, so a date is read back from where it was put.
    return timeFrame == 1 ? m_weeklyCompareDate : timeFrame == 2 ? m_monthlyCompareDate : m_compareDate;
}

// Key and member are chosen together, then both are updated, so the cached date and the stored one
// stay equal. Unlike the switch setters, this one writes on each call.
void CKestroConfig::SetCompareDate(int32_t date, int timeFrame) {
    const char* key = "Compare Date";
    int32_t* member = &m_compareDate;
    if (timeFrame == 1) {
        key = "Weekly Compare Date";
        member = &m_weeklyCompareDate;
    } else if (timeFrame == 2) {
        key = "Monthly Compare Date";
        member = &m_monthlyCompareDate;
    }
    *member = date;
    // The date is stored as decimal text. The cast makes the argument match %ld where int32_t is
    // not a long.
    WriteProfileString(kSettings, key, Format("%ld", static_cast<long>(date)));
}

// ---------------------------------------------------------------------------
// Quote monitor tabs, stock ticker, snap quote: nothing cached

int CKestroConfig::GetNumMonitors() const { return GetProfileInt(kQuoteMonitors, "Num Monitors", 0); }
void CKestroConfig::SetNumMonitors(int n) { WriteProfileInt(kQuoteMonitors, "Num Monitors", n); }
// The row number goes into the key as given, with no check against "Num Monitors". Callers must
// use the same numbering for reading and writing and keep the count in step themselves.
int CKestroConfig::GetMonitorType(int i) const {
    return GetProfileInt(kQuoteMonitors, Format("Type %d", i), 0);
}
void CKestroConfig::SetMonitorType(int i, int type) {
    WriteProfileInt(kQuoteMonitors, Format("Type %d", i), type);
}
std::string CKestroConfig::GetMonitor(int i) const {
    return GetProfileString(kQuoteMonitors, Format("Monitor %d", i), "");
}
void CKestroConfig::SetMonitor(int i, const std::string& text) {
    WriteProfileString(kQuoteMonitors, Format("Monitor %d", i), text);
}
int CKestroConfig::GetMonitorID(int i) const {
    return GetProfileInt(kQuoteMonitors, Format("Monitor %d ID", i), 0);
}
void CKestroConfig::SetMonitorID(int i, int id) {
    WriteProfileInt(kQuoteMonitors, Format("Monitor %d ID", i), id);
}

// A missing count reads as -1, which tells a ticker that was never set up from one saved with 0
// fields.
int CKestroConfig::GetTickerFieldCount() const { return GetProfileInt(kStockTicker, "Num Q Fields", -1); }
void CKestroConfig::SetTickerFieldCount(int n) { WriteProfileInt(kStockTicker, "Num Q Fields", n); }
// As with the count, -1 means nothing is stored, so 0 remains usable as a field code.
int CKestroConfig::GetTickerField(int i) const {
    return GetProfileInt(kStockTicker, Format("QField %d", i), -1);
}
void CKestroConfig::SetTickerField(int i, int code) {
    WriteProfileInt(kStockTicker, Format("QField %d", i), code);
}
int CKestroConfig::GetTickerFormat() const { return GetProfileInt(kStockTicker, "Format", 0); }
void CKestroConfig::SetTickerFormat(int n) { WriteProfileInt(kStockTicker, "Format", n); }
int CKestroConfig::GetTickerTwoLines() const { return GetProfileInt(kStockTicker, "Two Lines", 0); }
void CKestroConfig::SetTickerTwoLines(int on) { WriteProfileInt(kStockTicker, "Two Lines", on); }
int CKestroConfig::GetTickerCount() const { return GetProfileInt(kStockTicker, "Ticker Count", 0); }
void CKestroConfig::SetTickerCount(int n) { WriteProfileInt(kStockTicker, "Ticker Count", n); }
void CKestroConfig::GetTickerSymbol(int i, std::string& text) const {
    // A row whose stored symbol fails the symbol rule stays empty.
    text = pv::SymbolOr(GetProfileString(kStockTicker, Format("Symbol %d", i), ""), "");
}
// The text is written unchecked. The symbol rule is applied on reading, so text that fails it is
// stored but comes back empty from GetTickerSymbol.
void CKestroConfig::SetTickerSymbol(int i, const std::string& text) {
    WriteProfileString(kStockTicker, Format("Symbol %d", i), text);
}

std::string CKestroConfig::GetSnapQuoteFields() const {
    return GetProfileString(kSnapQuote, "Fields", "0,2,3,4,5,6,7,8,9");
}
void CKestroConfig::SetSnapQuoteFields(const std::string& text) {
    WriteProfileString(kSnapQuote, "Fields", text);
}
int CKestroConfig::GetSnapQuoteShowDiv() const { return GetProfileInt(kSnapQuote, "Show Div", 1); }
void CKestroConfig::SetSnapQuoteShowDiv(int on) { WriteProfileInt(kSnapQuote, "Show Div", on); }

// ---------------------------------------------------------------------------
// Alarm notification

int CKestroConfig::IsAlarmEnabled(int id) const {
    // An alarm that the table does not cover counts as enabled. That includes each id before
    // LoadAlarmNotify has filled the table. The range test also guards the index below, since the
    // count equals the size of m_alarmNotify.
    if (m_alarmNotifyCount <= 0 || id < 0 || id >= m_alarmNotifyCount) return 1;
    return m_alarmNotify[id].m_enable;
}

// Reads the text made by FormatAlarmNotifyValue into an entry that already holds its defaults.
// Names match in any case and in any order; unknown names are skipped, and fields not named keep
// their value. An empty value, as for a missing key, changes nothing, so m_unconfigured stays as
// it was.
void ApplyAlarmNotifyValue(ALARM_NOTIFY_ENTRY& entry, const std::string& value) {
    if (value.empty()) return;
    entry.m_unconfigured = 0;
    // A value without a comma only clears m_unconfigured. FormatAlarmNotifyValue's text has at
    // least two commas and so gets past this test.
    if (value.find(',') == std::string::npos) return;
    size_t start = 0;
    // Each turn cuts one name=value pair and moves start past its comma. For the last pair end is
    // value.size(), so start becomes one more than the size and the loop stops. A trailing comma
    // gives one empty piece, which is skipped.
    while (start <= value.size()) {
        size_t comma = value.find(',', start);
        size_t end = comma == std::string::npos ? value.size() : comma;
        // A sound file between tildes may hold commas: its pair runs to the
        // closing tilde, the first one at a comma or at the end.
        const size_t eqAt = value.find('=', start);
        // The conditions demand that the '=' belongs to this pair, that the name is "sound" and
        // that a tilde follows at once. Only then may the end move beyond the first comma.
        if (eqAt != std::string::npos && eqAt < end && eqAt > start &&
            EqualsNoCase(TrimBlanks(std::string_view(value).substr(start, eqAt - start)), "sound") &&
            eqAt + 1 < value.size() && value[eqAt + 1] == '~') {
            // In "Enable=1,Popup=0,Sound=~a,b.wav~" the sound pair starts at 17 and its first
            // comma is at 25. The search starts at 24, after the opening tilde, and finds the
            // closing one at 31, so end becomes 32 and the pair stays whole. With no closing tilde
            // found, end stays at the comma.
            for (size_t k = eqAt + 2; k < value.size(); ++k)
                if (value[k] == '~' && (k + 1 == value.size() || value[k + 1] == ',')) {
                    end = k + 1;
                    break;
                }
        }
        std::string_view piece(value.data() + start, end - start);
        // Advanced before the checks below, because their continue would otherwise cut the same
        // piece again without end.
        start = end + 1;
        size_t eq = piece.find('=');
        if (eq == std::string_view::npos || eq == 0) continue;
        std::string_view name = TrimBlanks(piece.substr(0, eq));
        std::string text(piece.substr(eq + 1));
        if (EqualsNoCase(name, "enable")) {
            entry.m_enable = AtoI(text) != 0 ? 1 : 0;
        } else if (EqualsNoCase(name, "popup")) {
            entry.m_popup = AtoI(text) != 0 ? 1 : 0;
        } else if (EqualsNoCase(name, "sound")) {
            if (!text.empty() && text.front() == '~') {
                // Mode 2 means a sound file; modes 0 and 1 come from a plain number. A text of
                // tildes alone still selects mode 2, with an empty file name.
                entry.m_soundMode = 2;
                // Strips the run of tildes at both ends: "~a,b.wav~" gives "a,b.wav". A tilde
                // inside the name is kept.
                size_t first = text.find_first_not_of('~');
                size_t last = text.find_last_not_of('~');
                entry.m_soundFile =
                    first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
            } else {
                entry.m_soundMode = AtoI(text) != 0 ? 1 : 0;
            }
        }
    }
}

// Builds the text that ApplyAlarmNotifyValue reads back, for example
// "Enable=1,Popup=0,Sound=~ding.wav~". The tildes mark a file and protect commas in its name.
// Flags are reduced to 0 or 1, and a sound mode other than 1 or 2 is written as 0.
std::string FormatAlarmNotifyValue(const ALARM_NOTIFY_ENTRY& entry) {
    std::string value = "Enable=" + std::to_string(entry.m_enable ? 1 : 0) + ",Popup=" +
                        std::to_string(entry.m_popup ? 1 : 0) + ",";
    if (entry.m_soundMode == 2)
        value += "Sound=~" + entry.m_soundFile + "~";
    else
        value += "Sound=" + std::to_string(entry.m_soundMode == 1 ? 1 : 0);
    return value;
}

// Turns an alarm description into a key for a line of the settings file. Characters with a meaning
// there, control characters and a space at either end become '%' and two hex digits: "A=B" gives
// "A%3DB". Escaping '%' itself, as "%25", keeps two different descriptions from ending up with the
// same key. Saving and loading must both use this function or stored values are not found.
std::string AlarmNotifyKey(std::string_view description) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string key;
    for (size_t i = 0; i < description.size(); ++i) {
        // Unsigned, so that bytes from 0x80 up do not turn negative, where they would pass the c <
        // 0x20 test and give a negative index into kHex. Such bytes are copied unchanged.
        const unsigned char c = static_cast<unsigned char>(description[i]);
        // Spaces inside the description are harmless and stay readable. Only those at the ends are
        // escaped, where trimming of the key would lose them.
        const bool edge = i == 0 || i + 1 == description.size();
        const bool unsafe = c == '=' || c == '[' || c == ']' || c == '%' || c < 0x20 || c == 0x7F ||
                            (i == 0 && c == ';') || (edge && c == ' ');
        if (unsafe) {
            key += '%';
            key += kHex[c >> 4];
            key += kHex[c & 15];
        } else {
            key += static_cast<char>(c);
        }
    }
    return key;
}

void CKestroConfig::WriteAlarmNotify(const std::string& description, const ALARM_NOTIFY_ENTRY& entry) {
    WriteProfileString("Alarm Notify", AlarmNotifyKey(description), FormatAlarmNotifyValue(entry));
}

// ---------------------------------------------------------------------------
// Chart templates

namespace {

// Default and user templates have separate sections, so number 1 of one kind does not overwrite
// number 1 of the other.
std::string TemplateSection(int number, int isDefault) {
    return Format(isDefault ? "Chart Default Template %d" : "Chart Template %d", number);
}

} // namespace

// Overlays the stored values on a template the caller has already filled. The name is the
// exception: it is replaced even when nothing is stored, and is then empty.
void CKestroConfig::LoadChartTemplate(int number, CHART_TEMPLATE* tmpl, int isDefault) {
    if (!tmpl) return;
    const std::string section = TemplateSection(number, isDefault);
    tmpl->m_name = GetProfileString(section, "name", "");
    auto replace = [&](const std::string& key, int32_t* field) {
        // -1 stands for a missing key, so a field without a stored value keeps what it had. A
        // stored negative number is ignored in the same way.
        int value = GetProfileInt(section, key, -1);
        if (value >= 0) *field = value;
    };
    replace("frame type", &tmpl->m_frameType);
    for (int k = 1; k <= 4; ++k) {
        CHART_TEMPLATE::Pane& pane = tmpl->m_panes[k - 1];
        replace(Format("View %d", k), &pane.m_view);
        replace(Format("Interval %d", k), &pane.m_interval);
        replace(Format("Timeframe %d", k), &pane.m_timeFrame);
    }
    // Read as text because the percentage has decimals. An empty text leaves the field alone
    // instead of setting it to 0.
    std::string pct = GetProfileString(section, "Pct 1", "");
    if (!pct.empty()) tmpl->m_pct1 = static_cast<float>(AtoF(pct));
    pct = GetProfileString(section, "Pct 2", "");
    if (!pct.empty()) tmpl->m_pct2 = static_cast<float>(AtoF(pct));
}

int CKestroConfig::LoadChartTemplates() {
    // The cap keeps a damaged count from creating a huge number of templates. A negative count
    // passes through min, runs no loop and is returned as 0.
    int count = std::min(GetProfileInt(kChartTemplates, "Count", 0), kMaxListItems);
    for (int i = 1; i <= count; ++i) {
        auto tmpl = std::make_unique<CHART_TEMPLATE>();
        LoadChartTemplate(i, tmpl.get(), 0);
        // Templates are appended to whatever m_userTemplates already holds, in the order of their
        // section numbers.
        m_userTemplates.push_back(std::move(tmpl));
    }
    return std::max(count, 0);
}

void CKestroConfig::SaveChartTemplate(int number, const CHART_TEMPLATE* tmpl, int isDefault) {
    if (!tmpl) return;
    // Also opened when SaveDefaultChartTemplates or SaveChartTemplates already holds a batch, so
    // FamilySave objects are nested here.
    FamilySave save;
    const std::string section = TemplateSection(number, isDefault);
    WriteProfileString(section, "name", tmpl->m_name);
    WriteProfileInt(section, "frame type", tmpl->m_frameType);
    for (int k = 1; k <= 4; ++k) {
        const CHART_TEMPLATE::Pane& pane = tmpl->m_panes[k - 1];
        WriteProfileInt(section, Format("View %d", k), pane.m_view);
        WriteProfileInt(section, Format("Interval %d", k), pane.m_interval);
        WriteProfileInt(section, Format("Timeframe %d", k), pane.m_timeFrame);
    }
    // Two decimals are kept: 33.333 is stored as "33.33" and loads as that.
    WriteProfileString(section, "Pct 1", Format("%0.2f", static_cast<double>(tmpl->m_pct1)));
    WriteProfileString(section, "Pct 2", Format("%0.2f", static_cast<double>(tmpl->m_pct2)));
}

void CKestroConfig::SaveDefaultChartTemplates() {
    FamilySave save;
    for (int i = 1; i <= kDefaultTemplates; ++i) SaveChartTemplate(i, &m_defaultTemplates[i - 1], 1);
}

// A template's section number is its position plus one. Removing one from the vector therefore
// shifts the later ones to lower sections at the next save.
void CKestroConfig::SaveChartTemplates() {
    FamilySave save;
    WriteProfileInt(kChartTemplates, "Count", static_cast<int>(m_userTemplates.size()));
    for (size_t i = 0; i < m_userTemplates.size(); ++i)
        if (m_userTemplates[i]) SaveChartTemplate(static_cast<int>(i) + 1, m_userTemplates[i].get(), 0);
}

// ---------------------------------------------------------------------------
// Tick charts

void CKestroConfig::LoadTickCharts() {
    // The two vectors run in parallel: entry i of one belongs to entry i of the other. Whatever
    // adds, removes or clears must do so to both.
    m_tickChartSymbols.clear();
    m_tickChartIntervals.clear();
    int count = std::min(GetProfileInt(kTickCharts, "Number of Charts", 0), kMaxListItems);
    for (int i = 1; i <= count; ++i) {
        std::string item = GetProfileString(kTickCharts, Format("Symbol %d", i), "");
        if (item.empty()) continue;
        // An item is "symbol,interval": "XYZ,250" gives 250. "XYZ" without a number and "XYZ,5",
        // which is below 10, both end up at 100.
        int interval = 100;
        size_t comma = item.find(',');
        if (comma != std::string::npos) {
            interval = AtoI(item.substr(comma + 1));
            item.resize(comma);
        }
        if (interval < 10) interval = 100;
        // Checked only after the comma and interval have been cut off, since the rule is for the
        // bare symbol. Skipped items leave no gap, so positions after a load can be lower than the
        // stored numbers.
        if (!pv::IsValidSymbol(item)) continue; // never a chart of a cut-off symbol
        m_tickChartSymbols.push_back(item);
        m_tickChartIntervals.push_back(static_cast<uint16_t>(interval));
    }
}

// Writes the whole list again, numbered from 1. It does not remove keys beyond the new count, but
// LoadTickCharts stops at the count and does not read them.
void CKestroConfig::SaveTickCharts() {
    FamilySave save;
    int count = GetTickChartCount();
    WriteProfileInt(kTickCharts, "Number of Charts", count);
    for (int i = 0; i < count; ++i)
        WriteProfileString(kTickCharts, Format("Symbol %d", i + 1),
                           Format("%s,%d", m_tickChartSymbols[i].c_str(), m_tickChartIntervals[i]));
}

std::string CKestroConfig::GetTickChartSymbol(int i) const {
    return i >= 0 && i < GetTickChartCount() ? m_tickChartSymbols[i] : std::string();
}

int CKestroConfig::GetTickChartInterval(int i) const {
    return i >= 0 && i < GetTickChartCount() ? m_tickChartIntervals[i] : i;
}

void CKestroConfig::SetTickChartInterval(int i, int interval, int save) {
    if (i < 0 || i >= GetTickChartCount()) return;
    m_tickChartIntervals[i] = static_cast<uint16_t>(interval);
    if (save) SaveTickCharts();
}

void CKestroConfig::AddTickChart(const std::string& symbol, int interval, int save) {
    m_tickChartSymbols.push_back(symbol);
    m_tickChartIntervals.push_back(static_cast<uint16_t>(interval));
    if (save) SaveTickCharts();
}

// Later charts move down by one, so an index a caller has kept may refer to another chart
// afterwards.
void CKestroConfig::RemoveTickChart(int i, int save) {
    if (i < 0 || i >= GetTickChartCount()) return;
    m_tickChartSymbols.erase(m_tickChartSymbols.begin() + i);
    m_tickChartIntervals.erase(m_tickChartIntervals.begin() + i);
    if (save) SaveTickCharts();
}

// ---------------------------------------------------------------------------
// File lists

namespace {

// Returns the member itself, not a copy, so LoadFileList fills the config's vector in place.
std::vector<std::string>& ListMember(CKestroConfig& config, int list) {
    switch (list) {
    case kMruList: return config.m_mruSymbols;
    case kSendToList: return config.m_sendToFiles;
    case kPatternList: return config.m_patternMatchFiles;
    default: return config.m_comparisonListFiles;
    }
}

} // namespace

void CKestroConfig::LoadFileList(int list) {
    const FileListInfo& info = kFileLists[list];
    std::vector<std::string>& items = ListMember(*this, list);
    items.clear();
    int count = GetProfileInt(info.section, info.countKey, 0);
    // A pattern list with no stored items is seeded on each load, including one that was saved
    // empty.
    if (list == kPatternList && count < 1) {
        // Seed the list with the pattern filters shipped in the documents folder.
        for (const char* name : {"_PatternMatch (Loose).flt", "_PatternMatch (Tight).flt"}) {
            // The name is joined on directly, so m_documentsPath must already be set and end in a
            // separator.
            std::string path = m_documentsPath + name;
            if (FileExists(path)) items.push_back(path);
        }
        // Saved only if a file was found. Otherwise no count is written and the next load tries
        // again.
        if (!items.empty()) SaveFileList(list);
        return;
    }
    count = std::min(count, list == kMruList ? kMaxMruSymbols : kMaxListItems);
    for (int i = 1; i <= count; ++i) {
        std::string item = GetProfileString(info.section, Format(info.itemKey, i), "");
        // The recent symbols keep the symbol rule; the other lists name files.
        if (list == kMruList && !pv::IsValidSymbol(item)) continue;
        if (!item.empty()) items.push_back(std::move(item));
    }
}

// Items are renumbered from 1 without gaps. After a list shrinks, its old higher keys are not
// cleared here; the smaller count keeps LoadFileList from reading them.
void CKestroConfig::SaveFileList(int list) {
    const FileListInfo& info = kFileLists[list];
    const std::vector<std::string>& items = ListMember(*this, list);
    FamilySave save;
    WriteProfileInt(info.section, info.countKey, static_cast<int>(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
        WriteProfileString(info.section, Format(info.itemKey, static_cast<int>(i) + 1), items[i]);
}

void CKestroConfig::LoadMruSymbols() { LoadFileList(kMruList); }
void CKestroConfig::SaveMruSymbols() { SaveFileList(kMruList); }
void CKestroConfig::LoadSendToFiles() { LoadFileList(kSendToList); }
void CKestroConfig::SaveSendToFiles() { SaveFileList(kSendToList); }
void CKestroConfig::LoadPatternMatchFiles() { LoadFileList(kPatternList); }
void CKestroConfig::SavePatternMatchFiles() { SaveFileList(kPatternList); }
void CKestroConfig::LoadComparisonListFiles() { LoadFileList(kComparisonList); }
void CKestroConfig::SaveComparisonListFiles() { SaveFileList(kComparisonList); }

// Keeps the newest symbol first and each one once, ignoring case. It changes memory only;
// SaveMruSymbols stores the result.
void CKestroConfig::AddMruSymbol(const std::string& symbol) {
    auto found = std::find_if(m_mruSymbols.begin(), m_mruSymbols.end(),
                              [&](const std::string& entry) { return EqualsNoCase(entry, symbol); });
    if (found != m_mruSymbols.end()) {
        // Moves the found entry to the front and shifts those before it by one: with C added
        // again, A B C D becomes C A B D. The spelling already in the list is kept.
        std::rotate(m_mruSymbols.begin(), found, found + 1);
        return;
    }
    m_mruSymbols.insert(m_mruSymbols.begin(), symbol);
    // The new symbol went in at the front, so the cut drops the one unused for longest.
    if (m_mruSymbols.size() > static_cast<size_t>(kMaxMruSymbols)) m_mruSymbols.resize(kMaxMruSymbols);
}

// ---------------------------------------------------------------------------
// Time frames

std::string CKestroConfig::ViewExpandedKey(int i) {
    return std::string("View Expanded ") + kTimeFrameNames[i];
}

// The versions without an argument work on the global view bars. If that pointer is null, only the
// expanded flags are loaded or saved.
void CKestroConfig::LoadTimeFrames() { LoadTimeFrames(g_pViewBars); }
void CKestroConfig::SaveTimeFrames() { SaveTimeFrames(g_pViewBars); }

// Keys join the time frame name and the view counted from 1: tf 1 with v 2 reads "Weekly 3", whose
// default is 364.
void CKestroConfig::LoadTimeFrames(CViewBars* bars) {
    if (bars) {
        for (int tf = 0; tf < 3; ++tf)
            for (int v = 0; v < CViewBars::kViewLengths; ++v)
                bars->SetViewBars(v, tf,
                                  GetProfileInt(kTimeFramesSection,
                                                Format("%s %d", kTimeFrameNames[tf], v + 1),
                                                kTimeFrameDefaults[tf][v]));
        // Called once after the lengths of the three time frames are set, so it works from the
        // complete new set and not a mix of old and new.
        bars->Recompute();
    }
    for (int i = 0; i < 3; ++i) m_viewExpanded[i] = GetProfileInt(kTimeFramesSection, ViewExpandedKey(i), 1);
}

void CKestroConfig::SaveTimeFrames(const CViewBars* bars) {
    FamilySave save;
    if (bars) {
        for (int tf = 0; tf < 3; ++tf)
            for (int v = 0; v < CViewBars::kViewLengths; ++v)
                WriteProfileInt(kTimeFramesSection, Format("%s %d", kTimeFrameNames[tf], v + 1),
                                bars->GetViewBars(v, tf));
    }
    for (int i = 0; i < 3; ++i) WriteProfileInt(kTimeFramesSection, ViewExpandedKey(i), m_viewExpanded[i]);
}

// ---------------------------------------------------------------------------
// The alarm-notification table

void CKestroConfig::LoadAlarmNotify(const CResultSet* rs) {
    // Cleared before the checks below, so a null or empty result also drops the earlier table and
    // IsAlarmEnabled answers 1 again.
    m_alarmNotify.clear();
    m_alarmNotifyCount = 0;
    if (!rs || rs->GetStoredRowCount() <= 0) return;

    // Ids are the table's indexes: only 0 .. kMaxAlarmId take part.
    auto rowId = [rs](int row, int* id) {
        return rs->GetIntField(row, "alarm_id", id) && *id >= 0 && *id <= kMaxAlarmId;
    };
    // Only the rows the reply holds (its announced count may be far more).
    const int rows = rs->GetStoredRowCount();
    // The first pass finds the highest usable id, because the table is indexed by id and must have
    // its size before entries are filled. Ids 1, 3 and 8 give 9 entries, and those without a row
    // keep their defaults.
    int largest = 0;
    int movingAverageId = -1;
    for (int row = 0; row < rows; ++row) {
        int id = 0;
        if (!rowId(row, &id)) continue;
        largest = std::max(largest, id);
        if (EqualsNoCase(rs->GetField(row, "alarm_desc"), "7 day moving avg")) movingAverageId = id;
    }
    if (largest <= 0) return;

    m_alarmNotify.assign(static_cast<size_t>(largest) + 1, ALARM_NOTIFY_ENTRY());
    m_alarmNotifyCount = largest + 1;
    // This alarm is off unless the settings say otherwise. It has to be set before the second
    // pass, so that a stored "Enable=1,Popup=0,Sound=0" can switch it on again.
    if (movingAverageId >= 0) m_alarmNotify[movingAverageId].m_enable = 0;

    for (int row = 0; row < rows; ++row) {
        int id = 0;
        // The same test as in the first pass, so that no id here can exceed the size of the table.
        if (!rowId(row, &id)) continue;
        std::string value = GetProfileString("Alarm Notify", AlarmNotifyKey(rs->GetField(row, "alarm_desc")), "");
        ApplyAlarmNotifyValue(m_alarmNotify[id], value);
    }
}
