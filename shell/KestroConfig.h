#pragma once
// The program's settings object. One instance, `g_config`, lives for the whole
// run: the start-up fills it with `Load`, everyone else reads its members or
// accessors. Every key goes through the application's profile wrappers
// (`theApp`), so INI mode, registry mode and read-only mode apply alike.
//
// Accessor rule: a getter returns the cached member; a setter Set...(value,
// save) stores the member and, when `save` is nonzero, writes its key at once.
// Nothing is written back in bulk. Integers are written as "%d", strings as
// they are, floats as "%0.3f".
//
// Folders use '/' and end in '/' when they come from a default. The defaults
// that lie below the program folder on an installation where that folder is
// writable (lists, users, services, data) lie below the per-user data folder
// here, with the same layout.
//
// The saved logon password is not handled here: it lives in the secret store.
#include "shell/DdeProfile.h"
#include "shell/FontSpec.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CResultSet;
class CViewBars;

// One chart template: a frame type and up to four panes with their view,
// interval and time frame, and the split percentages.
struct CHART_TEMPLATE {
    struct Pane {
        int32_t m_view = 0;
        int32_t m_interval = 0;
        int32_t m_timeFrame = 3;
        bool operator==(const Pane&) const = default;
    };

    std::string m_name;
    int32_t m_frameType = 0;
    Pane m_panes[4];
    float m_pct1 = 0.5f;
    float m_pct2 = 0.5f;

    bool operator==(const CHART_TEMPLATE&) const = default;
};

// How one alarm kind is announced.
struct ALARM_NOTIFY_ENTRY {
    int32_t m_enable = 1;
    int32_t m_popup = 0;
    int32_t m_soundMode = 0; // 0 none, 1 a beep, 2 m_soundFile
    std::string m_soundFile;
    int32_t m_unconfigured = 1; // cleared when the profile holds a value for the kind
};

// Applies an [Alarm Notify] value ("Enable=%d,Popup=%d,Sound=~file~" or
// "Sound=%d") to an entry; an empty value changes nothing.
void ApplyAlarmNotifyValue(ALARM_NOTIFY_ENTRY& entry, const std::string& value);
// The [Alarm Notify] value of an entry: "Enable=%d,Popup=%d," and
// "Sound=~file~" or "Sound=%d".
std::string FormatAlarmNotifyValue(const ALARM_NOTIFY_ENTRY& entry);
// An alarm kind's description as its [Alarm Notify] key: "=", "[", "]",
// "%", control characters, a leading ";" and blanks at either end written
// as %XX, so that no description can break the settings file.
std::string AlarmNotifyKey(std::string_view description);

class CKestroConfig {
public:
    // Numbered families and fixed sizes.
    static constexpr int kChartOptions = 20;
    static constexpr int kReportPrintOptions = 8;
    static constexpr int kStartupOptions = 6;
    static constexpr int kListRules = 5;
    static constexpr int kDefaultTemplates = 8;
    static constexpr int kMaxMruSymbols = 100;
    // Upper bounds for counts read from the profile or the server.
    static constexpr int kMaxListItems = 1000;
    static constexpr int kMaxAlarmId = 10000;
    static constexpr int kFilterFields = 80;

    CKestroConfig();
    ~CKestroConfig();
    CKestroConfig(const CKestroConfig&) = delete;
    CKestroConfig& operator=(const CKestroConfig&) = delete;

    // ---- life cycle and general profile access ----
    void SetUserName(const std::string& name, int save = 0);
    // Reads every cached setting. `programFolder` is the folder of the program
    // file. Takes the profile-store state from `theApp` first. Returns true.
    bool Load(std::string programFolder);

    int GetProfileInt(const std::string& section, const std::string& key, int defaultValue) const;
    std::string GetProfileString(const std::string& section, const std::string& key,
                                 const char* defaultValue = nullptr) const;
    bool WriteProfileInt(const std::string& section, const std::string& key, int value);
    bool WriteProfileString(const std::string& section, const std::string& key, const char* text);
    bool WriteProfileString(const std::string& section, const std::string& key,
                            const std::string& text) {
        return WriteProfileString(section, key, text.c_str());
    }
    // A number stored as text: true and *value = its atol value when the text
    // is not empty, else false with *value unchanged.
    bool GetProfileLong(const std::string& section, const std::string& key, int32_t* value) const;
    bool GetProfileLong(const std::string& section, const std::string& key, uint32_t* value) const;
    // Writes the value as unsigned decimal text.
    bool WriteProfileLong(const std::string& section, const std::string& key, uint32_t value);
    // A font as "face,height,weight,italic,underline,strikeout,orientation".
    // Clears *font first; true when seven fields were read.
    bool GetProfileFont(const std::string& section, const std::string& key, FontSpec* font) const;
    bool WriteProfileFont(const std::string& section, const std::string& key, const FontSpec& font);

