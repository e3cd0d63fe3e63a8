/*
 * Carries out the chart commands that need the server, the active list or the shared settings.
 * Most server commands follow one path: a text builder makes the call, ChartServer picks the
 * session, and the reply is held in a unique_ptr whose null value means failure. The text builders
 * and key decisions need no view, so they can be used on their own. Volume at price keeps its last
 * answer in the view's m_vap and loads it again when the symbol, frame or dates shown no longer
 * fit. The config toggles change g_config, write the profile, copy into g_chartSettings and then
 * ask for a redraw.
 */
#include "chartwnd/ChartDataCommands.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "chart/ChartSettings.h"
#include "chart/ChartSettingsFill.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartRecordsShared.h"
#include "chartwnd/ChartServices.h"
#include "chartwnd/ChartViewCore.h"
#include "chartwnd/DocTemplates.h"
#include "chartwnd/EditPrice.h"
#include "data/KestroBlock.h"
#include "lists/ISList.h"
#include "lists/ListBrowser.h"
#include "platform/base/Prompt.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "series/ChartMacro.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr int kSourceClose = 0;
constexpr int kSourceHigh = 2;
constexpr int kSourceLow = 3;
constexpr int kSourceVolume = 4;

// Gives 0 for a chart without a record; the call builders below then send null in place of the
// exchange.
int ExchangeOf(const CKestroChart& chart) { return chart.m_record ? chart.m_record->m_exchangeCode : 0; }

// The security as a nested call: fn_get_security_id('SYM').
CallBuilder SecurityIdOf(const std::string& symbol) { return CallBuilder("fn_get_security_id").Str(symbol); }

// Sends a call whose answer the command does not read: refused or failed
// requests are told in the status bar. True when the server answered.
bool SendChecked(CKestroServer* server, std::string call, int kind, const std::string& what) {
    // A missing server ends in the same null reply as a failed request, so callers may pass the
    // result of ChartServer without testing it.
    std::unique_ptr<CResultSet> reply(server ? server->QueryKind(call, kind) : nullptr);
    if (reply) return true;
    ReportChartStatus(what + ": the server did not take the request");
    return false;
}

// The layout is worked out again before painting, because the drawing code takes its positions
// from it.
void Refresh(CChartViewCore& view) {
    view.RecalcLayout();
    view.Paint();
}

// Painting reads g_chartSettings while the toggles change g_config, so a changed option does not
// reach the drawing until this copy is made.
void ApplySettings() { FillChartSettings(g_config, g_chartSettings); }

} // namespace

// ---- call texts ----

std::string RequestFixCall(const std::string& symbol, int securityId) {
    // An id of zero or less goes out as 0. The symbol is sent in both cases.
    return CallBuilder("bug_list_set_properties")
        .Int(-1)
        .Int(1)
        .Str(symbol)
        .Str("")
        .Int(securityId > 0 ? securityId : 0)
        .Str("HIGH")
        .Str("KESTRO")
        .Text();
}

// Besides the text, this picks the server kind the call must go to, so the two have to be used
// together. Frames 0 to 2 clear the interval cache; other values reset the intraday cache. The
// kind pointer may be null when only the text is wanted.
std::string ClearCacheCall(int tf, const std::string& symbol, int securityId, int exchange, int* kind) {
    if (tf >= 0 && tf <= 2) {
        if (kind) *kind = kDailyCacheServer;
        CallBuilder call("quotes_clear_interval_cache");
        // A known id is sent directly; otherwise the server looks the symbol up through a nested
        // call. The alias and volume-at-price calls choose in the same way.
        if (securityId > 0) call.Int(securityId);
        else call.Call(SecurityIdOf(symbol));
        return call.Text();
    }
    if (kind) *kind = kIntradayCacheServer;
    // The intraday call does not use securityId: it sends the symbol together with the exchange,
    // or null if the exchange is unknown.
    CallBuilder id("fn_get_security_id");
    id.Str(symbol);
    if (exchange > 0) id.Int(exchange);
    else id.Null();
    return CallBuilder("reset_cache").Call(id).Text();
}

std::string AliasCall(const std::string& symbol, int securityId, const std::string& alias) {
    CallBuilder call("alias_ticker");
    if (securityId > 0) call.Int(securityId);
    else call.Call(SecurityIdOf(symbol));
    return call.Str(alias).Text();
}

