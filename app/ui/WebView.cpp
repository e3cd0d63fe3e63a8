/*
 * Shows a web page or local HTML file in an MDI child window, with the platform's web view where
 * there is one and a simple HTML window otherwise. OpenWebWindow prepares the document, builds the
 * frame and view, and then starts the first page through OnInitialUpdate. Addresses pass
 * OnBeforeNavigate, which turns chart markers into chart windows and stops refused targets, before
 * Show loads them. m_current holds the address of the page shown, and links, pictures and later
 * checks are judged against it.
 */
#include "app/ui/WebView.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "shell/StatusBarModel.h"
#include "commands/WebPage.h"
#include "platform/base/Paths.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/DialogTemplate.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <wx/filename.h>
#include <wx/html/htmlwin.h>
#include <wx/sizer.h>
#include <wx/stdpaths.h>
#if PALVENOR_WEBVIEW
#include <wx/webview.h>
#endif

using pv::ui::FromCp;
using pv::ui::ToCp;

namespace {

// The simple HTML view: its links and the pictures it asks for pass the
// view's rule.
class WebHtmlWindow : public wxHtmlWindow {
public:
    WebHtmlWindow(wxWindow* parent, CKestroWebView* view)
        : wxHtmlWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(400, 300)), m_view(view) {}
    void GoToAnchor(const wxString& anchor) { ScrollToAnchor(anchor); }
    void OnLinkClicked(const wxHtmlLinkInfo& link) override { m_view->FollowLink(link.GetHref().utf8_string()); }
    wxHtmlOpeningStatus OnOpeningURL(wxHtmlURLType type, const wxString& url, wxString* redirect) const override {
        (void)redirect;
        if (type == wxHTML_URL_PAGE) return wxHTML_OPEN;  // pages go through Navigate
        // Pictures and frames only from the program's own files and the
        // page's own folder.
        std::string target = url.utf8_string();
        if (target.rfind("file:", 0) == 0 && target.rfind("file://", 0) != 0)
            target = "file://" + target.substr(5);  // the toolkit's "file:/path"
        else if (target.rfind("file:", 0) != 0 && !target.empty() && target[0] != '/')
            target = webpage::ResolveLink(m_view->CurrentUrl(), target);
        std::vector<std::string> folders = m_view->m_ownFolders;
        std::string page;
        // Classifying the current page against itself yields its path if it is a local file;
        // "/docs/a/page.htm" then adds the folder "/docs/a/". A page from the web adds none.
        if (webpage::Classify(m_view->CurrentUrl(), m_view->CurrentUrl(), {}, &page) == webpage::Nav::File)
            folders.push_back(page.substr(0, page.rfind('/') + 1));
        std::string path;
        return webpage::Classify(target, std::string(), folders, &path) == webpage::Nav::File ? wxHTML_OPEN
                                                                                             : wxHTML_BLOCK;
    }

private:
    CKestroWebView* m_view;
};

// Keeps the closing slash: "/opt/app/run" gives "/opt/app/", and a name without a slash gives an
// empty string.
std::string WebFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool g_webSimpleViewTold = false;
// Setting the variable is enough, whatever its value; it is read once at program start, and
// UseSimpleView can override it later.
bool g_webSimpleView = std::getenv("PALVENOR_SIMPLE_HTML") != nullptr;

} // namespace

bool CIWebDoc::OnNewDocument() {
    m_url = theApp.m_htmlUrl;
    m_title = webpage::DocumentTitle(m_url, theApp.m_htmlTitle);
    return true;
}

void CIWebDoc::OpenOn(const std::string& path) {
    m_path = path;
    m_title = pv::FileNameText(pv::FileNamePart(path));
}

bool CKestroWebView::UsesWebView() {
#if PALVENOR_WEBVIEW
    // The web view must be compiled in, available at run time and not switched off.
    return !g_webSimpleView && wxWebView::IsBackendAvailable(wxWebViewBackendDefault);
#else
    return false;
#endif
}

