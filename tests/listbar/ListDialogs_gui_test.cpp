// The list dialogs in the main frame against the stand-in, driven through
// real input: the list bar's Properties (enabled in its menu) opens "Set
// List Properties"; the alarm tab's check boxes store alarms and turn Cancel into
// Close, OK stores the band; Save As picks a stored list through
// "Select List"; the templates fit.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/MainFrame.h"
#include "controls/SmallControlsWnd.h"
#include "listbar/IListView.h"
#include "listbar/DocManagerDlg.h"
#include "listbar/ListEditorDlg.h"
#include "controls/ListBoxesWnd.h"
#include "res/CommandIds.h"
#include "listbar/SaveListDlg.h"
#include "listbar/SelectListDlg.h"
#include "platform/base/Prompt.h"
#include "platform/ui/ColourWell.h"
#include "tests/listbar/DialogDrive.h"
#include "tests/listbar/ListBarSuite.h"
#include "tests/ui/support/DialogChecks.h"
#include "tests/ui/support/FileChooserDrive.h"
#include "tests/ui/support/RealInput.h"
#include "tests/ui/support/WxTestEnv.h"

namespace {

using namespace listtest;

// The screen point of notebook tab `page`, found by the notebook's hit test.
wxPoint TabPoint(wxNotebook* book, int page) {
    // Probes the top of the notebook in a 4-pixel raster, row by row from the left, so the first
    // hit lies within 4 pixels of the tab's left edge. The 6 added moves the click off that edge:
    // a first hit at x = 90 gives 96.
    for (int y = 4; y < 40; y += 4)
        for (int x = 2; x < book->GetSize().x; x += 4)
            if (book->HitTest(wxPoint(x, y)) == page) return wxPoint(x + 6, y);
    // No tab was hit, for instance because the page does not exist. Callers test for x >= 0 before
    // relying on the click.
    return wxPoint(-1, -1);
}

class ListDialogsGui : public ListBarSuite {
protected:
    void SetUp() override {
        ListBarSuite::SetUp();
        uitest::KeysFollowPointer();
    }
    // Compares the whole text of a call, arguments included, so a changed argument order, quoting
    // or NULL makes it false. It looks at every call in the log, which is why the tests clear the
    // log once their list is loaded.
    bool Sent(const std::string& call) const {
        for (const auto& r : standin_->Calls())
            if (r.call == call) return true;
        return false;
    }
};

// Walks one Properties dialog through both its tabs. The steps share the pointers declared below,
// which are filled by the first steps and hold only while the dialog is open; the last step
// therefore looks the dialog up again instead of using dlg.
TEST_F(ListDialogsGui, PropertiesFromTheBarStoreAlarmsAtOnceAndTheBandOnOk) {
    ShowStoredList(12);  // the user's own list with a daily history
    theApp.m_activeList.m_history = true;  // as its document row gives it
    standin_->ClearLog();
    bool propertiesEnabled = false;
    CSaveList* dlg = nullptr;
    wxNotebook* tabs = nullptr;
    CNotifyGrid* grid = nullptr;
    // RunCommand below goes straight to the command and does not pass through the menu, so the
    // enabled state of the entry is read here on its own.
    for (const ListMenuEntry& e : bar->Core().BuildPopupMenu())
        if (e.id == listbar::kProperties) propertiesEnabled = e.enabled;
    // RunCommand does not return until the modal dialog closes, so the steps run inside the
    // dialog's own loop. A step that returns false is tried again; true moves on to the next. The
    // result tells whether all of them got through.
    const bool done = Drive([&] { bar->RunCommand(listbar::kProperties); },
                            {[&] {
                                 dlg = ShownDialog<CSaveList>();
                                 if (!dlg) return false;
                                 EXPECT_EQ(dlg->GetTitle(), "Set List Properties");
                                 EXPECT_FALSE(dlg->FindWindow(savelist::kSaveAs)->IsEnabled());
                                 EXPECT_TRUE(dlg->FindWindow(savelist::kBandColor)->IsEnabled());
                                 uitest::ExpectNothingClipped(dlg);
                                 tabs = dynamic_cast<wxNotebook*>(dlg->FindWindow(savelist::kTabs));
                                 uitest::ExpectNothingClipped(tabs->GetPage(0));
                                 uitest::Snapshot(dlg, "save-list-history");
                                 return true;
                             },
                             [&] {
                                 // the "Filter Alarms" tab, clicked
                                 const wxPoint at = TabPoint(tabs, 1);
                                 // EXPECT rather than ASSERT throughout the steps: ASSERT expands
                                 // to a plain return, which does not compile in a lambda that
                                 // returns bool.
                                 EXPECT_GE(at.x, 0);
                                 uitest::Click(tabs, at);
                                 return true;
                             },
                             [&] {
                                 // The click on the tab takes effect later, and the grid may still
                                 // be empty when the page shows. Waiting for text in the first
                                 // cell keeps the next step from reading a row that is not there
                                 // yet.
                                 if (tabs->GetSelection() != 1) return false;
                                 grid = dlg->AlarmGrid();
                                 return grid->GetNumberRows() > 0 && !grid->GetCellValue(0, 0).empty();
                             },
                             [&] {
                                 uitest::Snapshot(dlg, "save-list-alarms");
                                 // "Alarm - FALSE" of the first row (its TRUE is set)
                                 EXPECT_EQ(grid->GetCellValue(0, 1), "1");
                                 // The cell rectangle is relative to the grid's inner cell window,
                                 // not to the grid with its label row, so the click has to be sent
                                 // to GetGridWindow().
                                 const wxRect cell = grid->CellToRect(0, 2);
                                 uitest::Click(grid->GetGridWindow(), cell.GetPosition() + wxPoint(cell.width / 2, 4));
                                 return true;
                             },
                             [&] {
                                 // The two alarm columns exclude each other: ticking column 2 must
                                 // empty column 1, which held "1" a step earlier. The wait is on
                                 // the new tick, and the cleared one is then checked.
                                 if (grid->GetCellValue(0, 2) != "1") return false;
                                 EXPECT_EQ(grid->GetCellValue(0, 1), "");
                                 EXPECT_EQ(dlg->FindWindow(wxID_CANCEL)->GetLabel(), "Close");
                                 uitest::Click(tabs, TabPoint(tabs, 0));
                                 return true;
                             },
                             [&] {
                                 if (tabs->GetSelection() != 0) return false;
                                 // shading on, then OK
                                 wxWindow* shade = dlg->FindWindow(savelist::kShadeChart);
                                 // Six pixels from the left lands on the box itself, at half the
                                 // height of the control.
                                 uitest::Click(shade, wxPoint(6, shade->GetSize().y / 2));
                                 return true;
                             },
                             [&] {
                                 auto* shade = dynamic_cast<wxCheckBox*>(dlg->FindWindow(savelist::kShadeChart));
                                 // OK is clicked only after the tick has arrived; otherwise the
                                 // dialog could close with the shading still off and the history
                                 // call below would differ.
                                 if (!shade->GetValue()) return false;
                                 wxWindow* ok = dlg->FindWindow(wxID_OK);
                                 uitest::Click(ok, Centre(ok));
                                 return true;
                             },
                             [&] { return ShownDialog<CSaveList>() == nullptr; }});
    EXPECT_TRUE(done);
    EXPECT_TRUE(propertiesEnabled);
    // This one comes from the tick in the grid, while the next two belong to the properties and
    // the history. All three name list 12, the one loaded at the start.
    EXPECT_TRUE(Sent("wp_filter_alarm_set_properties(12,1,'LIST_FILTER_ITEM','N',0,'DAILY_DIGEST')"));
    EXPECT_TRUE(Sent("wp_list_set_properties(12,'Watch List','Watch List',NULL,1,0,NULL,'Y','N',0)"));
    EXPECT_TRUE(Sent("wp_list_history_config(12,NULL,16776960,'Y','N')"));
    EXPECT_TRUE(theApp.m_activeList.m_sticky);
}

// Two modal dialogs deep: "Select List" opens over "Save List As", a list is picked by mouse and
// keyboard, and the outer dialog is then cancelled. What counts is that the pick reaches both the
// title field and the model.
TEST_F(ListDialogsGui, SaveAsPicksAStoredListThroughSelectList) {
    ShowStoredList(17);
    standin_->ClearLog();
    CSaveListModel model;
    bar->Core().FillSaveAsDialog(&model);
    CSaveList* dlg = nullptr;
    bool ok = false;
    // Two results are kept apart here: done says that the steps ran to the end, ok is the answer
    // of the dialog. The test expects the first to be true and the second false.
    const bool done = Drive([&] { ok = CSaveList::Run(frame, &model); },
                            {[&] {
                                 dlg = ShownDialog<CSaveList>();
                                 if (!dlg) return false;
                                 EXPECT_EQ(dlg->GetTitle(), "Save List As");
                                 wxWindow* saveAs = dlg->FindWindow(savelist::kSaveAs);
                                 EXPECT_TRUE(saveAs->IsEnabled());
                                 uitest::Click(saveAs, Centre(saveAs));
                                 return true;
                             },
                             [&] {
                                 // The inner dialog is looked up by type in each step that needs
                                 // it, while dlg goes on pointing at the outer one underneath.
                                 CGetListDlg* pick = ShownDialog<CGetListDlg>();
                                 if (!pick) return false;
                                 uitest::ExpectNothingClipped(pick);
                                 uitest::Snapshot(pick, "select-list");
                                 auto* category = dynamic_cast<wxChoice*>(pick->FindWindow(1857));
                                 EXPECT_EQ(category->GetCount(), 1u);
                                 EXPECT_FALSE(category->IsEnabled());
                                 auto* lists = dynamic_cast<wxListBox*>(pick->FindWindow(1794));
                                 // At least two lists are needed, because a later step moves from
                                 // index 0 to index 1.
                                 EXPECT_GT(lists->GetCount(), 1u);
                                 // the first list clicked, Down to the second ("Tech Leaders")
                                 uitest::Click(lists, wxPoint(10, 6));
                                 return true;
                             },
                             [&] {
                                 auto* lists = dynamic_cast<wxListBox*>(ShownDialog<CGetListDlg>()->FindWindow(1794));
                                 // Down is pressed only once the click has selected index 0. Sent
                                 // earlier, it could start from no selection and end on another
                                 // row.
                                 if (lists->GetSelection() != 0) return false;
                                 uitest::PressKey(WXK_DOWN);
                                 return true;
                             },
                             [&] {
                                 CGetListDlg* pick = ShownDialog<CGetListDlg>();
                                 auto* lists = dynamic_cast<wxListBox*>(pick->FindWindow(1794));
                                 if (lists->GetSelection() != 1) return false;
                                 wxWindow* ok = pick->FindWindow(wxID_OK);
                                 uitest::Click(ok, Centre(ok));
                                 return true;
                             },
                             [&] {
                                 // The title is read after the inner dialog has gone, when its
                                 // choice has been carried over to the outer one.
                                 if (ShownDialog<CGetListDlg>()) return false;
                                 auto* title = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(savelist::kTitle));
                                 EXPECT_EQ(title->GetValue(), "Tech Leaders");
                                 // Ends the outer dialog directly, without a click, so that Run
                                 // returns false.
                                 dlg->EndModal(wxID_CANCEL);
                                 return true;
                             }});
    EXPECT_TRUE(done);
    EXPECT_FALSE(ok);
    // The model started from list 17 and now holds 14, the list picked, even though the outer
    // dialog was cancelled. A caller must look at the result of Run before using the model.
    EXPECT_EQ(model.m_listId, 14);
    EXPECT_EQ(model.m_saveAsMode, 1);
    EXPECT_EQ(model.m_access, 1);
}