std::string PatternMatchCall(const std::string& symbol, int securityId, int exchange, bool tight) {
    CallBuilder call("filter_pattern_match");
    if (securityId > 0) {
        call.Int(securityId);
    } else {
        // This lookup is a different server function from the one SecurityIdOf builds, and it also
        // takes the exchange.
        CallBuilder id("fn_security_id");
        id.Str(symbol);
        if (exchange > 0) id.Int(exchange);
        else id.Null();
        call.Call(id);
    }
    call.Spaced();
    // The last argument selects the match: a suffix for tight, null for the loose default.
    if (tight) call.Str("_TIGHT");
    else call.Null();
    return call.Text();
}

// The caller passes start and end as GetYmd numbers, and the price step is written with two
// decimals.
std::string VolumeAtPriceCall(const std::string& symbol, int securityId, int start, int end, float step) {
    CallBuilder call("volume_at_price");
    if (securityId > 0) call.Int(securityId);
    else call.Call(SecurityIdOf(symbol));
    return call.Int(0).Int(start).Int(end).Float(step, 2).Text();
}

std::string CikCall(const std::string& symbol) {
    return CallBuilder("view_variant_fundamentals").Call(CallBuilder("fn_get_cik").Str(symbol)).Text();
}

std::string GroupInfoCall(int groupId) {
    // The group is asked for by its number behind a hash sign, so group 123 goes out as "#123".
    return CallBuilder("view_security_info").Str("#" + std::to_string(groupId)).Null().Int(0).Text();
}

bool IsAliasSymbol(const std::string& alias) { return IsListSymbol(alias); }

float VolumeAtPriceStep(float high, float low) {
    // Written as a negated comparison so that equal prices and NaN also end here and give a step
    // of 1.
    if (!(high > low)) return 1.0f;
    // One hundredth of the price range, but at least 0.1: a range of 50 gives 0.5, while a range
    // of 5 would give 0.05 and is raised to 0.1.
    return std::max(0.1f, (high - low) * 0.01f);
}

// Both pointers must be valid: they bring in the current frame and view and take back the new
// ones. They are changed only for codes that select a view; browse and list codes leave them
// alone.
ChartDataKey ChartDataKeyAction(int vk, int* tf, int* view) {
    const int curTf = *tf;
    const int curView = *view;
    switch (vk) {
    case 8:
    case 33:
    case 37: return ChartDataKey::BrowsePrev;
    case 39: return ChartDataKey::BrowseNext;
    case 9: return ChartDataKey::FocusDialogBar;
    case 46: return ChartDataKey::RemoveFromLocalList;
    // Steps through frames 0 to 6 and wraps from 6 to 0. The view goes back to 0, since a view
    // number belongs to its frame.
    case 34: *tf = curTf >= 6 ? 0 : curTf + 1; *view = 0; break;
    case 35: *tf = 3; *view = 0; break;
    case 36: *tf = 0; *view = 0; break;
    // Views cycle through 0 to 7 in both directions: from 7 this goes to 0, and the case below
    // goes from 0 to 7.
    case 38: *view = curView >= 7 ? 0 : curView + 1; break;
    case 40: *view = curView <= 0 ? 7 : curView - 1; break;
    default: return ChartDataKey::None;
    }
    // A code that leads to the view already shown counts as no action, for example 36 while frame
    // 0, view 0 is current.
    if (*tf == curTf && *view == curView) return ChartDataKey::None;
    return ChartDataKey::SelectView;
}

ChartDataKey ChartScrollAction(int code) {
    switch (code) {
    case 0:
    case 2: return ChartDataKey::BrowsePrev;
    case 1:
    case 3: return ChartDataKey::BrowseNext;
    default: return ChartDataKey::None;
    }
}

// ---- commands ----

CKestroServer* ChartServer(const CChartViewCore& view) {
    const CKestroChart& chart = ChartOf(view);
    // The chart's own server goes before the shared session. The result can be null, so callers
    // that use it directly have to test it.
    return chart.m_server ? chart.m_server : g_pServerSession;
}

bool AddSymbolToBrowseList(CChartViewCore& view) {
    const std::string symbol = ChartOf(view).m_symbol;
    if (symbol.empty()) return false;
    // The captions are refreshed whether or not this succeeds; the list view's title changes only
    // after a successful add, when m_position belongs to the new symbol.
    const bool added = theApp.m_activeList.AddSymbol(symbol, true);
    if (!added) ReportChartStatus("Add Symbol To Browse List: the server did not take " + symbol);
    if (g_chartServices.updateListCaptions) g_chartServices.updateListCaptions();
    if (added && g_chartServices.setListViewTitle) g_chartServices.setListViewTitle(symbol, theApp.m_activeList.m_position);
    return added;
}

