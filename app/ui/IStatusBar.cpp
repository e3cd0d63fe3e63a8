/*
 * Runs the frame's status bar: it builds the row of panes, fills them from live quotes or stored
 * history, and paints them itself. RebuildPanes works out the pane ids, subscribes and fills the
 * panes; CommandToIndex turns an id into a position, so m_ids, m_panes and the toolkit's fields
 * must keep the same length and order. Quote records belong to the hub and are held here as plain
 * pointers, which HubStopping and RebuildPanes reset. The setters only store text, colours and
 * pictures; SizePanesToText and OnPaint turn them into what is seen.
 */
#include "app/ui/IStatusBar.h"
#include "platform/ui/CanvasPictures.h"

#include <strings.h>

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "data/KestroBlock.h"
#include "data/KestroData.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"
#include "platform/ui/DialogTemplate.h"
#include "res/CommandIds.h"
#include "res/Resources.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>

namespace {

constexpr const char* kSection = "Status Bar";

// Binds the settings code to the program's configuration under one section, so the load and save
// routines need to know only keys and values.
StatusProfile Profile() {
    StatusProfile p;
    p.getInt = [](const char* k, int d) { return g_config.GetProfileInt(kSection, k, d); };
    p.getString = [](const char* k, const char* d) { return g_config.GetProfileString(kSection, k, d); };
    p.writeInt = [](const char* k, int v) { g_config.WriteProfileInt(kSection, k, v); };
    p.writeString = [](const char* k, const std::string& v) { g_config.WriteProfileString(kSection, k, v); };
    return p;
}

} // namespace

CIStatusBar::CIStatusBar(wxWindow* parent)
    : wxStatusBar(parent, kId, wxSTB_DEFAULT_STYLE & ~wxSTB_SHOW_TIPS) {
    m_entries = DefaultStatusEntries();
    for (auto& e : m_entries) {
        e.displaySymbol = StatusDisplaySymbol(e.symbol);
        e.feedSymbol = e.symbol.empty() ? std::string() : g_config.GetFeedSymbol(e.symbol);
    }
    for (int i = 0; i < 4; ++i)
        m_alertBitmaps[i] = res::AlertPicture(i, 16);
    // wxAutoBufferedPaintDC in OnPaint needs this style; it also stops the toolkit from erasing
    // the background before each paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CIStatusBar::OnPaint, this);
    Bind(wxEVT_CONTEXT_MENU, &CIStatusBar::OnContextMenu, this);
    Bind(wxEVT_SIZE, &CIStatusBar::OnSize, this);
    // The context menu's two commands, answered here before the frame's
    // routing (which does not know them).
    auto quoteStyle = [this](int style) {
        // Any stored style other than 1 counts as price change, so choosing 0 while 2 is stored
        // changes nothing.
        if (g_config.GetStatBarQuoteStyle() == style || (style == 0 && g_config.GetStatBarQuoteStyle() != 1))
            return;
        // Stored first, because UpdateQuotePanes reads the style back from the configuration.
        g_config.SetStatBarQuoteStyle(style);
        UpdateQuotePanes();
        SizePanesToText();
    };
    m_menuCommands.On(ids::kShowPriceChange, [quoteStyle](int) { quoteStyle(0); },
                      [](pv::ui::CommandState& s) { s.SetCheck(g_config.GetStatBarQuoteStyle() != 1); });
    m_menuCommands.On(ids::kShowPctChange, [quoteStyle](int) { quoteStyle(1); },
                      [](pv::ui::CommandState& s) { s.SetCheck(g_config.GetStatBarQuoteStyle() == 1); });
    pv::ui::BindOwnerCommands(this, [this] { return &m_menuCommands; });
    // One message pane gives the bar a valid layout until RebuildPanes sets the full row.
    SetPanes({StatusPane::kMessage});
    m_msg.Attach(this);
    m_msg.On(WM_QUOTE_CHANGE, [this](pv::WPARAM, pv::LPARAM lParam) -> pv::LRESULT {
        // A change posted just before the quote hub stopped arrives after the
        // hub freed its records: without a hub there is no record to read.
        if (!g_hQuoteFactory)
            return 0;
        OnQuoteChange(reinterpret_cast<const RTQUOTE*>(lParam));
        return 0;
    });
}

