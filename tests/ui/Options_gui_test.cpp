// Tools > Options, Edit File Lists, the quick buttons and Edit Chart Time
// Frames in the running main frame: the sheet opens from the menu on
// General, a change clicked on a page is written by OK and is there after a
// restart, Cancel changes nothing, a quick button runs its recipe against the
// stand-in, and pictures of every page and dialog.
#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "shell/OptionsCore.h"
#include "shell/QuickButtons.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/MainFrame.h"
#include "app/ui/OptionsDialogs.h"
#include "app/ui/OptionsSheet.h"
#include "app/ui/StockProfile.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameWnd.h"
#include "data/ViewBars.h"
#include "platform/ui/DockHost.h"
#include "reports/ReportFormat.h"
#include "reportwnd/ReportWnd.h"
#include "res/CommandIds.h"
#include "support/DialogChecks.h"
#include "support/FileChooserDrive.h"
#include "support/OpenFrame.h"
#include "support/RealInput.h"
#include "support/StandinSession.h"
#include "support/WxTestEnv.h"
#include "support/ChartFrameSuite.h"
#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <sys/stat.h>

namespace {

// Drives the dialog titled `title` once it shows, one step a tick (so the
// input of a step arrives before the next looks): `step` gets the dialog and
// the step number and returns true when it is done (it has clicked the
// button that closes the dialog, or given up). A dialog still open six
// seconds after that fails the test and is ended with Cancel: a lost click
// would otherwise leave its modal loop running until CTest's time-out.
class DialogDriver : public wxTimer {
public:
    DialogDriver(std::string title, std::function<bool(wxDialog*, int)> step)
        : m_title(std::move(title)), m_step(std::move(step)) {
        Start(60);
    }
    void Notify() override {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsShown() && d->GetTitle() == m_title) {
                seen = true;
                if (m_doneAt < 0) {
                    if (m_step(d, m_count)) m_doneAt = m_count;
                } else if (m_count - m_doneAt > 100) {
                    ADD_FAILURE() << "\"" << m_title << "\" stays open after its last step";
                    if (d->IsModal()) d->EndModal(wxID_CANCEL);
                    Stop();
                }
                ++m_count;
                return;
            }
        if (m_doneAt >= 0) Stop();
    }
    bool seen = false;

private:
    std::string m_title;
    std::function<bool(wxDialog*, int)> m_step;
    int m_count = 0, m_doneAt = -1;
};

int TabOf(wxDialog* sheet, const char* caption) {
    wxBookCtrlBase* book = static_cast<wxPropertySheetDialog*>(sheet)->GetBookCtrl();
    for (size_t i = 0; i < book->GetPageCount(); ++i)
        if (book->GetPageText(i) == caption) return static_cast<int>(i);
    return -1;
}

wxWindow* ShowTab(wxDialog* sheet, const char* caption) {
    wxBookCtrlBase* book = static_cast<wxPropertySheetDialog*>(sheet)->GetBookCtrl();
    const int tab = TabOf(sheet, caption);
    if (tab < 0) return nullptr;
    book->SetSelection(static_cast<size_t>(tab));
    return book->GetPage(static_cast<size_t>(tab));
}

bool Checked(wxWindow* page, int id) {
    auto* c = dynamic_cast<wxCheckBox*>(page->FindWindow(id));
    return c && c->GetValue();
}

// Clicks the control `id` of `page` once it shows where the sheet placed it,
// as a user clicks what the screen shows: a page just selected is laid out
// at the toolkit's next pass, and a click before that lands elsewhere.
// False while it does not show there yet.
bool ClickPlaced(wxWindow* page, int id) {
    wxWindow* w = page ? page->FindWindow(id) : nullptr;
    if (!w || !w->IsShownOnScreen() || !uitest::WaitPlaced(w, 0)) return false;
    uitest::ClickButton(page, id);
    return true;
}

// Tools > Options through the menu bar's keys, over the frame.
void OpenOptionsByKeys(CMainFrame* frame) {
    uitest::KeysFollowPointer();
    uitest::MovePointer(frame, wxPoint(frame->GetClientSize().x / 2, frame->GetClientSize().y / 2));
    uitest::PressKey('T', wxMOD_ALT);
    uitest::Pump(5);
    uitest::PressKey('O');
}

