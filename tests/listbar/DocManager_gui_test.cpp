// The document manager in the main frame against the stand-in, driven
// through real input: an attachment loaded from the "Other" sets lands in
// its folder and goes to the desktop's opener; two filters combined through
// "Multiple Filter Options"; a model's pop-up menu asks for its history to
// be rebuilt, which uploads the request; the window keeps its place; without
// a quote hub the buttons close up. Lists load as position monitors: merged
// into the empty sheet, or a tab each.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <tuple>

#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/ITabWnd.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MonitorBar.h"
#include "listbar/DocManagerDlg.h"
#include "listbar/ListDialogs.h"
#include "lists/DocManager.h"
#include "lists/DocMonitorLists.h"
#include "platform/ui/DockHost.h"
#include "portfolio/PMonitorWnd.h"
#include "quotes/QuoteRecords.h"
#include "res/CommandIds.h"
#include "tests/listbar/DialogDrive.h"
#include "tests/listbar/ListBarSuite.h"
#include "tests/platform_base/support/TempDir.h"
#include "tests/ui/support/DialogChecks.h"
#include "tests/ui/support/RealInput.h"

namespace {

using uitest::ClickButton;

using namespace listtest;

// Clicks a set of the tree (its root opened first, as a user would).
bool ClickSet(CIListLoad* dlg, const wxString& text) {
    // A false return means the set is not there yet or has no rectangle. The steps below pass it
    // on, so Drive tries the same click again on the next tick.
    wxTreeCtrl* tree = dlg->SetTree();
    const wxTreeItemId item = FindItem(tree, tree->GetRootItem(), text);
    if (!item.IsOk()) return false;
    // This has to come before the rectangle is asked for: GetBoundingRect fails for an item that
    // is scrolled out of view or lies under a closed parent.
    tree->EnsureVisible(item);
    wxRect r;
    // With true the rectangle covers the label alone, so its middle is on the text and not on the
    // indent or the expand button.
    if (!tree->GetBoundingRect(item, r, true)) return false;
    uitest::Click(tree, r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
    return true;
}

// Clicks the row whose first column reads `text`, with Ctrl held when `add`.
bool ClickRow(wxListCtrl* list, const wxString& text, bool add = false) {
    // The search starts before the first row and wants the whole text. A negative answer means the
    // row is not loaded, and false lets the calling step wait for it.
    const long row = list->FindItem(-1, text);
    if (row < 0) return false;
    wxRect r;
    list->GetItemRect(row, r);
    wxUIActionSimulator sim;
    // Nothing returns between the key's press and its release; a Ctrl left down would change the
    // meaning of the input that follows.
    if (add) sim.KeyDown(WXK_CONTROL);
    // 20 pixels in from the row's left edge keeps the click near the start of the row, however
    // wide the columns are.
    uitest::Click(list, r.GetPosition() + wxPoint(20, r.height / 2));
    if (add) sim.KeyUp(WXK_CONTROL);
    return true;
}

// The shown dialog of that caption, or null.
wxDialog* DialogTitled(const wxString& title) {
    // Finds by caption what ShownDialog finds by type. Null while the dialog is not up, which the
    // steps take as "not yet".
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsShown() && d->GetTitle() == title) return d;
    return nullptr;
}

// The steps that find the manager, open its set `set` (documents of
// `kind`) and click the row `row`.
std::vector<std::function<bool()>> ChooseRow(CIListLoad*& dlg, const wxString& set, int kind, const wxString& row) {
    // The steps run long after this function has returned, so the set, the kind and the row are
    // captured by value. `dlg` refers to the caller's variable, which must outlive the Drive call
    // and through which the caller's own steps reach the manager.
    return {[&dlg, set] {
                dlg = ShownDialog<CIListLoad>();
                return dlg && ClickSet(dlg, set);
            },
            [&dlg, kind, row] {
                // The click on the set may take effect after its step has ended, so this waits for
                // the kind to change and for rows. If the manager already shows that kind the test
                // passes at once, and then ClickRow keeps the step waiting until the title is
                // there.
                if (dlg->Kind() != kind || dlg->DocList()->GetItemCount() < 1) return false;
                return ClickRow(dlg->DocList(), row);
            }};
}

class DocManagerGui : public ListBarSuite {
protected:
    void SetUp() override {
        ListBarSuite::SetUp();
        uitest::KeysFollowPointer();
        // Cleared last, so that calls made while the base suite sets up do not count in Sent and
        // Puts.
        standin_->ClearLog();
    }
    void OpenManager() {
        // The event is handled before ProcessWindowEvent returns, so this call does not come back
        // while the modal manager is open.
        wxCommandEvent e(wxEVT_MENU, ids::kDocManagerMenu);
        frame->ProcessWindowEvent(e);
    }
    bool Sent(const std::string& call) const {
        // The whole call with its arguments must match. Where the arguments are not known
        // beforehand, the tests compare the start of the call themselves.
        for (const auto& r : standin_->Calls())
            if (r.call == call) return true;
        return false;
    }
    int Puts() const {
        int n = 0;
        // The comparison adds 1 for a PUT and 0 for another method.
        for (const auto& r : standin_->Requests()) n += r.method == "PUT";
        return n;
    }
};

// Two runs of the manager: the first opens an attachment and notes the window's rectangle just
// before it closes, the second reads whether the window was placed from memory and how large it
// is.
TEST_F(DocManagerGui, AnAttachmentIsWrittenToItsFolderAndOpenedAndTheWindowKeepsItsPlace) {
    pvtest::TempDir dir;
    // Receives the paths given to m_openFile, which replaces the desktop's opener, so no other
    // program starts.
    std::vector<std::string> opened;
    CIListLoad* dlg = nullptr;
    wxRect closedAt;
    const bool done = Drive([&] { OpenManager(); },
                            {[&] {
                                 dlg = ShownDialog<CIListLoad>();
                                 if (!dlg) return false;
                                 // The folder and the opener are replaced before anything is
                                 // clicked, so the file goes into the temporary directory. If
                                 // ClickSet fails the step runs again and sets the same values
                                 // once more.
                                 dlg->m_attachmentFolder = dir / "Kestro";
                                 dlg->m_openFile = [&](const std::string& p) { opened.push_back(p); };
                                 // On the first opening there is no earlier place to go back to;
                                 // the second run below expects true.
                                 EXPECT_FALSE(dlg->m_placed);
                                 // no quote hub: its button is gone and the row closes up
                                 if (!g_hQuoteFactory) {
                                     EXPECT_FALSE(dlg->FindWindow(docmgr::kLoadQuoteMonitor)->IsShown());
                                     // GetRight is the last pixel inside the button, so touching
                                     // buttons give 1. With Properties at 10 and 80 wide it is 89,
                                     // and a neighbour starting at 95 gives 6, which passes; the
                                     // room of a hidden button left between them would give far
                                     // more than 12.
                                     const int gap = dlg->FindWindow(docmgr::kLoadPositionMonitor)->GetRect().GetLeft() -
                                                     dlg->FindWindow(docmgr::kProperties)->GetRect().GetRight();
                                     EXPECT_GT(gap, 0);
                                     EXPECT_LT(gap, 12);
                                 }
                                 // No row has been chosen yet, and the button needs a choice.
                                 EXPECT_FALSE(dlg->FindWindow(docmgr::kLoadPositionMonitor)->IsEnabled());
                                 return ClickSet(dlg, "My Attachments");
                             },
                             [&] {
                                 // The kind alone could change before the rows arrive, so the step
                                 // waits for both before it counts columns and takes the picture.
                                 if (dlg->Kind() != docmgr::kAttachment || dlg->DocList()->GetItemCount() < 3)
                                     return false;
                                 EXPECT_EQ(dlg->DocList()->GetColumnCount(), 6);
                                 uitest::Snapshot(dlg, "document-manager-attachments");
                                 return ClickRow(dlg->DocList(), "Notes.txt");
                             },
                             [&] {
                                 // The selection and the OK button follow the click with a delay
                                 // of their own; a click on a disabled button would do nothing and
                                 // the run would hang until its time limit.
                                 if (dlg->SelectedRows().size() != 1 || !dlg->FindWindow(wxID_OK)->IsEnabled())
                                     return false;
                                 EXPECT_FALSE(dlg->FindWindow(docmgr::kProperties)->IsEnabled());
                                 // Read before the click, as the dialog must not be touched once
                                 // it has closed. The last step looks the type up afresh instead
                                 // of using `dlg`.
                                 closedAt = dlg->GetRect();
                                 ClickButton(dlg, wxID_OK);
                                 return true;
                             },
                             [&] { return ShownDialog<CIListLoad>() == nullptr; }});
    EXPECT_TRUE(done);
    // An ASSERT, since the next line reads the first element.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], dir / "Kestro/Notes.txt");
    EXPECT_TRUE(Sent("wp_attachment_view(9001)"));
    // Opened again, the manager stands where it was left.
    bool placed = false;
    wxRect at;
    // The manager is a new dialog on this run, so `dlg` is fetched again, and what the checks need
    // is copied out before Cancel.
    EXPECT_TRUE(Drive([&] { OpenManager(); }, {[&] {
                          dlg = ShownDialog<CIListLoad>();
                          if (!dlg) return false;
                          placed = dlg->m_placed;
                          at = dlg->GetRect();
                          ClickButton(dlg, wxID_CANCEL);
                          return true;
                      },
                                               [&] { return ShownDialog<CIListLoad>() == nullptr; }}));
    EXPECT_TRUE(placed);
    EXPECT_EQ(at.GetSize(), closedAt.GetSize());
}

TEST_F(DocManagerGui, TwoFiltersLoadedTogetherPassAllOfThem) {
    ShowStoredList(14);
    CIListLoad* dlg = nullptr;
    // ChooseRow's two steps come first; those added here go on from one selected row.
    auto steps = ChooseRow(dlg, "My Filters", docmgr::kFilter, "New 52-Week High");
    steps.insert(steps.end(),
              {[&] {
                   // The second click must wait for the first to register, as Ctrl adds to a
                   // selection that already exists.
                   if (dlg->SelectedRows().size() != 1) return false;
                   return ClickRow(dlg->DocList(), "Volume Spike", true);
               },
               [&] {
                   // OK with one row selected would load a single filter and the options dialog
                   // would not be the one under test.
                   if (dlg->SelectedRows().size() != 2) return false;
                   ClickButton(dlg, wxID_OK);
                   return true;
               },
               [&] {
                   // This dialog runs its own loop inside the manager's. The timer ticks there
                   // too, so the steps can reach it.
                   wxDialog* options = DialogTitled("Multiple Filter Options");
                   if (!options) return false;
                   uitest::ExpectNothingClipped(options);
                   uitest::Snapshot(options, "multiple-filter-options");
                   wxWindow* all = options->FindWindow(1016);
                   // 8 pixels from the left edge hits the round mark of the radio button; the
                   // control may be wider than its label.
                   uitest::Click(all, wxPoint(8, all->GetSize().y / 2));
                   return true;
               },
               [&] {
                   wxDialog* options = DialogTitled("Multiple Filter Options");
                   // OK waits until the radio button reads as chosen, otherwise the dialog could
                   // close with its former choice.
                   if (!options || !static_cast<wxRadioButton*>(options->FindWindow(1016))->GetValue()) return false;
                   ClickButton(options, wxID_OK);
                   return true;
               },
               [&] { return ShownDialog<CIListLoad>() == nullptr; }});
    EXPECT_TRUE(Drive([&] { OpenManager(); }, steps));
    EXPECT_EQ(theApp.m_activeList.m_title, "Multiple Filter Results");
    // Both filters must have been loaded, 1 and 3. The properties test below picks "Volume Spike"
    // alone and sees 3, so 1 is "New 52-Week High".
    EXPECT_TRUE(Sent("wp_work_filter_load(1)"));
    EXPECT_TRUE(Sent("wp_work_filter_load(3)"));
    bool common = false;
    // rfind with position 0 looks at the start of the text only, so it is a test for a prefix: the
    // name and the opening bracket count, the arguments do not.
    for (const auto& r : standin_->Calls()) common = common || r.call.rfind("wp_work_list_common(", 0) == 0;
    EXPECT_TRUE(common);
    ASSERT_FALSE(answers.texts.empty());
    const int n = theApp.m_activeList.m_count;
    // The message follows the number: 1 gives "1 Stock passed the filter", 5 gives "5 Stocks
    // passed the filter".
    EXPECT_EQ(answers.texts.back(), n == 1 ? std::string("1 Stock passed the filter")
                                           : std::to_string(n) + " Stocks passed the filter");
}

// The model's pop-up in a suite of its own (each case takes seconds).
class DocManagerMenuGui : public DocManagerGui {};

// The right-click menu is worked with the keyboard, then its dialog is confirmed. The request is
// checked twice: by its size as uploaded and by its text as written to the download folder.
TEST_F(DocManagerMenuGui, AModelsMenuSendsARebuildRequest) {
    pvtest::TempDir dir;
    const std::string previousFolder = g_config.m_userDownloadFolder;
    // The request is also written to this folder, so it is pointed at the temporary directory. The
    // configuration is global and gets its old value back right after the run.
    g_config.m_userDownloadFolder = dir.Path();
    CIListLoad* dlg = nullptr;
    // Must exist before the menu opens: it hands the steps the open pop-up and remembers which
    // commands were reached.
    uitest::EventWatch watch;
    wxString title;
    auto steps = ChooseRow(dlg, "My Models", docmgr::kModel, "Momentum \"Swing\" Model");
    steps.insert(steps.end(),
                            {[&] {
                                 if (dlg->SelectedRows().size() != 1) return false;
                                 // The row is looked up by title again, because its index depends
                                 // on how the view is sorted.
                                 const long row = dlg->DocList()->FindItem(-1, "Momentum \"Swing\" Model");
                                 wxRect r;
                                 dlg->DocList()->GetItemRect(row, r);
                                 uitest::Click(dlg->DocList(), r.GetPosition() + wxPoint(20, r.height / 2),
                                               wxMOUSE_BTN_RIGHT);
                                 return true;
                             },
                             [&] {
                                 // the real pop-up: its items as the user sees them, then
                                 // Home, Down to "Rebuild Model History" (over enabled items) and Enter
                                 if (!watch.popup) return false;
                                 // Counts the enabled items above the wanted one, since Down
                                 // passes over disabled ones. With an enabled, a disabled and
                                 // another enabled item above it the count is 2: Home stands on
                                 // the first, one Down goes to the third and a second Down reaches
                                 // the item.
                                 int position = 0;
                                 bool found = false;
                                 for (const auto& item : uitest::MenuItems(*watch.popup, dlg)) {
                                     // the model editor is in the program: New Model
                                     if (item.id == docmgr::kNewModel) {
                                         EXPECT_TRUE(item.enabled);
                                     }
                                     if (item.id == docmgr::kRebuildModelHistory) {
                                         EXPECT_TRUE(item.enabled);
                                         found = true;
                                         // Stopping here keeps the item itself and those below it
                                         // out of the count.
                                         break;
                                     }
                                     position += item.enabled;
                                 }
                                 EXPECT_TRUE(found);
                                 uitest::PressKey(WXK_HOME);
                                 uitest::PressKeys(WXK_DOWN, position);
                                 // Enter without waiting here: the item's dialog runs its
                                 // loop after this step, where the next steps can reach it
                                 wxUIActionSimulator().Char(WXK_RETURN);
                                 return true;
                             },
                             [&] {
                                 wxDialog* rebuild = DialogTitled("Rebuild Model History");
                                 if (!rebuild) return false;
                                 uitest::ExpectNothingClipped(rebuild);
                                 uitest::Snapshot(rebuild, "rebuild-model-history");
                                 // The label is copied while the dialog is still open and compared
                                 // after the run.
                                 title = static_cast<wxStaticText*>(rebuild->FindWindow(2141))->GetLabel();
                                 ClickButton(rebuild, wxID_OK);
                                 return true;
                             },
                             [&] {
                                 // The manager stays open until the upload has arrived; the log
                                 // was cleared in SetUp, so the first PUT is this one.
                                 if (Puts() < 1) return false;
                                 ClickButton(dlg, wxID_CANCEL);
                                 return true;
                             },
                             [&] { return ShownDialog<CIListLoad>() == nullptr; }});
    const bool done = Drive([&] { OpenManager(); }, steps);
    // Restored before the checks, so a failing one cannot leave the temporary folder in the
    // configuration.
    g_config.m_userDownloadFolder = previousFolder;
    EXPECT_TRUE(done);
    EXPECT_TRUE(watch.Reached(docmgr::kRebuildModelHistory));
    EXPECT_EQ(title, "Momentum \"Swing\" Model");
    // Built with the program's own function from the title, the model's id and a start date five
    // years back, so the test compares what was sent and written with that function's result.
    const std::string expected = docmgr::ModelRebuildRequest(
        "Momentum \"Swing\" Model", 80001, docmgr::FiveYearsBack(listdlg::ToYmd(wxDateTime::Today())));
    std::string body;
    for (const auto& r : standin_->Requests())
        if (r.method == "PUT") body = r.body;
    EXPECT_EQ(body, "<" + std::to_string(expected.size()) + " bytes>");
    // Binary mode keeps line ends as they were written, so the comparison is byte for byte.
    std::ifstream in(dir / "model_rebuild.json", std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(written.str(), expected);
}

}  // namespace

namespace {

// One run of the manager covers both: a filter's properties are opened and cancelled, then the set
// is changed and a model is opened with OK.
TEST_F(DocManagerMenuGui, AFilterShowsItsPropertiesAndAModelOpensInTheModelEditor) {
    // The model editor stands in for the one of the filter models.
    std::vector<docmgr::MODEL_DOCUMENT> edited;
    auto previousEditor = theApp.m_frame.editFilterModel;
    // The replacement holds a reference to the local `edited`, so the former editor has to be put
    // back before the test ends; theApp outlives it.
    theApp.m_frame.editFilterModel = [&](const docmgr::MODEL_DOCUMENT& m) {
        edited.push_back(m);
        return true;
    };
    CIListLoad* dlg = nullptr;
    auto steps = ChooseRow(dlg, "My Filters", docmgr::kFilter, "Volume Spike");
    steps.insert(steps.end(),
                 {[&] {
                      // A filter has properties to show, so the button must come on here; for an
                      // attachment it stays disabled.
                      if (dlg->SelectedRows().size() != 1 || !dlg->FindWindow(docmgr::kProperties)->IsEnabled())
                          return false;
                      ClickButton(dlg, docmgr::kProperties);
                      return true;
                  },
                  [&] {
                      wxDialog* save = DialogTitled("Save Filter");
                      if (!save) return false;
                      // the stand-in's work filter gives no write access: nothing to edit
                      EXPECT_FALSE(save->FindWindow(1874)->IsEnabled());
                      // Cancel must store nothing, which the search for wp_filter_set_properties
                      // after the run confirms.
                      ClickButton(save, wxID_CANCEL);
                      return true;
                  },
                  [&] {
                      // While "Save Filter" is up it is modal and the manager takes no clicks, so
                      // the next set has to wait until it is gone.
                      if (DialogTitled("Save Filter")) return false;
                      return ClickSet(dlg, "My Models");
                  },
                  [&] {
                      // The filters may still be in the view just after the click; their rows
                      // would satisfy the count but not the kind.
                      if (dlg->Kind() != docmgr::kModel || dlg->DocList()->GetItemCount() < 1) return false;
                      return ClickRow(dlg->DocList(), "Momentum \"Swing\" Model");
                  },
                  [&] {
                      if (dlg->SelectedRows().size() != 1 || !dlg->FindWindow(wxID_OK)->IsEnabled()) return false;
                      EXPECT_TRUE(dlg->FindWindow(docmgr::kProperties)->IsEnabled());
                      ClickButton(dlg, wxID_OK);
                      return true;
                  },
                  [&] { return ShownDialog<CIListLoad>() == nullptr; }});
    const bool done = Drive([&] { OpenManager(); }, steps);
    theApp.m_frame.editFilterModel = previousEditor;
    EXPECT_TRUE(done);
    EXPECT_TRUE(Sent("wp_work_filter_load(3)"));
    bool stored = false;
    // Looks for the call by its prefix, whatever its arguments are.
    for (const auto& r : standin_->Calls()) stored = stored || r.call.rfind("wp_filter_set_properties", 0) == 0;
    EXPECT_FALSE(stored);
    // after the manager closed, the chosen model went to the editor
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited[0].id, 80001);
    EXPECT_EQ(edited[0].title, "Momentum \"Swing\" Model");
}

}  // namespace