// The hub knows this bar by its window handle, so the subscriptions are dropped while the handle
// still exists and the message target is destroyed last.
CIStatusBar::~CIStatusBar() {
    if (g_hQuoteFactory && m_built)
        pv::SendMessage(g_hQuoteFactory, WM_QF_UNSUBSCRIBE_ALL, reinterpret_cast<pv::WPARAM>(GetSafeHwnd()), 0);
    m_msg.DestroyTarget();
}

// Drops the record pointers before the hub frees what they point to. The panes keep their last
// text, and m_currentFeedSymbol stays so that a later RebuildPanes can subscribe to it again.
void CIStatusBar::HubStopping() {
    if (g_hQuoteFactory)
        pv::SendMessage(g_hQuoteFactory, WM_QF_UNSUBSCRIBE_ALL, reinterpret_cast<pv::WPARAM>(GetSafeHwnd()),
                        0);
    for (auto& q : m_entryQuotes)
        q = nullptr;
    m_currentQuote = nullptr;
}

// Null when there is no hub, the symbol does not fit, or the hub answers with anything but 0. On
// success the hub has put its record's address into the request.
const RTQUOTE* CIStatusBar::Subscribe(const std::string& feedSymbol) {
    if (!g_hQuoteFactory)
        return nullptr;
    QUOTE_REQUEST request{};
    if (!request.SetSymbol(feedSymbol))
        return nullptr;  // longer than a quote record holds: never watched
    if (pv::SendMessage(g_hQuoteFactory, WM_QF_SUBSCRIBE, reinterpret_cast<pv::WPARAM>(GetSafeHwnd()),
                        reinterpret_cast<pv::LPARAM>(&request)) != 0)
        return nullptr;
    return request.quote;
}

// Leaves resizing and the final repaint to the caller, which may be updating several panes in one
// pass.
void CIStatusBar::SetIndexPane(const STATUS_INDEX_ENTRY& e, const RTQUOTE& q, int style) {
    SetPaneText(e.paneIndex, StatusIndexText(e.displaySymbol, q.last, q.change, q.previousClose, style), false);
    const PaneColours c = StatusQuoteColours(q.last, q.change);
    const std::optional<PaneColours> now = GetPaneColours(e.paneIndex);
    if (!now || now->background != c.background)
        SetPaneColours(e.paneIndex, c.text, c.background);
}

void CIStatusBar::OnQuoteChange(const RTQUOTE* quote) {
    if (!quote)
        return;
    bool changed = false;
    const int style = g_config.GetStatBarQuoteStyle();
    // The loop goes on after a match, so two entries that hold the same record are both updated.
    // Entries past the fourth have no quote slot.
    for (size_t n = 0; n < m_entries.size() && n < 4; ++n) {
        const STATUS_INDEX_ENTRY& e = m_entries[n];
        if (m_entryQuotes[n] != quote || e.paneIndex < 0 || e.paneIndex >= static_cast<int>(m_ids.size()))
            continue;
        const RTQUOTE copy = *quote;
        SetIndexPane(e, copy, style);
        changed = true;
    }
    // The address alone is not enough: the record must also still carry the symbol the pane is
    // showing.
    if (quote == m_currentQuote && m_currentFeedSymbol == quote->symbol) {
        StatusApplyLiveQuote(&m_current, quote->last, quote->change, quote->volume);
        RebuildCurrentPane();
        changed = true;
    }
    if (changed) {
        SizePanesToText();
        Refresh(false);
    }
}

// Changes only the switches and entries; the panes follow at the next RebuildPanes.
void CIStatusBar::LoadSettings() {
    LoadStatusSettings(Profile(), m_switches, m_entries,
                       [](const std::string& s) { return g_config.GetFeedSymbol(s); });
}

void CIStatusBar::SaveSettings() { SaveStatusSettings(Profile(), m_switches, m_entries); }

