/*
 * Keeps the program's settings in memory as members of g_config and moves them to and from the
 * profile store that theApp owns. Load fills the members group by group, folders first because the
 * snapshot folder is built from one of them. The setters change a member at once and write it
 * under the key that Load reads, those with a save flag only when it is non-zero. Two small
 * adapter objects, registered while static objects are constructed, let the data and list code ask
 * g_config for settings without knowing its class.
 */
#include "shell/KestroConfig.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfigText.h"
#include "data/DataSettings.h"
#include "lists/ListContext.h"
#include "platform/base/Paths.h"
#include "platform/base/Symbols.h"
#include "platform/gfx/GdiTypes.h"

#include <sys/stat.h>

#include <algorithm>

using namespace kestro_config;

// Must stay above the adapters: objects of one source file are constructed in the order of their
// definitions, so g_config exists before the adapters are registered.
CKestroConfig g_config;

namespace {

// The cores below the shell read their settings through the interfaces they
// declare; g_config answers them from the moment it exists.
class ConfigDataSettings final : public IDataSettings {
public:
    // The answers come from the members at the moment of the call, so a change by a setter or a
    // later Load is seen at once.
    int UserNumber() const override { return g_config.m_userNumber; }
    int LegacyAdministrator() const override {
        // Not kept in a member: each call reads the profile, and -1 comes back when nothing is
        // stored.
        return g_config.GetProfileInt("Settings", "Legacy Administrator", -1);
    }
    int HistoryFromServer() const override { return g_config.m_historyFromServer; }
    // Follows the pending symbol: CKESTROApp::SetPendingSymbol sets m_loadAll and
    // ClearPendingSymbol puts it back to 0.
    int LoadAll() const override { return g_config.m_loadAll; }
    int FilterRun() const override { return g_config.m_filterRun; }
    int32_t LastDocNum() const override { return g_config.m_lastDocNum; }
    // Goes through the setter rather than the member, so the new number also reaches the profile.
    void SetLastDocNum(int32_t number) override { g_config.SetLastDocNum(number); }
};

// Rule numbers are those of g_config, which LoadThirdGroup reads as 1 to kListRules.
class ConfigListSettings final : public IListSettings {
public:
    int GetListRule(int number) const override { return g_config.GetListRule(number); }
};

// Static objects because SetDataSettings and SetListSettings are given their addresses; locals
// would be gone by the time a setting is asked for.
ConfigDataSettings g_dataSettings;
ConfigListSettings g_listSettings;
// The flag itself is read by no one here. Its initializer is what matters: it runs the two
// registrations before main, without any start-up code having to call them.
[[maybe_unused]] const bool g_coreSettingsInstalled = [] {
    SetDataSettings(&g_dataSettings);
    SetListSettings(&g_listSettings);
    return true;
}();

} // namespace