// A COLORREF (0x00BBGGRR) as a colour.
wxColour RefColour(uint32_t ref) {
    return wxColour(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}

// The display's colour chooser (GTK's colour selection, behind
// wxColourDialog) once it shows: a colour name typed into its "Color name"
// field and Enter, then a click on its Select button.
class ColourChooserDriver : public wxTimer {
public:
    explicit ColourChooserDriver(std::string name) : m_name(std::move(name)) { Start(80); }
    void Notify() override {
        GtkWidget* dialog = nullptr;
        GList* windows = gtk_window_list_toplevels();
        for (GList* l = windows; l && !dialog; l = l->next)
            if (std::string(G_OBJECT_TYPE_NAME(l->data)) == "GtkColorSelectionDialog" &&
                gtk_widget_get_mapped(GTK_WIDGET(l->data)))
                dialog = GTK_WIDGET(l->data);
        g_list_free(windows);
        if (!dialog) {
            if (m_step > 0) {
                done = true;
                Stop();
            }
            return;
        }
        if (++m_ticks < 3) return;
        GtkWidget* target = nullptr;
        if (m_step == 0) {
            gtk_container_forall(GTK_CONTAINER(dialog), FindNameField, &target);
        } else {
            g_object_get(dialog, "ok-button", &target, nullptr);
            if (target) g_object_unref(target);
        }
        if (!target) return;
        int x = 0, y = 0, dx = 0, dy = 0;
        gdk_window_get_origin(gtk_widget_get_window(dialog), &x, &y);
        gtk_widget_translate_coordinates(target, dialog, gtk_widget_get_allocated_width(target) / 2,
                                         gtk_widget_get_allocated_height(target) / 2, &dx, &dy);
        wxUIActionSimulator sim;
        sim.MouseMove(x + dx, y + dy);
        uitest::Pump(2);
        if (m_step == 0) {
            sim.MouseClick();
            uitest::PressKey('A', wxMOD_CONTROL);
            uitest::TypeText(m_name);
            uitest::PressKey(WXK_RETURN);
        } else if (m_step == 1) {
            sim.MouseClick();
        } else if (m_step == 150) { // twelve seconds on
            ADD_FAILURE() << "Select clicked, the colour chooser stays";
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        }
        ++m_step;
    }
    bool done = false;

private:
    // The "Color name" field: the entry that is not a number field.
    static void FindNameField(GtkWidget* w, gpointer out) {
        auto** found = static_cast<GtkWidget**>(out);
        if (*found) return;
        if (GTK_IS_ENTRY(w) && !GTK_IS_SPIN_BUTTON(w) && gtk_widget_get_mapped(w)) {
            *found = w;
            return;
        }
        if (GTK_IS_CONTAINER(w)) gtk_container_forall(GTK_CONTAINER(w), FindNameField, out);
    }
    std::string m_name;
    int m_step = 0;
    int m_ticks = 0;
};

} // namespace

