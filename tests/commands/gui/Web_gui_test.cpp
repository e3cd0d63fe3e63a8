// The web windows in the running main frame against the stand-in, driven as
// a user drives them: an HTML window opens a report the program wrote and a
// click on its chart link opens the chart while the page stays; a web link
// is added in "Edit Browse Web Links" by the keys and the mouse and then
// follows the current symbol, and one moved up with the editor's arrow keeps
// its caption; a feedback report is sent from the status
// list, shown, and answered from the list's context menu; the user profile
// is edited and read back; without a browser a link is told the program's
// way. Pictures of each window for the documentation.
#include "tests/chartwnd/gui/ChartGuiSuite.h"
#include "tests/filterwnd/ModalWaits.h"
#include "tests/platform_base/support/TempDir.h"
#include "tests/ui/support/DialogChecks.h"
#include "tests/ui/support/RealInput.h"
#include "tests/ui/support/StandinSession.h"

#include "shell/StatusBarModel.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/IStatusBar.h"
#include "app/ui/MainFrameWeb.h"
#include "app/ui/StockProfile.h"
#include "app/ui/WebFeedback.h"
#include "app/ui/WebLinksDlg.h"
#include "app/ui/WebProfileDlg.h"
#include "app/ui/WebView.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/DocTemplates.h"
#include "commands/AppCommands.h"
#include "chartwnd/ChartFrameWnd.h"
#include "controls/ListBoxesWnd.h"
#include "platform/ui/DockHost.h"
#include "res/CommandIds.h"
#include "server/CallBuilder.h"

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/html/htmlcell.h>
#include <wx/html/htmlwin.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class WebGuiSuite : public chartwnd_gui::ChartGuiSuite {
protected:
    void SetUp() override {
        ChartGuiSuite::SetUp();
        // The simple view whatever the build: the web view's engine is slow
        // to start on a test display.
        CKestroWebView::UseSimpleView(true);
        // A new start has no current security yet (an earlier test's frame
        // went with its last chart's).
        theApp.m_currentSymbol = SYMBOL_REF();
        uitest::LogOnToStandin(*standin_);
        g_config.m_documentsPath = docs.Path() + "/";
        frame = chartwnd_gui::ShowMainFrame();
        ASSERT_NE(frame, nullptr);
        // The desktop's browser is not started: the addresses are kept.
        programOpenUrl = theApp.m_frame.openUrl;
        theApp.m_frame.openUrl = [this](const std::string& url) { opened.push_back(url); };
        uitest::KeysFollowPointer();
    }
    void TearDown() override {
        if (frame) {
            frame->Close(true);
            uitest::Pump();
        }
        theApp.m_server.Logoff();
        g_config.m_webLinks.clear();
        g_config.m_webLinkDelimiters.clear();
        g_config.m_webLinkText.clear();
        g_config.m_enableWebLink = 0;
        ChartGuiSuite::TearDown();
    }
    CIWebFrame* ActiveWebWindow() const {
        return dynamic_cast<CIWebFrame*>(frame->GetMdiClient()->GetActiveChild());
    }
    // Types into a text field as a user does: a click into it, the old text
    // selected and replaced.
    static void TypeInto(wxWindow* field, const std::string& text) {
        uitest::Click(field, wxPoint(std::min(12, field->GetSize().x / 2), field->GetSize().y / 2));
        uitest::PressKey('A', wxMOD_CONTROL);
        TypeMixed(text);
    }
    // Keys for letters (capitals with Shift), digits and blanks.
    static void TypeMixed(const std::string& text) {
        for (char c : text) {
            if (c >= 'A' && c <= 'Z')
                uitest::PressKey(c, wxMOD_SHIFT);
            else
                uitest::TypeText(std::string(1, c));
        }
    }
    // Adds a row to "Edit Browse Web Links" as a user does: the editor's New
    // button opens an entry row on the last row, the URL goes into its edit
    // and Return ends the entry; then a click chooses the new row (which
    // ends the next entry row that opened). False when a step took no
    // effect.
    static bool AddLinkByHand(CEditWebLinks* dlg, const std::string& url) {
        wxListCtrl* list = dlg->Editor()->GetListCtrl();
        const int before = static_cast<int>(dlg->Model().m_records.size());
        uitest::Click(dlg->Editor()->GetNewButton(), wxPoint(8, 8));
        wxRect entry;
        if (!list->GetItemRect(list->GetItemCount() - 1, entry)) return false;
        uitest::MovePointer(list, wxPoint(entry.x + 20, entry.y + entry.height / 2));
        wxTextCtrl* edit = nullptr;
        // the list's own edit, not a text field of the dialog
        auto inList = [list](wxWindow* w) {
            for (; w; w = w->GetParent())
                if (w == list) return true;
            return false;
        };
        if (!uitest::PumpUntil([&] {
                edit = dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus());
                return edit && inList(edit);
            }))
            return false;
        edit->ChangeValue(url);
        uitest::PressKey(WXK_RETURN);
        if (!uitest::PumpUntil([&] { return static_cast<int>(dlg->Model().m_records.size()) == before + 1; }))
            return false;
        wxRect row;
        if (!list->GetItemRect(before, row)) return false;
        uitest::Click(list, wxPoint(row.x + 20, row.y + row.height / 2));
        return uitest::PumpUntil([&] { return dlg->Model().m_shown == before; });
    }
    // The user's links as the server holds them now.
    static std::unique_ptr<CResultSet> ServerLinks() {
        std::string call = CallBuilder("lookup").Str("User Bookmarks").Text();
        return std::unique_ptr<CResultSet>(theApp.m_server.Query(call, kServerData));
    }
    // Adds a link shown as a status bar pane (not opened on browse) on the
    // server; its id.
    static int AddPaneLink(const std::string& caption, const std::string& url) {
        std::string add = CallBuilder("user_bookmark_set_properties")
                              .Null()
                              .Str(caption)
                              .Str(url)
                              .Str("n")
                              .Str("y")
                              .Str("~")
                              .Text();
        return theApp.m_server.Update(add, kServerData);
    }
    // Deletes a link a test made.
    static void DeleteServerLink(int id) {
        std::string remove = BuildCall("user_bookmark_delete", id);
        EXPECT_GE(theApp.m_server.Update(remove, kServerData), 0);
    }
    static void ClickCheck(wxWindow* dlg, int id) {
        wxWindow* box = dlg->FindWindow(id);
        ASSERT_NE(box, nullptr);
        uitest::Click(box, wxPoint(8, box->GetSize().y / 2));
    }
    pvtest::TempDir docs;
    CMainFrame* frame = nullptr;
    std::vector<std::string> opened;
    std::function<void(const std::string&)> programOpenUrl; // the program's own
};