bool RemoveSymbolFromBrowseList(CChartViewCore& view) {
    CKestroChart& chart = ChartOf(view);
    // A copy is needed here, because the browse below can put another symbol into the chart.
    const std::string old = chart.m_symbol;
    if (old.empty()) return false;
    // Browsing comes before the delete, so the chart moves on while the old symbol still has its
    // place in the list.
    view.Browse(true);
    const bool removed = theApp.m_activeList.DeleteSymbol(old, true);
    // Deleting can shift positions, so the index is set again from the symbol now shown. This is
    // skipped if browsing left the chart empty or on the same symbol.
    if (removed && !chart.m_symbol.empty() && chart.m_symbol != old) theApp.m_activeList.SetIndex(chart.m_symbol);
    if (!removed) ReportChartStatus("Remove Symbol From Browse List: the server did not take " + old);
    if (g_chartServices.updateListCaptions) g_chartServices.updateListCaptions();
    if (removed && g_chartServices.setListViewTitle)
        g_chartServices.setListViewTitle(chart.m_symbol, theApp.m_activeList.m_position);
    return removed;
}

bool CreateDataTable() {
    for (const DOC_TEMPLATE& t : g_docTemplates.Templates()) {
        // The template is found by its type name in field 1. One that has no open function is
        // reported to the user; if no template matches, the result is false without a message.
        if (t.Field(1) != "Data Table") continue;
        if (!t.open) {
            pv::MessageBox("Documents of the type \"Data Table\" cannot be opened in this version", pv::MB_ICONEXCLAMATION);
            return false;
        }
        return t.open(std::string());
    }
    return false;
}

void SetViewAsDefault(const CChartViewCore& view) {
    // Stores the view number, frame and time range now shown, then copies the config into the
    // chart settings so that both agree.
    g_config.SetDefaultView(view.m_layout.m_viewIndex, view.m_layout.m_timeFrame, view.m_layout.m_timeRange, 1);
    ApplySettings();
}

bool RequestFix(CChartViewCore& view) {
    const CKestroChart& chart = ChartOf(view);
    CKestroServer* server = ChartServer(view);
    bool ok = SendChecked(server, RequestFixCall(chart.m_symbol, chart.m_securityId), kRequestFixServer, "Request Fix");
    int kind = 0;
    // ClearCacheCall fills in kind, so it has to run before the request that uses it.
    const std::string cache =
        ClearCacheCall(view.m_layout.m_timeFrame, chart.m_symbol, chart.m_securityId, ExchangeOf(chart), &kind);
    // SendChecked stands to the left of the && so that the cache request goes out even when the
    // first one failed. The result is true only if both were answered.
    ok = SendChecked(server, cache, kind, "Request Fix") && ok;
    return ok;
}

bool AliasSymbol(CChartViewCore& view, const std::string& alias) {
    // An empty alias ends quietly, while a malformed one gets a message; in neither case is a
    // request sent.
    if (alias.empty()) return false;
    if (!IsAliasSymbol(alias)) {
        pv::MessageBox("\"" + alias + "\" is not a symbol: use 1 to 15 letters, digits or . - _ ^ $ # / : &",
                       pv::MB_ICONEXCLAMATION);
        return false;
    }
    const CKestroChart& chart = ChartOf(view);
    return SendChecked(ChartServer(view), AliasCall(chart.m_symbol, chart.m_securityId, alias), 0, "Alias Symbol");
}

bool CompareWithGroup(CChartViewCore& view, std::string* groupSymbol, std::string* groupName) {
    const CKestroChart& chart = ChartOf(view);
    std::string symbol, name;
    // Without a record or a group the lookup is skipped. Symbol and name then stay empty, as they
    // do after a failed query, and the comparison is still opened with them.
    const int group = chart.m_record ? chart.m_record->m_groupSecurityId : 0;
    if (group > 0) {
        CKestroServer* server = ChartServer(view);
        std::string call = GroupInfoCall(group);
        std::unique_ptr<CResultSet> info(server ? server->Query(call, 0) : nullptr);
        if (info && info->GetStoredRowCount() > 0) {
            symbol = info->GetField(0, "Ticker");
            name = info->GetField(0, "Company Name");
        }
    }
    // The optional outputs are set before the check for the window service, so the caller gets the
    // group even when no chart can be opened.
    if (groupSymbol) *groupSymbol = symbol;
    if (groupName) *groupName = name;
    if (!g_chartServices.openComparisonChart) {
        ReportChartStatus("Comparison charts cannot be opened in this version");
        return false;
    }
    return g_chartServices.openComparisonChart(chart.m_symbol, symbol, name);
}

