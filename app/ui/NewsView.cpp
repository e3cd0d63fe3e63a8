/*
 * Fills a virtual headline list from the feed and opens the chosen story in a floating window.
 * Each request carries the handle of the view's message target; the hub's answers arrive there as
 * messages, and OnReply sorts them into headlines and stories, while live lines come through a
 * message of their own. A story is titled from the headline remembered when it was asked for. View
 * and story window hold weak references to each other, and stepping in the window goes back
 * through the view, so the same path fills it again.
 */
#include "app/ui/NewsView.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/AlertsBoard.h"
#include "platform/base/Prompt.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/PrintJob.h"
#include "quotes/FeedSocket.h"
#include "quotes/QuoteHub.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/html/htmlwin.h>
#include <wx/html/htmprint.h>
#include <wx/print.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// The story window's HTML view: links leave only for the desktop's browser,
// and only web links.
class StoryHtml : public wxHtmlWindow {
public:
    explicit StoryHtml(wxWindow* parent) : wxHtmlWindow(parent, wxID_ANY) {}
    // The base handler is not called, as it would load the target into this window; a link that is
    // not a web link does nothing.
    void OnLinkClicked(const wxHtmlLinkInfo& link) override {
        const std::string url = link.GetHref().utf8_string();
        if (IsWebLink(url)) pv::ui::OpenWebAddress(link.GetHref());
    }
};

CQuoteFactoryWnd* NewsHub() { return theApp.m_quoteFactory.get(); }

} // namespace

CNewsView::CNewsView(wxWindow* parent, int id)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_VIRTUAL | wxBORDER_NONE) {
    m_feedMode = g_config.m_qsDtn ? 1 : 0;
    // The date column at least as wide as a date and time in the list's font.
    AppendColumn("Date", wxLIST_FORMAT_LEFT, std::max(100, GetTextExtent("00/00/00 00:00").x + 16));
    AppendColumn("Headline", wxLIST_FORMAT_LEFT, 100);
    m_msg.Attach(this);
    // The message carries a pointer to the request, read while the message is handled; a zero one
    // is ignored.
    m_msg.On(WM_NEWS_REPLY, [this](pv::WPARAM, pv::LPARAM l) -> pv::LRESULT {
        if (l) OnReply(*reinterpret_cast<const LOOKUP_REQUEST*>(l));
        return 0;
    });
    m_msg.On(WM_NEWS_HEADLINE, [this](pv::WPARAM, pv::LPARAM l) -> pv::LRESULT {
        if (l) OnLiveHeadline(reinterpret_cast<const char*>(l));
        return 0;
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        FitHeadlineColumn();
    });
    Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
        e.Skip();
        m_selected = e.GetIndex();
    });
    Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { RequestStory(e.GetIndex()); });
    Bind(wxEVT_KEY_DOWN, [](wxKeyEvent& e) {
        if (!LetterToSymbolEntry(e)) e.Skip();
    });
}

// Pending lookups name this view's message target, so they are cancelled before the target is
// destroyed.
CNewsView::~CNewsView() {
    CQuoteFactoryWnd* hub = NewsHub();
    if (hub) {
        hub->CancelLookups(lookup_kind::kHeadlines, GetSafeHwnd());
        hub->CancelLookups(lookup_kind::kStory, GetSafeHwnd());
    }
    // Its story window goes with it (the program's end, or its host closing).
    if (CNewsFrame* story = m_story.get()) {
        // With both references cleared, the frame's destructor finds no view to call back while
        // this one is being torn down.
        story->m_current = nullptr;
        story->m_last = nullptr;
        story->Destroy();
    }
    m_msg.Attach(nullptr);
    m_msg.DestroyTarget();
}

// The headline column takes what the date column and a vertical scroll bar leave: a client width
// of 600 with a date column of 116 and a bar of 17 gives 467. A result of zero or less keeps the
// old width.
void CNewsView::FitHeadlineColumn() {
    if (GetColumnCount() < 2) return;
    const int width = GetClientSize().x - GetColumnWidth(0) - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    if (width > 0) SetColumnWidth(1, width);
}

// Scrolls to the top while there are still rows, since an empty list has no row 0 to show. The
// headlines themselves stay; clearing them is the caller's part.
void CNewsView::ResetRows() {
    if (GetItemCount() > 0) EnsureVisible(0);
    SetItemCount(0);
    m_selected = -1;
    Refresh();
}

// The story window stays open, but its row number belongs to the old list, so it loses its current
// view and cannot step. m_last still lets its destructor reach this view.
void CNewsView::DetachStory() {
    if (CNewsFrame* story = m_story.get()) {
        if (story->m_current.get() == this) story->m_current = nullptr;
        story->m_last = this;
    }
}

