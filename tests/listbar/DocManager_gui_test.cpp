// The document manager in the main frame against the stand-in, driven
// through real input: an attachment loaded from the "Other" sets lands in
// its folder and goes to the desktop's opener; two filters combined through
// "Multiple Filter Options"; a model's pop-up menu asks for its history to
// be rebuilt, which uploads the request; the window keeps its place; without
// a quote hub the buttons close up.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include "app/KestroApp.h"
#include "app/KestroConfig.h"
#include "app/ui/MainFrame.h"
#include "listbar/DocManagerDlg.h"
#include "listbar/ListDialogs.h"
#include "lists/DocManager.h"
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
    wxTreeCtrl* tree = dlg->SetTree();
    const wxTreeItemId item = FindItem(tree, tree->GetRootItem(), text);
    if (!item.IsOk()) return false;
    tree->EnsureVisible(item);
    wxRect r;
    if (!tree->GetBoundingRect(item, r, true)) return false;
    uitest::Click(tree, r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
    return true;
}

// Clicks the row whose first column reads `text`, with Ctrl held when `add`.
bool ClickRow(wxListCtrl* list, const wxString& text, bool add = false) {
    const long row = list->FindItem(-1, text);
    if (row < 0) return false;
    wxRect r;
    list->GetItemRect(row, r);
    wxUIActionSimulator sim;
    if (add) sim.KeyDown(WXK_CONTROL);
    uitest::Click(list, r.GetPosition() + wxPoint(20, r.height / 2));
    if (add) sim.KeyUp(WXK_CONTROL);
    return true;
}

// The shown dialog of that caption, or null.
wxDialog* DialogTitled(const wxString& title) {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsShown() && d->GetTitle() == title) return d;
    return nullptr;
}

// The steps that find the manager, open its set `set` (documents of
// `kind`) and click the row `row`.
std::vector<std::function<bool()>> ChooseRow(CIListLoad*& dlg, const wxString& set, int kind, const wxString& row) {
    return {[&dlg, set] {
                dlg = ShownDialog<CIListLoad>();
                return dlg && ClickSet(dlg, set);
            },
            [&dlg, kind, row] {
                if (dlg->Kind() != kind || dlg->DocList()->GetItemCount() < 1) return false;
                return ClickRow(dlg->DocList(), row);
            }};
}

class DocManagerGui : public ListBarSuite {
protected:
    void SetUp() override {
        ListBarSuite::SetUp();
        uitest::KeysFollowPointer();
        standin_->ClearLog();
    }
    void OpenManager() {
        wxCommandEvent e(wxEVT_MENU, ids::kDocManagerMenu);
        frame->ProcessWindowEvent(e);
    }
    bool Sent(const std::string& call) const {
        for (const auto& r : standin_->Calls())
            if (r.call == call) return true;
        return false;
    }
    int Puts() const {
        int n = 0;
        for (const auto& r : standin_->Requests()) n += r.method == "PUT";
        return n;
    }
};

TEST_F(DocManagerGui, AnAttachmentIsWrittenToItsFolderAndOpenedAndTheWindowKeepsItsPlace) {
    pvtest::TempDir dir;
    std::vector<std::string> opened;
    CIListLoad* dlg = nullptr;
    wxRect closedAt;
    const bool done = Drive([&] { OpenManager(); },
                            {[&] {
                                 dlg = ShownDialog<CIListLoad>();
                                 if (!dlg) return false;
                                 dlg->m_attachmentFolder = dir / "Kestro";
                                 dlg->m_openFile = [&](const std::string& p) { opened.push_back(p); };
                                 EXPECT_FALSE(dlg->m_placed);
                                 // no quote hub: its button is gone and the row closes up
                                 if (!g_hQuoteFactory) {
                                     EXPECT_FALSE(dlg->FindWindow(docmgr::kLoadQuoteMonitor)->IsShown());
                                     const int gap = dlg->FindWindow(docmgr::kLoadPositionMonitor)->GetRect().GetLeft() -
                                                     dlg->FindWindow(docmgr::kProperties)->GetRect().GetRight();
                                     EXPECT_GT(gap, 0);
                                     EXPECT_LT(gap, 12);
                                 }
                                 EXPECT_FALSE(dlg->FindWindow(docmgr::kLoadPositionMonitor)->IsEnabled());
                                 return ClickSet(dlg, "My Attachments");
                             },
                             [&] {
                                 if (dlg->Kind() != docmgr::kAttachment || dlg->DocList()->GetItemCount() < 3)
                                     return false;
                                 EXPECT_EQ(dlg->DocList()->GetColumnCount(), 6);
                                 uitest::Snapshot(dlg, "document-manager-attachments");
                                 return ClickRow(dlg->DocList(), "Notes.txt");
                             },
                             [&] {
                                 if (dlg->SelectedRows().size() != 1 || !dlg->FindWindow(wxID_OK)->IsEnabled())
                                     return false;
                                 EXPECT_FALSE(dlg->FindWindow(docmgr::kProperties)->IsEnabled());
                                 closedAt = dlg->GetRect();
                                 ClickButton(dlg, wxID_OK);
                                 return true;
                             },
                             [&] { return ShownDialog<CIListLoad>() == nullptr; }});
    EXPECT_TRUE(done);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], dir / "Kestro/Notes.txt");
    EXPECT_TRUE(Sent("wp_attachment_view(9001)"));
    // Opened again, the manager stands where it was left.
    bool placed = false;
    wxRect at;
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
    auto steps = ChooseRow(dlg, "My Filters", docmgr::kFilter, "New 52-Week High");
    steps.insert(steps.end(),
              {[&] {
                   if (dlg->SelectedRows().size() != 1) return false;
                   return ClickRow(dlg->DocList(), "Volume Spike", true);
               },
               [&] {
                   if (dlg->SelectedRows().size() != 2) return false;
                   ClickButton(dlg, wxID_OK);
                   return true;
               },
               [&] {
                   wxDialog* options = DialogTitled("Multiple Filter Options");
                   if (!options) return false;
                   uitest::ExpectNothingClipped(options);
                   uitest::Snapshot(options, "multiple-filter-options");
                   wxWindow* all = options->FindWindow(1016);
                   uitest::Click(all, wxPoint(8, all->GetSize().y / 2));
                   return true;
               },
               [&] {
                   wxDialog* options = DialogTitled("Multiple Filter Options");
                   if (!options || !static_cast<wxRadioButton*>(options->FindWindow(1016))->GetValue()) return false;
                   ClickButton(options, wxID_OK);
                   return true;
               },
               [&] { return ShownDialog<CIListLoad>() == nullptr; }});
    EXPECT_TRUE(Drive([&] { OpenManager(); }, steps));
    EXPECT_EQ(theApp.m_activeList.m_title, "Multiple Filter Results");
    EXPECT_TRUE(Sent("wp_work_filter_load(1)"));
    EXPECT_TRUE(Sent("wp_work_filter_load(3)"));
    bool common = false;
    for (const auto& r : standin_->Calls()) common = common || r.call.rfind("wp_work_list_common(", 0) == 0;
    EXPECT_TRUE(common);
    ASSERT_FALSE(answers.texts.empty());
    const int n = theApp.m_activeList.m_count;
    EXPECT_EQ(answers.texts.back(), n == 1 ? std::string("1 Stock passed the filter")
                                           : std::to_string(n) + " Stocks passed the filter");
}

