#pragma once
// Command, control-bar and resource ids of the shell. The values are the
// program's own and stay fixed: menus, toolbars, accelerators and saved
// layouts refer to them.
namespace ids {

// Frame, bars and panes.
inline constexpr int kMainFrame = 128;
inline constexpr int kStatusBar = 59393;

// Toolbars.
inline constexpr int kTbStandard = 59392;
inline constexpr int kTbWindow = 59399;
inline constexpr int kTbChartLayout = 59410;
inline constexpr int kTbWorklist = 59400;
inline constexpr int kTbQuickButtons = 59401;
inline constexpr int kTbFunctionKeys = 59402;
inline constexpr int kTbDocs = 59403;
inline constexpr int kTbChart = 59404;
inline constexpr int kTbMarkup = 59405;

// Docking bars.
inline constexpr int kBarStockProfile = 115;
inline constexpr int kBarAlerts = 114;
inline constexpr int kBarPopupView = 118;
inline constexpr int kBarListViewer = 142;
inline constexpr int kBarChartQuote = 221;
inline constexpr int kBarChartArea = 222;
inline constexpr int kBarMarketWatch = 116;
inline constexpr int kBarQuoteMonitors = 117;
inline constexpr int kBarIntraday = 126;
inline constexpr int kFirstDetachBar = 500;

// Commands of the frame and the application.
inline constexpr int kAppExit = 57665;
inline constexpr int kAppAbout = 57664;
inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kFilePrint = 57607;
inline constexpr int kFilePrintSetup = 57606;
inline constexpr int kEditCopy = 57634;
inline constexpr int kEditPaste = 57637;
inline constexpr int kWindowArrange = 57649;
inline constexpr int kWindowCascade = 57650;
inline constexpr int kWindowTileHorz = 57651;
inline constexpr int kWindowTileVert = 57652;
inline constexpr int kWindowCloseAll = 33864;
inline constexpr int kResetFiles = 32907;
inline constexpr int kSaveList = 34096;
inline constexpr int kEditStockList = 32886;
inline constexpr int kDocManagerMenu = 34447;  // File > Doc Manager, which runs 34309
inline constexpr int kDocumentManager = 34309;
inline constexpr int kViewToolbar = 59392;
inline constexpr int kViewStatusBar = 59393;
inline constexpr int kViewStockProfile = 32926;
inline constexpr int kViewMarketWatch = 32927;
inline constexpr int kViewQuoteMonitors = 32928;
inline constexpr int kViewWorkbookMode = 32929;
inline constexpr int kViewIntraday = 32953;
inline constexpr int kViewAlerts = 32979;
inline constexpr int kViewFullScreen = 32991;
inline constexpr int kViewPopupQuote = 32998;
inline constexpr int kViewBrowseList = 34614;
inline constexpr int kViewSnapshot = 36858;
inline constexpr int kRedockMarketWatch = 36915;
inline constexpr int kRedockMonitors = 36916;
inline constexpr int kRedockStockProfile = 36917;
inline constexpr int kRedockIntraday = 36918;
inline constexpr int kRedockBrowseList = 36919;
inline constexpr int kToolsCustomize = 32925;
inline constexpr int kRidgelineComparison = 3044;
inline constexpr int kHelpContents = 33870;
inline constexpr int kCreateAtrTable = 36942;
inline constexpr int kLogon = 34315;
inline constexpr int kLogoff = 34316;
inline constexpr int kEditChartMacro = 32896;
inline constexpr int kEditPnFDefaults = 32939; // id only: no menu item or button
inline constexpr int kRefreshQuotes = 34598;
inline constexpr int kCheckProgramUpdates = 33979; // id only: no menu item or button
inline constexpr int kEditQuoteServer = 36909;

// Toolbar combo buttons.
inline constexpr int kComboLoadList = 32930;
inline constexpr int kComboLoadFilter = 32931;
inline constexpr int kComboLoadReport = 32932;
inline constexpr int kComboLoadMacro = 32933;
inline constexpr int kComboMarkupAccess = 36734;
inline constexpr int kComboMarkupFontSize = 36735;
inline constexpr int kComboCustomReport = 36905;

// Status bar commands.
inline constexpr int kShowPriceChange = 33583;
inline constexpr int kShowPctChange = 33584;

// Templates and pictures.
inline constexpr int kDlgAbout = 100;
inline constexpr int kDlgProgress = 119;
inline constexpr int kDlgAbort = 3518;
inline constexpr int kDlgLogon = 3606;
inline constexpr int kDlgUpdateFiles = 3579;
inline constexpr int kDlgDownloadUpdates = 3611;
inline constexpr int kBmpSplash = 3576;
inline constexpr int kBmpAbout = 3578;
inline constexpr int kAlertBitmaps[4] = {2611, 2610, 2609, 2614};

// Chart window commands.
// ---- scaling bar, context menu, keys and view commands ----
inline constexpr int kChartMenu = 129;         // the chart window's menu (menus.xrc)
inline constexpr int kChartContextMenu = 102;
inline constexpr int kChartScalingBar = 149;   // the scaling bar of a chart frame
inline constexpr int kChartToggleScalingBar = 34296;

// ---- browse, data and service commands, data window, mini tables, notes ----
inline constexpr int kChartAddToBrowseList = 34227;
inline constexpr int kChartRemoveFromBrowseList = 33739;
inline constexpr int kChartCreateDataTable = 32912;
inline constexpr int kChartEditCopy = 57634;
inline constexpr int kChartBlackAndWhite = 32883;
inline constexpr int kChartSetAsDefault = 34298;
inline constexpr int kChartRequestFix = 34313;
inline constexpr int kChartEditPriceData = 34317;
inline constexpr int kChartVsMarketGroup = 34443;
inline constexpr int kChartSplitAdjusted = 34580;
inline constexpr int kChartListBands = 34613;
inline constexpr int kChartVolumeAtPrice = 34643;
inline constexpr int kChartPatternLoose = 36857;
inline constexpr int kChartPatternTight = 38006;
inline constexpr int kChartAliasSymbol = 36908;
inline constexpr int kChartPriceOnly = 38005;
inline constexpr int kChartSetupSecurity = 38008;
inline constexpr int kChartBrowseNext = 32875;
inline constexpr int kChartBrowsePrev = 32876;

// ---- mouse tools, hover tips and cursor ----
// Tool-mode toggles of the chart view (mode in the comment).
inline constexpr int kToolTrendline = 32944;       // 1 "Draw Trendline"
inline constexpr int kToolAddTrendline = 36802;    // 1, one line then 0 ("Add Trend&line")
inline constexpr int kToolZoomIn = 32945;          // 2
inline constexpr int kToolZoomOut = 32943;         // 3
inline constexpr int kToolZoomArea = 32940;        // 4
inline constexpr int kToolHorizontalLine = 32983;  // 5 (Control: repeat)
inline constexpr int kToolParallelLines = 32985;   // 6
inline constexpr int kToolFibonacci = 32984;       // 7
inline constexpr int kToolPercentMarkers = 33588;  // 8
inline constexpr int kToolAreaStats = 33868;       // 9
inline constexpr int kToolGannDays = 34188;        // 10
inline constexpr int kToolCrosshair = 34292;       // 11
inline constexpr int kToolMarkupRoundRect = 34431; // 12
inline constexpr int kToolMarkupEllipse = 34423;   // 13
inline constexpr int kToolMarkupRect = 34421;      // 14
inline constexpr int kToolMarkupLine = 34432;      // 15
inline constexpr int kToolMarkupText = 34424;      // 16
inline constexpr int kToolMarkupArrow = 34645;     // 18
inline constexpr int kToolMarkupArc = 34652;       // 19
inline constexpr int kToolMarkupLetter = 34651;    // 20
inline constexpr int kToolMarkupNumber = 34650;    // 21
inline constexpr int kToolMarkupParallel = 34662;  // 22
inline constexpr int kToolStopLoss = 36904;        // 23
inline constexpr int kToolUserStop = 36970;        // 24

// ---- records from the tools, zoom and measurement, markup text ----
inline constexpr int kCmdChartZoomIn = 32879;     // "Zoom In" round the context point
inline constexpr int kCmdAddAnnotation = 33617;   // "&Add Annotation..." / "Edit Markup Comment"

// ---- annotation, trendline and markup commands ----

// ---- export: SVG, clipboard, images, layouts, trendline upload ----
inline constexpr int kChartCopy = 33607;
inline constexpr int kChartExport = 33608;
inline constexpr int kSaveCurrentLayout = 36867;
inline constexpr int kRunTrendlineAnalysis = 33585;
inline constexpr int kUploadTrendlines = 34406;
inline constexpr int kDlgUploadTrend = 3671;
inline constexpr int kDlgTrendAnalysis = 3706;
inline constexpr int kDlgTrendResults = 3732;
inline constexpr int kDlgSaveChartLayout = 3717;

// ---- printing and thumbnails ----
inline constexpr int kChartPrintStockList = 32969;
inline constexpr int kFilePrintDirect = 57608;
inline constexpr int kFilePrintPreview = 57609;

} // namespace ids