// The dialog is shown modeless here, so no Drive is needed: the test pumps the events itself and
// can use ASSERT between the clicks.
TEST_F(ListDialogsGui, LoadListDialogFitsAndFollowsItsRadioButtons) {
    CListChangesModel model;
    model.m_listId = 14;
    model.m_title = "Tech Leaders";
    model.m_fromDate = 20261124;
    model.m_toDate = 20261130;
    // The dialog writes the chosen mode back into this model, as the wait below relies on. The
    // model must outlive it, which holds because it is declared first and so destroyed last.
    CListChangesDlg dlg(frame, model, theApp.m_activeList);
    dlg.Show();
    uitest::Pump(5);
    EXPECT_EQ(dlg.GetTitle(), "Load Tech Leaders");
    uitest::ExpectNothingClipped(&dlg);
    // The date fields swap roles. At first the to-date is greyed; choosing the previous version
    // enables it under the label "As Of:" and greys the from-date instead.
    EXPECT_FALSE(dlg.FindWindow(listchanges::kToDate)->IsEnabled());
    wxWindow* previous = dlg.FindWindow(listchanges::kPreviousVersion);
    uitest::Click(previous, wxPoint(6, previous->GetSize().y / 2));
    ASSERT_TRUE(uitest::PumpUntil([&] { return model.m_mode == listchanges::PreviousVersion; }, 5000));
    EXPECT_EQ(dlg.FindWindow(listchanges::kToLabel)->GetLabel(), "As Of:");
    EXPECT_TRUE(dlg.FindWindow(listchanges::kToDate)->IsEnabled());
    EXPECT_FALSE(dlg.FindWindow(listchanges::kFromDate)->IsEnabled());
    uitest::Snapshot(&dlg, "load-list");
    dlg.Hide();
}