TEST(OptionsGui, ToolsOptionsOpensOnGeneralAndOkKeepsTheChangesAfterARestart) {
    uitest::ScratchProfile profile;
    const int grid = g_config.GetChartOption(2);
    {
        uitest::OpenFrame f;
        ASSERT_TRUE(f.ok);
        STATUS_BAR_OPTIONS before;
        f->GetStatusBarOptions(&before);
        ASSERT_EQ(before.switches.listPos, 0);
        int startTab = -1;
        bool done = false;
        wxWindow* chart = nullptr;
        wxWindow* status = nullptr;
        int phase = 0;
        bool clicked = false;
        DialogDriver driver("Options", [&](wxDialog* sheet, int step) {
            if (phase == 0) {
                startTab = static_cast<wxPropertySheetDialog*>(sheet)->GetBookCtrl()->GetSelection();
                chart = ShowTab(sheet, "Chart");
                phase = 1;
            } else if (phase == 1) { // "Horizontal Grid Lines"
                if (Checked(chart, 1552) != (grid != 0)) {
                    status = ShowTab(sheet, "Status Bar");
                    phase = 2;
                    clicked = false;
                } else if (!clicked) {
                    clicked = ClickPlaced(chart, 1552);
                }
            } else if (phase == 2) { // "Show List Position"
                if (Checked(status, 1714)) {
                    uitest::ClickButton(sheet, wxID_OK);
                    done = true;
                    return true;
                }
                if (!clicked) clicked = ClickPlaced(status, 1714);
            }
            return step > 200;
        });
        OpenOptionsByKeys(f.frame);
        ASSERT_TRUE(uitest::PumpUntil([&] { return done && !uitest::ModalWindowShows(); }, 20000));
        EXPECT_EQ(startTab, 0);
        uitest::PumpUntil([&] { return g_config.GetChartOption(2) != grid; }, 3000);
        EXPECT_NE(g_config.GetChartOption(2), grid);
        STATUS_BAR_OPTIONS after;
        f->GetStatusBarOptions(&after);
        EXPECT_EQ(after.switches.listPos, 1);
        EXPECT_EQ(g_config.GetProfileInt("Status Bar", "List Pos", 0), 1);
    }
    profile.Reload();
    EXPECT_NE(g_config.GetChartOption(2), grid);
    uitest::OpenFrame again;
    ASSERT_TRUE(again.ok);
    STATUS_BAR_OPTIONS restarted;
    again->GetStatusBarOptions(&restarted);
    EXPECT_EQ(restarted.switches.listPos, 1);
}

// A colour chosen with the Chart page's "Up" well (its press opens the
// display's colour chooser) is what OK writes, and it is there after a
// restart.
TEST(OptionsGui, AColourChosenInAWellIsKeptByOkAfterARestart) {
    uitest::ScratchProfile profile;
    const wxColour before = RefColour(g_config.m_upColor);
    const wxColour steelBlue(70, 130, 180);
    std::unique_ptr<ColourChooserDriver> chooser;
    {
        uitest::OpenFrame f;
        ASSERT_TRUE(f.ok);
        bool done = false;
        wxWindow* chart = nullptr;
        int phase = 0;
        DialogDriver driver("Options", [&](wxDialog* sheet, int step) {
            if (phase == 0) {
                chart = ShowTab(sheet, "Chart");
                phase = 1;
            } else if (phase == 1 && chart && chart->FindWindow(1750) &&
                       chart->FindWindow(1750)->IsShownOnScreen()) {
                chooser = std::make_unique<ColourChooserDriver>("steelblue");
                uitest::ClickButton(chart, 1750);
                phase = 2;
            } else if (phase == 2 && chooser->done) {
                uitest::ClickButton(sheet, wxID_OK);
                done = true;
                return true;
            }
            return step > 300;
        });
        OpenOptionsByKeys(f.frame);
        ASSERT_TRUE(uitest::PumpUntil([&] { return done && !uitest::ModalWindowShows(); }, 30000));
        ASSERT_NE(before, steelBlue);
        EXPECT_EQ(RefColour(g_config.m_upColor), steelBlue);
    }
    profile.Reload();
    EXPECT_EQ(RefColour(g_config.m_upColor), steelBlue);
}

// "Show Srv Msgs" ticked and OK: the stock profile shows its "Srv Msgs" tab
// at once, and again after a restart.
TEST(OptionsGui, ShowSrvMsgsAddsTheProfilesTabAtOnce) {
    uitest::ScratchProfile profile;
    {
        uitest::OpenFrame f;
        ASSERT_TRUE(f.ok);
        CStockProfile* bar = GetStockProfile(*f.frame);
        ASSERT_NE(bar, nullptr);
        ASSERT_LT(bar->TabIndex(profile::Tab::ServerMessages), 0);
        bool done = false;
        bool clicked = false;
        DialogDriver driver("Options", [&](wxDialog* sheet, int step) {
            wxWindow* general = ShowTab(sheet, "General");
            if (Checked(general, 2072)) {
                uitest::ClickButton(sheet, wxID_OK);
                done = true;
                return true;
            }
            if (!clicked) clicked = ClickPlaced(general, 2072);
            return step > 200;
        });
        OpenOptionsByKeys(f.frame);
        ASSERT_TRUE(uitest::PumpUntil([&] { return done && !uitest::ModalWindowShows(); }, 20000));
        EXPECT_TRUE(
            uitest::PumpUntil([&] { return bar->TabIndex(profile::Tab::ServerMessages) >= 0; }, 3000));
    }
    profile.Reload();
    uitest::OpenFrame again;
    ASSERT_TRUE(again.ok);
    EXPECT_GE(GetStockProfile(*again.frame)->TabIndex(profile::Tab::ServerMessages), 0);
    GetStockProfile(*again.frame)->ShowServerMessagesTab(0);
}

