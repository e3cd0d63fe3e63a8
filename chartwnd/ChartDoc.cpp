/*
 * Holds one chart and drives the views that show it: loading a symbol, switching display options,
 * saving, reading and closing. LoadSymbol is the main path: the chart loads the security, the
 * frame may supply a live quote, then each view gets its series, bar range and layout before the
 * repaint. Display switches are stored in the chart and copied into every view's layout, so the
 * two must change together. Views and frame are plain pointers that are not owned here. Markups
 * that cannot be stored on the server are reported through ReportFlushFailure.
 */
#include "chartwnd/ChartDoc.h"

#include "chartwnd/ChartFrameCore.h"
#include "chartwnd/ChartServices.h"
#include "chartwnd/ChartViewCore.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "server/KestroServer.h"
#include "chart/ChartSettings.h"
#include "data/KestroBlock.h"
#include "data/KestroData.h"
#include "platform/base/Archive.h"
#include "platform/base/FileIO.h"
#include "platform/base/Prompt.h"
#include "series/ChartMacro.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// The range test comes first, so callers may pass an intraday time frame (3 and up) and, on true,
// use tf as an index into m_rsHistory.
bool WantsRsRank(int tf, int view) {
    return tf >= 0 && tf < 3 && g_chartMacro.ViewDependsOn(tf, view, SLOT_RS_RANK);
}

// Replaces the first %s by plain text substitution, so a percent sign in the symbol has no effect;
// a format without %s comes back unchanged.
std::string Formatted(const char* format, const std::string& symbol) {
    std::string text = format;
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, symbol);
    return text;
}

} // namespace

std::string ChartSymbolCase(std::string symbol) {
    bool letters = false, capitals = false;
    for (char c : symbol) {
        const auto u = static_cast<unsigned char>(c);
        letters |= std::isalpha(u) != 0;
        capitals |= std::isupper(u) != 0;
    }
    // "ibm" becomes "IBM", while "Ibm" and "123" stay as typed.
    if (letters && !capitals)
        for (char& c : symbol) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return symbol;
}

// The chart draws the annotation pictures of the program's glyph library.
CChartDoc::CChartDoc() { m_chart.m_glyphs = g_hGlyphLib.get(); }

CChartDoc::~CChartDoc() = default;

void CChartDoc::SetTitle(const std::string& title) {
    m_title = title;
    if (onTitle) onTitle(m_title);
}

// Null and repeated views are ignored; a view listed twice would be laid out and updated twice.
void CChartDoc::AddView(CChartViewCore* view) {
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end()) m_views.push_back(view);
}

