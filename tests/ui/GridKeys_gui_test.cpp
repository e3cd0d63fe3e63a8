// The keys that move a grid's cursor or extend its selection, pressed over a
// grid with no rows, no columns or neither (a list not filled yet, a search
// that found nothing): nothing happens and the toolkit reports nothing. The
// program's rule for every grid (platform/ui/CellEditors.h) is installed as
// the tests' toolkit starts.
#include "support/RealInput.h"
#include "support/WxTestEnv.h"

#include "platform/ui/AcceleratorKeys.h"
#include "platform/ui/GridShared.h"

#include <gtest/gtest.h>

#include <wx/accel.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/odcombo.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct GridShape {
    const char* name;
    int rows;
    int cols;
};

class EmptyGridKeys : public ::testing::TestWithParam<GridShape> {};

TEST_P(EmptyGridKeys, MovingAndSelectingKeysDoNothing) {
    const GridShape shape = GetParam();
    uitest::KeysFollowPointer();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(40, 40), wxSize(420, 300));
    auto* grid = new wxGrid(frame, wxID_ANY);
    grid->CreateGrid(shape.rows, shape.cols);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    ASSERT_TRUE(uitest::WaitPlaced(frame));
    ASSERT_TRUE(uitest::PumpUntil([&] { return grid->GetGridWindow()->IsShownOnScreen(); }));
    uitest::Click(grid->GetGridWindow(), wxPoint(60, 40));
    grid->SetFocus();
    uitest::Pump();

    struct Key {
        int code;
        int modifiers;
    };
    const Key keys[] = {
        {WXK_SPACE, wxMOD_CONTROL},
        {WXK_SPACE, wxMOD_SHIFT},
        {WXK_SPACE, wxMOD_CONTROL | wxMOD_SHIFT},
        {WXK_UP, wxMOD_SHIFT},
        {WXK_DOWN, wxMOD_SHIFT},
        {WXK_LEFT, wxMOD_SHIFT},
        {WXK_RIGHT, wxMOD_SHIFT},
        {WXK_HOME, wxMOD_SHIFT},
        {WXK_END, wxMOD_SHIFT},
        {WXK_PAGEUP, wxMOD_SHIFT},
        {WXK_PAGEDOWN, wxMOD_SHIFT},
        {WXK_HOME, wxMOD_CONTROL | wxMOD_SHIFT},
        {WXK_END, wxMOD_CONTROL | wxMOD_SHIFT},
        {WXK_DOWN, wxMOD_CONTROL | wxMOD_SHIFT},
        {WXK_RIGHT, wxMOD_CONTROL | wxMOD_SHIFT},
        {WXK_UP, wxMOD_NONE},
        {WXK_DOWN, wxMOD_NONE},
        {WXK_LEFT, wxMOD_NONE},
        {WXK_RIGHT, wxMOD_NONE},
        {WXK_HOME, wxMOD_NONE},
        {WXK_END, wxMOD_NONE},
        {WXK_PAGEUP, wxMOD_NONE},
        {WXK_PAGEDOWN, wxMOD_NONE},
        {WXK_HOME, wxMOD_CONTROL},
        {WXK_END, wxMOD_CONTROL},
        {WXK_DOWN, wxMOD_CONTROL},
        {WXK_RIGHT, wxMOD_CONTROL},
        {WXK_SPACE, wxMOD_NONE},
        {WXK_RETURN, wxMOD_NONE},
        {WXK_TAB, wxMOD_NONE},
        {WXK_TAB, wxMOD_SHIFT},
        {WXK_F2, wxMOD_NONE},
        {'A', wxMOD_CONTROL},
    };
    for (const Key& key : keys) {
        SCOPED_TRACE("key " + std::to_string(key.code) + " modifiers " + std::to_string(key.modifiers));
        uitest::MovePointer(grid->GetGridWindow(), wxPoint(60, 40));
        uitest::PressKey(key.code, key.modifiers);
        EXPECT_FALSE(grid->IsCellEditControlEnabled());
        EXPECT_EQ(grid->GetNumberRows(), shape.rows);
        EXPECT_EQ(grid->GetNumberCols(), shape.cols);
    }
    frame->Destroy();
    uitest::Pump();
}