TEST(OptionsGui, CancelStoresNothing) {
    uitest::ScratchProfile profile;
    uitest::OpenFrame f;
    ASSERT_TRUE(f.ok);
    const int mode = g_config.GetLoadSaveMode();
    wxWindow* monitors = nullptr;
    bool clicked = false;
    DialogDriver driver("Options", [&](wxDialog* sheet, int step) {
        if (step == 0) {
            monitors = ShowTab(sheet, "Monitors");
            return false;
        }
        if (!clicked) {
            clicked = ClickPlaced(monitors, 1365); // "Manual Load/Save Monitors"
            return false;
        }
        auto* manual = dynamic_cast<wxRadioButton*>(monitors->FindWindow(1365));
        if (!manual->GetValue() && step < 200) return false;
        EXPECT_TRUE(manual->GetValue()) << "the click on \"Manual Load/Save Monitors\" took no effect";
        uitest::ClickButton(sheet, wxID_CANCEL);
        return true;
    });
    f->Router().Execute(32974);
    uitest::PumpUntil([] { return !uitest::ModalWindowShows(); });
    EXPECT_TRUE(driver.seen);
    EXPECT_EQ(g_config.GetLoadSaveMode(), mode);
    EXPECT_EQ(g_config.GetProfileString("Quote Monitors", "Load/Save Mode", "<absent>"), "<absent>");
}

// General's "..." beside a download folder that does not exist ("zz"
// typed): the folder chooser opens in a folder that exists, and a folder
// typed into its location field is taken without a toolkit critical. Given
// the missing folder, the chooser opened on its "Recent" list, where the
// typed location made GTK send events to a completion list it never showed.
TEST(OptionsGui, AFolderTypedIntoTheDownloadFolderChooserIsTaken) {
    uitest::ScratchProfile profile;
    pvtest::TempDir dir;
    const std::string chosen = dir / "chosen";
    ASSERT_EQ(::mkdir(chosen.c_str(), 0700), 0);
    uitest::OpenFrame f;
    ASSERT_TRUE(f.ok);
    uitest::FileChooserDriver chooser(chosen + "/");
    int phase = 0, typedAt = 0;
    bool done = false;
    wxString taken;
    DialogDriver driver("Options", [&](wxDialog* sheet, int step) {
        wxWindow* general = ShowTab(sheet, "General");
        auto* field = general ? dynamic_cast<wxTextCtrl*>(general->FindWindow(2115)) : nullptr;
        if (!field) return step > 100;
        if (phase == 0) { // "zz" typed over the field's text
            if (field->GetValue() == "zz") {
                uitest::ClickButton(general, 2116);
                phase = 1;
            } else if (typedAt == 0 || step - typedAt >= 10) {
                uitest::Click(field, wxPoint(field->GetClientSize().x / 2, field->GetClientSize().y / 2));
                uitest::PressKey('A', wxMOD_CONTROL);
                uitest::TypeText("zz");
                typedAt = step;
            }
            return step > 200;
        }
        if (!chooser.done) return step > 600;
        taken = field->GetValue();
        uitest::ClickButton(sheet, wxID_CANCEL);
        done = true;
        return true;
    });
    f->Router().Execute(32974);
    ASSERT_TRUE(uitest::PumpUntil([&] { return done && !uitest::ModalWindowShows(); }, 60000));
    EXPECT_TRUE(chooser.seen);
    EXPECT_EQ(taken, wxString::FromUTF8(chosen.c_str()));
}