// The model's pop-up in a suite of its own (each case takes seconds).
class DocManagerMenuGui : public DocManagerGui {};

TEST_F(DocManagerMenuGui, AModelsMenuSendsARebuildRequest) {
    pvtest::TempDir dir;
    const std::string previousFolder = g_config.m_userDownloadFolder;
    g_config.m_userDownloadFolder = dir.Path();
    CIListLoad* dlg = nullptr;
    uitest::EventWatch watch;
    wxString title;
    auto steps = ChooseRow(dlg, "My Models", docmgr::kModel, "Momentum \"Swing\" Model");
    steps.insert(steps.end(),
                            {[&] {
                                 if (dlg->SelectedRows().size() != 1) return false;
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
                                         break;
                                     }
                                     position += item.enabled;
                                 }
                                 EXPECT_TRUE(found);
                                 uitest::PressKey(WXK_HOME);
                                 for (int i = 0; i < position; ++i) uitest::PressKey(WXK_DOWN);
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
                                 title = static_cast<wxStaticText*>(rebuild->FindWindow(2141))->GetLabel();
                                 ClickButton(rebuild, wxID_OK);
                                 return true;
                             },
                             [&] {
                                 if (Puts() < 1) return false;
                                 ClickButton(dlg, wxID_CANCEL);
                                 return true;
                             },
                             [&] { return ShownDialog<CIListLoad>() == nullptr; }});
    const bool done = Drive([&] { OpenManager(); }, steps);
    g_config.m_userDownloadFolder = previousFolder;
    EXPECT_TRUE(done);
    EXPECT_TRUE(watch.Reached(docmgr::kRebuildModelHistory));
    EXPECT_EQ(title, "Momentum \"Swing\" Model");
    const std::string expected = docmgr::ModelRebuildRequest(
        "Momentum \"Swing\" Model", 80001, docmgr::FiveYearsBack(listdlg::ToYmd(wxDateTime::Today())));
    std::string body;
    for (const auto& r : standin_->Requests())
        if (r.method == "PUT") body = r.body;
    EXPECT_EQ(body, "<" + std::to_string(expected.size()) + " bytes>");
    std::ifstream in(dir / "model_rebuild.json", std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(written.str(), expected);
}

}  // namespace

namespace {

TEST_F(DocManagerMenuGui, AFilterShowsItsPropertiesAndAModelOpensInTheModelEditor) {
    // The model editor stands in for the one of the filter models.
    std::vector<docmgr::MODEL_DOCUMENT> edited;
    auto previousEditor = theApp.m_frame.editFilterModel;
    theApp.m_frame.editFilterModel = [&](const docmgr::MODEL_DOCUMENT& m) {
        edited.push_back(m);
        return true;
    };
    CIListLoad* dlg = nullptr;
    auto steps = ChooseRow(dlg, "My Filters", docmgr::kFilter, "Volume Spike");
    steps.insert(steps.end(),
                 {[&] {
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
                      ClickButton(save, wxID_CANCEL);
                      return true;
                  },
                  [&] {
                      if (DialogTitled("Save Filter")) return false;
                      return ClickSet(dlg, "My Models");
                  },
                  [&] {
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
    for (const auto& r : standin_->Calls()) stored = stored || r.call.rfind("wp_filter_set_properties", 0) == 0;
    EXPECT_FALSE(stored);
    // after the manager closed, the chosen model went to the editor
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited[0].id, 80001);
    EXPECT_EQ(edited[0].title, "Momentum \"Swing\" Model");
}

}  // namespace