// Export and Import through the display's own choosers: Export writes
// "NAME.LST", and Import lists it and a list of the lower-case extension.
TEST_F(ListDialogsGui, TheListEditorExportsAndImportsTheListBackUnchanged) {
    ShowStoredList(12);
    // Sends the documents folder to the scratch profile, so that the files written here stay out
    // of the real one. The names below are appended without a separator and rely on the path
    // ending in one.
    g_config.SetDocumentsPath(profile.Folder(), 1);
    const std::string file = g_config.GetDocumentsPath() + std::string("watch");
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before a chooser lists the folder.
    std::ofstream(g_config.GetDocumentsPath() + std::string("older.lst")) << "IBM\r\n";
    CListDlg dlg(frame);
    ASSERT_TRUE(theApp.m_server.GetWorkListSymbols(&dlg.m_symbolList.m_symbols, theApp.m_activeList.m_instanceId));
    dlg.m_symbolList.m_title = "Watch List";
    // A copy taken before the export. The dialog's own list is cleared and filled again from the
    // file, and is compared with this at the end.
    const std::vector<std::string> before = dlg.m_symbolList.m_symbols;
    ASSERT_FALSE(before.empty());
    auto click = [&](int id) {
        wxWindow* b = dlg.FindWindow(id);
        uitest::Click(b, Centre(b));
    };
    // Declared outside the steps because a driver has to live on after the step that creates it,
    // until a later step has seen it finish.
    std::unique_ptr<uitest::FileChooserDriver> chooser;
    bool listed = false, listedOlder = false;
    int result = 0;
    const bool done = Drive([&] { result = dlg.ShowModal(); },
                            {[&] {
                                 if (!dlg.IsShown()) return false;
                                 uitest::ExpectNothingClipped(&dlg);
                                 uitest::Snapshot(&dlg, "list-editor");
                                 // The driver must exist before the click, since the chooser it
                                 // answers opens from that click. The name is given without an
                                 // extension to show that the dialog adds ".LST" itself.
                                 chooser = std::make_unique<uitest::FileChooserDriver>("watch");
                                 click(CListDlg::kExport);
                                 return true;
                             },
                             [&] {
                                 // Both conditions are needed: the chooser being finished does not
                                 // yet mean that the editor has taken over the path, which happens
                                 // after the chooser returns.
                                 if (!chooser->done || dlg.Model().m_filePath.empty()) return false;
                                 EXPECT_TRUE(chooser->saving);
                                 EXPECT_EQ(dlg.Model().m_filePath, file + ".LST");
                                 click(CListDlg::kClearList);
                                 return true;
                             },
                             [&] {
                                 // A cleared editor still has one row, the slot for a new symbol.
                                 // So a count of 1 means empty, and the import below is done once
                                 // the count is above 1.
                                 if (dlg.Editor()->GetListCtrl()->GetItemCount() > 1) return false;
                                 chooser = std::make_unique<uitest::FileChooserDriver>(
                                     "watch.LST", std::vector<std::string>{"watch.LST", "older.lst"});
                                 click(CListDlg::kImport);
                                 return true;
                             },
                             [&] {
                                 if (!chooser->done || dlg.Editor()->GetListCtrl()->GetItemCount() <= 1) return false;
                                 // Asked while this driver is still the current one and kept in
                                 // locals, so that they can be checked after the dialog has
                                 // closed.
                                 listed = chooser->Lists("watch.LST", "Stock List (*.LST)");
                                 listedOlder = chooser->Lists("older.lst", "Stock List (*.LST)");
                                 click(wxID_OK);
                                 return true;
                             },
                             [&] { return !dlg.IsShown(); }});
    EXPECT_TRUE(done);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(listed);
    EXPECT_TRUE(listedOlder);
    // Export, clear and import must give back the same symbols in the same order, since the
    // vectors are compared element by element.
    EXPECT_EQ(dlg.m_symbolList.m_symbols, before);
    EXPECT_EQ(dlg.m_title, "Watch List");
    EXPECT_TRUE(dlg.m_detached);
    // None of the steps, clearing the list included, may have put a question or message to the
    // recording prompt.
    EXPECT_TRUE(answers.texts.empty());
}