namespace {

// Section names form part of where a value is stored: with a changed text, values saved under the
// former name are no longer found and the defaults apply.
const char kPaths[] = "Paths";
const char kAlarmNotify[] = "Alarm Notify";
const char kSnapshot[] = "Snapshot";

// The face names accepted by the font reader are shorter than this.
constexpr size_t kFaceNameLimit = 32;

// Makes a folder ready for a file name to be appended directly. An empty string becomes "/", the
// root, so LoadFolders tests the documents folder for empty before it calls this.
void EnsureTrailingSlash(std::string& folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
}

// stat follows symbolic links, so a link to a folder counts as a folder. An empty path, a missing
// one and one that cannot be examined all give false.
bool IsFolder(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates the folder with its missing parents; a failure leaves it as it is.
void MakeFolder(const std::string& path) {
    // Tests first, so an existing folder costs one stat call. The result of MakeDirs is dropped:
    // the caller keeps the path in its setting whether or not the folder could be made.
    if (!path.empty() && !IsFolder(path)) pv::MakeDirs(path);
}

// Window geometry from the settings: positions and sizes of a real screen.
int WindowPosition(int value) {
    // Negative positions are allowed down to the same extent, since a screen can lie left of or
    // above the main one.
    return std::clamp(value, -CKestroConfig::kMaxWindowExtent, CKestroConfig::kMaxWindowExtent);
}
// Unlike a position, a size has 0 as its lower limit: a stored -50 gives 0.
int WindowSize(int value) { return std::clamp(value, 0, CKestroConfig::kMaxWindowExtent); }

// The negative height asks for the height of the characters without the internal leading, as in
// the Windows font structures. Weight 400 is normal and 700 bold. Fields not set here keep the
// defaults of FontSpec.
FontSpec InterfaceFont(int32_t weight, uint8_t underline) {
    FontSpec font;
    font.m_faceName = "MS Sans Serif";
    font.m_height = -11; // 8 points at 96 dots per inch
    font.m_weight = weight;
    font.m_underline = underline;
    return font;
}

} // namespace

// The three list fonts share face and height and differ only in weight or underline, so a row
// keeps its height when its style changes.
CKestroConfig::CKestroConfig()
    : m_listFont(InterfaceFont(400, 0)), m_listFontUnderline(InterfaceFont(400, 1)),
      m_listFontBold(InterfaceFont(700, 0)) {}

CKestroConfig::~CKestroConfig() {
    m_alarmNotify.clear();
    m_alarmNotifyCount = 0;
    m_userTemplates.clear();
}

// Changes memory only; the save flag is ignored. LoadFolders puts this name into the default user
// folder, so a name set after Load leaves m_userPath as it was.
void CKestroConfig::SetUserName(const std::string& name, int /*save*/) { m_userName = name; }

// ---------------------------------------------------------------------------
// General profile access

int CKestroConfig::GetProfileInt(const std::string& section, const std::string& key,
                                 int defaultValue) const {
    // The four plain accessors forward to theApp, so the settings here and the rest of the program
    // share one profile store.
    return theApp.GetProfileInt(section, key, defaultValue);
}

std::string CKestroConfig::GetProfileString(const std::string& section, const std::string& key,
                                            const char* defaultValue) const {
    return theApp.GetProfileString(section, key, defaultValue);
}

bool CKestroConfig::WriteProfileInt(const std::string& section, const std::string& key, int value) {
    return theApp.WriteProfileInt(section, key, value);
}

bool CKestroConfig::WriteProfileString(const std::string& section, const std::string& key,
                                       const char* text) {
    return theApp.WriteProfileString(section, key, text);
}

// Reads a number stored as text. A missing key and an empty text both give false and leave *value
// alone, so a caller can preset its default and ignore the result, as LoadSecondGroup does for the
// colours.
bool CKestroConfig::GetProfileLong(const std::string& section, const std::string& key,
                                   int32_t* value) const {
    std::string text = GetProfileString(section, key, "");
    if (text.empty()) return false;
    *value = AtoL(text);
    return true;
}

bool CKestroConfig::GetProfileLong(const std::string& section, const std::string& key,
                                   uint32_t* value) const {
    // Goes through the signed reader. The starting value only gives v something defined; *value is
    // written after a successful read alone. A 24-bit colour is at most 16777215, which fits a
    // signed 32-bit number, so the two casts leave it unchanged.
    int32_t v = static_cast<int32_t>(*value);
    if (!GetProfileLong(section, key, &v)) return false;
    *value = static_cast<uint32_t>(v);
    return true;
}

bool CKestroConfig::WriteProfileLong(const std::string& section, const std::string& key,
                                     uint32_t value) {
    // Written in decimal without a sign. The cast is needed because %lu expects an unsigned long,
    // which is wider than 32 bits on some platforms.
    return WriteProfileString(section, key, Format("%lu", static_cast<unsigned long>(value)));
}

// Reads the comma-separated form that WriteProfileFont writes, for example
// "Arial,-11,400,0,0,0,0": face, height, weight, italic, underline, strike-out, orientation. True
// needs at least seven non-empty pieces. The font is reset first and filled as pieces arrive, so
// after false it can be partly filled, or have no face name at all when nothing was stored; use it
// only after true.
bool CKestroConfig::GetProfileFont(const std::string& section, const std::string& key,
                                   FontSpec* font) const {
    *font = FontSpec();
    font->m_faceName.clear();
    std::string text = GetProfileString(section, key, "");
    int pieces = 0;
    size_t start = 0;
    // The "<=" lets the last piece through and ends the loop safely: without a further comma, end
    // is the text's size and start becomes size + 1. An empty text makes one round with an empty
    // piece and leaves pieces at 0.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        size_t end = comma == std::string::npos ? text.size() : comma;
        std::string piece = text.substr(start, end - start);
        start = end + 1;
        // Empty pieces are not counted, so the next one takes their place: in "Arial,,400" the 400
        // is piece 2 and is read as the height.
        if (piece.empty()) continue;
        switch (++pieces) {
        // A name of 31 characters is kept; one of 32 or more is replaced by "Arial" as a whole
        // rather than cut, since a shortened name would match no font.
        case 1: font->m_faceName = piece.size() < kFaceNameLimit ? piece : "Arial"; break;
        case 2: font->m_height = pv::gfx::FontHeightInRange(AtoL(piece)); break;
        case 3: font->m_weight = AtoL(piece); break;
        case 4: font->m_italic = static_cast<uint8_t>(AtoI(piece)); break;
        case 5: font->m_underline = static_cast<uint8_t>(AtoI(piece)); break;
        case 6: font->m_strikeOut = static_cast<uint8_t>(AtoI(piece)); break;
        case 7: font->m_orientation = AtoL(piece); break;
        default: break; // counted and ignored
        }
    }
    return pieces >= 7;
}

// The order of the fields must stay that of the switch in GetProfileFont. The face name may hold
// no comma, which would shift the fields after it, and may not be empty, which would leave six
// pieces and make the reader answer false.
bool CKestroConfig::WriteProfileFont(const std::string& section, const std::string& key,
                                     const FontSpec& font) {
    std::string text = Format("%s,%ld,%ld,%d,%d,%d,%ld", font.m_faceName.c_str(),
                              static_cast<long>(font.m_height), static_cast<long>(font.m_weight),
                              font.m_italic, font.m_underline, font.m_strikeOut,
                              static_cast<long>(font.m_orientation));
    return WriteProfileString(section, key, text);
}

int CKestroConfig::GetMainWindowPlacement(int* x, int* y, int* width, int* height,
                                          int* maximized) const {
    *x = WindowPosition(GetProfileInt(kSettings, "Window x", *x));
    *y = WindowPosition(GetProfileInt(kSettings, "Window y", *y));
    *width = WindowSize(GetProfileInt(kSettings, "Window width", *width));
    *height = WindowSize(GetProfileInt(kSettings, "Window height", *height));
    *maximized = GetProfileInt(kSettings, "Maximized state", *maximized);
    // The five arguments work both ways: the caller puts its defaults in and gets the stored
    // values out, so they must be initialised. Defaults pass through the position and size limits
    // as well; the maximized state has no limit and is also the return value.
    return *maximized;
}