namespace {

// Lists loaded as position monitors, in a suite of its own (its stand-in's
// list 15 gets positions).
class DocManagerMonitorGui : public DocManagerGui {
protected:
    // Brings up the monitor bar that the tests load lists into.
    void SetUp() override {
        DocManagerGui::SetUp();
        // The view command runs only when the bar is hidden; a bar already on screen is left
        // alone.
        if (!frame->Docks().IsBarVisible(ids::kBarQuoteMonitors)) frame->Router().Execute(ids::kViewQuoteMonitors);
        uitest::Pump();
        monitors = GetMonitorBar(*frame);
        // A fatal failure in SetUp makes the framework skip the test body, so the tests may use
        // `monitors` unchecked.
        ASSERT_NE(monitors, nullptr);
    }
    void TearDown() override {
        // The lists to load and the choice of a tab each are global. They are reset so that the
        // next test does not start with them, and before the base suite takes its own parts down.
        g_monitorLists.lists.clear();
        g_monitorLists.perList = false;
        theApp.m_monitorList.ReleaseInstance();
        DocManagerGui::TearDown();
    }
    // The securities of a stored list.
    std::vector<std::string> Members(int id) {
        // The symbols are asked for by the instance id that loading gives, not by the stored
        // list's id. A list that fails to load gives an empty result.
        CISList list;
        std::vector<std::string> symbols;
        if (list.Load(id, true)) theApp.m_server.GetWorkListSymbols(&symbols, list.m_instanceId);
        return symbols;
    }
    // The symbols of a sheet's position rows, in order.
    static std::vector<std::string> Rows(pv::portfolio::CPMonitor* m) {
        std::vector<std::string> out;
        // Positions begin below the cash row and the row count is itself the last row's number,
        // hence <=. Rows without a symbol are skipped, so an empty sheet gives an empty vector.
        for (int r = pv::portfolio::kCashRow + 1; r <= m->m_grid.RowCount(); ++r)
            if (const std::string s = m->m_grid.GetValue(r, pv::portfolio::kColSymbol); !s.empty()) out.push_back(s);
        return out;
    }
    std::vector<std::string> Labels() {
        std::vector<std::string> out;
        CITabCtrl* strip = monitors->GetTabWnd()->GetTabControl();
        for (int i = 0; i < strip->GetTabCount(); ++i) out.push_back(strip->GetLabel(i).ToStdString());
        return out;
    }
    CMonitorBar* monitors = nullptr;
};

// First one list goes into the empty sheet without a question, then two lists are loaded together
// and the dialog's "each" choice gives them a sheet apiece. The second half relies on the first
// sheet being taken by then.
TEST_F(DocManagerMonitorGui, ListsLoadIntoTheEmptySheetOrAsATabEach) {
    // "Old Ideas" holds two positions on the server.
    const std::vector<std::string> members = Members(15);
    // Both of the first two members are used below.
    ASSERT_GE(members.size(), 2u);
    for (const auto& [symbol, shares, cost, first] :
         {std::tuple{members[1], 200, 5000, "Y"}, std::tuple{members[0], -50, 1500, "Y"}}) {
        // For a symbol ABC the first round sends
        // import_portfolio(15,fn_get_security_id('ABC'),200,5000,'Y'). The second member is
        // imported before the first, so the order expected in the sheet is that of the import and
        // not that of the list.
        std::string call = "import_portfolio(15,fn_get_security_id('" + symbol + "')," + std::to_string(shares) + "," +
                           std::to_string(cost) + ",'" + first + "')";
        // Everything after this rests on the two positions, so a refused import ends the test and
        // prints the call.
        ASSERT_GT(theApp.m_server.Update(call, 0), 0) << call;
    }
    // An empty sheet ("Position 1", New Position Monitor when the bar has none).
    if (monitors->GetPositionCount() == 0) ASSERT_NE(monitors->NewPositionMonitor(), nullptr);
    ASSERT_EQ(monitors->GetPositionCount(), 1);
    pv::portfolio::CPMonitor* first = monitors->GetPosition(0);
    // The precondition of the first half: a sheet with something in it would not be the one to
    // take the list.
    ASSERT_TRUE(first->IsEmptySheet());

    // One list: it goes into the empty "Position 1", bound to the list.
    CIListLoad* dlg = nullptr;
    auto steps = ChooseRow(dlg, "My Lists", docmgr::kList, "Old Ideas");
    steps.insert(steps.end(), {[&] {
                                   wxWindow* button = dlg->FindWindow(docmgr::kLoadPositionMonitor);
                                   if (dlg->SelectedRows().size() != 1 || !button->IsEnabled()) return false;
                                   ClickButton(dlg, docmgr::kLoadPositionMonitor);
                                   return true;
                               },
                               [&] { return ShownDialog<CIListLoad>() == nullptr; }});
    ASSERT_TRUE(Drive([&] { OpenManager(); }, steps));
    // The rows may arrive after the manager has closed, so the test pumps events until both are
    // there.
    ASSERT_TRUE(uitest::PumpUntil([&] { return Rows(first).size() == 2; }));
    EXPECT_EQ(monitors->GetPositionCount(), 1);
    EXPECT_EQ(Rows(first), (std::vector<std::string>{members[1], members[0]}));
    // The first row below the cash row holds the first import, 200 shares, and the next one the
    // short position of -50.
    EXPECT_EQ(first->m_grid.GetNumber(pv::portfolio::kCashRow + 1, pv::portfolio::kColShares), 200);
    EXPECT_EQ(first->m_grid.GetNumber(pv::portfolio::kCashRow + 2, pv::portfolio::kColShares), -50);
    EXPECT_TRUE(first->m_bServerList);
    EXPECT_EQ(first->m_ServerList.listId, 15);
    EXPECT_EQ(first->m_strTitle, "Old Ideas");
    // Kept for the comparison at the end, where two more tabs are expected.
    const std::vector<std::string> before = Labels();
    EXPECT_NE(std::find(before.begin(), before.end(), "Old Ideas"), before.end());

    // Two lists, a tab each: two new sheets with the lists' securities.
    steps = ChooseRow(dlg, "My Lists", docmgr::kList, "Watch List");
    steps.insert(steps.end(),
                 {[&] {
                      if (dlg->SelectedRows().size() != 1) return false;
                      return ClickRow(dlg->DocList(), "Tech Leaders", true);
                  },
                  [&] {
                      if (dlg->SelectedRows().size() != 2 || !dlg->FindWindow(docmgr::kLoadPositionMonitor)->IsEnabled())
                          return false;
                      ClickButton(dlg, docmgr::kLoadPositionMonitor);
                      return true;
                  },
                  [&] {
                      // This question comes up with two lists chosen; the single list above went
                      // in without it.
                      wxDialog* ask = DialogTitled("Load Lists As Monitor");
                      if (!ask) return false;
                      uitest::ExpectNothingClipped(ask);
                      wxWindow* each = ask->FindWindow(2162);
                      uitest::Click(each, wxPoint(8, each->GetSize().y / 2));
                      return true;
                  },
                  [&] {
                      wxDialog* ask = DialogTitled("Load Lists As Monitor");
                      // As with the filters, OK waits until the radio button shows the choice.
                      if (!ask || !static_cast<wxRadioButton*>(ask->FindWindow(2162))->GetValue()) return false;
                      ClickButton(ask, wxID_OK);
                      return true;
                  },
                  [&] { return ShownDialog<CIListLoad>() == nullptr; }});
    ASSERT_TRUE(Drive([&] { OpenManager(); }, steps));
    // One sheet from before and two new ones.
    ASSERT_TRUE(uitest::PumpUntil([&] { return monitors->GetPositionCount() == 3; }));
    const std::vector<std::string> watch = Members(12), tech = Members(14);
    pv::portfolio::CPMonitor* second = monitors->GetPosition(1);
    pv::portfolio::CPMonitor* third = monitors->GetPosition(2);
    // A sheet each, in the order the lists stand in the manager's sorted view.
    ASSERT_TRUE(uitest::PumpUntil([&] {
        // Each sheet must hold one whole list, in either order, because the order follows the
        // manager's sorting.
        return (Rows(second) == watch && Rows(third) == tech) || (Rows(second) == tech && Rows(third) == watch);
    }));
    // After the swap `second` is the sheet of list 12 and `third` that of list 14, whichever came
    // first.
    if (Rows(second) == tech) std::swap(second, third);
    EXPECT_EQ(second->m_ServerList.listId, 12);
    EXPECT_EQ(third->m_ServerList.listId, 14);
    // The sheet that held a list stays as it was.
    EXPECT_EQ(Rows(first), (std::vector<std::string>{members[1], members[0]}));
    const std::vector<std::string> after = Labels();
    EXPECT_EQ(after.size(), before.size() + 2);
    for (const char* title : {"Watch List", "Tech Leaders"})
        EXPECT_NE(std::find(after.begin(), after.end(), title), after.end()) << title;
}

}  // namespace