TEST_F(ListDialogsGui, EditStockListFromTheMenuReplacesTheActiveList) {
    ShowStoredList(17);
    standin_->ClearLog();
    CListDlg* dlg = nullptr;
    // The menu event is handled within ProcessWindowEvent, so this call lasts as long as the modal
    // editor it opens, and the steps run meanwhile.
    const bool done = Drive([&] {
        wxCommandEvent e(wxEVT_MENU, ids::kEditStockList);
        frame->ProcessWindowEvent(e);
    },
                            {[&] {
                                 dlg = ShownDialog<CListDlg>();
                                 if (!dlg) return false;
                                 EXPECT_EQ(dlg->Editor()->GetListCtrl()->GetItemCount(), 4);  // 3 and the new slot
                                 wxWindow* b = dlg->FindWindow(CListDlg::kAlphabetize);
                                 uitest::Click(b, Centre(b));
                                 return true;
                             },
                             [&] {
                                 wxListCtrl* items = dlg->Editor()->GetListCtrl();
                                 // Checks the neighbours 0 and 1, then 1 and 2, which covers the
                                 // three symbols. The fourth row is left out because it is the
                                 // slot for a new one.
                                 if (items->GetItemText(0) > items->GetItemText(1) ||
                                     items->GetItemText(1) > items->GetItemText(2))
                                     return false;
                                 wxWindow* ok = dlg->FindWindow(wxID_OK);
                                 uitest::Click(ok, Centre(ok));
                                 return true;
                             },
                             [&] { return ShownDialog<CListDlg>() == nullptr; }});
    EXPECT_TRUE(done);
    EXPECT_TRUE(theApp.m_activeList.m_modified);
    // Still 3: the empty slot shown in the editor must not be stored as a symbol.
    EXPECT_EQ(theApp.m_activeList.m_count, 3);
    bool uploaded = false;
    // rfind with position 0 can match only at the start, so this tests for a prefix. The arguments
    // are left open here, which Sent would not allow.
    for (const auto& r : standin_->Calls()) uploaded = uploaded || r.call.rfind("wp_work_list_add(", 0) == 0;
    EXPECT_TRUE(uploaded);
}