    // [Settings] "Window x" .. "Maximized state"; each pointer's value is its
    // default. Returns the maximized value. Positions come back within
    // -kMaxWindowExtent..kMaxWindowExtent and sizes within 0..kMaxWindowExtent,
    // whatever the settings hold, so that sums of them cannot overflow.
    static constexpr int kMaxWindowExtent = 32767;
    int GetMainWindowPlacement(int* x, int* y, int* width, int* height, int* maximized) const;
    void SetMainWindowPlacement(int x, int y, int width, int height, int maximized);
    // "<name> x", "<name> y", "<name> width", "<name> height" in `section`,
    // brought into the same ranges.
    void ReadWindowPlacement(const std::string& section, const std::string& name, int* x, int* y,
                             int* width, int* height) const;
    void WriteWindowPlacement(const std::string& section, const std::string& name, int x, int y,
                              int width, int height);

    // ---- folders and paths ----
    const char* GetDataPath() const { return m_dataPath.c_str(); }
    const char* GetUserPath() const { return m_userPath.c_str(); }
    const char* GetDocumentsPath() const { return m_documentsPath.c_str(); }
    void SetDocumentsPath(const std::string& path, int save);
    // The folder that holds the data folder, ending in '/'.
    std::string GetDataParentPath() const;
    // The program folder + "Kestro.chm".
    std::string GetHelpFilePath() const;
    // The default chart macro's file name without folder and extension.
    std::string GetChartMacroName() const;
    // After the last '/', or the whole path.
    static std::string GetFileName(const std::string& path);
    // Up to and including the last '/', or empty.
    static std::string GetFolder(const std::string& path);

    // ---- single settings ----
    std::string GetChartMacro() const { return m_chartMacro; }
    void SetChartMacro(const std::string& path, int save);
    std::string GetRSSymbol() const { return m_rsSymbol; }
    void SetRSSymbol(const std::string& symbol, int save);
    void SetDefaultView(int view, int interval, int timeFrame, int save);
    int GetSemiLog() const { return m_semiLog; }
    void SetSemiLog(int on, int save);
    int GetChartsLinked() const { return m_chartsLinked; }
    void SetChartsLinked(int on, int save);
    int GetCandleStick() const { return m_candleStick; }
    void SetCandleStick(int on, int save);
    int GetShowAnnotations() const { return m_showAnnotations; }
    void SetShowAnnotations(int on, int save);
    int GetPrintTrendlines() const { return m_printTrendlines; }
    void SetPrintTrendlines(int on, int save);
    // Always written: "Up Color" when `up` is nonzero, else "Down Color".
    void SetUpDownColor(int up, uint32_t colour);
    int GetAllPFLines() const { return m_allPFLines; }
    void SetAllPFLines(int on, int save);
    int GetPFTrendLines() const { return m_pfTrendLines; }
    void SetPFTrendLines(int on, int save);
    int GetPFExtraCols() const { return m_pfExtraCols; }
    void SetPFExtraCols(int n, int save);
    int GetAddPFCols() const { return m_addPFCols; }
    void SetAddPFCols(int on, int save);
    int GetShowPFDots() const { return m_showPFDots; }
    void SetShowPFDots(int on, int save);
    float GetPFBoxSize() const { return m_pfBoxSize; }
    void SetPFBoxSize(float size, int save);
    int GetPFReversal() const { return m_pfReversal; }
    void SetPFReversal(int n, int save);
    int GetPFDataYears() const { return m_pfDataYears; }
    void SetPFDataYears(int n, int save);
    void GetPrintMargins(float* left, float* top, float* right, float* bottom) const;
    void SetPrintMargins(float left, float top, float right, float bottom, int save);
    int GetPrintListMode() const { return m_printListMode; }
    void SetPrintListMode(int mode, int save);
    int GetShowPgFrame() const { return m_showPgFrame; }
    void SetShowPgFrame(int on, int save);
    int GetShowPgNums() const { return m_showPgNums; }
    void SetShowPgNums(int on, int save);
    int GetShowListTitle() const { return m_showListTitle; }
    void SetShowListTitle(int on, int save);
    int GetPrintListRows() const { return m_printListRows; }
    void SetPrintListRows(int n, int save);
    int GetPrintListCols() const { return m_printListCols; }
    void SetPrintListCols(int n, int save);
    int GetChartLandscape() const { return m_chartLandscape; }
    void SetChartLandscape(int on, int save);
    int GetSetProfileSymbol() const { return m_setProfileSymbol; }
    void SetSetProfileSymbol(int on, int save);
    int GetLoadSaveMode() const { return m_loadSaveMode; }
    void SetLoadSaveMode(int mode, int save);
    int GetLoadWhenLive() const { return m_loadWhenLive; }
    void SetLoadWhenLive(int on, int save);
    int GetNewOnTrade() const { return m_newOnTrade; }
    void SetNewOnTrade(int n, int save);
    int GetAlarmSoundsEnabled() const { return m_alarmSoundsEnabled; }
    void SetAlarmSoundsEnabled(int on, int save);
    // Always written.
    void SetAutoBrowseInterval(int seconds);
    int GetStatBarQuoteStyle() const { return m_statBarQuoteStyle; }
    void SetStatBarQuoteStyle(int style);
    int32_t GetLastTrendDate() const { return m_lastTrendDate; }
    int GetCompareHighlight() const { return m_compareHighlight; }
    void SetCompareHighlight(int on);
    void SetLastDocNum(int32_t n);
    // Never stored; any tool but 5 also clears the tool's sub-mode.
    int GetChartTool() const { return m_chartTool; }
    void SetChartTool(int tool);
    int GetSpareToggle() const { return m_spareToggle; }