// Edit > Time Frames: Weekly chosen with the keys, a count typed, OK stores
// it in the table and the settings.
TEST(TimeFramesGui, TimeFramesKeepTheirCountsAfterOk) {
    uitest::ScratchProfile profile;
    uitest::OpenFrame f;
    ASSERT_TRUE(f.ok);
    bool shownDaily = false;
    int phase = 0;
    DialogDriver driver("Edit Chart Time Frames", [&](wxDialog* dlg, int step) {
        auto* interval = dynamic_cast<wxChoice*>(dlg->FindWindow(1318));
        auto* first = dynamic_cast<wxSpinCtrl*>(dlg->FindWindow(1329));
        auto* units = dynamic_cast<wxStaticText*>(dlg->FindWindow(1338));
        if (step > 200) {
            ADD_FAILURE() << "phase " << phase << ": the keys took no effect, keys at " << uitest::KeyFocus();
            return true;
        }
        // The keys go to the dialog under the pointer, into the window with
        // the focus: Down over the interval chooses the next one, Weekly.
        if (phase == 0) {
            if (!uitest::WaitPlaced(interval, 0)) return false;
            shownDaily = first->GetValue() == 1300 && interval->GetSelection() == 0;
            uitest::KeysFollowPointer();
            interval->SetFocus();
            uitest::MovePointer(dlg, wxPoint(dlg->GetClientSize().x / 2, 4));
            uitest::PressKey(WXK_DOWN);
            phase = 1;
        } else if (phase == 1 && units->GetLabel() == "Units: Weeks") {
            EXPECT_EQ(interval->GetSelection(), 1);
            EXPECT_FALSE(dlg->FindWindow(1330)->IsShown());
            // the first count typed over what it shows
            first->SetFocus();
            uitest::PressKey('A', wxMOD_CONTROL);
            uitest::TypeText("700");
            phase = 2;
        } else if (phase == 2 && first->GetValue() == 700) {
            uitest::ClickButton(dlg, wxID_OK);
            return true;
        }
        return false;
    });
    f->Router().Execute(32937);
    uitest::PumpUntil([] { return !uitest::ModalWindowShows(); });
    EXPECT_TRUE(shownDaily);
    EXPECT_EQ(g_config.GetProfileInt("Time Frames", "Weekly 4", 0), 700);
}