INSTANTIATE_TEST_SUITE_P(GridKeysGui, EmptyGridKeys,
                         ::testing::Values(GridShape{"NoRows", 0, 3}, GridShape{"NoColumns", 3, 0},
                                           GridShape{"Neither", 0, 0}),
                         [](const ::testing::TestParamInfo<GridShape>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

// A whole column chosen by its label, then the grid's last rows removed (a
// list or a search filled again with fewer rows); and across, a whole row
// chosen, then the grid's last columns removed (a report's or the profile's
// grid filled again with fewer columns). Through the program's rules for
// every grid (platform/ui/GridShared.h) the selection keeps only lines that
// are there, and the next click on a label clears it cleanly.
namespace {

void ChosenLinesLeaveNothingBehind(bool across) {
    uitest::KeysFollowPointer();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(40, 40), wxSize(420, 300));
    auto* grid = new wxGrid(frame, wxID_ANY);
    grid->CreateGrid(10, across ? 6 : 3);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    ASSERT_TRUE(uitest::WaitPlaced(frame));
    wxWindow* labels = across ? grid->GetGridRowLabelWindow() : grid->GetGridColLabelWindow();
    ASSERT_TRUE(uitest::PumpUntil([&] { return labels->IsShownOnScreen(); }));
    // The label of row or column `n`.
    auto label = [&](int n) {
        const wxRect cell = grid->CellToRect(n, n);
        return across ? wxPoint(grid->GetRowLabelSize() / 2, cell.GetTop() + cell.height / 2)
                      : wxPoint(cell.GetLeft() + 20, grid->GetColLabelSize() / 2);
    };
    auto chosen = [&](int line, int other) {
        return across ? grid->IsInSelection(line, other) : grid->IsInSelection(other, line);
    };
    uitest::Click(labels, label(1));
    ASSERT_TRUE(uitest::PumpUntil([&] { return chosen(1, across ? 5 : 9); }));
    if (across) {
        pv::ui::DeleteGridCols(*grid, 3, 3);
        for (const wxGridBlockCoords& block : grid->GetSelectedBlocks())
            EXPECT_LT(block.GetRightCol(), grid->GetNumberCols());
    } else {
        pv::ui::DeleteGridRows(*grid, 3, 7);
        for (const wxGridBlockCoords& block : grid->GetSelectedBlocks())
            EXPECT_LT(block.GetBottomRow(), grid->GetNumberRows());
    }
    uitest::Click(labels, label(2));
    EXPECT_TRUE(uitest::PumpUntil([&] { return chosen(2, 2) && !chosen(1, 2); }));
    frame->Destroy();
    uitest::Pump();
}

} // namespace

TEST(GridRowsGui, RowsRemovedUnderAChosenColumnLeaveNoSelectionBehind) {
    ChosenLinesLeaveNothingBehind(false);
}

TEST(GridRowsGui, ColumnsRemovedUnderAChosenRowLeaveNoSelectionBehind) {
    ChosenLinesLeaveNothingBehind(true);
}

// A key of the frame's accelerator table goes first to the control with the
// keyboard (the program's rule for every window, platform/ui/AcceleratorKeys.h):
// a grid that copies on Ctrl+C copies, a read-only text copies its selected
// words; a list that leaves the key hears it once and the frame's command
// runs, as it does for a key the grid leaves.
TEST(AcceleratorKeysGui, TheControlWithTheKeyboardTakesATableKeyBeforeTheFrame) {
    pv::ui::OfferAcceleratorKeysToTheFocusFirst();
    uitest::KeysFollowPointer();
    constexpr int kCopy = 57634, kOpen = 57601;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "keys", wxPoint(40, 40), wxSize(640, 300));
    wxAcceleratorEntry table[] = {{wxACCEL_CTRL, 'C', kCopy}, {wxACCEL_CTRL, 'O', kOpen}};
    frame->SetAcceleratorTable(wxAcceleratorTable(2, table));
    std::vector<int> commands;
    frame->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { commands.push_back(e.GetId()); });
    auto* grid = new wxGrid(frame, wxID_ANY);
    grid->CreateGrid(3, 2);
    int gridCopies = 0;
    grid->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& e) {
        if (e.GetModifiers() == wxMOD_CONTROL && e.GetKeyCode() == 'C') {
            ++gridCopies;
            return;
        }
        e.Skip();
    });
    auto* text = new wxTextCtrl(frame, wxID_ANY, "read only words", wxDefaultPosition, wxDefaultSize,
                                wxTE_MULTILINE | wxTE_READONLY);
    auto* list = new wxListBox(frame, wxID_ANY);
    list->Append("one");
    int listKeys = 0;
    list->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& e) {
        if (e.GetKeyCode() == 'C') ++listKeys;
        e.Skip();
    });
    grid->SetSize(0, 0, 250, 240);
    text->SetSize(260, 0, 160, 240);
    list->SetSize(430, 0, 160, 240);
    frame->Show();
    ASSERT_TRUE(uitest::WaitPlaced(frame));
    ASSERT_TRUE(uitest::PumpUntil(
        [&] { return list->IsShownOnScreen() && grid->GetGridWindow()->IsShownOnScreen(); }));

    struct Case {
        const char* name;
        wxWindow* control;
        int key;
        std::function<bool()> done;
        std::vector<int> frameCommands;
    };
    const Case cases[] = {
        {"grid copies", grid->GetGridWindow(), 'C', [&] { return gridCopies == 1; }, {}},
        {"text copies", text, 'C', [] { return uitest::ClipboardData("UTF8_STRING") == "read"; }, {}},
        {"list leaves it", list, 'C', [&] { return commands.size() == 1; }, {kCopy}},
        {"grid leaves it", grid->GetGridWindow(), 'O', [&] { return commands.size() == 1; }, {kOpen}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        commands.clear();
        uitest::Click(c.control, wxPoint(20, 20));
        // The control, or the window of its own that takes the keyboard
        // (a grid keeps it on itself or on its cells).
        ASSERT_TRUE(uitest::PumpUntil([&] {
            for (wxWindow* f = wxWindow::FindFocus(); f; f = f->GetParent())
                if (f == c.control) return true;
            return wxWindow::FindFocus() && wxWindow::FindFocus()->GetParent() == c.control;
        })) << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetClassInfo()->GetClassName() : L"none");
        if (c.control == text) text->SetSelection(0, 4);
        uitest::PressKey(c.key, wxMOD_CONTROL);
        EXPECT_TRUE(uitest::PumpUntil(c.done));
        uitest::Pump(3);
        EXPECT_EQ(commands, c.frameCommands);
    }
    EXPECT_EQ(gridCopies, 1);
    EXPECT_EQ(listKeys, 1); // the list that left the key heard it once
    frame->Destroy();
    uitest::Pump();
}