// Counts the toolkit's error and warning messages (each would show its own
// box) while it is the active log.
class ToolkitErrors : public wxLog {
public:
    ToolkitErrors() : m_old(wxLog::SetActiveTarget(this)) {}
    ~ToolkitErrors() override { wxLog::SetActiveTarget(m_old); }
    int count = 0;

protected:
    void DoLogRecord(wxLogLevel level, const wxString&, const wxLogRecordInfo&) override {
        if (level <= wxLOG_Warning) ++count;
    }

private:
    wxLog* m_old;
};

// WhenModalLater, with the work kept alive while it runs: the waiting
// timer (which holds the callback) may go while the work pumps events.
template <typename T>
void WhenUp(std::function<void(T*)> work) {
    auto held = std::make_shared<std::function<void(T*)>>(std::move(work));
    WhenModalLater<T>([held](T* dlg) {
        const auto keep = held;
        (*keep)(dlg);
    });
}

// Edit > Web Links with `work` done in the dialog, then its OK; false when
// the work stopped at a failure.
bool EditLinksThenOk(CMainFrame* frame, const std::function<void(CEditWebLinks*)>& work) {
    bool done = false;
    WhenUp<CEditWebLinks>([&](CEditWebLinks* dlg) {
        work(dlg);
        if (::testing::Test::HasFatalFailure()) return;
        done = true;
        uitest::ClickButton(dlg, wxID_OK);
    });
    frame->Router().Execute(webids::kWebLinks);
    return done;
}