// Every page of both sheets and the two dialogs: nothing clipped, and their
// pictures.
TEST(OptionsPicturesGui, PicturesOfEveryPageAndDialog) {
    uitest::ScratchProfile profile;
    uitest::OpenFrame f;
    ASSERT_TRUE(f.ok);
    {
        STATUS_BAR_OPTIONS status;
        f->GetStatusBarOptions(&status);
        OPTIONS_PAGES pages = LoadOptionsPages(g_config, theApp.m_server, status);
        OPTIONS_SHEET_SERVICES services;
        services.snapshotLink = "http://upload.example/000042/myscreen.html";
        COptions sheet(f.frame, pages, services);
        sheet.Show();
        // The alerts board's Alarm Notify page is tab 4.
        const char* names[] = {"options-general", "options-chart", "options-monitors", "options-report",
                               "options-alarm-notify", "options-pnf", "options-status-bar", "options-snapshot"};
        wxBookCtrlBase* book = sheet.GetBookCtrl();
        ASSERT_EQ(book->GetPageCount(), 8u);
        EXPECT_EQ(book->GetPageText(4), "Alarm Notify");
        for (size_t i = 0; i < book->GetPageCount(); ++i) {
            sheet.ShowPage(static_cast<int>(i));
            uitest::Pump();
            uitest::ExpectNothingClipped(book->GetPage(i));
            uitest::Snapshot(&sheet, names[i]);
        }
        sheet.Hide();
    }
    {
        std::array<QUICK_BUTTON, 9> buttons{};
        buttons[2].title = "Morning scan";
        buttons[2].listCode = 1;
        buttons[2].listPath = "/home/user/Documents/Leaders.lst";
        buttons[2].reportPath = "Default";
        buttons[2].actionCode = 1;
        CEditQuickDlg dlg(f.frame, buttons, 2);
        dlg.Show();
        uitest::Pump();
        EXPECT_EQ(dynamic_cast<wxStaticText*>(dlg.FindWindow(1527))->GetLabel(), "Configuration For Quick Button 3");
        EXPECT_FALSE(dlg.FindWindow(1519)->IsEnabled());
        uitest::ExpectNothingClipped(&dlg);
        uitest::Snapshot(&dlg, "quick-buttons");
        dlg.Hide();
    }
    {
        CViewBars bars;
        g_config.LoadTimeFrames(&bars);
        CTimeFrameDlg dlg(f.frame, bars);
        dlg.Show();
        uitest::Pump();
        uitest::ExpectNothingClipped(&dlg);
        uitest::Snapshot(&dlg, "time-frames");
        dlg.Hide();
    }
    g_config.m_comparisonListFiles = {"/home/user/Documents/Leaders.lst", "/home/user/Documents/Laggards.lst"};
    g_config.m_patternMatchFiles = {"/home/user/Documents/_PatternMatch (Tight).flt"};
    const char* lists[] = {"file-lists-send-to", "file-lists-pattern-match", "file-lists-comparison"};
    DialogDriver driver("Edit File Lists", [&](wxDialog* sheet, int step) {
        wxBookCtrlBase* book = static_cast<wxPropertySheetDialog*>(sheet)->GetBookCtrl();
        if (step < 3) {
            book->SetSelection(static_cast<size_t>(step));
            uitest::Pump();
            uitest::ExpectNothingClipped(book->GetPage(static_cast<size_t>(step)));
            uitest::Snapshot(sheet, lists[step]);
            return false;
        }
        uitest::ClickButton(sheet, wxID_CANCEL);
        return true;
    });
    f->Router().Execute(33876);
    uitest::PumpUntil([] { return !uitest::ModalWindowShows(); }, 10000);
    EXPECT_TRUE(driver.seen);
}

namespace {

class QuickButtonsPeer : public uitest::ChartFrameSuite {
protected:
    void SetUp() override {
        ChartFrameSuite::SetUp();
        saved = theApp.m_quickButtons;
    }
    void TearDown() override {
        theApp.m_quickButtons = saved;
        ChartFrameSuite::TearDown();
    }
    // A real click on quick button n of the "Quick Buttons" toolbar.
    void ClickQuick(int n) {
        wxAuiToolBar* bar = frame->GetToolBarById(ids::kTbQuickButtons);
        ASSERT_NE(bar, nullptr);
        // The toolbar is hidden until the user shows it.
        frame->Docks().ShowBar(ids::kTbQuickButtons, true);
        ASSERT_TRUE(uitest::PumpUntil([bar] { return bar->IsShownOnScreen(); }));
        uitest::Pump();
        const wxRect r = bar->GetToolRect(kQuickButtonFirst + n - 1);
        ASSERT_FALSE(r.IsEmpty());
        uitest::Click(bar, wxPoint(r.x + r.width / 2, r.y + r.height / 2));
    }
    std::array<QUICK_BUTTON, 9> saved;
    pvtest::TempDir dir;
};

} // namespace

TEST_F(QuickButtonsPeer, AButtonRunsItsListAndShowsTheFirstSymbolInAChart) {
    const std::string path = dir.Path() + "/Picks.lst";
    pvtest::WriteFile(path, "TRIB\r\nAJZ\r\n");
    theApp.m_quickButtons[0] = QUICK_BUTTON{};
    theApp.m_quickButtons[0].listCode = 1;
    theApp.m_quickButtons[0].listPath = path;
    theApp.m_quickButtons[0].actionCode = 1;
    frame->UpdateQuickButtonTips();
    EXPECT_EQ(frame->GetToolBarById(ids::kTbQuickButtons)->FindTool(kQuickButtonFirst)->GetShortHelp(), "Picks.lst ");
    ClickQuick(1);
    ASSERT_TRUE(uitest::PumpUntil([this] { return frame->GetTopChartFrame() != nullptr; }, 15000));
    EXPECT_EQ(theApp.m_activeList.m_name, "Picks");
    EXPECT_EQ(theApp.m_activeList.m_count, 2);
    std::string symbol;
    frame->GetTopChartFrame()->GetDocument()->GetSymbol(symbol);
    EXPECT_EQ(symbol, "TRIB");
}