    // ---- numbered switches (numbers from 1) ----
    int GetChartOption(int number) const;
    void SetChartOption(int number, int value, int save);
    int GetReportPrintOption(int number) const;
    void SetReportPrintOption(int number, int value, int save);
    int GetStartupOption(int number) const;
    void SetStartupOption(int number, int value, int save);
    int GetListRule(int number) const;
    void SetListRule(int number, int value, int save);

    // ---- comparison dates: time frame 1 weekly, 2 monthly, other daily ----
    int32_t GetCompareDate(int timeFrame) const;
    void SetCompareDate(int32_t date, int timeFrame); // always written

    // ---- quote monitor tabs (from 1; read and written on every call) ----
    int GetNumMonitors() const;
    void SetNumMonitors(int n);
    int GetMonitorType(int i) const;
    void SetMonitorType(int i, int type);
    std::string GetMonitor(int i) const;
    void SetMonitor(int i, const std::string& text);
    int GetMonitorID(int i) const;
    void SetMonitorID(int i, int id);

    // ---- stock ticker (read and written on every call) ----
    int GetTickerFieldCount() const;
    void SetTickerFieldCount(int n);
    int GetTickerField(int i) const;
    void SetTickerField(int i, int code);
    int GetTickerFormat() const;
    void SetTickerFormat(int n);
    int GetTickerTwoLines() const;
    void SetTickerTwoLines(int on);
    int GetTickerCount() const;
    void SetTickerCount(int n);
    void GetTickerSymbol(int i, std::string& text) const;
    void SetTickerSymbol(int i, const std::string& text);

    // ---- snap quote (read and written on every call) ----
    std::string GetSnapQuoteFields() const;
    void SetSnapQuoteFields(const std::string& text);
    int GetSnapQuoteShowDiv() const;
    void SetSnapQuoteShowDiv(int on);

    // ---- alarm notification ----
    // Builds the table from a result set of alarm kinds ("alarm_id",
    // "alarm_desc"). Null or empty: no table.
    void LoadAlarmNotify(const CResultSet* rs);
    // 1 when there is no table or the id is outside it.
    int IsAlarmEnabled(int id) const;
    // Writes a kind's entry under its description.
    void WriteAlarmNotify(const std::string& description, const ALARM_NOTIFY_ENTRY& entry);

    // ---- chart templates ----
    void LoadChartTemplate(int number, CHART_TEMPLATE* tmpl, int isDefault);
    int LoadChartTemplates();
    void SaveChartTemplate(int number, const CHART_TEMPLATE* tmpl, int isDefault);
    void SaveDefaultChartTemplates();
    void SaveChartTemplates();