// The first terminal cell of a page that carries a link.
const wxHtmlCell* LinkCell(const wxHtmlCell* cell) {
    for (; cell; cell = cell->GetNext()) {
        if (cell->IsTerminalCell() && cell->GetLink()) return cell;
        if (const wxHtmlCell* inner = LinkCell(cell->GetFirstChild())) return inner;
    }
    return nullptr;
}

class WebWindowsPeer : public WebGuiSuite {};

TEST_F(WebWindowsPeer, AReportOpensAndItsChartLinkOpensTheChart) {
    const std::string report = docs / "Weekly Report.htm";
    std::ofstream(report) << "<html><head><title>Weekly</title></head><body>"
                             "<p><a href=\"KESTRO_ZEL\"><font size=\"+3\">ZEL</font></a> leads the week.</p>"
                             "<h3>Weekly Comparison</h3><table border=\"1\" cellpadding=\"3\">"
                             "<tr><th>Symbol</th><th>Change</th><th>Rank</th></tr>"
                             "<tr><td>ZEL</td><td>+4.20%</td><td>1</td></tr>"
                             "<tr><td>ABX</td><td>-1.05%</td><td>2</td></tr></table>"
                             "<p><a href=\"file:///etc/passwd\">elsewhere</a></p></body></html>";
    // A page the program wrote opens through the application's service.
    appcmd::DOC_OPEN_HOST host;
    ASSERT_EQ(appcmd::OpenHtmlUrl(report, host), appcmd::DocOpen::Opened);
    CIWebFrame* web = ActiveWebWindow();
    ASSERT_NE(web, nullptr);
    CKestroWebView* view = web->View();
    EXPECT_EQ(web->Doc().m_url, report);
    EXPECT_EQ(web->GetTitle().utf8_string(), report);  // no title handed over: the address
    EXPECT_NE(view->PageText().find("Weekly Comparison"), std::string::npos);
    EXPECT_FALSE(CKestroWebView::UsesWebView());
    // The status bar says which view shows the pages.
    EXPECT_NE(frame->GetIStatusBar()->GetPaneText(0).find("simple HTML view"), std::string::npos);
    web->SetNormalRect(wxRect(10, 10, 460, 300));
    uitest::Pump();
    uitest::Snapshot(web, "html-report");

    // The chart link: a click opens ZEL's chart, and the page stays.
    const wxHtmlCell* link = LinkCell(view->Html()->GetInternalRepresentation());
    ASSERT_NE(link, nullptr);
    const wxPoint at = link->GetAbsPos();
    int x = 0, y = 0;
    view->Html()->CalcScrolledPosition(at.x + link->GetWidth() / 2, at.y + link->GetHeight() / 2, &x, &y);
    uitest::Click(view->Html(), wxPoint(x, y));
    ASSERT_TRUE(uitest::PumpUntil([&] { return frame->GetTopChartSymbol() == "ZEL"; }, 10000));
    EXPECT_EQ(view->CurrentUrl(), report);
    EXPECT_NE(view->PageText().find("Weekly Comparison"), std::string::npos);

    // Addresses outside the rule are not shown.
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "/etc/hostname", "data:text/html,x"})
        EXPECT_FALSE(view->Navigate(refused)) << refused;
    EXPECT_EQ(view->CurrentUrl(), report);

    // An ".html" file opened as a document: its URL stays empty, its path is the file.
    const std::string page = docs / "page.html";
    std::ofstream(page) << "<html><body><p>Second page</p></body></html>";
    ASSERT_TRUE(g_docTemplates.OpenDocumentFile(page));
    CIWebFrame* second = ActiveWebWindow();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, web);
    EXPECT_TRUE(second->Doc().m_url.empty());
    EXPECT_EQ(second->Doc().m_path, page);
    EXPECT_EQ(second->GetTitle(), "page.html");
    EXPECT_NE(second->View()->PageText().find("Second page"), std::string::npos);
}