// Affects views made afterwards; an existing view keeps the control its constructor chose.
void CKestroWebView::UseSimpleView(bool simple) {
    g_webSimpleView = simple;
    // The choice made again: the next page tells again which view shows it.
    g_webSimpleViewTold = false;
}

CKestroWebView::CKestroWebView(wxWindow* parent, CIWebDoc* doc) : wxPanel(parent, wxID_ANY), m_doc(doc) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
#if PALVENOR_WEBVIEW
    if (UsesWebView()) {
        m_web = wxWebView::New(this, wxID_ANY);
        // Every navigation, the page's own links included, passes the rule.
        m_web->Bind(wxEVT_WEBVIEW_NAVIGATING, [this](wxWebViewEvent& e) {
            // OnBeforeNavigate returns true to stop a navigation, which here becomes a veto.
            if (OnBeforeNavigate(e.GetURL().utf8_string())) e.Veto();
        });
        m_web->Bind(wxEVT_WEBVIEW_LOADED, [this](wxWebViewEvent& e) { m_current = e.GetURL().utf8_string(); });
        sizer->Add(m_web, 1, wxEXPAND);
    }
#endif
    // Exactly one of m_web and m_html is set from here on, and the other methods choose their path
    // by testing them.
    if (!m_web) {
        m_html = new WebHtmlWindow(this, this);
        // Never laid out smaller than its scroll bars: GTK refuses a scroll
        // bar a negative length when the window is squeezed.
        m_html->SetMinSize(wxSize(64, 64));
        sizer->Add(m_html, 1, wxEXPAND);
    }
    SetSizer(sizer);
    m_openChart = [](const std::string& symbol) { theApp.OpenChart(symbol, -1); };
    for (const char* folder : {g_config.GetDocumentsPath(), g_config.GetDataPath()})
        if (folder && *folder) m_ownFolders.push_back(folder);
    m_ownFolders.push_back(WebFolderOf(pv::ui::ToPath(wxStandardPaths::Get().GetExecutablePath())));
}

void CKestroWebView::OnInitialUpdate() {
    if (!m_doc) return;
    // The flag is set only when there is a status pane to write to, so without one the notice is
    // tried again with the next window.
    if (!g_webSimpleViewTold && !UsesWebView() && theApp.m_frame.setStatusPaneText) {
        g_webSimpleViewTold = true;
        theApp.m_frame.setStatusPaneText(StatusPane::kMessage,
                                         "HTML windows show pages in the simple HTML view (no web view here)",
                                         false);
    }
    Navigate(!m_doc->m_url.empty() ? m_doc->m_url : m_doc->m_path);
}

// The file path goes before the address, so a document opened from a file is judged by that file.
std::string CKestroWebView::OwnPage() const {
    if (!m_doc) return {};
    return m_doc->m_path.empty() ? m_doc->m_url : m_doc->m_path;
}

// Returns true when the navigation must not go on. A chart marker counts as handled: the chart
// opens and the page stays. Any other address is stopped only if it is refused both against the
// document's own page and against the page now shown.
bool CKestroWebView::OnBeforeNavigate(const std::string& url) {
    const std::string symbol = webpage::MarkerSymbol(url);
    if (!symbol.empty()) {
        if (m_openChart) m_openChart(symbol);
        return true;
    }
    const std::string own = OwnPage();
    return webpage::Classify(url, own, m_ownFolders, nullptr) == webpage::Nav::Refused &&
           webpage::Classify(url, m_current, m_ownFolders, nullptr) == webpage::Nav::Refused;
}

bool CKestroWebView::Navigate(const std::string& url) {
    // The empty test comes first because Show looks at the first character of the address.
    if (url.empty() || OnBeforeNavigate(url)) return false;
    return Show(url);
}