    // ---- tick charts (from 0) ----
    int GetTickChartCount() const { return static_cast<int>(m_tickChartSymbols.size()); }
    std::string GetTickChartSymbol(int i) const;
    int GetTickChartInterval(int i) const; // i itself when out of range
    void SetTickChartInterval(int i, int interval, int save);
    void AddTickChart(const std::string& symbol, int interval, int save);
    void RemoveTickChart(int i, int save);

    // ---- file lists ----
    void LoadMruSymbols();
    void SaveMruSymbols();
    void AddMruSymbol(const std::string& symbol);
    void SetLastSymbol(const std::string& symbol) { m_lastSymbol = symbol; }
    void LoadSendToFiles();
    void SaveSendToFiles();
    void LoadPatternMatchFiles();
    void SavePatternMatchFiles();
    void LoadComparisonListFiles();
    void SaveComparisonListFiles();

    // ---- time frames ----
    // Fills the live data-access object's bar-count table (g_pViewBars), when
    // there is one, and the three "View Expanded" switches.
    void LoadTimeFrames();
    void SaveTimeFrames();
    void LoadTimeFrames(CViewBars* bars);
    void SaveTimeFrames(const CViewBars* bars);

    // ---- symbol translation and side INI files ----
    std::string GetFeedSymbol(const std::string& symbol) const;
    std::string GetIndexAlias(const std::string& symbol) const;
    static std::string MapNasdaqSymbol(const std::string& symbol);
    void LoadDdeSymbols();
    std::string GetDdeSymbol(const std::string& symbol) const;
    static std::string StripSymbolSeparator(const std::string& symbol);
    // Upper-cases the text in place when it holds no upper-case letter.
    static bool MakeSymbolUpper(std::string& text);
    void MakeUpperIfLower(std::string& text) const { MakeSymbolUpper(text); }

    // ---- formats ----
    static std::string FormatPrice(float value, int showPlus);
    static std::string FormatFraction(double value);
    static std::string FormatLargeNumber(float value, int oneDecimal);
    static std::string GetColorName(uint32_t colour);
    static int GetFilterFieldKind(int field);
    static int* GetFilterFieldOrder(int* order, int unused = 0);

    // ---- DDE link settings ----
    bool SaveDdeSettings(const DDE_PROFILE* profile, const std::string& section);
    void LoadDdeSettings(DDE_PROFILE* profile, const std::string& section) const;

    // ================= members =================
    // Profile-store state (copied from theApp by Load).
    int m_profileReadOnly = 0;
    int m_useIniFile = 0;
    std::string m_iniFilePath;

    // Fixed history parameters.
    int m_historyMode = 1;
    int m_historyLength = 1300;

    // Folders.
    std::string m_dataPath;           // [Paths] "Data"
    std::string m_documentsPath;      // [Paths] "Documents"
    std::string m_userDownloadFolder; // [Paths] "User Download"
    std::string m_groupPath;          // [Paths] "Group"
    std::string m_servicesPath;       // [Paths] "Services"
    std::string m_userPath;           // [Paths] "User"
    std::string m_programPath;        // folder of the program file, ends in '/'

    // Server and mode values.
    std::string m_serverAddress; // [Settings] "Server Address"
    int m_historyFromServer = 0; // 1 after the load
    int m_endOfDayMode = 0;
    int m_filterRun = 0;
    int m_loadAll = 0;
    int m_groupByMkt = 1;
    int m_qsDtn = 0;
    std::string m_intervalDbPath;
    int m_intervalReadOnly = 1;
    int m_trendSplitReset = 0;
    std::string m_marketListFile;
    int m_macroReload = 1;
    std::string m_chartMacro;
    std::string m_rsSymbol = "I:SPX";
    std::string m_userName;
    uint8_t m_userNumber = 0;
    int32_t m_lastDocNum = 5000;
    int m_menuVersion = 0;

    // Tick charts, index-aligned.
    std::vector<std::string> m_tickChartSymbols;
    std::vector<uint16_t> m_tickChartIntervals;