// Stores the numbers as given; the limits are applied when they are read back.
void CKestroConfig::SetMainWindowPlacement(int x, int y, int width, int height, int maximized) {
    WriteProfileInt(kSettings, "Window x", x);
    WriteProfileInt(kSettings, "Window y", y);
    WriteProfileInt(kSettings, "Window width", width);
    WriteProfileInt(kSettings, "Window height", height);
    WriteProfileInt(kSettings, "Maximized state", maximized);
}

// The same in-and-out scheme for a named window: the name is a prefix of the keys, so "Chart"
// reads "Chart x", "Chart y", "Chart width" and "Chart height".
void CKestroConfig::ReadWindowPlacement(const std::string& section, const std::string& name, int* x,
                                        int* y, int* width, int* height) const {
    *x = WindowPosition(GetProfileInt(section, name + " x", *x));
    *y = WindowPosition(GetProfileInt(section, name + " y", *y));
    *width = WindowSize(GetProfileInt(section, name + " width", *width));
    *height = WindowSize(GetProfileInt(section, name + " height", *height));
}

// Must build the same four keys as ReadWindowPlacement, including the space after the name.
void CKestroConfig::WriteWindowPlacement(const std::string& section, const std::string& name, int x,
                                         int y, int width, int height) {
    WriteProfileInt(section, name + " x", x);
    WriteProfileInt(section, name + " y", y);
    WriteProfileInt(section, name + " width", width);
    WriteProfileInt(section, name + " height", height);
}

// ---------------------------------------------------------------------------
// The load

bool CKestroConfig::Load(std::string programFolder) {
    // Copies of what the profile store has settled on, so theApp.m_profile has to be set up before
    // Load is called.
    m_iniFilePath = theApp.m_profile.IniFilePath();
    m_useIniFile = theApp.m_profile.UseIniFile();
    m_profileReadOnly = theApp.m_profile.ReadOnly();

    m_programPath = std::move(programFolder);
    // Comes before LoadFolders, which cuts off the last character of the program path without
    // looking at it, and GetHelpFilePath, which appends a file name. An empty program folder
    // becomes "/", so that cut always has a character to remove.
    EnsureTrailingSlash(m_programPath);

    // Has to run before LoadSnapshot, whose default folder lies below the user download folder
    // found here.
    LoadFolders();
    LoadFirstGroup();

    // Templates are numbered from 1 in the call and from 0 in the array: number 1 goes into
    // element 0.
    for (int i = 1; i <= kDefaultTemplates; ++i)
        LoadChartTemplate(i, &m_defaultTemplates[i - 1], 1);
    LoadChartTemplates();
    m_currentLayout = GetProfileInt("Chart Templates", "Current Layout", 0);
    m_currentLayoutName = GetProfileString("Chart Templates", "Current Layout Name", "");

    LoadSecondGroup();
    LoadQuoteMonitorsAndAlarms();
    LoadTickCharts();
    m_enableWebLink = GetProfileInt("Browse Web Links", "Enable Web Link", 0);
    LoadMruSymbols();
    LoadSendToFiles();
    LoadPatternMatchFiles();
    LoadComparisonListFiles();
    LoadThirdGroup();
    LoadLastGroup();
    LoadSnapshot();
    return true;
}

void CKestroConfig::LoadFolders() {
    // The program folder of an installation is not writable here, so the
    // defaults that lie below it lie below the per-user data folder instead.
    const std::string base = pv::JoinPath(pv::DataHome(), "palvenor") + "/";

    std::string dataDefault = base + "DATA/";
    // A program folder inside a folder named "kestro" keeps its data beside it.
    std::string folder = m_programPath.substr(0, m_programPath.size() - 1);
    // From "/opt/kestro/bin/" the folder is first "/opt/kestro/bin" and then, cut at its last
    // slash, "/opt/kestro"; its last part matches in either case, so the data default is
    // "/opt/kestro/DATA/".
    size_t cut = folder.rfind('/');
    // A slash at position 0 means a folder directly below the root. It is not cut, as that would
    // leave an empty name: "/kestro/" is tested as "/kestro".
    if (cut != std::string::npos && cut != 0) folder.resize(cut);
    if (EqualsNoCase(pv::FileNamePart(folder), "kestro")) dataDefault = folder + "/DATA/";
    // The pattern for the folders below: an empty stored value counts as none and the default
    // takes its place, in memory only. A stored folder is taken as written, with no slash added,
    // so it has to end in '/' for the names appended to it later.
    m_dataPath = GetProfileString(kPaths, "Data", "");
    if (m_dataPath.empty()) m_dataPath = dataDefault;

    m_userDownloadFolder = GetProfileString(kPaths, "User Download", "");
    if (m_userDownloadFolder.empty()) {
        std::string documents = pv::DocumentsDir();
        // Without a documents folder the user download folder stays empty, and the documents path,
        // which falls back on it, does too.
        if (!documents.empty()) {
            EnsureTrailingSlash(documents);
            m_userDownloadFolder = documents + "Kestro/";
            MakeFolder(m_userDownloadFolder);
        }
    }

    m_documentsPath = GetProfileString(kPaths, "Documents", "");
    // Depends on the user download folder being settled above; with nothing stored, both settings
    // name the same folder.
    if (m_documentsPath.empty()) m_documentsPath = m_userDownloadFolder;
    m_groupPath = GetProfileString(kPaths, "Group", "");
    if (m_groupPath.empty()) m_groupPath = base + "LISTS/GROUPS/";
    m_userPath = GetProfileString(kPaths, "User", "");
    if (m_userPath.empty()) {
        // The user name comes from the profile: it names one folder, nothing more.
        std::string user = pv::SafeBaseName(m_userName);
        // With no usable name left, the folder is USERS/KESTRO/ below the data folder, so the path
        // never ends up with an empty part.
        if (user.empty()) user = "KESTRO";
        m_userPath = base + "USERS/" + user + "/";
    }
    m_servicesPath = GetProfileString(kPaths, "Services", "");
    if (m_servicesPath.empty()) m_servicesPath = base + "SERVICES/";
}