// Replaces the row of panes and carries each text over by id, not by position: if a pane is
// removed from the middle, the texts after it move along with their ids. Colours and pictures are
// not carried over, so the caller must set them again.
void CIStatusBar::SetPanes(const std::vector<int>& ids) {
    std::vector<wxString> texts;
    for (size_t i = 0; i < ids.size(); ++i) {
        // Looked up while m_ids still describes the old row, so all texts have to be collected
        // before it is replaced.
        const int old = CommandToIndex(ids[i]);
        texts.push_back(old >= 0 ? GetStatusText(old) : wxString());
    }
    m_ids = ids;
    m_panes.assign(ids.size(), Pane{});
    SetFieldsCount(static_cast<int>(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i)
        SetStatusText(texts[i], static_cast<int>(i));
}

// Gives -1 for a pane not in the row; the pane setters ignore that index, so callers can pass the
// result on unchecked.
int CIStatusBar::CommandToIndex(int id) const {
    auto it = std::find(m_ids.begin(), m_ids.end(), id);
    return it == m_ids.end() ? -1 : static_cast<int>(it - m_ids.begin());
}

void CIStatusBar::SetPaneText(int index, const std::string& text, bool update) {
    if (index < 0 || index >= static_cast<int>(m_ids.size()))
        return;
    SetStatusText(pv::ui::FromCp(text), index);
    if (update)
        Refresh(false);
}

std::string CIStatusBar::GetPaneText(int index) const {
    if (index < 0 || index >= static_cast<int>(m_ids.size()))
        return {};
    return pv::ui::ToCp(GetStatusText(index));
}

// A call that changes only the text colour has no effect, as the background alone decides whether
// the pair is replaced.
void CIStatusBar::SetPaneColours(int index, uint32_t text, uint32_t background) {
    if (index < 0 || index >= static_cast<int>(m_panes.size()))
        return;
    auto& c = m_panes[index].colours;
    // Set only when the background changes.
    if (c && c->background == background)
        return;
    c = PaneColours{text, background};
    Refresh(false);
}

std::optional<PaneColours> CIStatusBar::GetPaneColours(int index) const {
    if (index < 0 || index >= static_cast<int>(m_panes.size()))
        return std::nullopt;
    return m_panes[index].colours;
}

void CIStatusBar::SetPaneBitmap(int index, const wxBitmap& bitmap) {
    if (index < 0 || index >= static_cast<int>(m_panes.size()))
        return;
    m_panes[index].bitmap = bitmap;
    Refresh(false);
}

void CIStatusBar::SetAlertState(int state) {
    // The mask keeps the index inside the four pictures: 5 becomes 1. The state is kept even when
    // the alert pane is absent, and RebuildPanes shows it once the pane exists.
    m_alertState = state & 3;
    SetPaneBitmap(CommandToIndex(StatusPane::kAlert), m_alertBitmaps[m_alertState]);
}

// The first pane's width comes from the width of the first display; the others fit their content.
void CIStatusBar::SizePanesToText() {
    std::vector<int> widths(m_ids.size());
    const int desktop = wxDisplay(static_cast<unsigned>(0)).GetGeometry().width;
    for (size_t i = 0; i < m_ids.size(); ++i) {
        if (i == 0) {
            widths[i] = StatusFirstPaneWidth(desktop);
            continue;
        }
        // A text 50 pixels wide gives a pane of 64. A 16-pixel picture asks for at least 26, and
        // no pane after the first goes below 24.
        int w = GetTextExtent(GetStatusText(static_cast<int>(i))).x + 14;
        if (m_panes[i].bitmap.IsOk())
            w = std::max(w, m_panes[i].bitmap.GetWidth() + 10);
        widths[i] = std::max(w, 24);
    }
    if (!widths.empty())
        SetStatusWidths(static_cast<int>(widths.size()), widths.data());
    Refresh(false);
}

// Rebuilds the whole row from the switches, the index entries and the bookmarks. Subscriptions
// come before the panes, since a refused symbol gets no pane. With `subscribe` 0 the entries are
// shown but no quotes are requested. It always returns 1.
int CIStatusBar::RebuildPanes(int subscribe) {
    if (m_built && g_hQuoteFactory)
        pv::SendMessage(g_hQuoteFactory, WM_QF_UNSUBSCRIBE_ALL, reinterpret_cast<pv::WPARAM>(GetSafeHwnd()), 0);
    for (auto& q : m_entryQuotes)
        q = nullptr;
    m_currentQuote = nullptr;
    m_switches.currentSymbol = CurrentSymbolSwitch(m_switches);
    for (auto& e : m_entries) {
        if (e.symbol.empty()) {
            e.displaySymbol.clear();
            e.feedSymbol.clear();
            continue;
        }
        e.displaySymbol = StatusDisplaySymbol(e.symbol);
        e.feedSymbol = g_config.GetFeedSymbol(e.symbol);
    }
    std::vector<int> ids = StatusLeadingPanes(m_switches, subscribe != 0);
    // Index entries: shown when enabled and not empty. Without a quote
    // source they are shown without a subscription.
    for (size_t n = 0; n < m_entries.size(); ++n) {
        STATUS_INDEX_ENTRY& e = m_entries[n];
        // Set before the tests below, so an entry left out of the row is also passed over by the
        // quote updates, which skip negative indexes.
        e.paneIndex = -1;
        if (!e.enabled || e.symbol.empty())
            continue;
        if (subscribe && g_hQuoteFactory && n < 4) {
            // A symbol the hub refuses is left out.
            m_entryQuotes[n] = Subscribe(e.feedSymbol);
            if (!m_entryQuotes[n])
                continue;
        }
        // The position closes up while the id keeps the entry's number: after three leading panes,
        // entries 0 and 2 stand at positions 3 and 4 with ids kFirstIndex and kFirstIndex + 2.
        e.paneIndex = static_cast<int>(ids.size());
        ids.push_back(StatusPane::kFirstIndex + static_cast<int>(n));
    }
    ids.push_back(StatusPane::kHomepage);
    // The web links: the user's bookmarks marked for display.
    m_bookmarks.reset();
    m_webLinkRows.clear();
    // The table loaded at startup is preferred over a server query; with neither, m_bookmarks
    // stays null and the row has no link panes.
    if (theApp.m_startupBookmarks) {
        m_bookmarks = std::make_unique<CResultSet>(*theApp.m_startupBookmarks);
    } else if (g_pServerSession) {
        std::string call = CallBuilder("lookup").Str("User Bookmarks").Text();
        m_bookmarks.reset(g_pServerSession->Query(call, kServerData));
    }
    if (m_bookmarks) {
        std::vector<std::string> display;
        for (int r = 0; r < m_bookmarks->GetStoredRowCount(); ++r)
            display.push_back(m_bookmarks->GetField(r, "display"));
        m_webLinkRows = StatusWebLinkRows(display);
        // Link pane k stands for table row m_webLinkRows[k]: if rows 1 and 4 are chosen, the first
        // link pane shows row 1 and the second row 4.
        for (size_t k = 0; k < m_webLinkRows.size(); ++k)
            ids.push_back(StatusPane::kFirstWebLink + static_cast<int>(k));
    }
    // The unsubscribe at the top also dropped the current security's quote, so it is requested
    // again here.
    if (subscribe && !m_currentFeedSymbol.empty())
        m_currentQuote = Subscribe(m_currentFeedSymbol);
    // This clears colours and pictures, so every pane that has them is given them again below.
    SetPanes(ids);

    SetPaneText(CommandToIndex(StatusPane::kListCount), StatusListText(theApp.m_activeList.m_count), false);
    SetPaneText(CommandToIndex(StatusPane::kWorkList), StatusWorkListText(theApp.m_workList.m_count), false);
    SetPaneBitmap(CommandToIndex(StatusPane::kAlert), m_alertBitmaps[m_alertState]);
    // The current security keeps the values of its history (no reload) and
    // takes the quote just subscribed.
    if (m_currentSymbol.empty())
        RebuildCurrentPane();
    else
        ShowCurrentValues();
    UpdateQuotePanes();
    const int home = CommandToIndex(StatusPane::kHomepage);
    SetPaneText(home, "Homepage", false);
    SetPaneColours(home, StatusRgb(0, 0, 0), kWebLinkBackground);
    for (size_t k = 0; k < m_webLinkRows.size(); ++k) {
        const int pane = CommandToIndex(StatusPane::kFirstWebLink + static_cast<int>(k));
        // The row's caption; a table without that column shows the name.
        std::string caption = m_bookmarks->GetField(m_webLinkRows[k], "caption");
        if (caption.empty())
            caption = m_bookmarks->GetField(m_webLinkRows[k], "name");
        SetPaneText(pane, caption, false);
        SetPaneColours(pane, StatusRgb(0, 0, 0), kWebLinkBackground);
    }
    SizePanesToText();
    Update();
    // Set last: from now on another rebuild or the destructor has subscriptions to drop.
    m_built = true;
    return 1;
}

// `k` counts the link panes from 0. The outputs are left untouched when the result is false.
bool CIStatusBar::GetWebLink(int k, std::string* url, std::string* marker) const {
    if (!m_bookmarks || k < 0 || k >= static_cast<int>(m_webLinkRows.size()))
        return false;
    const int row = m_webLinkRows[static_cast<std::size_t>(k)];
    if (row >= m_bookmarks->GetStoredRowCount())
        return false;
    *url = m_bookmarks->GetField(row, "url");
    *marker = m_bookmarks->GetField(row, "delimit");
    return true;
}

// Does nothing while the row has no current-symbol pane. Without a symbol, the colours are those
// for a last price and change of 0.
void CIStatusBar::RebuildCurrentPane() {
    const int index = CommandToIndex(StatusPane::kCurrentSymbol);
    if (index < 0)
        return;
    SetPaneText(index, StatusCurrentText(m_currentSymbol, m_current, m_switches, [](double v) {
        return CKestroConfig::FormatLargeNumber(static_cast<float>(v), 1);
    }), false);
    const PaneColours c = m_currentSymbol.empty() ? StatusQuoteColours(0, 0)
                                                  : StatusQuoteColours(m_current.last, m_current.change);
    SetPaneColours(index, c.text, c.background);
}

void CIStatusBar::SetCurrentSymbol(const std::string& symbol, const CKestroBlock* record) {
    m_currentSymbol = symbol;
    const std::string feed = symbol.empty() ? std::string() : g_config.GetFeedSymbol(symbol);
    bool subscribe = false;
    // Compared without regard to case, so a new spelling of the same feed symbol neither drops nor
    // renews the subscription.
    if (strcasecmp(feed.c_str(), m_currentFeedSymbol.c_str()) != 0) {
        // The hub is told to drop a symbol for this window as a whole, so the old one is kept when
        // an index entry watches it too; otherwise that entry would stop updating.
        bool shared = false;
        for (const auto& e : m_entries)
            shared = shared || e.feedSymbol == m_currentFeedSymbol;
        if (!m_currentFeedSymbol.empty() && g_hQuoteFactory && !shared)
            pv::SendMessage(g_hQuoteFactory, WM_QF_UNSUBSCRIBE, reinterpret_cast<pv::WPARAM>(GetSafeHwnd()),
                            reinterpret_cast<pv::LPARAM>(m_currentFeedSymbol.c_str()));
        // Remembered even without a hub, so that RebuildPanes can subscribe once there is one.
        m_currentFeedSymbol = feed;
        subscribe = true;
    }
    m_currentQuote = nullptr;
    if (subscribe && g_hQuoteFactory && !feed.empty())
        m_currentQuote = Subscribe(feed);
    // The values come from the security's history and live quotes; until
    // those are loaded they stay 0 and the pane shows the symbol on grey.
    // The chart that shows the security has its history already.
    m_historyValues = STATUS_CURRENT_VALUES{};
    CKestroBlock block;
    bool loaded = false;
    // A record that already has bars saves loading the history. It is copied into the local block,
    // and FillGaps is called on that block rather than on the caller's record.
    if (record && record->GetBarCount() > 0) {
        block.CopyFrom(const_cast<CKestroBlock*>(record));
        loaded = true;
    } else if (!symbol.empty() && g_pLocalData) {
        loaded = g_pLocalData->LoadHistoryWithQuote(symbol.c_str(), &block, -1) != 0;
    }
    if (loaded && block.GetBarCount() > 0) {
        block.FillGaps();
        m_historyValues = StatusCurrentFromBars(block.m_closes, block.m_volumes, block.m_modified != 0);
    }
    ShowCurrentValues();
}

// Starts from the stored history values each time, so repeated calls do not add one live change on
// top of another.
void CIStatusBar::ShowCurrentValues() {
    m_current = m_historyValues;
    if (m_currentQuote) {
        // The quote's last against the newest close of the history.
        if (m_currentQuote->last > 0.00001f) {
            // The change is worked out before `last` is overwritten: a close of 50 and a quote of
            // 52 give a change of 2 and a last of 52.
            m_current.change = m_currentQuote->last - m_current.last;
            m_current.last = m_currentQuote->last;
        } else {
            m_current.change = 0;
        }
        m_current.volume = m_currentQuote->volume;
        // A volume of 300,000 against an average of 200,000 gives 150; a near-zero average gives 0
        // instead of a division by it.
        m_current.volumePct = m_current.avgVolume > 0.001f ? m_current.volume / m_current.avgVolume * 100.0f : 0.0f;
    }
    RebuildCurrentPane();
    SizePanesToText();
}

// Fills the index panes from the hub's records when there is a hub, and from local daily history
// otherwise; m_localData records which source was used.
void CIStatusBar::UpdateQuotePanes() {
    const int style = g_config.GetStatBarQuoteStyle();
    if (g_hQuoteFactory) {
        // Live quotes: each shown entry from a copy of its record (all zero
        // without one: the bare symbol on grey).
        m_localData = false;
        if (m_currentQuote && m_currentFeedSymbol == m_currentQuote->symbol) {
            StatusApplyLiveQuote(&m_current, m_currentQuote->last, m_currentQuote->change, m_currentQuote->volume);
            RebuildCurrentPane();
        }
        for (size_t n = 0; n < m_entries.size() && n < 4; ++n) {
            const STATUS_INDEX_ENTRY& e = m_entries[n];
            if (e.paneIndex < 0 || e.paneIndex >= static_cast<int>(m_ids.size()))
                continue;
            RTQUOTE copy{};
            if (m_entryQuotes[n])
                copy = *m_entryQuotes[n];
            SetIndexPane(e, copy, style);
        }
        SizePanesToText();
        Refresh(false);
        return;
    }
    m_localData = true;
    for (const STATUS_INDEX_ENTRY& e : m_entries) {
        if (e.paneIndex < 0 || e.paneIndex >= static_cast<int>(m_ids.size()))
            continue;
        // No quote source runs: the last five daily bars give the last
        // close and its change; without them the bare symbol on grey.
        float last = 0, previous = 0;
        CKestroBlock block;
        if (g_pLocalData && g_pLocalData->LoadDailyHistory(e.displaySymbol.c_str(), &block, 5) &&
            block.GetBarCount() >= 1) {
            last = block.GetValue(0, -1);
            // With five bars this reads index 3, the bar before the newest. A single bar leaves
            // `previous` at 0, and the change then stays 0.
            previous = block.GetBarCount() >= 2 ? block.GetValue(0, block.GetBarCount() - 2) : 0;
        }
        const float change = previous > 0.0001f ? last - previous : 0;
        SetPaneText(e.paneIndex, StatusIndexText(e.displaySymbol, last, change, previous, style), false);
        const PaneColours c = StatusQuoteColours(last, change);
        SetPaneColours(e.paneIndex, c.text, c.background);
    }
    Refresh(false);
}

// Shows a gauge over the bar, reusing one that is already there, so a later call can change the
// caption and range without an EndProgress between them.
int CIStatusBar::BeginProgress(const std::string& caption, int lower, int upper, int setPos) {
    const bool created = m_progress == nullptr;
    if (created)
        m_progress = new wxGauge(this, 1, 100, wxDefaultPosition, wxDefaultSize,
                                 wxGA_HORIZONTAL | wxGA_SMOOTH);
    int left = 2;
    if (!caption.empty()) {
        // Saved only once, so a second caption does not replace the original text that EndProgress
        // puts back.
        if (!m_savedFirstText)
            m_savedFirstText = GetStatusText(0);
        // The gauge starts just past the caption: if caption and spaces take 100 pixels, it begins
        // at 103.
        left += GetTextExtent(pv::ui::FromCp(caption) + "   ").x + 1;
        SetStatusText(pv::ui::FromCp(caption), 0);
    }
    m_progressLeft = left;
    const wxSize sz = GetClientSize();
    // The width is fixed at 250; the height leaves 2 pixels above and below but never falls under
    // 6.
    m_progress->SetSize(left, 2, 250, std::max(6, sz.y - 4));
    // 32-bit range: the gauge counts from 0, so the lower bound is an offset.
    m_progress->SetRange(std::max(1, upper - lower));
    if (setPos) {
        m_progress->SetValue(0);
        // Handles pending events before returning, so other handlers of the program can run inside
        // this call.
        wxTheApp->Yield(true);
    }
    if (created)
        m_progress->Show();
    return m_progress != nullptr;
}

// The gauge and the saved text are tested separately: without a gauge nothing is destroyed, and a
// progress without a caption leaves the first pane's text alone.
void CIStatusBar::EndProgress() {
    if (m_progress) {
        m_progress->Destroy();
        m_progress = nullptr;
    }
    if (m_savedFirstText) {
        SetStatusText(*m_savedFirstText, 0);
        m_savedFirstText.reset();
    }
}

void CIStatusBar::OnSize(wxSizeEvent& event) {
    // The left edge found by BeginProgress is kept; only the height follows the bar.
    if (m_progress)
        m_progress->SetSize(m_progressLeft, 2, 250, std::max(6, GetClientSize().y - 4));
    Refresh(false);
    event.Skip();
}

// Draws each pane in layers: background, divider, picture, then text, so the later ones lie on
// top. A pane without colours shows the system face and text colours.
void CIStatusBar::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    const wxColour ink = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
    dc.SetBackground(wxBrush(face));
    dc.Clear();
    dc.SetFont(GetFont());
    for (int i = 0; i < static_cast<int>(m_ids.size()); ++i) {
        wxRect r;
        if (!GetFieldRect(i, r))
            continue;
        const Pane& p = m_panes[i];
        if (p.colours) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(pv::ui::ColourOf(p.colours->background)));
            dc.DrawRectangle(r);
        }
        if (i > 0) {
            dc.SetPen(wxPen(shadow));
            dc.DrawLine(r.x - 1, r.y + 2, r.x - 1, r.GetBottom() - 1);
        }
        // In a pane starting at 100, a 16-pixel picture is drawn at 105 and its text begins at
        // 125; without a picture the text begins at 105.
        int x = r.x + 5;
        if (p.bitmap.IsOk()) {
            dc.DrawBitmap(p.bitmap, x, r.y + (r.height - p.bitmap.GetHeight()) / 2, true);
            x += p.bitmap.GetWidth() + 4;
        }
        dc.SetTextForeground(p.colours ? pv::ui::ColourOf(p.colours->text) : ink);
        const wxRect textRect(x, r.y, std::max(0, r.GetRight() - x - 2), r.height);
        // Cuts long text off at the pane's edge. The region is removed after each pane, because
        // the toolkit intersects a new region with the one still set and later panes would lose
        // their text.
        dc.SetClippingRegion(textRect);
        dc.DrawLabel(GetStatusText(i), textRect, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
        dc.DestroyClippingRegion();
    }
}

void CIStatusBar::OnContextMenu(wxContextMenuEvent&) {
    // The pointer keeps the menu alive until PopupMenu returns, since the toolkit does not take
    // ownership of a popup menu. The chosen command is answered by m_menuCommands.
    std::unique_ptr<wxMenu> menu(wxXmlResource::Get()->LoadMenu("3506"));
    if (!menu)
        return;
    const int style = g_config.GetStatBarQuoteStyle();
    menu->Check(ids::kShowPriceChange, style != 1);
    menu->Check(ids::kShowPctChange, style == 1);
    PopupMenu(menu.get());
}