    // Chart and printing settings.
    int m_defaultView = 0;
    int m_defaultInterval = 0;
    int m_defaultTimeFrame = 3;
    int m_remote = 0;
    int m_semiLog = 0;
    int m_chartsLinked = 1;
    int m_spareToggle = 0;
    int m_candleStick = 0;
    int m_showBCs = 1;
    int m_showSCs = 1;
    int m_showAnnotations = 1;
    int m_showMarkup = 1;
    int m_showCommentaryDate = 0;
    int m_printTrendlines = 1;
    int m_chartOptions[11] = {1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1}; // chart switches 1 to 11
    int m_paintRS = 0;
    int m_printSummary = 0;
    int m_printAnnotations = 0;
    int m_showEPS = 0;
    int m_printMono = 1;
    int m_showEPSAnnotations = 1;
    int m_showBCSCAnnotations = 0;
    int m_showVorlikAnnotations = 0;
    int m_showRSVorlikAnnotations = 0;
    int m_gradientBackground = 1;
    int m_showScalingBar = 1;
    int m_showRdglineShading = 0;
    int m_chartDataValue = 0;
    int m_showVolAtPrice = 0;
    int m_rsSemi = 0;
    int m_showStopLoss = 0;
    int m_stopLossSave = 0;
    int m_stopLossPct = 20;
    int m_zoomDataAvailable = 1;
    int m_promptDelTrends = 1;
    int m_thickTrendlines = 0;
    int m_chartPaintValue = 0;
    int m_trendlineCreateAccess = 0;
    int m_markupAccess = 0;
    int m_appValue = 0;

    // Shared interface fonts: 8-point "MS Sans Serif" regular, underlined, bold.
    FontSpec m_listFont;
    FontSpec m_listFontUnderline;
    FontSpec m_listFontBold;

    // Markup and vertical lines.
    int m_markupFontSize = 8;
    int m_verticalLinesShow = 0;
    std::vector<uint16_t> m_verticalLineDays;
    uint32_t m_verticalLinesColor = 0xFFFF00;
    int m_verticalLinesHighLow = 0;

    // Colours (0x00BBGGRR).
    uint32_t m_upColor = 0x00FF00;
    uint32_t m_downColor = 0x0000FF;
    uint32_t m_candleUpColor = 0xFFFFFF;
    uint32_t m_candleDownColor = 0x000000;

    // Document manager working values.
    int m_lastDocumentSet = 1;
    int m_showHiddenLists = 0;

    // Chart templates.
    CHART_TEMPLATE m_defaultTemplates[kDefaultTemplates];
    std::vector<std::unique_ptr<CHART_TEMPLATE>> m_userTemplates;
    int m_currentLayout = 0;
    std::string m_currentLayoutName;

    // Report print switches 1 to 8, and more.
    int m_reportPrintOptions[kReportPrintOptions] = {1, 1, 1, 1, 1, 0, 1, 1};
    int m_decimalize = 1;
    int m_chartTool = 0;
    int m_chartToolMode = 0;

    // Point-and-figure and page settings.
    int m_allPFLines = 1;
    int m_pfTrendLines = 1;
    int m_addPFCols = 0;
    int m_pfExtraCols = 30;
    int m_showPFDots = 0;
    int m_pfFitVert = 1;
    float m_pfBoxSize = 0.0f;
    int m_pfReversal = 3;
    int m_pfDataYears = 10;
    int m_chartLandscape = 1;
    int m_printListMode = 0;
    float m_marginLeft = 0.125f;
    float m_marginTop = 0.125f;
    float m_marginRight = 0.125f;
    float m_marginBottom = 0.125f;
    int m_showPgFrame = 1;
    int m_showPgNums = 1;
    int m_showListTitle = 1;
    int m_printListRows = 2;
    int m_printListCols = 2;

    // Quote monitors.
    int m_setProfileSymbol = 1;
    int m_loadWhenLive = 1;
    int m_loadSaveMode = 0;
    int m_newOnTrade = 3;
    int m_setChart = 1;

    // Alarm notification.
    int m_alarmsEnabled = 1;
    int m_showAlarms = 1;
    int m_alarmSoundsEnabled = 1;
    int m_soundPopupOnMonitored = 1;
    int m_alarmCode = 0;
    std::string m_defaultSoundFile;
    int m_limitCode = 0;
    std::string m_limitSoundFile;
    int m_stopCode = 0;
    std::string m_stopSoundFile;
    int m_volCode = 0;
    std::string m_volSoundFile;
    int m_limitUseDefault = 1;
    int m_stopUseDefault = 1;
    int m_volUseDefault = 1;
    int m_beepOnFeedStop = 0;
    std::vector<ALARM_NOTIFY_ENTRY> m_alarmNotify; // indexed by alarm id
    int m_alarmNotifyCount = 0;

