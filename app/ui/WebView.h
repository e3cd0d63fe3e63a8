#pragma once
// HTML windows (document template "HTML Doc"): the document CIWebDoc (the
// address it shows), the view CKestroWebView and the frame CIWebFrame, an
// overlapping child window of the main frame. A link whose target holds the
// symbol marker ("KESTRO_IBM") opens that symbol's chart and the page stays;
// the view goes only to web pages (http, https) and the program's own files.
// Pages show in the toolkit's web view when the program is built with its
// library (PALVENOR_WEBVIEW); otherwise, or when the simple view is asked
// for, in the toolkit's simple HTML view (no scripts, no style sheets).
#include "platform/ui/MdiClient.h"

#include <wx/panel.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class wxHtmlWindow;
class wxWebView;

class CIWebDoc {
public:
    // A new document: the address handed over in theApp.m_htmlUrl, titled
    // theApp.m_htmlTitle or else the address.
    bool OnNewDocument();
    // A document opened on a file or address (its URL stays empty).
    void OpenOn(const std::string& path);

    std::string m_url;
    std::string m_path;
    std::string m_title;
};

class CKestroWebView : public wxPanel {
public:
    CKestroWebView(wxWindow* parent, CIWebDoc* doc);

    // The first display: the document's URL, else its path.
    void OnInitialUpdate();
    // Goes to `url` when the rule allows it (a chart link opens its chart
    // instead); false when nothing was shown.
    bool Navigate(const std::string& url);
    // Before each navigation: true when it is cancelled (a chart link, or an
    // address outside the rule).
    bool OnBeforeNavigate(const std::string& url);

    // The address shown ("" before the first page).
    const std::string& CurrentUrl() const { return m_current; }
    // The page as plain text.
    std::string PageText() const;
    // The simple view (null when the web view shows the pages).
    wxHtmlWindow* Html() const { return m_html; }
    // Whether new views show pages in the toolkit's web view: built with it
    // and not told to use the simple view.
    static bool UsesWebView();
    // Makes new views use the simple view (tests, a display without the web
    // view's engine); the next view tells again which view shows the pages.
    static void UseSimpleView(bool simple);
    // A link of the shown page (resolved against its address) followed.
    void FollowLink(const std::string& href);

    // Opens a chart (theApp.OpenChart with id -1 unless replaced).
    std::function<void(const std::string& symbol)> m_openChart;
    // The folders whose files the view shows besides its own page (the
    // documents, data and program folders unless replaced).
    std::vector<std::string> m_ownFolders;

private:
    bool Show(const std::string& url);
    // The page the document was opened on (its path, else its URL).
    std::string OwnPage() const;
    CIWebDoc* m_doc;
    wxHtmlWindow* m_html = nullptr;
    wxWebView* m_web = nullptr;
    std::string m_current;
};

class CIWebFrame : public pv::ui::MdiChildFrame {
public:
    CIWebFrame(pv::ui::MdiClient* client, std::unique_ptr<CIWebDoc> doc);
    CIWebDoc& Doc() { return *m_doc; }
    CKestroWebView* View() const { return m_view; }

private:
    std::unique_ptr<CIWebDoc> m_doc;
    CKestroWebView* m_view = nullptr;
};

// The template's opener: an empty path makes a new document from the
// hand-over texts, anything else opens on that file or address.
CIWebFrame* OpenWebWindow(pv::ui::MdiClient* client, const std::string& path);