// Returns -1 when the match was stopped or a request failed, 0 when nothing passed, and otherwise
// the number of stocks now in the active list.
int PatternMatch(CChartViewCore& view, bool tight) {
    // Asked first, because a successful match replaces the active list; a false answer stops the
    // command before any request is sent.
    if (g_chartServices.saveModifiedFiles && !g_chartServices.saveModifiedFiles(1)) return -1;
    const CKestroChart& chart = ChartOf(view);
    CKestroServer* server = ChartServer(view);
    if (!server) return -1;
    // The requests build on each other and must keep this order: clear the work filter, set the
    // pattern match, then execute the filter.
    std::string clear = BuildCall("work_filter_clear", 0);
    if (server->Update(clear, 0) < 0) {
        ReportChartStatus("Pattern Match: the server did not take the request");
        return -1;
    }
    std::string match = PatternMatchCall(chart.m_symbol, chart.m_securityId, ExchangeOf(chart), tight);
    std::unique_ptr<CResultSet> matched(server->Query(match, 0));
    if (!matched) {
        ReportChartStatus("Pattern Match: the server did not take the request");
        return -1;
    }
    CISList list;
    // The instance must exist before the execute call is built, since its id is one of the
    // arguments.
    list.EnsureInstance();
    std::string run = CallBuilder("work_filter_execute").Spaced().Null().Str("N").Null().Int(list.m_instanceId).Str("N");
    std::unique_ptr<CResultSet> result(server->Query(run, 0));
    if (!result) return -1;
    list.UpdateFromInstanceTable(result.get());
    const int count = list.m_count;
    // An empty result returns before the hand-over, so the user's active list stays as it was.
    if (count <= 0) return 0;
    list.HandOver(&theApp.m_activeList);
    theApp.m_activeList.m_position = 0;
    if (g_chartServices.updateListCaptions) g_chartServices.updateListCaptions();
    char text[80];
    if (count == 1) std::snprintf(text, sizeof text, "1 Stock passed the pattern filter");
    else std::snprintf(text, sizeof text, "%d Stocks passed the pattern filter", count);
    pv::MessageBox(text, pv::MB_ICONINFORMATION);
    return count;
}

std::pair<int, int> VolumeAtPriceDates(const CChartViewCore& view) {
    const CKestroChart& chart = ChartOf(view);
    const int count = chart.GetBarCount(0);
    if (count <= 0) return {0, 0};
    // Clamping first to the data and then last to no less than first keeps the limits in order, as
    // std::clamp requires. With 250 bars and a layout of -5 to 300 the dates are those of bars 0
    // and 249.
    const int first = std::clamp(view.m_layout.m_firstBar, 0, count - 1);
    const int last = std::clamp(view.m_layout.m_lastBar, first, count - 1);
    CKestroDay day;
    chart.GetBarDate(day, 0, first);
    // The start must be read out now, because the same day object is overwritten for the last bar.
    const int start = day.GetYmd();
    chart.GetBarDate(day, 0, last);
    return {start, day.GetYmd()};
}

// Tells whether the stored levels still belong to the picture. Symbol, frame and both end dates
// must match, so scrolling or zooming to other dates makes them stale.
bool VolumeAtPriceCurrent(const CChartViewCore& view) {
    const VOLUME_AT_PRICE& vap = view.m_vap;
    if (!vap.loaded || vap.symbol != ChartOf(view).m_symbol || vap.timeFrame != view.m_layout.m_timeFrame) return false;
    const auto [start, end] = VolumeAtPriceDates(view);
    return vap.firstDate == start && vap.lastDate == end;
}