// A button's report format loads into the application's active report
// format (the one the report commands use), for one file and for several;
// one file opens no report window, several open one each.
TEST_F(QuickButtonsPeer, AButtonsReportFormatBecomesTheActiveFormat) {
    const std::string one = dir.Path() + "/Growth.rpt", other = dir.Path() + "/Income.rpt";
    for (const auto& [path, title] : {std::pair{one, "Growth Screen"}, std::pair{other, "Income Screen"}}) {
        CKestroReportFormat format;
        format.SetTitle(title);
        ASSERT_TRUE(format.SaveFile(path));
    }
    theApp.m_reportFormat.ResetContents();
    theApp.m_quickButtons[1] = QUICK_BUTTON{};
    theApp.m_quickButtons[1].reportPath = one;
    theApp.m_quickButtons[2] = QUICK_BUTTON{};
    theApp.m_quickButtons[2].reportPath = dir.Path();
    theApp.m_quickButtons[2].reportNames = {one, other};
    frame->UpdateQuickButtonTips();
    auto reports = [this] {
        int n = 0;
        for (auto* child : frame->GetMdiClient()->Children())
            n += dynamic_cast<reportwnd::CReportFrame*>(child) != nullptr;
        return n;
    };
    ClickQuick(2);
    EXPECT_TRUE(uitest::PumpUntil([&] { return theApp.m_reportFormat.GetPath() == one; }, 8000))
        << theApp.m_reportFormat.GetPath();
    EXPECT_EQ(theApp.m_reportFormat.GetTitle(), "Growth");
    uitest::Pump(3);
    EXPECT_EQ(reports(), 0);
    ClickQuick(3);
    EXPECT_TRUE(uitest::PumpUntil([&] { return theApp.m_reportFormat.GetPath() == other; }, 8000))
        << theApp.m_reportFormat.GetPath();
    EXPECT_TRUE(uitest::PumpUntil([&] { return reports() == 2; }, 8000)) << reports();
    theApp.m_reportFormat.ResetContents();
}

// An unconfigured button opens "Configure Quick Buttons" at itself; OK keeps
// what was typed, in the running program and in the profile.
TEST_F(QuickButtonsPeer, AnUnconfiguredButtonOpensItsConfiguration) {
    theApp.m_quickButtons[4] = QUICK_BUTTON{};
    theApp.m_quickButtons[4].quantPath = "/q.rnk"; // a quant rank alone is no recipe
    std::string heading;
    int selected = -1;
    bool clicked = false;
    DialogDriver driver("Configure Quick Buttons", [&](wxDialog* dlg, int step) {
        if (step == 0) {
            heading = dynamic_cast<wxStaticText*>(dlg->FindWindow(1527))->GetLabel().ToStdString();
            selected = dynamic_cast<wxListBox*>(dlg->FindWindow(1512))->GetSelection();
        }
        if (!clicked) {
            clicked = ClickPlaced(dlg, 1528); // "Display First KESTRO Chart ..."
            return false;
        }
        const bool ticked = dynamic_cast<wxCheckBox*>(dlg->FindWindow(1528))->GetValue();
        if (!ticked && step < 200) return false;
        EXPECT_TRUE(ticked) << "the click on the check box took no effect";
        uitest::ClickButton(dlg, ticked ? wxID_OK : wxID_CANCEL);
        return true;
    });
    ClickQuick(5);
    ASSERT_TRUE(uitest::PumpUntil([&] { return driver.seen && !uitest::ModalWindowShows(); }, 15000));
    EXPECT_EQ(heading, "Configuration For Quick Button 5");
    EXPECT_EQ(selected, 4);
    EXPECT_EQ(theApp.m_quickButtons[4].actionCode, 1);
    EXPECT_EQ(g_config.GetProfileInt("Quick Button 5", "Action Code", 0), 1);
    EXPECT_EQ(g_config.GetProfileString("Quick Button 5", "Quant Path", ""), "/q.rnk");
}