void CChartDoc::RemoveView(CChartViewCore* view) {
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

// Walks m_views directly, so OnUpdate must not add or remove views meanwhile. A null sender
// updates every view.
void CChartDoc::UpdateAllViews(CChartViewCore* sender, int hint) {
    for (CChartViewCore* v : m_views)
        if (v != sender) v->OnUpdate(hint);
}

BOOL CChartDoc::OnNewDocument() {
    std::string symbol;
    int id = -1;
    if (g_chartServices.symbolToOpen) g_chartServices.symbolToOpen(symbol, id);
    else symbol = "DJIA";
    // An empty symbol is accepted when a positive id comes with it; LoadSymbol then takes the
    // symbol from the loaded chart.
    if (symbol.empty() && id <= 0) {
        pv::MessageBox("No symbol found", pv::MB_ICONEXCLAMATION);
        return 0;
    }
    // Set before the load, because LoadSymbol itself sets this flag for its views only after the
    // security has been loaded.
    const int interval = g_chartSettings.defaultInterval;
    if (interval >= 0 && interval < 3 && WantsRsRank(interval, g_chartSettings.defaultView))
        m_chart.m_data.m_rsHistory[interval] = 1;
    // The count is compared after the load, so that a failure from an earlier request is not named
    // as the reason for this one.
    const unsigned failuresBefore = g_pServerSession ? g_pServerSession->FailureCount() : 0;
    if (LoadSymbol(symbol, id)) return 1;
    // What the server met (no answer, an error, the user's Cancel) is named.
    std::string text = Formatted("Unable to load data for symbol %s", symbol);
    if (g_pServerSession && g_pServerSession->FailureCount() != failuresBefore)
        text += " (" + g_pServerSession->LastFailure() + ")";
    pv::MessageBox(text, pv::MB_ICONEXCLAMATION);
    return 0;
}

void CChartDoc::ReportFlushFailure(const std::string& symbol) const {
    // The markups stay marked unsaved in memory only until the chart loads
    // another symbol; the user must know they were not kept.
    pv::MessageBox(Formatted("Unable to save the chart markups of %s on the server", symbol),
                   pv::MB_ICONEXCLAMATION);
}

BOOL CChartDoc::LoadSymbol(std::string symbol, int securityId) {
    symbol = ChartSymbolCase(std::move(symbol));
    m_chart.m_setLastDate = 0;
    m_chart.m_lastDate = 0;
    if (m_frame && m_frame->m_setLastDate) {
        m_chart.m_setLastDate = 1;
        m_chart.m_lastDate = m_frame->m_lastDate;
    }
    // Copied before the load replaces m_symbol: a failed flush concerns the markups of the symbol
    // being left.
    const std::string previous = m_chart.m_symbol;
    if (!m_chart.LoadSecurity(symbol, securityId)) return 0;
    if (m_chart.LastFlushFailed()) ReportFlushFailure(previous);
    // Read back from the chart, since the caller may have passed only an id.
    symbol = m_chart.m_symbol;

    RTQUOTE quote{};
    int haveQuote = 0;
    if (m_frame) {
        CKestroBlock* record = m_chart.GetSecurityRecord();
        // not US-listed: a composite code that is set and is not "us"
        const std::string& code = record ? record->m_compositeCode : std::string();
        // An empty code or "us" in any case counts as US-listed; without a record the security
        // does not, and the frame is unsubscribed.
        const bool usListed = record && (code.empty() || (code.size() == 2 && std::tolower(code[0]) == 'u' &&
                                                          std::tolower(code[1]) == 's'));
        // A frame with a set last date takes no live quote, even for a US-listed security.
        if (!usListed || m_frame->m_setLastDate) {
            m_frame->Unsubscribe();
        } else if (m_frame->SubscribeQuote(symbol, record->m_exchangeCode, &quote)) {
            // The quote goes to LoadFromLocal even when m_noPriceYet keeps it from being merged
            // into the record.
            haveQuote = 1;
            if (!m_frame->m_noPriceYet) record->MergeLiveQuote(&quote);
        }
    }
    m_chart.LoadFromLocal(haveQuote ? &quote : nullptr, haveQuote);
    SetTitle(m_chart.m_companyName + " " + symbol);

    for (CChartViewCore* view : m_views) {
        view->Tools().HideHoverTips();
        CChartLayout& lay = view->m_layout;
        const int tf = lay.m_timeFrame;
        if (WantsRsRank(tf, lay.m_viewIndex)) m_chart.m_data.m_rsHistory[tf] = 1;
        // Time frames 3 to 6 are asked from the history service first; when there is no service or
        // it declines, the intraday series is loaded directly.
        if (tf >= 3 && tf <= 6 && !m_chart.m_data.m_loaded[tf]) {
            const int days = IntradayHistoryDays(tf, true);
            const bool asked = g_chartServices.requestIntradayHistory &&
                               g_chartServices.requestIntradayHistory(symbol, tf, days, view->m_hwnd);
            if (!asked) m_chart.m_data.LoadIntraday(tf);
        } else if ((tf == 1 || tf == 2) && !m_chart.m_data.m_loaded[tf]) {
            m_chart.LoadTimeFrame(tf);
            m_chart.LoadMarketSeries();
        }
        // The start bar is worked out again only when the buffers changed size, the view asks for
        // it, or the last start was clipped. A clipped start belongs to the previous security's
        // data, so it must not carry over.
        if (m_chart.WereBuffersResized() || view->m_recalcRange || view->m_clipped) {
            if (view->m_clipped) {
                view->m_recalcRange = 1;
                view->m_clipped = 0;
            }
            lay.m_firstBar = m_chart.GetRangeStart(lay.m_timeRange, tf);
            m_chart.m_firstBar = lay.m_firstBar;
            const int firstValid = m_chart.m_data.GetFirstValidBar(tf, 0);
            // Moves a start that lies before the first valid bar. With a range start of 40, a
            // first valid bar of 100 and a latest start of 300, the view starts at 100; with a
            // latest start of 80 it starts at 80. m_clipped makes the next load begin from the
            // full range again.
            if (g_config.m_zoomDataAvailable && lay.m_firstBar < firstValid) {
                lay.m_firstBar = std::min(firstValid, m_chart.GetLatestRangeStart(tf));
                view->m_recalcRange = 0;
                view->m_clipped = 1;
            } else if (view->m_wholeHistory && lay.m_timeRange == 3) {
                lay.m_firstBar = 0;
                view->m_recalcRange = 0;
            }
        }
        // 250 bars give 249; an empty series gives 0 rather than -1.
        lay.m_lastBar = std::max(0, m_chart.GetBarCount(tf) - 1);
        // m_epsShown keeps the user's choice, while m_epsActive also needs time frame 0 to 2 and
        // loaded EPS data. SetEpsOverlay applies the same test, so change both together.
        lay.m_epsActive = lay.m_epsShown && tf <= 2 && m_chart.m_data.m_epsCount > 0 ? 1 : 0;
        view->RecalcLayout();
    }
    // A separate pass, so that no repaint is requested before every view has its new range and
    // layout.
    for (CChartViewCore* view : m_views) view->Invalidate();
    return 1;
}

void CChartDoc::ShowListBand(int filterId, BOOL show, COLORREF colour) {
    if (!show)
        m_chart.m_listBands.HideBand(filterId);
    else
        m_chart.m_listBands.ShowFilterBand(m_chart.m_symbol, &m_chart, filterId, colour);
    // The service, when set, takes the place of the update of this document's own views.
    if (g_chartServices.updateChartWindows) g_chartServices.updateChartWindows(7);
    else UpdateAllViews(nullptr);
}

void CChartDoc::SetSemiLog(int flag) {
    m_chart.m_semiLog = flag;
    for (CChartViewCore* v : m_views) v->m_layout.m_semiLog = flag;
    UpdateAllViews(nullptr);
}

void CChartDoc::SetCandleStick(int flag) {
    m_chart.m_candlestick = flag;
    for (CChartViewCore* v : m_views) v->m_layout.m_candlesticks = flag;
    UpdateAllViews(nullptr);
}

// The flag drives switch 0 alone; switches 2 to 4 are read again from the settings on each call,
// and switch 1 is left as it is.
void CChartDoc::SetAnnotationDisplay(int flag) {
    // switches: 0 annotations, 2 BC/SC signals (chart option 17), 3 Vorlik
    // and 4 RS Vorlik signals (views only)
    m_chart.m_showAnnotations[0] = flag;
    m_chart.m_showAnnotations[2] = g_chartSettings.GetChartOption(17);
    for (CChartViewCore* v : m_views) {
        v->m_layout.m_annotations[0] = flag;
        v->m_layout.m_annotations[2] = g_chartSettings.GetChartOption(17);
        v->m_layout.m_annotations[3] = g_chartSettings.showVorlik;
        v->m_layout.m_annotations[4] = g_chartSettings.showRsVorlik;
    }
    UpdateAllViews(nullptr);
}

int CChartDoc::SetEpsOverlay(int flag) {
    m_chart.m_showEps = flag;
    // EPS data is loaded the first time the overlay is switched on, and the base ranges are
    // recalculated after it. Switching off keeps the data.
    if (flag && m_chart.m_data.m_epsCount == 0) {
        m_chart.m_data.LoadTrailingEps(m_chart.GetSecurityRecord());
        m_chart.m_data.CalcAllBaseRanges();
    }
    for (CChartViewCore* v : m_views) {
        CChartLayout& lay = v->m_layout;
        lay.m_epsShown = flag;
        lay.m_epsActive = flag && lay.m_timeFrame <= 2 && m_chart.m_data.m_epsCount > 0 ? 1 : 0;
        lay.CalcBarWidth();
        v->RecalcLayout();
    }
    return 0;
}

// Views without a buffer canvas are skipped, since the fonts are created against one.
void CChartDoc::RefreshViewFonts() {
    for (CChartViewCore* v : m_views)
        if (pv::gfx::ImageCanvas* dc = v->BufferCanvas()) v->m_layout.CreateMarkupFonts(*dc);
    UpdateAllViews(nullptr);
}

// Updates no view; a caller that wants the result on screen must see to that.
BOOL CChartDoc::RecalcStudies() {
    m_chart.RecalcAll();
    return 1;
}

void CChartDoc::LoadMarketSeries() { m_chart.LoadMarketSeries(); }

std::string& CChartDoc::GetSymbol(std::string& out) const {
    out = m_chart.m_symbol;
    return out;
}

std::string& CChartDoc::GetSecurityName(std::string& out) const {
    out = m_chart.m_companyName;
    return out;
}

void CChartDoc::Serialize(pv::ArchiveWriter& ar) const { m_chart.Serialize(ar); }

bool CChartDoc::SaveChartFile(std::string path, std::string* error) {
    // The dot is looked for after the last slash only: "/a.b/chart" becomes "/a.b/chart.ICH",
    // while "/a/chart.x" is kept.
    const std::size_t slash = path.find_last_of('/');
    if (path.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) path += ".ICH";
    pv::ArchiveWriter ar;
    Serialize(ar);
    if (!pv::SaveFileAtomic(path, ar.Data(), error)) return false;
    // Set after the write succeeded, so a failed save leaves the former path in place.
    m_path = path;
    // The markups live on the server: stored with the file, so the chart
    // opened again shows them.
    if (!m_chart.FlushMarkups()) ReportFlushFailure(m_chart.m_symbol);
    return true;
}

// The steps after the stream work on what it brought in, so they must follow it. When the stream
// cannot be read, they are skipped and the title stays.
bool CChartDoc::Serialize(pv::ArchiveReader& ar) {
    if (!m_chart.Serialize(ar)) return false;
    m_chart.LoadServerMarkups();
    m_chart.RecalcAll();
    m_chart.BuildAxisTables();
    // The file keeps the symbol but not the name: the data source knows it.
    if (m_chart.m_companyName.empty() && !m_chart.m_symbol.empty() && g_pLocalData)
        m_chart.m_companyName = g_pLocalData->GetCompanyName(m_chart.m_symbol);
    SetTitle(m_chart.m_companyName.empty() ? m_chart.m_symbol : m_chart.m_companyName + " " + m_chart.m_symbol);
    return true;
}

// FALSE means the chart's Close failed; the symbol is still taken from the chart for the message.
BOOL CChartDoc::OnCloseDocument() {
    if (m_chart.Close()) return 1;
    ReportFlushFailure(m_chart.m_symbol);
    return 0;
}
