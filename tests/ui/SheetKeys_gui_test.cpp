// Ctrl+Page Down and Ctrl+Page Up in a property sheet turn its pages while a
// list, a number field or a text field on a page has the keyboard (the
// toolkit's own list took them and the page stayed), and wrap at the ends.
#include "support/RealInput.h"
#include "support/WxTestEnv.h"

#include "platform/ui/SheetKeys.h"

#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/checklst.h>
#include <wx/panel.h>
#include <wx/propdlg.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

TEST(SheetKeysGui, CtrlPageKeysTurnTheSheetFromAnyControl) {
    pv::ui::TurnSheetPagesFromAnyControl();
    uitest::KeysFollowPointer();
    wxPropertySheetDialog sheet(nullptr, wxID_ANY, "Sheet", wxPoint(40, 40), wxSize(420, 320));
    wxBookCtrlBase* book = sheet.GetBookCtrl();
    auto page = [&](const char* caption) {
        auto* p = new wxPanel(book);
        p->SetSizer(new wxBoxSizer(wxVERTICAL));
        book->AddPage(p, caption);
        return p;
    };
    wxPanel* first = page("General");
    auto* list = new wxCheckListBox(first, wxID_ANY, wxDefaultPosition, wxSize(200, 150));
    for (const char* item : {"One", "Two", "Three"}) list->Append(item);
    first->GetSizer()->Add(list, 1, wxEXPAND);
    wxPanel* second = page("Chart");
    auto* spin = new wxSpinCtrl(second, wxID_ANY, "20", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 100, 20);
    second->GetSizer()->Add(spin);
    wxPanel* third = page("Report");
    auto* text = new wxTextCtrl(third, wxID_ANY, "report");
    third->GetSizer()->Add(text);
    int changes = 0;
    book->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, [&](wxBookCtrlEvent& e) {
        ++changes;
        e.Skip();
    });
    sheet.CreateButtons(wxOK | wxCANCEL);
    sheet.LayoutDialog();
    sheet.Show();
    ASSERT_TRUE(uitest::WaitPlaced(&sheet));

    // The first page's list has the keyboard, as when the sheet opens.
    uitest::Click(list, wxPoint(40, 10));
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->HasFocus(); }));
    const auto turnsTo = [&](int key, int page) {
        uitest::PressKey(key, wxMOD_CONTROL);
        return uitest::PumpUntil([&] { return book->GetSelection() == page; });
    };
    EXPECT_TRUE(turnsTo(WXK_PAGEDOWN, 1));
    // The number field on the page shown: it keeps its value, the page turns.
    spin->SetFocus();
    ASSERT_TRUE(uitest::PumpUntil([&] { return wxWindow::FindFocus() && spin->IsDescendant(wxWindow::FindFocus()); }));
    EXPECT_TRUE(turnsTo(WXK_PAGEDOWN, 2));
    EXPECT_EQ(spin->GetValue(), 20);
    EXPECT_TRUE(turnsTo(WXK_PAGEDOWN, 0));  // past the last, the first
    EXPECT_TRUE(turnsTo(WXK_PAGEUP, 2));
    EXPECT_TRUE(turnsTo(WXK_PAGEUP, 1));
    EXPECT_EQ(changes, 5);
    sheet.Hide();
}