void CKestroConfig::LoadFirstGroup() {
    m_chartMacro = GetProfileString(kSettings, "Chart Macro", "");
    m_intervalDbPath = GetProfileString("Interval Settings", "Db Path", "");
    m_intervalReadOnly = GetProfileInt("Interval Settings", "Read Only", 1);
    // A stored symbol that fails the symbol rule gives the default whole.
    m_rsSymbol = pv::SymbolOr(GetProfileString(kSettings, "RS Symbol", "I:SPX"), "I:SPX");
    // Two other spellings of the index, in upper or lower case, are turned into the one used here.
    // The change is made in memory; the stored text stays until SetRSSymbol saves another.
    if (EqualsNoCase(m_rsSymbol, "spx.x") || EqualsNoCase(m_rsSymbol, "spx")) m_rsSymbol = "I:SPX";
    m_marketListFile = GetProfileString(kSettings, "Market List File", "");
    m_serverAddress = GetProfileString(kSettings, "Server Address", "");
    m_menuVersion = GetProfileInt(kSettings, "Menu Vs.", 0);
    m_defaultView = GetProfileInt(kSettings, "Default View", 0);
    m_defaultInterval = GetProfileInt(kSettings, "Default Interval", 0);
    m_defaultTimeFrame = GetProfileInt(kSettings, "Default Time Frame", 3);
    // Fixed at 1 and not read from the profile, so HistoryFromServer answers 1 after each load
    // whatever is stored.
    m_historyFromServer = 1;
    m_remote = GetProfileInt(kSettings, "Remote", 0);
    m_semiLog = GetProfileInt(kSettings, "Semi-Log", 0);
    m_chartsLinked = GetProfileInt(kSettings, "Charts Linked", 1);
    m_candleStick = GetProfileInt(kSettings, "Candle Stick", 0);
    m_showBCs = GetProfileInt(kSettings, "Show BCs", 1);
    m_showSCs = GetProfileInt(kSettings, "Show SCs", 1);
    m_showAnnotations = GetProfileInt(kSettings, "Show Annotations", 1);
    m_showMarkup = GetProfileInt(kSettings, "Show Markup", 1);
    m_showCommentaryDate = GetProfileInt(kSettings, "Show Commentary Date", 0);
    m_showEPSAnnotations = GetProfileInt(kSettings, "Show EPS Annotations", 1);
    m_showBCSCAnnotations = GetProfileInt(kSettings, "Show BC/SC Annotations", 0);
    m_showVorlikAnnotations = GetProfileInt(kSettings, "Show Vorlik Annotations", 0);
    m_showRSVorlikAnnotations = GetProfileInt(kSettings, "Show RS Vorlik Annotations", 0);
    m_printTrendlines = GetProfileInt(kSettings, "Print Trendlines", 1);
    m_paintRS = GetProfileInt(kSettings, "Paint RS", 0);
    m_printSummary = GetProfileInt(kSettings, "Print Summary", 0);
    m_printAnnotations = GetProfileInt(kSettings, "Print Annotations", 0);
    m_showEPS = GetProfileInt(kSettings, "Show EPS", 0);
    m_printMono = GetProfileInt(kSettings, "Print Mono", 1);
    m_showVolAtPrice = GetProfileInt(kSettings, "Show Vol At Price", 0);
    m_rsSemi = GetProfileInt(kSettings, "RS Semi", 0);
    m_showStopLoss = GetProfileInt(kSettings, "Show StopLoss", 0);
    m_stopLossSave = GetProfileInt(kSettings, "StopLoss Save", 0);
    m_stopLossPct = GetProfileInt(kSettings, "StopLoss Pct", 20);
    m_zoomDataAvailable = GetProfileInt(kSettings, "Zoom Data Available", 1);
    m_promptDelTrends = GetProfileInt(kSettings, "Prompt Del Trends", 1);
    m_thickTrendlines = GetProfileInt(kSettings, "Thick Trendlines", 0);
}