// At its start the manager shows the chosen list set sorted by its first
// column, the set tree with its pictures (a folder open or closed by the
// root's state, a clipboard for a list set) and the history mark on the
// lists with a change history.
TEST_F(DocManagerGui, TheFirstViewIsSortedAndShowsItsPictures) {
    std::vector<wxString> titles;
    // -2 cannot be mistaken for -1, which wx returns for an item without a picture, so a failure
    // shows whether the step ran at all.
    int rootOpen = -2, rootClosed = -2, setImage = -2, marked = 0, withHistory = 0;
    bool treeImages = false, listImages = false;
    EXPECT_TRUE(Drive([&] { OpenManager(); },
                      {[&] {
                           CIListLoad* dlg = ShownDialog<CIListLoad>();
                           // At least two rows, as a shorter list would be sorted whatever the
                           // manager did.
                           if (!dlg || dlg->Kind() != docmgr::kList || dlg->DocList()->GetItemCount() < 2)
                               return false;
                           wxListCtrl* list = dlg->DocList();
                           wxTreeCtrl* tree = dlg->SetTree();
                           listImages = list->GetImageList(wxIMAGE_LIST_SMALL) != nullptr;
                           treeImages = tree->GetImageList() != nullptr;
                           wxTreeItemIdValue cookie;
                           // The folder whose pictures are checked is the first child of the
                           // tree's root item, not that item itself.
                           const wxTreeItemId lists = tree->GetFirstChild(tree->GetRootItem(), cookie);
                           rootOpen = tree->GetItemImage(lists, wxTreeItemIcon_Expanded);
                           rootClosed = tree->GetItemImage(lists, wxTreeItemIcon_Normal);
                           wxTreeItemIdValue inner;
                           setImage = tree->GetItemImage(tree->GetFirstChild(lists, inner));
                           // Stays -1 when no column has that caption. No row then counts as
                           // having a history, and both counters end at 0.
                           int historyColumn = -1;
                           for (int c = 0; c < list->GetColumnCount(); ++c) {
                               wxListItem col;
                               col.SetMask(wxLIST_MASK_TEXT);
                               list->GetColumn(c, col);
                               if (col.GetText() == "History") historyColumn = c;
                           }
                           for (int i = 0; i < list->GetItemCount(); ++i) {
                               titles.push_back(list->GetItemText(i));
                               wxListItem item;
                               item.SetId(i);
                               // GetItem fills in the parts named by the mask, so the picture's
                               // index has to be asked for.
                               item.SetMask(wxLIST_MASK_IMAGE);
                               list->GetItem(item);
                               const bool history =
                                   historyColumn >= 0 && list->GetItemText(i, historyColumn) == "Yes";
                               withHistory += history;
                               // Counted among the rows with a history only, so equal totals at
                               // the end mean that none of them lacks the mark.
                               marked += history && item.GetImage() == 1;
                           }
                           uitest::Snapshot(dlg, "document-manager");
                           ClickButton(dlg, wxID_CANCEL);
                           return true;
                       },
                       [&] { return ShownDialog<CIListLoad>() == nullptr; }}));
    // Titles that differ only in case count as equal and may stand in either order. The message
    // reads front and back only on failure, which takes at least two titles.
    EXPECT_TRUE(std::is_sorted(titles.begin(), titles.end(),
                               [](const wxString& a, const wxString& b) { return a.CmpNoCase(b) < 0; }))
        << titles.front() << " ... " << titles.back();
    EXPECT_TRUE(treeImages);
    EXPECT_TRUE(listImages);
    EXPECT_EQ(rootOpen, 3);
    EXPECT_EQ(rootClosed, 2);
    EXPECT_EQ(setImage, 1);
    EXPECT_EQ(marked, withHistory);
}