// The header row of a report list (the child window at its top).
wxWindow* HeaderOf(wxListCtrl* list) {
    // Tells the header from the other children by place and height. In a list 300 pixels high, a
    // child at y = 0 that is 24 high passes (24 < 150); the row area fails, either by starting
    // lower or by being too tall.
    for (wxWindow* c : list->GetChildren())
        if (c->GetPosition().y == 0 && c->GetSize().y < list->GetSize().y / 2) return c;
    return nullptr;
}

// Starts without a stored list, so the active list checked at the end can only come from the Load
// button. In between, the selected row must survive a visit to its properties dialog, because Load
// acts on it afterwards.
TEST_F(ListDialogsGui, DocumentManagerSortsLoadsAndGivesProperties) {
    standin_->ClearLog();
    CIListLoad* dlg = nullptr;
    wxListCtrl* list = nullptr;
    std::string firstBySort;
    const bool done = Drive([&] {
        wxCommandEvent e(wxEVT_MENU, ids::kDocManagerMenu);
        frame->ProcessWindowEvent(e);
    },
                            {[&] {
                                 dlg = ShownDialog<CIListLoad>();
                                 if (!dlg) return false;
                                 list = dlg->DocList();
                                 EXPECT_GT(list->GetItemCount(), 3);
                                 EXPECT_EQ(dlg->Kind(), docmgr::kList);
                                 // Nothing is selected yet, so there is nothing to load.
                                 EXPECT_FALSE(dlg->FindWindow(wxID_OK)->IsEnabled());
                                 uitest::ExpectNothingClipped(dlg);
                                 // a click on the "Count" header sorts by count
                                 wxWindow* header = HeaderOf(list);
                                 EXPECT_NE(header, nullptr);
                                 int x = 0;
                                 // The widths of columns 0 to 3 add up to the left edge of column
                                 // 4, and half its own width reaches its middle. With widths 100,
                                 // 60, 60, 80 and 50 the click falls at 300 + 25 = 325.
                                 for (int c = 0; c < 4; ++c) x += list->GetColumnWidth(c);
                                 // The check above does not stop the step when it fails, so the
                                 // null case is guarded here as well.
                                 if (header) uitest::Click(header, wxPoint(x + list->GetColumnWidth(4) / 2, header->GetSize().y / 2));
                                 return true;
                             },
                             [&] {
                                 if (dlg->m_sortColumn != 4) return false;
                                 // The item data holds the row's index in the view. After a sort
                                 // it differs from the position in the list, so fields must be
                                 // read through it. Comparing the first row with the last shows
                                 // that the order is ascending.
                                 const long a = static_cast<long>(list->GetItemData(0));
                                 const long b = static_cast<long>(list->GetItemData(list->GetItemCount() - 1));
                                 EXPECT_LE(std::atoi(dlg->View()->GetField(a, "Count").c_str()),
                                           std::atoi(dlg->View()->GetField(b, "Count").c_str()));
                                 uitest::Snapshot(dlg, "document-manager");
                                 // the row of "Old Ideas" (no history), clicked
                                 long row = list->FindItem(-1, "Old Ideas");
                                 // FindItem gives -1 when no row matches. The row is looked up
                                 // after the sort, since sorting changes positions.
                                 EXPECT_GE(row, 0);
                                 wxRect r;
                                 list->GetItemRect(row, r);
                                 uitest::Click(list, r.GetPosition() + wxPoint(20, r.height / 2));
                                 return true;
                             },
                             [&] {
                                 // Waits for both the selection and the button, because a click on
                                 // a button that is still disabled would be lost.
                                 if (dlg->SelectedRows().size() != 1 || !dlg->FindWindow(docmgr::kProperties)->IsEnabled())
                                     return false;
                                 wxWindow* props = dlg->FindWindow(docmgr::kProperties);
                                 uitest::Click(props, Centre(props));
                                 return true;
                             },
                             [&] {
                                 CSaveList* save = ShownDialog<CSaveList>();
                                 if (!save) return false;
                                 EXPECT_EQ(save->GetTitle(), "Set List Properties");
                                 wxWindow* cancel = save->FindWindow(wxID_CANCEL);
                                 uitest::Click(cancel, Centre(cancel));
                                 return true;
                             },
                             [&] {
                                 // The nested dialog has to be gone before Load is clicked, as a
                                 // modal dialog blocks its parent.
                                 if (ShownDialog<CSaveList>()) return false;
                                 wxWindow* load = dlg->FindWindow(wxID_OK);
                                 if (!load->IsEnabled()) return false;
                                 uitest::Click(load, Centre(load));
                                 return true;
                             },
                             [&] { return ShownDialog<CIListLoad>() == nullptr; }});
    EXPECT_TRUE(done);
    EXPECT_EQ(theApp.m_activeList.m_listId, 15);
    EXPECT_EQ(theApp.m_activeList.m_title, "Old Ideas");
    EXPECT_TRUE(Sent("wp_doc_view_sets()"));
    EXPECT_TRUE(Sent("wp_doc_view('LIST',1,'N')"));
}

}  // namespace