void CKestroConfig::LoadSecondGroup() {
    m_groupByMkt = GetProfileInt(kSettings, "Group By Mkt", 1);
    for (int n = 1; n <= 11; ++n) LoadSwitch(kChartFamily, n);
    m_gradientBackground = GetProfileInt(kSettings, "Gradient Chart Background", 1);
    // The results are ignored on purpose of the reader's contract: a colour without a stored value
    // keeps what the member already holds.
    GetProfileLong(kSettings, "Up Color", &m_upColor);
    GetProfileLong(kSettings, "Down Color", &m_downColor);
    GetProfileLong(kSettings, "Candle Up Color", &m_candleUpColor);
    GetProfileLong(kSettings, "Candle Down Color", &m_candleDownColor);
    m_trendlineCreateAccess = GetProfileInt(kSettings, "Trendline Create Access", 0);
    m_markupAccess = GetProfileInt(kSettings, "Markup Access", 0);
    m_markupFontSize = GetProfileInt(kSettings, "Markup Font Size", 8);
    m_showScalingBar = GetProfileInt(kSettings, "Show Chart Scaling Bar", 1);
    m_showRdglineShading = GetProfileInt(kSettings, "Show Rdgline Shading", 0);
    m_verticalLinesShow = GetProfileInt(kSettings, "Vertical Lines - Show", 0);
    GetProfileLong(kSettings, "Vertical Lines - Color", &m_verticalLinesColor);
    std::string days = GetProfileString(kSettings, "Vertical Lines - Days", "");
    // Emptied first because the loop appends; a second Load would otherwise list the days twice.
    m_verticalLineDays.clear();
    size_t pos = 0;
    while (pos < days.size()) {
        // Either a comma or a space ends a number, and an empty stretch between two separators is
        // skipped. "1,15, 20" gives 1 and 15, then an empty stretch between the comma and the
        // space, then 20.
        size_t end = days.find_first_of(", ", pos);
        if (end == std::string::npos) end = days.size();
        if (end > pos)
            m_verticalLineDays.push_back(static_cast<uint16_t>(AtoI(days.substr(pos, end - pos))));
        pos = end + 1;
    }
    m_verticalLinesHighLow = GetProfileInt(kSettings, "Vertical Lines - High/Low Range", 0);
    m_allPFLines = GetProfileInt(kSettings, "All PF Lines", 1);
    m_pfTrendLines = GetProfileInt(kSettings, "PF Trend Lines", 1);
    m_pfExtraCols = GetProfileInt(kSettings, "PF Extra Cols", 30);
    m_addPFCols = GetProfileInt(kSettings, "Add PF Cols", 0);
    m_showPFDots = GetProfileInt(kSettings, "Show PF Dots", 0);
    m_pfFitVert = GetProfileInt(kSettings, "PF Fit Vert", 1);
    for (int n = 1; n <= kReportPrintOptions; ++n) LoadSwitch(kReportFamily, n);
    std::string box = GetProfileString(kSettings, "PF Box Size", "0");
    // A size saved as 0 by SetPFBoxSize reads "0.000", not "0"; it takes the AtoF branch and gives
    // the same 0.
    m_pfBoxSize = box == "0" ? 0.0f : static_cast<float>(AtoF(box));
    m_pfReversal = GetProfileInt(kSettings, "PF Reversal", 3);
    m_pfDataYears = GetProfileInt(kSettings, "PF Data Years", 10);
    // Margins are kept as text because the integer entries cannot hold a fraction. The default
    // 0.125 is exact both in a float and in the three decimals SetPrintMargins writes.
    m_marginLeft = static_cast<float>(AtoF(GetProfileString(kSettings, "Print Left Marg", "0.125")));
    m_marginTop = static_cast<float>(AtoF(GetProfileString(kSettings, "Print Top Marg", "0.125")));
    m_marginRight =
        static_cast<float>(AtoF(GetProfileString(kSettings, "Print Right Marg", "0.125")));
    m_marginBottom =
        static_cast<float>(AtoF(GetProfileString(kSettings, "Print Bottom Marg", "0.125")));
    m_printListMode = GetProfileInt(kSettings, "Print List Mode", 0);
    m_showPgFrame = GetProfileInt(kSettings, "Show Pg Frame", 1);
    m_showPgNums = GetProfileInt(kSettings, "Show Pg Nums", 1);
    m_showListTitle = GetProfileInt(kSettings, "Show List Title", 1);
    m_printListRows = GetProfileInt(kSettings, "Print List Rows", 2);
    m_printListCols = GetProfileInt(kSettings, "Print List Cols", 2);
    m_chartLandscape = GetProfileInt(kSettings, "Chart Landscape", 1);
}

void CKestroConfig::LoadQuoteMonitorsAndAlarms() {
    m_setProfileSymbol = GetProfileInt(kQuoteMonitors, "Set Profile Symbol", 1);
    m_loadSaveMode = GetProfileInt(kQuoteMonitors, "Load/Save Mode", 0);
    m_loadWhenLive = GetProfileInt(kQuoteMonitors, "Load When Live", 1);
    m_newOnTrade = GetProfileInt(kQuoteMonitors, "New On Trade", 3);
    m_setChart = GetProfileInt(kQuoteMonitors, "Set Chart", 1);

    m_alarmsEnabled = GetProfileInt(kAlarmNotify, "Alarms Enabled", 1);
    m_showAlarms = GetProfileInt(kAlarmNotify, "Show Alarms", 1);
    m_alarmSoundsEnabled = GetProfileInt(kAlarmNotify, "Alarm Sounds Enabled", 1);
    m_soundPopupOnMonitored = GetProfileInt(kAlarmNotify, "Sound and Popup on Monitored", 1);
    m_alarmCode = GetProfileInt(kAlarmNotify, "Alarm Code", 0);
    m_defaultSoundFile = GetProfileString(kAlarmNotify, "Default Sound File", "");
    m_limitCode = GetProfileInt(kAlarmNotify, "Limit Code", 0);
    m_limitSoundFile = GetProfileString(kAlarmNotify, "Limit Sound File", "");
    m_stopCode = GetProfileInt(kAlarmNotify, "Stop Code", 0);
    m_stopSoundFile = GetProfileString(kAlarmNotify, "Stop Sound File", "");
    m_volCode = GetProfileInt(kAlarmNotify, "Vol Code", 0);
    m_volSoundFile = GetProfileString(kAlarmNotify, "Vol Sound File", "");
    // These three start at 1 while the sound files above start empty, so a fresh profile has the
    // default in use for limit, stop and volume alike.
    m_limitUseDefault = GetProfileInt(kAlarmNotify, "Limit Use Default", 1);
    m_stopUseDefault = GetProfileInt(kAlarmNotify, "Stop Use Default", 1);
    m_volUseDefault = GetProfileInt(kAlarmNotify, "Vol Use Default", 1);
}