// A table key pressed while a drop-down list is open (the chart toolbar's
// macro list): the list's popup hands its keys to the list inside it, and a
// key handed on from there goes no further up than a key the toolkit sends
// (a key that climbed back to the popup went round between the two until
// the stack ran out).
TEST(AcceleratorKeysGui, ATableKeyOverAnOpenDropDownListReachesTheFrameOnce) {
    pv::ui::OfferAcceleratorKeysToTheFocusFirst();
    uitest::KeysFollowPointer();
    constexpr int kCascade = 57650;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "keys", wxPoint(40, 40), wxSize(400, 300));
    wxAcceleratorEntry table[] = {{wxACCEL_SHIFT, WXK_F5, kCascade}};
    frame->SetAcceleratorTable(wxAcceleratorTable(1, table));
    std::vector<int> commands;
    frame->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { commands.push_back(e.GetId()); });
    const wxString items[] = {"Daily", "Weekly", "Monthly"};
    auto* combo = new wxOwnerDrawnComboBox(frame, wxID_ANY, "Daily", wxPoint(10, 10), wxSize(200, -1), 3, items,
                                           wxCB_READONLY);
    frame->Show();
    ASSERT_TRUE(uitest::WaitPlaced(frame));
    ASSERT_TRUE(uitest::PumpUntil([&] { return combo->IsShownOnScreen(); }));
    uitest::Click(combo, wxPoint(combo->GetSize().x - 8, combo->GetSize().y / 2));
    ASSERT_TRUE(uitest::PumpUntil([&] { return combo->IsPopupShown(); }));
    uitest::Pump(3);
    uitest::PressKey(WXK_F5, wxMOD_SHIFT);
    uitest::Pump(5);
    EXPECT_LE(commands.size(), 1u);
    if (combo->IsPopupShown()) combo->Dismiss();
    uitest::Pump();
    uitest::PressKey(WXK_F5, wxMOD_SHIFT);
    EXPECT_TRUE(uitest::PumpUntil([&] { return !commands.empty() && commands.back() == kCascade; }));
    frame->Destroy();
    uitest::Pump();
}