    // Lists.
    std::string m_lastSymbol;
    std::vector<std::string> m_mruSymbols;
    std::vector<std::string> m_sendToFiles;
    std::vector<std::string> m_patternMatchFiles;
    std::vector<std::string> m_comparisonListFiles;

    // Switch groups (start-up switch 6 is m_promptDelTrends).
    int m_listRules[kListRules] = {0, 1, 1, 1, 1};
    int m_startupOptions[5] = {0, 1, 1, 0, 0};

    // Snapshot.
    int m_snapChartOnly = 1;
    int m_snapChartSVG = 1;
    int m_snapDeleteLocal = 0;
    int m_snapLaunchEditor = 0;
    int m_snapWindowSwitch = 0;
    int m_snapRecordHistory = 0;
    int m_snapMaxFiles = 0;
    int m_snapRefreshRate = 0;
    std::string m_snapSubFolder = "images";
    std::string m_snapLocalPath;

    // Web links.
    std::string m_webLinkText;
    std::vector<std::string> m_webLinks;
    std::vector<std::string> m_webLinkDelimiters;
    int m_enableWebLink = 0;

    // Remaining settings.
    int m_autoBrowseInterval = 3;
    int m_statBarQuoteStyle = 0;
    int32_t m_lastTrendDate = 0;
    int32_t m_compareDate = 0;
    int32_t m_weeklyCompareDate = 0;
    int32_t m_monthlyCompareDate = 0;
    int m_compareHighlight = 0;
    int m_chartActivation = 1;
    int m_checkForUpdate = 0;
    int32_t m_lastFileCheckDate = 0;
    int m_exportFileType = 0;
    int m_viewExpanded[3] = {1, 1, 1}; // daily, weekly, monthly
    int m_priceLoadSwitch = 0;
    int m_serverTimeout = 20;
    int m_chartLayoutValue = 0;

    // DDE symbol map: program symbol to DDE symbol.
    std::map<std::string, std::string> m_ddeSymbols;

private:
    void LoadFolders();
    void LoadFirstGroup();
    void LoadSecondGroup();
    void LoadQuoteMonitorsAndAlarms();
    void LoadTickCharts();
    void LoadThirdGroup();
    void LoadLastGroup();
    void LoadSnapshot();
    void SaveTickCharts();
    void LoadFileList(int list);
    void SaveFileList(int list);

    // The numbered switch families.
    enum SwitchFamily { kChartFamily, kReportFamily, kStartupFamily, kListRuleFamily };
    // The member of a switch, or null when the number is outside the family.
    int* SwitchMember(int family, int number);
    // Reads one switch from [Settings], its member's initial value the default.
    void LoadSwitch(int family, int number);
    // "View Expanded Daily", "... Weekly", "... Monthly".
    static std::string ViewExpandedKey(int i);

public:
    // Chart window settings, by command group.
    // ---- scaling bar, context menu, keys and view commands ----
    // "Show Chart Scaling Bar", written at once; frames made later follow it.
    void SetShowScalingBar(int on) {
        m_showScalingBar = on ? 1 : 0;
        WriteProfileInt("Settings", "Show Chart Scaling Bar", m_showScalingBar);
    }

    // ---- browse, data and service commands, data window, mini tables, notes ----

    // ---- mouse tools, hover tips and cursor ----
    // The horizontal-line repeat switch (Control with Horizontal Line): the
    // tool stays after each line. Never stored; cleared by any other tool.
    int GetChartToolRepeat() const { return m_chartToolMode; }
    void SetChartToolRepeat(int on) { m_chartToolMode = on ? 1 : 0; }

    // ---- records from the tools, zoom and measurement, markup text ----

    // ---- annotation, trendline and markup commands ----

    // ---- export: SVG, clipboard, images, layouts, trendline upload ----
    // "Export File Type" (Settings): the type index last chosen in the
    // Export dialog (1-7; 0 lets it start on its first type).
    int GetExportFileType() const { return GetProfileInt("Settings", "Export File Type", 0); }
    void SetExportFileType(int type) { WriteProfileInt("Settings", "Export File Type", type); }

    // ---- printing and thumbnails ----

};

extern CKestroConfig g_config;