void CKestroConfig::LoadThirdGroup() {
    for (int n = 1; n <= kListRules; ++n) LoadSwitch(kListRuleFamily, n);
    // Start-up switches 1 to 3 are read here and 4 to 5 in LoadLastGroup; a new one has to be
    // added to one of the two loops.
    for (int n = 1; n <= 3; ++n) LoadSwitch(kStartupFamily, n);
    m_autoBrowseInterval = GetProfileInt(kSettings, "Auto-Browse Interval", 3);
    m_statBarQuoteStyle = GetProfileInt(kSettings, "Stat Bar QStyle", 0);
    // Dates are stored as text and read as whole numbers; 0 stands for no stored date.
    m_lastTrendDate = AtoL(GetProfileString(kSettings, "Last Trend Date", "0"));
    m_compareDate = AtoL(GetProfileString(kSettings, "Compare Date", "0"));
    m_weeklyCompareDate = AtoL(GetProfileString(kSettings, "Weekly Compare Date", "0"));
    m_monthlyCompareDate = AtoL(GetProfileString(kSettings, "Monthly Compare Date", "0"));
    m_compareHighlight = GetProfileInt(kSettings, "Compare Highlight", 0);
    m_decimalize = GetProfileInt(kSettings, "Decimalize", 1);
    // Only the low 8 bits are kept, so the number lies between 0 and 255: a stored 300 gives 44.
    m_userNumber = static_cast<uint8_t>(GetProfileInt(kSettings, "User Number", 0));
    // Counting starts from 5000 in a fresh profile. SetLastDocNum writes the same text form.
    m_lastDocNum = AtoL(GetProfileString(kSettings, "Last Doc Num", "5000"));
    m_checkForUpdate = GetProfileInt(kSettings, "Check for update", 0);
    m_lastFileCheckDate = AtoL(GetProfileString(kSettings, "Last file check date", "0"));
    m_exportFileType = GetProfileInt(kSettings, "Export File Type", 0);
    for (int i = 0; i < 3; ++i)
        m_viewExpanded[i] = GetProfileInt("Time Frames", ViewExpandedKey(i), 1);
}

void CKestroConfig::LoadLastGroup() {
    m_trendSplitReset = GetProfileInt(kSettings, "Trend Split Reset", 0);
    for (int n = 4; n <= 5; ++n) LoadSwitch(kStartupFamily, n);
    m_serverTimeout = GetProfileInt(kSettings, "Server Timeout", 20);
    // Very short, zero and negative timeouts are replaced, not raised to the nearest limit: 5
    // gives 10, while 6 stays 6. A missing entry has already become 20.
    if (m_serverTimeout <= 5) m_serverTimeout = 10;
    m_beepOnFeedStop = GetProfileInt(kSettings, "Beep on Feed Stop", 0);
    m_qsDtn = GetProfileInt(kSettings, "QS DTN", 0);
}

void CKestroConfig::LoadSnapshot() {
    m_snapChartOnly = GetProfileInt(kSnapshot, "Chart Only", 1);
    m_snapChartSVG = GetProfileInt(kSnapshot, "Chart SVG", 1);
    m_snapDeleteLocal = GetProfileInt(kSnapshot, "Delete Local", 0);
    m_snapLaunchEditor = GetProfileInt(kSnapshot, "Launch Editor", 0);
    m_snapRecordHistory = GetProfileInt(kSnapshot, "Record History", 0);
    // The spelling of this key is part of the stored format; under another spelling an existing
    // value would not be found.
    m_snapMaxFiles = GetProfileInt(kSnapshot, "Maxs Files", 0);
    m_snapRefreshRate = GetProfileInt(kSnapshot, "Refresh Rate", 0);
    m_snapSubFolder = GetProfileString(kSnapshot, "Sub Folder", "images");
    m_snapLocalPath = GetProfileString(kSnapshot, "Local Path", "");
    if (m_snapLocalPath.empty()) {
        // Only this default folder is created. A path from the profile is used as it stands and is
        // not checked for existence.
        m_snapLocalPath = m_userDownloadFolder + "Images/";
        MakeFolder(m_snapLocalPath);
    }
}

// ---------------------------------------------------------------------------
// Single setters

namespace {

// Lets a setter hand on its save flag unchanged: with 0 the new value lasts until the program ends
// or Load runs again.
void SaveInt(CKestroConfig& config, const char* section, const char* key, int value, int save) {
    if (save) config.WriteProfileInt(section, key, value);
}

void SaveText(CKestroConfig& config, const char* section, const char* key, const std::string& text,
              int save) {
    if (save) config.WriteProfileString(section, key, text);
}

// Has no save flag, so callers test it themselves. Three decimals are stored: 1.23456 is written
// as "1.235", while the member keeps the full value until the next load.
void SaveFloat(CKestroConfig& config, const char* section, const char* key, float value) {
    config.WriteProfileString(section, key, Format("%0.3f", static_cast<double>(value)));
}

} // namespace

void CKestroConfig::SetDocumentsPath(const std::string& path, int save) {
    m_documentsPath = path;
    // The slash is added before the save, so memory and profile hold the same text.
    EnsureTrailingSlash(m_documentsPath);
    SaveText(*this, kPaths, "Documents", m_documentsPath, save);
}