int CNewsView::LoadHeadlines(const std::string& symbol, int) {
    if (symbol.empty()) return 1;
    ResetRows();
    if (m_feedMode) {
        // A late reply for the former symbol would be appended to the new list, so it is cancelled
        // first.
        if (CQuoteFactoryWnd* hub = NewsHub()) hub->CancelLookups(lookup_kind::kHeadlines, GetSafeHwnd());
        m_headlines.Clear();
        if (CQuoteFactoryWnd* hub = NewsHub()) hub->RequestHeadlines(symbol, GetSafeHwnd(), 1);
    }
    DetachStory();
    return 1;
}

// With request 0 just the rows are emptied: the hub is not asked and the stored headlines stay.
// Otherwise the live tape is switched off first, so its lines do not mix with the code's
// headlines.
int CNewsView::LoadCodeHeadlines(int, const std::string& code, int request) {
    CQuoteFactoryWnd* hub = m_feedMode ? NewsHub() : nullptr;
    if (request && hub) hub->SetNewsTape(GetSafeHwnd(), 0);
    ResetRows();
    if (request) {
        m_headlines.Clear();
        if (hub) hub->RequestHeadlines(code, GetSafeHwnd(), 0);
        DetachStory();
    }
    return 1;
}

int CNewsView::ShowNewsTape() {
    ResetRows();
    if (m_feedMode) {
        m_headlines.Clear();
        Refresh();
        if (CQuoteFactoryWnd* hub = NewsHub()) hub->SetNewsTape(GetSafeHwnd(), 1);
    }
    return 1;
}

void CNewsView::Clear() {
    ResetRows();
    if (m_feedMode) m_headlines.Clear();
}

void CNewsView::OnReply(const LOOKUP_REQUEST& request) {
    if (request.kind == lookup_kind::kHeadlines) {
        // Replies add to the list rather than replace it, so old headlines must be cleared before
        // a new request.
        m_headlines.AppendReply(request.lines);
        SetItemCount(static_cast<long>(m_headlines.Count()));
        Refresh();
    } else if (request.kind == lookup_kind::kStory) {
        if (!request.storyText.empty() && m_hasStoryHeadline) ShowStory(request.storyText);
    }
}

void CNewsView::OnLiveHeadline(const char* line) {
    if (!m_headlines.AddLive(line)) return;
    // A live line counts as inserted above the rows, so the selected index moves with its
    // headline: 4 becomes 5. With -1, no selection, it stays.
    if (m_selected >= 0) ++m_selected;
    SetItemCount(static_cast<long>(m_headlines.Count()));
    Refresh();
}

wxString CNewsView::OnGetItemText(long item, long column) const {
    if (!m_feedMode || item < 0) return wxString();
    const CIHeadline* h = m_headlines.At(static_cast<std::size_t>(item));
    if (!h) return wxString();
    return pv::ui::FromCp(column == 0 ? HeadlineDate(*h) : h->text);
}

void CNewsView::RequestStory(long row) {
    if (!m_feedMode || row < 0 || static_cast<std::size_t>(row) >= m_headlines.Count()) return;
    const CIHeadline* h = m_headlines.At(static_cast<std::size_t>(row));
    // Copied, not pointed to, because the list can change before the reply comes; title and row
    // are then taken from these copies.
    m_storyHeadline = *h;
    m_storyIndex = row;
    m_hasStoryHeadline = true;
    if (CQuoteFactoryWnd* hub = NewsHub()) hub->RequestStory(h->key2, h->key1, GetSafeHwnd());
}

void CNewsView::ShowStory(const std::string& html) {
    const std::string title = StoryTitle(m_storyHeadline);
    CNewsFrame* story = m_story.get();
    if (!story) {
        NEWS_PLACEMENT& place = theApp.m_newsStoryPlacement;
        wxPoint at(100, 100);
        wxSize size(640, 480);
        if (place.isDefault) {
            wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
            const wxRect r = main ? main->GetScreenRect() : wxRect();
            // The new window's corner goes to the main window's centre: one at 200, 100 of 1000 by
            // 600 gives 700, 400. A main window at or beyond the left or top screen edge leaves
            // 100, 100.
            if (r.x > 0 && r.y > 0 && r.width > 0 && r.height > 0) at = wxPoint(r.x + r.width / 2, r.y + r.height / 2);
        } else {
            at = wxPoint(place.x, place.y);
            size = wxSize(place.cx, place.cy);
        }
        story = new CNewsFrame(this, at, size, title);
        m_story = story;
    }
    story->m_index = m_storyIndex;
    // Set before the frame's ShowStory, which copies the current view into m_last; this also
    // reattaches a window that had lost its view.
    story->m_current = this;
    story->ShowStory(title, html);
}