class WebLinksGuiPeer : public WebGuiSuite {};

TEST_F(WebLinksGuiPeer, ALinkIsAddedByHandAndFollowsTheCurrentSymbol) {
    const std::string url = "http://www.example.com/q?s=~ticker~&c=~cik~";
    ASSERT_TRUE(EditLinksThenOk(frame, [&](CEditWebLinks* dlg) {
        ASSERT_TRUE(AddLinkByHand(dlg, url));
        auto* caption = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(CEditWebLinks::kCaption));
        EXPECT_EQ(caption->GetValue(), "example.com");
        TypeInto(caption, "Example Quotes");
        ClickCheck(dlg, CEditWebLinks::kOnBrowse);
        ClickCheck(dlg, CEditWebLinks::kDisplay);
        if (!dynamic_cast<wxCheckBox*>(dlg->FindWindow(CEditWebLinks::kEnable))->GetValue())
            ClickCheck(dlg, CEditWebLinks::kEnable);
        uitest::PumpUntil([&] {
            return dynamic_cast<wxCheckBox*>(dlg->FindWindow(CEditWebLinks::kDisplay))->GetValue();
        });
        uitest::ExpectNothingClipped(dlg);
        uitest::Snapshot(dlg, "web-links");
    }));

    // On the server, in the browse links and as a status bar pane.
    std::unique_ptr<CResultSet> links = ServerLinks();
    ASSERT_TRUE(links);
    int found = -1;
    for (int r = 0; r < links->GetStoredRowCount(); ++r)
        if (links->GetField(r, "caption") == "Example Quotes") found = r;
    ASSERT_GE(found, 0);
    EXPECT_EQ(links->GetField(found, "url"), url);
    EXPECT_EQ(links->GetField(found, "on_browse"), "y");
    EXPECT_EQ(links->GetField(found, "display"), "y");
    EXPECT_EQ(g_config.m_enableWebLink, 1);
    ASSERT_FALSE(g_config.m_webLinks.empty());
    EXPECT_EQ(g_config.m_webLinks.back(), url);
    CIStatusBar* bar = frame->GetIStatusBar();
    int pane = -1;
    for (int i = 0; i < static_cast<int>(bar->PaneIds().size()); ++i)
        if (bar->GetPaneText(i) == "Example Quotes") pane = i;
    ASSERT_GE(pane, 0);

    // Browsing to a symbol opens the link with the chart's symbol and CIK
    // filled in.
    CChartView* view = chartwnd_gui::OpenChart(frame, "ZEL");
    ASSERT_NE(view, nullptr);
    CKestroBlock* record = view->GetDocument()->m_chart.GetSecurityRecord();
    ASSERT_NE(record, nullptr);
    ASSERT_FALSE(record->m_cik.empty());
    const std::string expanded = "http://www.example.com/q?s=ZEL&c=" + record->m_cik;
    ASSERT_TRUE(uitest::PumpUntil([&] {
        return std::find(opened.begin(), opened.end(), expanded) != opened.end();
    })) << (opened.empty() ? std::string("nothing opened") : "last opened " + opened.back());
    // A click on the pane opens it for the chart's symbol too.
    opened.clear();
    wxRect box;
    ASSERT_TRUE(bar->GetFieldRect(pane, box));
    uitest::Click(bar, wxPoint(box.x + box.width / 2, box.y + box.height / 2));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened.back(), expanded);
    // For a security without a CIK the pane leaves that field empty, where
    // the links opened for a new current security keep the placeholder.
    record->m_cik.clear();
    opened.clear();
    uitest::Click(bar, wxPoint(box.x + box.width / 2, box.y + box.height / 2));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened.back(), "http://www.example.com/q?s=ZEL&c=");

    int id = 0;
    ASSERT_TRUE(links->GetIntField(found, "bookmark_id", &id));
    DeleteServerLink(id);
}