void CKestroConfig::SetChartMacro(const std::string& path, int save) {
    m_chartMacro = path;
    SaveText(*this, kSettings, "Chart Macro", path, save);
}

void CKestroConfig::SetRSSymbol(const std::string& symbol, int save) {
    // Takes the symbol as given. The symbol rule and the change of "spx" to "I:SPX" belong to the
    // load, so callers should pass the final form.
    m_rsSymbol = symbol;
    SaveText(*this, kSettings, "RS Symbol", symbol, save);
}

void CKestroConfig::SetDefaultView(int view, int interval, int timeFrame, int save) {
    m_defaultView = view;
    m_defaultInterval = interval;
    m_defaultTimeFrame = timeFrame;
    SaveInt(*this, kSettings, "Default View", view, save);
    SaveInt(*this, kSettings, "Default Interval", interval, save);
    SaveInt(*this, kSettings, "Default Time Frame", timeFrame, save);
}

// Each use defines one setter: the name is pasted after "Set", so SemiLog gives SetSemiLog and
// SetProfileSymbol gives SetSetProfileSymbol. Section and key must be the same text as in the load
// functions, or the saved value is not found at the next start.
#define KESTRO_INT_SETTER(Name, member, section, key)                                             \
    void CKestroConfig::Set##Name(int value, int save) {                                         \
        member = value;                                                                           \
        SaveInt(*this, section, key, value, save);                                                \
    }

KESTRO_INT_SETTER(SemiLog, m_semiLog, kSettings, "Semi-Log")
KESTRO_INT_SETTER(ChartsLinked, m_chartsLinked, kSettings, "Charts Linked")
KESTRO_INT_SETTER(CandleStick, m_candleStick, kSettings, "Candle Stick")
KESTRO_INT_SETTER(ShowAnnotations, m_showAnnotations, kSettings, "Show Annotations")
KESTRO_INT_SETTER(PrintTrendlines, m_printTrendlines, kSettings, "Print Trendlines")
KESTRO_INT_SETTER(AllPFLines, m_allPFLines, kSettings, "All PF Lines")
KESTRO_INT_SETTER(PFTrendLines, m_pfTrendLines, kSettings, "PF Trend Lines")
KESTRO_INT_SETTER(PFExtraCols, m_pfExtraCols, kSettings, "PF Extra Cols")
KESTRO_INT_SETTER(AddPFCols, m_addPFCols, kSettings, "Add PF Cols")
KESTRO_INT_SETTER(ShowPFDots, m_showPFDots, kSettings, "Show PF Dots")
KESTRO_INT_SETTER(PFReversal, m_pfReversal, kSettings, "PF Reversal")
KESTRO_INT_SETTER(PFDataYears, m_pfDataYears, kSettings, "PF Data Years")
KESTRO_INT_SETTER(PrintListMode, m_printListMode, kSettings, "Print List Mode")
KESTRO_INT_SETTER(ShowPgFrame, m_showPgFrame, kSettings, "Show Pg Frame")
KESTRO_INT_SETTER(ShowPgNums, m_showPgNums, kSettings, "Show Pg Nums")
KESTRO_INT_SETTER(ShowListTitle, m_showListTitle, kSettings, "Show List Title")
KESTRO_INT_SETTER(PrintListRows, m_printListRows, kSettings, "Print List Rows")
KESTRO_INT_SETTER(PrintListCols, m_printListCols, kSettings, "Print List Cols")
KESTRO_INT_SETTER(ChartLandscape, m_chartLandscape, kSettings, "Chart Landscape")
KESTRO_INT_SETTER(SetProfileSymbol, m_setProfileSymbol, kQuoteMonitors, "Set Profile Symbol")
KESTRO_INT_SETTER(LoadSaveMode, m_loadSaveMode, kQuoteMonitors, "Load/Save Mode")
KESTRO_INT_SETTER(LoadWhenLive, m_loadWhenLive, kQuoteMonitors, "Load When Live")
KESTRO_INT_SETTER(NewOnTrade, m_newOnTrade, kQuoteMonitors, "New On Trade")
KESTRO_INT_SETTER(AlarmSoundsEnabled, m_alarmSoundsEnabled, kAlarmNotify, "Alarm Sounds Enabled")

#undef KESTRO_INT_SETTER

void CKestroConfig::SetUpDownColor(int up, uint32_t colour) {
    (up ? m_upColor : m_downColor) = colour;
    // Any non-zero `up` selects the rising colour, for the member and the key alike. There is no
    // save flag: each change is stored at once, in the decimal form LoadSecondGroup reads.
    WriteProfileLong(kSettings, up ? "Up Color" : "Down Color", colour);
}

void CKestroConfig::SetPFBoxSize(float size, int save) {
    m_pfBoxSize = size;
    if (save) SaveFloat(*this, kSettings, "PF Box Size", size);
}

// All four pointers are written without a test, so none may be null.
void CKestroConfig::GetPrintMargins(float* left, float* top, float* right, float* bottom) const {
    *left = m_marginLeft;
    *top = m_marginTop;
    *right = m_marginRight;
    *bottom = m_marginBottom;
}

void CKestroConfig::SetPrintMargins(float left, float top, float right, float bottom, int save) {
    m_marginLeft = left;
    m_marginTop = top;
    m_marginRight = right;
    m_marginBottom = bottom;
    // The members are already changed here, so without save the new margins still hold for this
    // run.
    if (!save) return;
    SaveFloat(*this, kSettings, "Print Left Marg", left);
    SaveFloat(*this, kSettings, "Print Top Marg", top);
    SaveFloat(*this, kSettings, "Print Right Marg", right);
    SaveFloat(*this, kSettings, "Print Bottom Marg", bottom);
}