bool LoadVolumeAtPrice(CChartViewCore& view) {
    VOLUME_AT_PRICE& vap = view.m_vap;
    vap.Clear();
    if (view.m_layout.m_timeFrame != 0) return false;
    // Set before the request and not after it, so that loaded means "tried". A failed query is
    // remembered together with its dates and is not repeated on each paint.
    vap.loaded = true;
    const CKestroChart& chart = ChartOf(view);
    vap.symbol = chart.m_symbol;
    const int count = chart.GetBarCount(0);
    if (count <= 0) return false;
    const int first = std::clamp(view.m_layout.m_firstBar, 0, count - 1);
    const int last = std::clamp(view.m_layout.m_lastBar, first, count - 1);
    const float* highs = chart.m_data.GetSeries(0, kSourceHigh);
    const float* lows = chart.m_data.GetSeries(0, kSourceLow);
    if (!highs || !lows) return false;
    // High and low start from the first shown bar and are widened over the rest; their distance
    // decides the price step.
    float high = highs[first], low = lows[first];
    for (int i = first; i <= last; ++i) {
        high = std::max(high, highs[i]);
        low = std::min(low, lows[i]);
    }
    const int start = VolumeAtPriceDates(view).first, end = VolumeAtPriceDates(view).second;
    // The key that VolumeAtPriceCurrent compares is complete before the query goes out, so it also
    // holds when no reply comes.
    vap.timeFrame = view.m_layout.m_timeFrame;
    vap.firstDate = start;
    vap.lastDate = end;
    const float step = VolumeAtPriceStep(high, low);
    CKestroServer* server = ChartServer(view);
    std::string call = VolumeAtPriceCall(chart.m_symbol, chart.m_securityId, start, end, step);
    std::unique_ptr<CResultSet> reply(server ? server->Query(call, 0) : nullptr);
    if (!reply) return false;
    vap.step = step;
    // Columns are looked up once by name. A missing one gives 0 in each row, and the two vectors
    // grow together, so one index serves both.
    const int priceCol = reply->FindColumn("last");
    const int volumeCol = reply->FindColumn("volume");
    for (int r = 0; r < reply->GetStoredRowCount(); ++r) {
        const float price = priceCol >= 0 ? static_cast<float>(std::atof(reply->GetCell(r, priceCol).c_str())) : 0;
        const float volume = volumeCol >= 0 ? static_cast<float>(std::atof(reply->GetCell(r, volumeCol).c_str())) : 0;
        vap.prices.push_back(price);
        vap.volumes.push_back(volume);
        vap.largest = std::max(vap.largest, volume);
    }
    return !vap.prices.empty();
}

void CChartViewCore::PaintVolumeAtPrice(pv::gfx::Canvas& dc) {
    using namespace pv::gfx;
    if (!g_chartSettings.showVolAtPrice || m_layout.m_timeFrame != 0 || m_layout.m_pointFigure) return;
    // The levels always belong to the bars shown: another symbol, frame or
    // range (zoom, scroll, time range) asks the server again, once.
    if (!VolumeAtPriceCurrent(*this)) LoadVolumeAtPrice(*this);
    // The largest volume is the divisor for the bar lengths below, so there is nothing to draw
    // unless it is above 1 and the strip has a width.
    if (!(m_vap.largest > 1) || m_layout.m_vapHistogramWidth <= 0) return;
    const int pane = m_layout.m_pricePane;
    if (pane < 0 || pane >= m_layout.GetPaneCount()) return;
    const int strip = m_layout.m_vapHistogramWidth;
    // The strip lies to the right of the price labels and its bars grow leftwards from this edge.
    // With the plot ending at 800, labels 50 wide and a strip of 60, right is 910 and the longest
    // bar starts at 850.
    const int right = m_layout.m_plotRight + m_layout.m_labelWidth + strip;
    // The matching RestoreDC at the end takes back the clip, pen and brush, so no return may be
    // added between the two.
    const int saved = dc.SaveDC();
    // Levels beyond the price scale are cut at the price pane's edges.
    const PANE_SCALE& scale = m_layout.m_panes[static_cast<std::size_t>(pane)];
    dc.IntersectClipRect(Rect{right - strip - 1, std::min(scale.top, scale.bottom), right + 1,
                              std::max(scale.top, scale.bottom) + 1});
    dc.SelectPen(Pen::Solid(m_layout.m_color ? 0xC0C000 : kBlack));
    dc.SelectBrush(Brush::Solid(m_layout.m_color ? m_volumeColor : kBlack));
    for (std::size_t i = 0; i < m_vap.prices.size(); ++i) {
        int y1 = 0, y2 = 0;
        // A level covers the prices from its own up to one step higher; it is skipped if either
        // edge has no position in the pane.
        if (!m_layout.ValueToYInPane(m_vap.prices[i], m_layout.m_pricePane, &y1) ||
            !m_layout.ValueToYInPane(m_vap.prices[i] + m_vap.step, m_layout.m_pricePane, &y2))
            continue;
        // The added 0.5 rounds to the nearest pixel: a volume of 250 against a largest of 1000 on
        // a 60 pixel strip gives 15. Bars under half a pixel become 0 and are left out.
        const int length = static_cast<int>(m_vap.volumes[i] / m_vap.largest * strip + 0.5);
        if (length <= 0) continue;
        const int top = std::min(y1, y2), bottom = std::max(y1, y2);
        // When both edges fall on the same pixel row a rectangle would have no height, so a line
        // keeps the level visible.
        if (bottom == top) {
            dc.MoveTo(right - length, top);
            dc.LineTo(right, top);
        } else {
            dc.Rectangle(right - length, top, right, bottom);
        }
    }
    dc.RestoreDC(saved);
}