TEST_F(WebLinksGuiPeer, WithoutAChartThePanesTakeTheStockProfilesSecurity) {
    // A link shown as a status bar pane, with all three placeholders.
    const int id = AddPaneLink("Profile Link", "https://links.example/?s=~ticker~&n=~company~&c=~cik~");
    ASSERT_GT(id, 0);
    CIStatusBar* bar = frame->GetIStatusBar();
    bar->RebuildPanes(0);
    int pane = -1, home = -1;
    for (int i = 0; i < static_cast<int>(bar->PaneIds().size()); ++i) {
        if (bar->GetPaneText(i) == "Profile Link") pane = i;
        if (bar->PaneIds()[static_cast<std::size_t>(i)] == StatusPane::kHomepage) home = i;
    }
    ASSERT_GE(pane, 0);
    ASSERT_GE(home, 0);
    // A click on a pane; false when it opened nothing.
    auto click = [&](int index) {
        opened.clear();
        wxRect box;
        if (!bar->GetFieldRect(index, box)) return false;
        uitest::Click(bar, wxPoint(box.x + box.width / 2, box.y + box.height / 2));
        return uitest::PumpUntil([&] { return !opened.empty(); });
    };

    // The stock profile takes the security of a chart that then closes.
    frame->Docks().ShowBar(ids::kBarStockProfile, true);
    CStockProfile* profile = GetStockProfile(*frame);
    ASSERT_NE(profile, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return profile->IsShownOnScreen(); }));
    CChartView* view = chartwnd_gui::OpenChart(frame, "ZEL");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] {
        return profile->Loader().Symbol() == "ZEL" && profile->Loader().RecordLoaded() &&
               !profile->Loader().Website().empty();
    }));
    const std::string cik = profile->Loader().Record().m_cik;
    ASSERT_FALSE(cik.empty());
    frame->GetTopChartFrame()->Close(true);
    ASSERT_TRUE(uitest::PumpUntil([&] { return frame->GetTopChartFrame() == nullptr; }));

    // The link pane fills in the profile's symbol, company name and CIK.
    ASSERT_TRUE(click(pane));
    const std::string prefix = "https://links.example/?s=ZEL&n=", suffix = "&c=" + cik;
    const std::string& address = opened.back();
    ASSERT_GT(address.size(), prefix.size() + suffix.size()) << address;
    EXPECT_EQ(address.substr(0, prefix.size()), prefix);
    EXPECT_EQ(address.substr(address.size() - suffix.size()), suffix);
    const std::string company = address.substr(prefix.size(), address.size() - prefix.size() - suffix.size());
    EXPECT_EQ(company.find_first_of(" &~"), std::string::npos) << company;
    // The homepage pane opens the company's website as a web address.
    ASSERT_TRUE(click(home));
    EXPECT_EQ(opened.back(), "http://" + profile->Loader().Website());

    DeleteServerLink(id);
}

TEST_F(WebLinksGuiPeer, CancelSendsNothing) {
    g_config.m_webLinks = {"http://kept.example/"};
    standin_->ClearLog();
    WhenUp<CEditWebLinks>([&](CEditWebLinks* dlg) {
        uitest::Click(dlg->Editor()->GetDelButton(), wxPoint(8, 8));
        uitest::ClickButton(dlg, wxID_CANCEL);
    });
    frame->Router().Execute(webids::kWebLinks);
    for (const std::string& sent : uitest::CallTexts(*standin_)) EXPECT_EQ(sent.find("user_bookmark"), std::string::npos) << sent;
    EXPECT_EQ(g_config.m_webLinks, std::vector<std::string>{"http://kept.example/"});
}