// This setter and the two after it have no save flag and write to the profile on each call.
void CKestroConfig::SetAutoBrowseInterval(int seconds) {
    m_autoBrowseInterval = seconds;
    WriteProfileInt(kSettings, "Auto-Browse Interval", seconds);
}

void CKestroConfig::SetStatBarQuoteStyle(int style) {
    m_statBarQuoteStyle = style;
    WriteProfileInt(kSettings, "Stat Bar QStyle", style);
}

void CKestroConfig::SetCompareHighlight(int on) {
    m_compareHighlight = on;
    WriteProfileInt(kSettings, "Compare Highlight", on);
}

// Stored on each change, so the numbering goes on from the same place after a restart. Text is
// used because the load reads this key with AtoL.
void CKestroConfig::SetLastDocNum(int32_t n) {
    m_lastDocNum = n;
    WriteProfileString(kSettings, "Last Doc Num", Format("%ld", static_cast<long>(n)));
}

void CKestroConfig::SetChartTool(int tool) {
    m_chartTool = tool;
    // Only tool 5 keeps its mode; choosing another one resets it to 0, so a mode from earlier does
    // not come back when tool 5 is picked again. Neither value is stored in the profile.
    if (tool != 5) m_chartToolMode = 0;
}

// ---------------------------------------------------------------------------
// Paths

std::string CKestroConfig::GetDataParentPath() const {
    std::string folder = m_dataPath;
    // The final slash goes first, or the search below would find it and return the data folder
    // itself. "/home/kestro/DATA/" becomes "/home/kestro/DATA" and then "/home/kestro/".
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    size_t cut = folder.rfind('/');
    // The slash found is kept in the result. A path with no other slash, such as "DATA/", has no
    // parent to give and comes back as "DATA".
    if (cut != std::string::npos) folder.resize(cut + 1);
    return folder;
}

// Relies on the slash that Load puts at the end of the program path.
std::string CKestroConfig::GetHelpFilePath() const { return m_programPath + "Kestro.chm"; }

std::string CKestroConfig::GetChartMacroName() const {
    std::string name(pv::FileNamePart(m_chartMacro));
    // Cuts at the last dot only, so "charts/week.v2.mac" gives "week.v2".
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return pv::FileNameText(name);
}

// This and GetFolder return strings of their own, so the result stays valid after the path passed
// in is gone.
std::string CKestroConfig::GetFileName(const std::string& path) {
    return std::string(pv::FileNamePart(path));
}

std::string CKestroConfig::GetFolder(const std::string& path) {
    return std::string(pv::FolderPart(path));
}

// ---------------------------------------------------------------------------
// DDE link settings

bool CKestroConfig::SaveDdeSettings(const DDE_PROFILE* p, const std::string& section) {
    // A null profile writes nothing and gives false. Otherwise the result is that of the last
    // write, the timer interval; the results of the earlier writes are not looked at.
    if (!p) return false;
    WriteProfileInt(section, "One Formula", p->m_oneFormula);
    WriteProfileString(section, "Provider", p->m_provider);
    WriteProfileString(section, "Last Form", p->m_lastForm);
    WriteProfileString(section, "High Form", p->m_highForm);
    WriteProfileString(section, "Low Form", p->m_lowForm);
    WriteProfileString(section, "Vol Form", p->m_volForm);
    WriteProfileString(section, "Formula", p->m_formula);
    WriteProfileInt(section, "Format", p->m_format);
    WriteProfileInt(section, "One Topic", p->m_oneTopic);
    WriteProfileString(section, "Item", p->m_item);
    WriteProfileString(section, "Last Item", p->m_lastItem);
    WriteProfileString(section, "High Item", p->m_highItem);
    WriteProfileString(section, "Low Item", p->m_lowItem);
    WriteProfileString(section, "Vol Item", p->m_volItem);
    return WriteProfileInt(section, "Timer Interval", p->m_timerInterval);
}

void CKestroConfig::LoadDdeSettings(DDE_PROFILE* p, const std::string& section) const {
    // With a null pointer nothing is read. Otherwise each field below is overwritten, using fixed
    // defaults instead of what the structure held before. The keys have to match those of
    // SaveDdeSettings one for one.
    if (!p) return;
    p->m_oneFormula = GetProfileInt(section, "One Formula", 1);
    p->m_provider = GetProfileString(section, "Provider", "");
    p->m_lastForm = GetProfileString(section, "Last Form", "");
    p->m_highForm = GetProfileString(section, "High Form", "");
    p->m_lowForm = GetProfileString(section, "Low Form", "");
    p->m_volForm = GetProfileString(section, "Vol Form", "");
    p->m_formula = GetProfileString(section, "Formula", "");
    p->m_format = GetProfileInt(section, "Format", 0);
    p->m_oneTopic = GetProfileInt(section, "One Topic", 1);
    p->m_item = GetProfileString(section, "Item", "");
    p->m_lastItem = GetProfileString(section, "Last Item", "");
    p->m_highItem = GetProfileString(section, "High Item", "");
    p->m_lowItem = GetProfileString(section, "Low Item", "");
    p->m_volItem = GetProfileString(section, "Vol Item", "");
    // With an empty section the structure ends up with empty texts, format 0, One Formula and One
    // Topic at 1 and this interval at 30.
    p->m_timerInterval = GetProfileInt(section, "Timer Interval", 30);
}