// ---------------------------------------------------------------------------

CNewsFrame::CNewsFrame(CNewsView* view, const wxPoint& at, const wxSize& size, const std::string& title)
    : wxFrame(nullptr, wxID_ANY, pv::ui::FromCp(title), at, size,
              wxDEFAULT_FRAME_STYLE | wxSTAY_ON_TOP) {
    SetName("CNewsFrame");
    m_current = view;
    m_last = view;
    m_tools = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT);
    m_tools->AddTool(kIdPrevious, "Previous", wxArtProvider::GetBitmap(wxART_GO_BACK, wxART_TOOLBAR),
                     "Show Previous Story");
    m_tools->AddTool(kIdNext, "Next", wxArtProvider::GetBitmap(wxART_GO_FORWARD, wxART_TOOLBAR), "Show Next Story");
    m_tools->AddTool(kIdPrint, "Print", wxArtProvider::GetBitmap(wxART_PRINT, wxART_TOOLBAR),
                     "Print the active document");
    m_tools->Realize();
    m_html = new StoryHtml(this);
    m_html->SetPage("<html><body></body></html>");
    Bind(wxEVT_TOOL, [this](wxCommandEvent&) { Step(+1); }, kIdPrevious);
    Bind(wxEVT_TOOL, [this](wxCommandEvent&) { Step(-1); }, kIdNext);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(CanStep(+1)); }, kIdPrevious);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(CanStep(-1)); }, kIdNext);
    Bind(wxEVT_TOOL, [this](wxCommandEvent&) {
        wxHtmlEasyPrinting printing("Story", this);
        // The job starts from the application's page setup, as every other;
        // the toolkit's HTML printing runs its own print dialog, and a job
        // that fails is told like every other print.
        *printing.GetPrintData() = pv::ui::ApplicationPrintData();
        // A cancelled print dialog also returns false, so the last error tells it from a failure.
        if (!printing.PrintText(pv::ui::FromCp(m_page)) && wxPrinter::GetLastError() == wxPRINTER_ERROR)
            pv::MessageBox("Unable to print the story", pv::MB_OK | pv::MB_ICONEXCLAMATION);
    }, kIdPrint);
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_ESCAPE)
            Destroy();
        else
            e.Skip();
    });
    // The next story window opens where this one is: its place and size are
    // kept together. (A window placed where it asked to be gets a size event
    // and no move, so a kept size alone would leave the place unset.)
    Bind(wxEVT_MOVE, [this](wxMoveEvent& e) {
        e.Skip();
        KeepPlacement();
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        KeepPlacement();
    });
    Show();
}

// A minimised or maximised window keeps the last normal place. Clearing isDefault makes the next
// new window use it.
void CNewsFrame::KeepPlacement() {
    if (IsIconized() || IsMaximized()) return;
    const wxRect r = GetRect();
    NEWS_PLACEMENT& place = theApp.m_newsStoryPlacement;
    place.x = r.x;
    place.y = r.y;
    place.cx = r.width;
    place.cy = r.height;
    place.isDefault = 0;
}

CNewsFrame::~CNewsFrame() {
    if (CNewsView* v = m_current.get())
        v->ForgetStoryWindow();
    else if (CNewsView* last = m_last.get())
        last->ForgetStoryWindow();
}

void CNewsFrame::ShowStory(const std::string& title, const std::string& html) {
    SetTitle(pv::ui::FromCp(title));
    m_page = StoryPage(html);
    m_html->SetPage(pv::ui::FromCp(m_page));
    if (CNewsView* v = m_current.get()) m_last = v;
}

// With five headlines, row 4 cannot go +1, as 5 is not below 5, and row 0 cannot go -1.
bool CNewsFrame::CanStep(int delta) const {
    const CNewsView* v = m_current.get();
    if (!v) return false;
    const long count = static_cast<long>(v->Headlines().Count());
    return delta > 0 ? m_index + 1 < count : m_index > 0;
}

// m_index is not changed here; the view sets it when the story arrives, so a request without an
// answer leaves the window on its old row.
void CNewsFrame::Step(int delta) {
    CNewsView* v = m_current.get();
    if (!v || !CanStep(delta)) return;
    const long row = m_index + delta;
    v->EnsureVisible(row);
    v->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    v->RequestStory(row);
}

std::string CNewsFrame::PageText() const { return m_html ? pv::ui::ToCp(m_html->ToText()) : std::string(); }