// A link added by hand and moved up with the editor's arrow: its record
// moves with its row, so OK stores the typed address under its own caption
// and the link it passed keeps its address and caption.
TEST_F(WebLinksGuiPeer, AMovedRowTakesItsLinkAlong) {
    const std::string url = "http://www.moved.org/q?s=~ticker~";
    std::string passedUrl, passedCaption;
    ASSERT_TRUE(EditLinksThenOk(frame, [&](CEditWebLinks* dlg) {
        const int before = static_cast<int>(dlg->Model().m_records.size());
        ASSERT_GE(before, 1);
        passedUrl = dlg->Model().m_records.back().url;
        passedCaption = dlg->Model().m_records.back().caption;
        ASSERT_TRUE(AddLinkByHand(dlg, url));
        uitest::Click(dlg->Editor()->GetUpButton(), wxPoint(8, 8));
        wxListCtrl* list = dlg->Editor()->GetListCtrl();
        ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetItemText(before - 1) == url; }));
        // The fields show the moved row's record.
        ASSERT_TRUE(uitest::PumpUntil([&] { return dlg->Model().m_shown == before - 1; }));
        auto* caption = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(CEditWebLinks::kCaption));
        EXPECT_EQ(caption->GetValue(), "moved.org");
    }));

    std::unique_ptr<CResultSet> links = ServerLinks();
    ASSERT_TRUE(links);
    int added = -1, passed = 0;
    for (int r = 0; r < links->GetStoredRowCount(); ++r) {
        if (links->GetField(r, "url") == url) added = r;
        if (links->GetField(r, "url") == passedUrl) {
            ++passed;
            EXPECT_EQ(links->GetField(r, "caption"), passedCaption);
        }
    }
    ASSERT_GE(added, 0);
    EXPECT_EQ(links->GetField(added, "caption"), "moved.org");
    EXPECT_EQ(passed, 1);
    int id = 0;
    ASSERT_TRUE(links->GetIntField(added, "bookmark_id", &id));
    DeleteServerLink(id);
}

// Without a browser on the machine, a click on a link pane is told through
// the program's own message (which an unattended run prints and answers),
// never by a box of the toolkit's.
TEST_F(WebLinksGuiPeer, WithoutABrowserTheProgramSaysSo) {
    const int id = AddPaneLink("Lone Link", "https://links.example/?s=~ticker~");
    ASSERT_GT(id, 0);
    ASSERT_NE(chartwnd_gui::OpenChart(frame, "ZEL"), nullptr);
    CIStatusBar* bar = frame->GetIStatusBar();
    bar->RebuildPanes(0);
    int pane = -1;
    for (int i = 0; i < static_cast<int>(bar->PaneIds().size()); ++i)
        if (bar->GetPaneText(i) == "Lone Link") pane = i;
    ASSERT_GE(pane, 0);
    wxRect box;
    ASSERT_TRUE(bar->GetFieldRect(pane, box));

    // No opener anywhere: no program on the path, and the test's stand-in
    // browser taken from the desktop's defaults while the test runs (the
    // desktop notices the change at its next turn).
    const pvtest::TempDir nothing;
    const pvtest::EnvVar path("PATH", nothing.Path().c_str()), browser("BROWSER", nullptr);
    const std::string defaults = std::string(std::getenv("XDG_CONFIG_HOME")) + "/mimeapps.list";
    const std::string entry =
        std::string(std::getenv("XDG_DATA_HOME")) + "/applications/pvtest-browser.desktop";
    struct SetAside {
        std::string from, to;
        SetAside(std::string f, std::string t) : from(std::move(f)), to(std::move(t)) {
            std::rename(from.c_str(), to.c_str());
        }
        ~SetAside() { std::rename(to.c_str(), from.c_str()); }
    } asideDefaults(defaults, nothing / "mimeapps.list"), asideEntry(entry, nothing / "browser.desktop");
    uitest::PumpUntil([] { return false; }, 1000);
    theApp.m_frame.openUrl = programOpenUrl;
    quiet.shown.clear();
    {
        ToolkitErrors errors;
        uitest::Click(bar, wxPoint(box.x + box.width / 2, box.y + box.height / 2));
        EXPECT_TRUE(uitest::PumpUntil([&] { return !quiet.shown.empty(); }, 10000));
        uitest::Pump(5);
        EXPECT_EQ(errors.count, 0);
    }
    ASSERT_EQ(quiet.shown.size(), 1u);
    EXPECT_EQ(quiet.shown[0], "No web browser could be started for https://links.example/?s=ZEL.");

    DeleteServerLink(id);
}