// A driven dialog that opens another in its own loop and is never answered
// (a file chooser over the list editor): once out of time both modal loops
// return, the inner one first, and the drive fails instead of hanging.
TEST(DialogDrive, OutOfTimeEndsNestedDialogsInnermostFirst) {
    // Uses two bare dialogs and no main frame or session, so it is a plain TEST outside the suite.
    wxDialog outer(nullptr, wxID_ANY, "Outer");
    wxDialog inner(&outer, wxID_ANY, "Inner");
    std::vector<std::string> returned;
    // Were the outer loop left running, this ends it so that the case fails.
    bool rescued = false;
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // Looks for the failure it guards against: the outer dialog already hidden while a loop is
        // still running. It fires at 15 seconds, well after the drive's own limit of 1.5, and so
        // cannot disturb a run that ends in time.
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive(); loop && outer.IsShown() == false) {
            rescued = true;
            loop->Exit(wxID_CANCEL);
        }
    });
    watchdog.StartOnce(15000);
    // The single step always returns false, so nothing but the time limit can end this drive, and
    // it must report false.
    const bool done = listtest::Drive(
        [&] {
            // The queued call runs only once the outer dialog's modal loop handles events. That
            // nests the inner loop inside the outer one; called directly, the inner dialog would
            // finish before the outer one opened.
            outer.CallAfter([&] {
                inner.ShowModal();
                returned.push_back("inner");
            });
            outer.ShowModal();
            returned.push_back("outer");
        },
        {[] { return false; }}, 1500);
    watchdog.Stop();
    EXPECT_FALSE(done);
    EXPECT_FALSE(rescued);
    // Each name is added after its ShowModal returns, so the vector records the order in which the
    // loops ended. A missing name would mean that one did not return.
    EXPECT_EQ(returned, (std::vector<std::string>{"inner", "outer"}));
}
