// The fold keys in a tree whose root is hidden: with nothing chosen (the
// hidden root current) '-', '*' and their keypad keys do nothing, where the
// toolkit's tree failed a check folding the hidden root ('*' folds an
// unfolded item); with an item chosen they fold it as before.
#include "support/RealInput.h"
#include "support/WxTestEnv.h"

#include "platform/ui/TreeKeys.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/treectrl.h>

TEST(TreeKeysGui, FoldKeysPassOverAHiddenRootAndFoldAChosenItem) {
    pv::ui::KeepFoldKeysOffHiddenRoots();
    uitest::KeysFollowPointer();
    for (const int key : {int('-'), int(WXK_NUMPAD_SUBTRACT), int('*'), int(WXK_NUMPAD_MULTIPLY)}) {
        SCOPED_TRACE(key);
        const auto press = [key] {
            if (key == '*') uitest::PressKey('8', wxMOD_SHIFT);  // '*' on a US keyboard
            else uitest::PressKey(key);
        };
        wxFrame frame(nullptr, wxID_ANY, "Folders", wxPoint(50, 50), wxSize(400, 300));
        auto* tree = new wxTreeCtrl(&frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE);
        const wxTreeItemId root = tree->AddRoot("root");
        const wxTreeItemId folder = tree->AppendItem(root, "My Folders");
        tree->AppendItem(folder, "Earnings");
        tree->Expand(folder);
        frame.Show();
        ASSERT_TRUE(uitest::WaitPlaced(&frame));
        // A click below the items: the tree has the keyboard, nothing chosen.
        uitest::Click(tree, wxPoint(100, 200));
        ASSERT_TRUE(uitest::PumpUntil([&] { return tree->HasFocus(); }));
        ASSERT_EQ(tree->GetFocusedItem(), root);
        press();
        uitest::Pump(10);
        EXPECT_TRUE(tree->IsExpanded(folder));
        // The folder chosen: the key folds it.
        tree->SelectItem(folder);
        press();
        EXPECT_TRUE(uitest::PumpUntil([&] { return !tree->IsExpanded(folder); }));
    }
}