class FeedbackGuiPeer : public WebGuiSuite {};

TEST_F(FeedbackGuiPeer, AReportIsSentListedAndAnswered) {
    frame->Router().Execute(webids::kViewFeedback);
    CViewFeedback* list = g_pViewFeedback;
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->IsShown(); }));
    wxListCtrl* rows = list->List();
    const int before = rows->GetItemCount();

    // "Add Item": a report typed into "Send Feedback".
    WhenUp<CFeedBackDlg>([&](CFeedBackDlg* dlg) {
        auto* topic = dynamic_cast<wxChoice*>(dlg->FindWindow(CFeedBackDlg::kTopic));
        EXPECT_GT(topic->GetCount(), 1u);
        EXPECT_EQ(dynamic_cast<wxChoice*>(dlg->FindWindow(CFeedBackDlg::kPriority))->GetStringSelection(), "Medium");
        TypeInto(dlg->FindWindow(CFeedBackDlg::kSymbol), "ZEL");
        TypeInto(dlg->FindWindow(CFeedBackDlg::kComment), "The May bar is wrong");
        uitest::ExpectNothingClipped(dlg);
        uitest::Snapshot(dlg, "feedback-send");
        uitest::ClickButton(dlg, wxID_OK);
    });
    uitest::ClickButton(list, CViewFeedback::kAddItem);
    ASSERT_TRUE(uitest::PumpUntil([&] { return rows->GetItemCount() == before + 1; }, 8000));
    // The columns of the reply (a list that opened without reports takes them
    // now): ID is not shown, the date comes first.
    ASSERT_EQ(rows->GetColumnCount(), 6);
    wxListItem first;
    first.SetMask(wxLIST_MASK_TEXT);
    ASSERT_TRUE(rows->GetColumn(0, first));
    EXPECT_EQ(first.GetText(), "date");

    // A click on the new report shows its comment.
    wxRect row;
    ASSERT_TRUE(rows->GetItemRect(before, row));
    const wxPoint at(row.x + 20, row.y + row.height / 2);
    uitest::Click(rows, at);
    auto* comment = dynamic_cast<wxTextCtrl*>(list->FindWindow(CViewFeedback::kComment));
    ASSERT_TRUE(uitest::PumpUntil([&] { return comment->GetValue() == "The May bar is wrong"; }));

    // "Respond" from the list's menu: the answer goes to the server.
    bool answered = false;
    WhenUp<CResponseDlg>([&](CResponseDlg* dlg) {
        EXPECT_EQ(dynamic_cast<wxChoice*>(dlg->FindWindow(CResponseDlg::kStatus))->GetSelection(), 0);  // Open
        TypeInto(dlg->FindWindow(CResponseDlg::kResponse), "Fixed in the next update");
        dynamic_cast<wxChoice*>(dlg->FindWindow(CResponseDlg::kStatus))->SetSelection(3);
        dynamic_cast<wxChoice*>(dlg->FindWindow(CResponseDlg::kAssignee))->SetSelection(2);
        uitest::ExpectNothingClipped(dlg);
        uitest::Snapshot(dlg, "feedback-response");
        answered = true;
        uitest::ClickButton(dlg, wxID_OK);
    });
    ASSERT_TRUE(uitest::InsidePopup([&] { uitest::Click(rows, at, wxMOUSE_BTN_RIGHT); },
                                    [&](wxMenu& menu) {
                                        EXPECT_NE(menu.FindItem(CViewFeedback::kRespond), nullptr);
                                        uitest::Pump(2);
                                        uitest::PressKey(WXK_DOWN);
                                        uitest::PressKey(WXK_RETURN);
                                        return false;
                                    }));
    ASSERT_TRUE(uitest::PumpUntil([&] { return answered; }, 8000));
    ASSERT_TRUE(uitest::PumpUntil([&] {
        return rows->GetItemCount() == before + 1 && rows->GetItemText(before, 2) == "Resolved";
    }, 8000));
    bool sent = false;
    for (const std::string& call : uitest::CallTexts(*standin_))
        if (call.find("bug_list_response(") != std::string::npos && call.find(",104,'RESOLVED')") != std::string::npos)
            sent = true;
    EXPECT_TRUE(sent);
    uitest::Click(rows, at);
    auto* response = dynamic_cast<wxTextCtrl*>(list->FindWindow(CViewFeedback::kResponse));
    ASSERT_TRUE(uitest::PumpUntil([&] { return response->GetValue() == "Fixed in the next update"; }));
    list->SetSize(700, 380);
    uitest::Pump();
    uitest::Snapshot(list, "feedback-status");

    // View Feedback Status again: one list window, the new one.
    frame->Router().Execute(webids::kViewFeedback);
    EXPECT_NE(g_pViewFeedback, nullptr);
    EXPECT_NE(g_pViewFeedback, list);
    int shown = 0;
    uitest::Pump();
    for (wxWindow* top : wxTopLevelWindows)
        if (dynamic_cast<CViewFeedback*>(top) && !top->IsBeingDeleted()) ++shown;
    EXPECT_EQ(shown, 1);
}