void CKestroWebView::FollowLink(const std::string& href) {
    if (!m_html) return;  // the web view follows its links itself
    // The marker is looked for in the link as written too ("KESTRO_IBM" in a
    // page is a chart link once resolved against the page's address).
    const std::string target = webpage::ResolveLink(m_current, href);
    if (target.empty()) return;
    // A target such as "#top" is a place in the page already shown, so the window scrolls to "top"
    // without loading anything.
    if (!target.empty() && target[0] == '#') {
        static_cast<WebHtmlWindow*>(m_html)->GoToAnchor(wxString::FromUTF8(target.substr(1)));
        return;
    }
    Navigate(target);
}

bool CKestroWebView::Show(const std::string& url) {
#if PALVENOR_WEBVIEW
    if (m_web) {
        // A path becomes a file address; the navigation event checks it again.
        m_web->LoadURL(pv::ui::FromPath(url[0] == '/' ? "file://" + url : url));
        // Set at once so that checks made during loading have an address; the loaded event
        // replaces it with the address finally reached.
        m_current = url;
        return true;
    }
#endif
    std::string path;
    const std::string own = OwnPage();
    webpage::Nav kind = webpage::Classify(url, own, m_ownFolders, &path);
    // Tries the same two base pages as OnBeforeNavigate, so an address allowed only by the current
    // page gets its kind and path here too.
    if (kind == webpage::Nav::Refused) kind = webpage::Classify(url, m_current, m_ownFolders, &path);
    if (kind == webpage::Nav::File) {
        // Read here and shown as HTML whatever the desktop's file types say.
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        wxString page = wxString::FromUTF8(bytes);
        // FromUTF8 returns an empty string for bytes that are not valid UTF-8; an empty result
        // from a file that has content therefore means another encoding, and the code page
        // conversion is used.
        if (page.empty() && !bytes.empty()) page = FromCp(bytes);
        // The address is the page's while it loads: its pictures are asked for against it.
        m_current = url[0] == '/' ? path : url;
        m_html->SetPage(page);
        return true;
    }
    if (kind != webpage::Nav::Web) return false;
    pv::net::HttpOptions options;
    // The request is made in line, so the caller waits for it; it is limited to 15 seconds and 8
    // << 20 = 8,388,608 bytes.
    options.timeoutMs = 15000;
    options.maxBodyBytes = 8 << 20;
    const pv::net::HttpResult reply = pv::net::DefaultHttpClient().Get(url, options);
    // A failed request still replaces the page with a short notice and records the address, but
    // returns false so that the caller can tell.
    if (pv::net::IsHttpFailure(reply.status)) {
        m_html->SetPage("<html><body><p>The page could not be loaded.</p></body></html>");
        m_current = url;
        return false;
    }
    wxString page = wxString::FromUTF8(reply.body);
    if (page.empty() && !reply.body.empty()) page = FromCp(reply.body);
    m_html->SetPage(page);
    m_current = url;
    return true;
}

std::string CKestroWebView::PageText() const {
#if PALVENOR_WEBVIEW
    if (m_web) return ToCp(m_web->GetPageText());
#endif
    return m_html ? ToCp(m_html->ToText()) : std::string();
}

CIWebFrame::CIWebFrame(pv::ui::MdiClient* client, std::unique_ptr<CIWebDoc> doc)
    : pv::ui::MdiChildFrame(client, FromCp(doc->m_title)), m_doc(std::move(doc)) {
    m_view = new CKestroWebView(GetBody(), m_doc.get());
    m_view->SetSize(GetBody()->GetClientSize());
}

// An empty path opens the address and title held in theApp, any other path opens that file. The
// result is null without a client or when the document cannot be set up.
CIWebFrame* OpenWebWindow(pv::ui::MdiClient* client, const std::string& path) {
    if (!client) return nullptr;
    auto doc = std::make_unique<CIWebDoc>();
    if (path.empty()) {
        if (!doc->OnNewDocument()) return nullptr;
    } else {
        doc->OpenOn(path);
    }
    auto* frame = new CIWebFrame(client, std::move(doc));
    frame->Activate();
    // The first page is loaded only after the frame exists and is active; the view's constructor
    // itself loads nothing.
    frame->View()->OnInitialUpdate();
    return frame;
}