// The lists' view turned sideways by the mouse wheel: the header drawn on
// the screen stays over its columns (it kept its old place, so a click on
// "Count" as drawn sorted by "Access"), and a click on "Count" sorts by it.
TEST_F(DocManagerGui, TheHeaderFollowsASidewaysWheelAndAClickOnCountSortsByCount) {
    // Filled in by the step and checked after the run, when the dialog is gone.
    bool scrolled = false, same = false;
    int sortedBy = -1, count = -1;
    EXPECT_TRUE(
        Drive([&] { OpenManager(); },
              {[&] {
                   CIListLoad* dlg = ShownDialog<CIListLoad>();
                   if (!dlg || dlg->Kind() != docmgr::kList || dlg->DocList()->GetItemCount() < 2)
                       return false;
                   // The step works with screen coordinates, so the window must have reached its
                   // place first.
                   if (!uitest::WaitPlaced(dlg)) return false;
                   wxListCtrl* list = dlg->DocList();
                   // Titles wide enough that the columns run a little past the view.
                   int others = 0;
                   for (int c = 1; c < list->GetColumnCount(); ++c)
                       others += list->GetColumnWidth(c);
                   // With a view 600 wide and 500 for the other columns the first becomes 300,
                   // which makes 800 in all, 200 more than fits. The lower bound of 100 keeps the
                   // first column usable when the others are already wider than the view.
                   list->SetColumnWidth(0, std::max(100, list->GetClientSize().x + 200 - others));
                   uitest::Pump(3);
                   wxRect row;
                   list->GetItemRect(0, row);
                   uitest::TurnWheel(list, row.GetPosition() + wxPoint(40, row.height / 2), -3, 0, true);
                   // The wheel event is handled later, so the scroll position is watched until it
                   // leaves 0.
                   scrolled = uitest::PumpUntil([&] { return list->GetScrollPos(wxHORIZONTAL) > 0; });
                   if (!scrolled) return true;
                   uitest::Pump(5);
                   // What the screen shows of the header is what it draws now.
                   wxWindow* rows = list->GetTargetWindow();
                   wxWindow* header = nullptr;
                   // The list has a window for its rows and one for its header; the child that is
                   // not the rows' window is taken as the header.
                   for (wxWindow* child : list->GetChildren())
                       if (child != rows) header = child;
                   if (!header) return true;
                   const wxRect box(header->ClientToScreen(wxPoint(0, 0)), header->GetClientSize());
                   const wxImage before = uitest::ScreenImage(box);
                   // A forced redraw between two pictures of the same place: a header that was
                   // drawn at its old offset changes now, and the changed area is not empty.
                   header->Refresh();
                   header->Update();
                   uitest::Pump(5);
                   const wxImage after = uitest::ScreenImage(box);
                   same = uitest::ChangedBox(before, after, wxRect(wxPoint(0, 0), box.GetSize())).IsEmpty();
                   // "Count" clicked where it shows.
                   int step = 0;
                   list->GetScrollPixelsPerUnit(&step, nullptr);
                   // The scroll position counts in units, so it is multiplied by the pixels per
                   // unit. At position 4 with 15 pixels a unit x starts at -60; columns of 300 and
                   // 80 before "Count" bring it to 320, its left edge as seen.
                   int x = -list->GetScrollPos(wxHORIZONTAL) * step;
                   for (int c = 0; c < list->GetColumnCount(); ++c) {
                       wxListItem column;
                       column.SetMask(wxLIST_MASK_TEXT);
                       list->GetColumn(c, column);
                       if (column.GetText() == "Count") {
                           count = c;
                           // Leaving the loop before the width is added keeps x at the left edge
                           // of "Count".
                           break;
                       }
                       x += list->GetColumnWidth(c);
                   }
                   if (count < 0) return true;
                   // The rows' origin in header coordinates, which makes up for any offset between
                   // the two windows.
                   const wxPoint at = header->ScreenToClient(rows->ClientToScreen(wxPoint(0, 0)));
                   uitest::Click(header, wxPoint(at.x + x + list->GetColumnWidth(count) / 2,
                                                 header->GetClientSize().y / 2));
                   uitest::PumpUntil([&] { return dlg->m_sortColumn == count; });
                   // Read whether or not the wait succeeded, so a failure shows the column that
                   // was sorted by instead.
                   sortedBy = dlg->m_sortColumn;
                   ClickButton(dlg, wxID_CANCEL);
                   return true;
               },
               [&] { return ShownDialog<CIListLoad>() == nullptr; }}));
    // Without a scrolled view the header comparison and the click would prove nothing.
    ASSERT_TRUE(scrolled);
    EXPECT_TRUE(same);
    // Both values start at -1 and would compare equal if "Count" had not been found.
    ASSERT_GE(count, 0);
    EXPECT_EQ(sortedBy, count);
}