class UserProfileGuiPeer : public WebGuiSuite {};

TEST_F(UserProfileGuiPeer, TheProfileIsEditedAndReadBack) {
    std::string before;
    WhenUp<CEditProfileDlg>([&](CEditProfileDlg* dlg) {
        before = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(CEditProfileDlg::kEmail))->GetValue().utf8_string();
        TypeInto(dlg->FindWindow(CEditProfileDlg::kFullName), "Pat Demo");
        TypeInto(dlg->FindWindow(CEditProfileDlg::kPhone), "555 0100");
        auto* im = dynamic_cast<wxComboBox*>(dlg->FindWindow(CEditProfileDlg::kImType));
        EXPECT_EQ(im->GetCount(), 4u);
        TypeInto(im, "YAHOO");
        uitest::ExpectNothingClipped(dlg);
        uitest::Snapshot(dlg, "user-profile");
        uitest::ClickButton(dlg, wxID_OK);
    });
    frame->Router().Execute(webids::kUserProfile);
    EXPECT_FALSE(before.empty());  // the server's address came into the field
    std::string call = userprofile::ProfileViewCall(theApp.m_server.m_workstationId);
    std::unique_ptr<CResultSet> reply(theApp.m_server.QueryKind(call, kServerLogon));
    ASSERT_TRUE(reply);
    const userprofile::USER_PROFILE read = userprofile::ProfileFromReply(*reply);
    EXPECT_EQ(read.fullName, "Pat Demo");
    EXPECT_EQ(read.phone, "555 0100");
    EXPECT_EQ(read.imType, "YHOO");
    EXPECT_EQ(read.email, before);
}

} // namespace