std::string SecurityCik(CChartViewCore& view) {
    const CKestroChart& chart = ChartOf(view);
    std::string cik;
    chart.GetCik(cik);
    // The chart's own value is preferred, and the server is asked only if that is empty and there
    // is a symbol. The answer is not stored in the chart, and a failed lookup returns an empty
    // string.
    if (!cik.empty() || chart.m_symbol.empty()) return cik;
    CKestroServer* server = ChartServer(view);
    std::string call = CikCall(chart.m_symbol);
    std::unique_ptr<CResultSet> reply(server ? server->Query(call, kFundamentalsServer) : nullptr);
    if (reply && reply->GetStoredRowCount() > 0) cik = reply->GetField(0, "CIK");
    return cik;
}

bool SetupSecurity(CChartViewCore& view) {
    const std::string cik = SecurityCik(view);
    const CKestroChart& chart = ChartOf(view);
    if (!g_chartServices.setupSecurity) {
        ReportChartStatus("Setup Security cannot be opened in this version");
        return false;
    }
    return g_chartServices.setupSecurity(chart.m_symbol, chart.m_companyName, cik);
}

bool SplitAdjustedEnabled(const CChartViewCore& view) { return view.m_layout.m_timeFrame == 0; }
// The setting is stored the other way round: 0 for unadjusted prices means that the item is
// checked.
bool SplitAdjustedChecked() { return g_chartDataSettings.unadjustedPrices == 0; }

void ToggleSplitAdjusted(CChartViewCore& view) {
    // Flipped before the reload, because the prices have to be loaded again under the new setting.
    g_chartDataSettings.unadjustedPrices = !g_chartDataSettings.unadjustedPrices;
    CChartDoc* doc = view.GetDocument();
    // Copied, since LoadSymbol works on the same chart that holds this string.
    const std::string symbol = doc->m_chart.m_symbol;
    if (!doc->LoadSymbol(symbol, doc->m_chart.m_securityId)) {
        ReportChartStatus("Unable to load data for symbol " + symbol);
        return;
    }
    // The reload changes the shared document, so all of its views are told and redrawn, not only
    // the one that took the command.
    doc->UpdateAllViews(nullptr, 0);
    for (CChartViewCore* v : doc->Views()) Refresh(*v);
}

bool ListBandsChecked() { return g_config.m_showRdglineShading != 0; }

void ToggleListBands() {
    g_config.m_showRdglineShading = !g_config.m_showRdglineShading;
    g_config.WriteProfileInt("Settings", "Show Rdgline Shading", g_config.m_showRdglineShading);
    ApplySettings();
    if (g_chartServices.updateChartWindows) g_chartServices.updateChartWindows(7);
}

bool VolumeAtPriceChecked() { return g_config.m_showVolAtPrice != 0; }

void ToggleVolumeAtPrice(CChartViewCore& view) {
    g_config.m_showVolAtPrice = !g_config.m_showVolAtPrice;
    g_config.WriteProfileInt("Settings", "Show Vol At Price", g_config.m_showVolAtPrice);
    ApplySettings();
    // Levels are fetched when the display is switched on and none are held. Should older ones be
    // present, painting checks them and reloads if needed.
    if (g_config.m_showVolAtPrice && view.m_vap.prices.empty()) LoadVolumeAtPrice(view);
    // Without the hook that updates the chart windows, only the view that took the command is
    // redrawn.
    if (g_chartServices.updateChartWindows) g_chartServices.updateChartWindows(7);
    else Refresh(view);
}

