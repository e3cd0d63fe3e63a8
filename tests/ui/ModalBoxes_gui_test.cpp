// Boxes that grey the program's other windows while they show (a progress
// box over a long task, a print preview) while a list's in-place symbol
// entry has the keyboard (the List Viewer's, opened by a double click): the
// keyboard leaves the windows before the toolkit walks them to grey them; an
// entry that lost it within that walk ended there, and the walk went on to
// its freed widget (eight criticals each).
#include "support/OpenListEntry.h"
#include "support/WxTestEnv.h"

#include "app/ui/MainFrame.h"
#include "platform/ui/ModalState.h"
#include "platform/ui/PrintJob.h"

#include <gtest/gtest.h>
#include <wx/print.h>
#include <wx/progdlg.h>

#include <functional>
#include <memory>

namespace {

class OnePagePrintout : public wxPrintout {
public:
    bool OnPrintPage(int) override { return true; }
    bool HasPage(int page) override { return page == 1; }
};

} // namespace

TEST(ModalBoxesGui, AnOpenListEntryEndsBeforeABoxGreysItsWindow) {
    const std::function<void(wxWindow*)> boxes[] = {
        [](wxWindow* owner) {
            std::unique_ptr<wxProgressDialog> progress = pv::ui::OpenProgressBox(
                "Creating Report", "Creating Report", 100, owner, wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE);
            uitest::Pump();
            EXPECT_FALSE(owner->IsEnabled());
            progress->Update(50);
            uitest::Pump();
        },
        [](wxWindow* owner) {
            wxPreviewFrame* preview = pv::ui::ShowPrintPreview(
                new wxPrintPreview(new OnePagePrintout, new OnePagePrintout), owner);
            uitest::Pump();
            EXPECT_FALSE(owner->IsEnabled());
            preview->Close(true);
        },
    };
    uitest::ScratchProfile profile;
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrame());
    frame->ShowPlaced();
    uitest::Pump();
    for (const auto& box : boxes) {
        wxListCtrl* list = uitest::OpenListEntry(frame);
        ASSERT_NE(list, nullptr);
        box(frame);
        EXPECT_TRUE(uitest::PumpUntil([&] { return frame->IsEnabled(); }));
        list->GetParent()->Destroy();
        uitest::Pump();
    }
    frame->Close(true);
    uitest::Pump();
}