bool PriceOnlyChecked() { return g_chartSettings.priceOnly != 0; }

void TogglePriceOnly() {
    // Unlike the two toggles above, this one changes g_chartSettings directly and writes neither
    // g_config nor the profile.
    g_chartSettings.priceOnly = !g_chartSettings.priceOnly;
    if (g_chartServices.updateChartWindows) g_chartServices.updateChartWindows(2);
}

bool EditPriceRequest(const CChartViewCore& view, EDIT_PRICE_REQUEST* out) {
    const CKestroChart& chart = ChartOf(view);
    const CChartLayout& layout = view.m_layout;
    // A mouse position at or left of the chart's left edge points at no bar, so there is nothing
    // to edit.
    if (view.m_lastMouseX <= layout.m_chartLeft) return false;
    const int tf = layout.m_timeFrame;
    const int count = chart.GetBarCount(tf);
    if (count <= 0) return false;
    // the cursor bar, within the bars shown
    const int first = std::clamp(layout.m_firstBar, 0, count - 1);
    const int last = std::clamp(layout.m_lastBar, first, count - 1);
    // A position beyond the data snaps to the nearest shown bar: with 200 bars and a layout of 100
    // to 250, a result of 220 becomes 199.
    const int bar = std::clamp(layout.XToBar(view.m_lastMouseX), first, last);
    if (!FillEditPriceRecord(chart, tf, bar, out)) return false;
    out->firstBar = layout.m_firstBar;
    out->lastBar = layout.m_lastBar;
    return true;
}

std::vector<PANE_SPLIT> PaneSplitPositions(const CChartViewCore& view) {
    std::vector<PANE_SPLIT> out;
    const CMacroSpec* spec = g_chartMacro.GetView(view.m_layout.m_timeFrame, view.m_layout.m_viewIndex);
    const int top = view.m_layout.m_plotTop, bottom = view.m_layout.m_plotBottom;
    // A missing spec, a point and figure view or a plot without height gives an empty list.
    if (!spec || spec->IsPointFigure() || bottom <= top) return out;
    const double h = bottom - top;
    // Pane edges are thousandths of the plot height, measured from its top. For a plot from 20 to
    // 420, a pane from 0 to 750 gives 20 and 320.
    for (const CPlotSpec& pane : spec->m_panes)
        out.push_back({top + static_cast<int>(std::lround(h * pane.m_top * 0.001)),
                       top + static_cast<int>(std::lround(h * pane.m_bottom * 0.001))});
    return out;
}

bool ZoomToBandItem(CChartViewCore& view, int hitCode) {
    // Codes from 100 up name a band item: the tens digit is the band and the last digit the item,
    // so 123 means band 2, item 3. Higher digits are ignored.
    if (hitCode <= 99) return false;
    const int b = (hitCode % 100) / 10;
    const int k = hitCode % 10;
    const CKestroChart& chart = ChartOf(view);
    const CBandInfo* band = chart.m_listBands.GetBand(b);
    const CBandItem* item = band ? band->GetItem(k) : nullptr;
    // Testing the item first also covers a missing band, because item is null then and band is not
    // read.
    if (!item || !band->m_visible) return false;
    const int tf = view.m_layout.m_timeFrame;
    const int last = chart.GetBarCount(tf) - 1;
    CKestroDay day;
    day.SetYmd(item->dateOn);
    // One bar of margin is added on each side where the data allows: an item from bar 50 to bar 80
    // shows bars 49 to 81.
    const int first = std::max(0, chart.GetBarIndex(tf, day) - 1);
    int end = last;
    // An item without an end date runs to the last bar.
    if (item->dateOff > 0) {
        day.SetYmd(item->dateOff);
        end = std::min(last, chart.GetBarIndex(tf, day) + 1);
    }
    // Refuses ranges of one bar or less. A chart without bars also ends here, since last is then
    // -1.
    if (first >= end) return false;
    view.m_layout.m_firstBar = first;
    view.m_layout.m_lastBar = end;
    view.m_recalcRange = 0;
    // The new first and last bar must be in place before this call and the refresh, which work
    // from them.
    view.m_layout.CalcBarWidth();
    Refresh(view);
    return true;
}
