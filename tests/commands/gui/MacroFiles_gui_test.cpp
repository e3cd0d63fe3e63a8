// The chart macro files of the running main frame, through real input and
// the display's own file choosers: File > Save > Chart Macro writes
// "NAME.CHM", the "Load Chart Macro" combo lists it and a pick loads it,
// File > Open Chart Macro lists it (and an older "name.chm") and opens it,
// and after File > Exit and a new start the macro is the one configured;
// macros named with letters outside ASCII show their names.
#include "support/FileChooserDrive.h"
#include "support/RealInput.h"
#include "support/WxTestEnv.h"

#include "shell/KestroConfig.h"
#include "app/ui/MainFrame.h"
#include "platform/base/Paths.h"
#include "platform/ui/WxEventLoop.h"
#include "res/CommandIds.h"
#include "series/ChartMacro.h"

#include <gtest/gtest.h>
#include <wx/odcombo.h>
#include <wx/uiaction.h>
#include <wx/vlbox.h>
#include <wx/weakref.h>

#include <filesystem>
#include <string>

namespace {

class MacroFilesGui : public ::testing::Test {
protected:
    void SetUp() override {
        loop.MakeCurrent();
        uitest::KeysFollowPointer();
        g_config.SetDocumentsPath(profile.Folder(), 1);
        docs = g_config.GetDocumentsPath();
        g_chartMacro.ResetContents();
    }
    void TearDown() override {
        if (frame) {
            frame->Close(true);
            uitest::Pump();
        }
        g_chartMacro.ResetContents();
    }
    bool Open() {
        frame = new CMainFrame;
        if (!frame->LoadFrame()) return false;
        frame->ShowPlaced();
        uitest::Pump();
        combo = dynamic_cast<wxOwnerDrawnComboBox*>(frame->FindWindow(ids::kComboLoadMacro));
        return combo && uitest::PumpUntil([&] { return combo->IsShownOnScreen(); });
    }
    // Keys typed over the main window (its menu bar takes Alt and a letter).
    void KeysOverFrame(std::initializer_list<std::pair<int, int>> keys) {
        uitest::MovePointer(frame, wxPoint(frame->GetClientSize().x / 2, frame->GetClientSize().y / 2));
        for (const auto& [key, modifiers] : keys) {
            uitest::PressKey(key, modifiers);
            uitest::Pump(3);
        }
    }
    // Opens the combo's list with a click and clicks the entry `text`.
    void Pick(const wxString& text) {
        const int index = combo->FindString(text, true);
        ASSERT_GE(index, 0) << text.utf8_string();
        const wxRect r = combo->GetScreenRect();
        wxUIActionSimulator sim;
        sim.MouseMove(r.GetRight() - 6, r.y + r.height / 2);
        uitest::Pump(2);
        sim.MouseClick();
        ASSERT_TRUE(uitest::PumpUntil([&] { return combo->IsPopupShown(); }));
        auto* list = dynamic_cast<wxVListBox*>(combo->GetPopupControl()->GetControl());
        ASSERT_NE(list, nullptr);
        const wxRect item = list->GetItemRect(static_cast<size_t>(index));
        sim.MouseMove(list->ClientToScreen(wxPoint(item.x + item.width / 2, item.y + item.height / 2)));
        uitest::Pump(2);
        sim.MouseClick();
        ASSERT_TRUE(uitest::PumpUntil([&] { return !combo->IsPopupShown(); }));
        uitest::Pump(3);
    }

    // File > Exit, and a new start on the same settings and folder.
    void ExitAndStartAgain() {
        wxWeakRef<CMainFrame> alive(frame);
        KeysOverFrame({{'F', wxMOD_ALT}, {'X', 0}});
        ASSERT_TRUE(uitest::PumpUntil([&] { return !alive; }, 20000));
        frame = nullptr;
        g_chartMacro.ResetContents();
        profile.Reload();
    }
    // Start-up loads the configured macro and shows its name in the combo.
    bool OpenWithTheConfiguredMacro() {
        if (!g_chartMacro.LoadFile(g_config.GetChartMacro()) || !Open()) return false;
        frame->SetMacroComboFile(g_chartMacro.GetTitle());
        return true;
    }

    uitest::ScratchProfile profile;
    pv::ui::WxEventLoop loop;
    std::string docs;
    CMainFrame* frame = nullptr;
    wxOwnerDrawnComboBox* combo = nullptr;
};

TEST_F(MacroFilesGui, ASavedMacroIsListedPickedOpenedAndConfiguredAfterARestart) {
    // A macro of an older installation, with the lower-case extension.
    {
        CChartMacro older;
        older.GetView(0, 0)->m_name = "Older View";
        ASSERT_TRUE(older.SaveFile(docs + "growth.chm"));
    }
    ASSERT_TRUE(Open());
    g_chartMacro.GetView(0, 0)->m_name = "Swing View";

    // File > Save > Chart Macro; the name typed into the save chooser.
    {
        uitest::FileChooserDriver save("Swing");
        KeysOverFrame({{'F', wxMOD_ALT}, {'S', 0}, {'M', 0}});
        ASSERT_TRUE(uitest::PumpUntil([&] { return save.done; }, 20000));
        EXPECT_EQ(save.title, "Save Chart Macro");
        EXPECT_TRUE(save.saving);
    }
    ASSERT_TRUE(std::filesystem::exists(docs + "Swing.CHM"));
    EXPECT_EQ(g_config.GetChartMacro(), docs + "Swing.CHM");

    // The combo lists both macros; picking "Swing" loads its file.
    ASSERT_GE(combo->FindString("Swing", true), 0);
    ASSERT_GE(combo->FindString("growth", true), 0);
    Pick(" <kestro default>");
    EXPECT_NE(g_chartMacro.GetView(0, 0)->m_name, "Swing View");
    Pick("Swing");
    EXPECT_EQ(g_chartMacro.GetPath(), docs + "Swing.CHM");
    EXPECT_EQ(g_chartMacro.GetView(0, 0)->m_name, "Swing View");
    EXPECT_EQ(g_config.GetChartMacro(), docs + "Swing.CHM");

    // File > Open Chart Macro (Ctrl+O) lists both files and opens the older one.
    {
        uitest::FileChooserDriver open("growth.chm", {"Swing.CHM", "growth.chm"});
        KeysOverFrame({{'O', wxMOD_CONTROL}});
        ASSERT_TRUE(uitest::PumpUntil([&] { return open.done; }, 20000));
        EXPECT_EQ(open.title, "Open Chart Macro");
        EXPECT_TRUE(open.Lists("Swing.CHM", "Chart Macro (*.CHM)"));
        EXPECT_TRUE(open.Lists("growth.chm", "Chart Macro (*.CHM)"));
    }
    EXPECT_EQ(g_chartMacro.GetView(0, 0)->m_name, "Older View");
    Pick("Swing");
    EXPECT_EQ(g_chartMacro.GetView(0, 0)->m_name, "Swing View");

    ASSERT_NO_FATAL_FAILURE(ExitAndStartAgain());
    EXPECT_EQ(g_config.GetChartMacro(), docs + "Swing.CHM");
    ASSERT_TRUE(OpenWithTheConfiguredMacro());
    EXPECT_EQ(g_chartMacro.GetView(0, 0)->m_name, "Swing View");
    EXPECT_EQ(combo->GetValue(), "Swing");
}

// Macros named with letters outside ASCII: one the save chooser named in
// UTF-8 and one an earlier start named in Windows-1252. The combo shows
// both names as they read, a pick loads each, and after File > Exit and a
// new start the configured one shows its name.
TEST_F(MacroFilesGui, MacrosNamedOutsideAsciiShowTheirNamesAndLoad) {
    const auto save = [&](const std::string& file, const char* view) {
        CChartMacro m;
        m.GetView(0, 0)->m_name = view;
        return m.SaveFile(docs + file);
    };
    ASSERT_TRUE(save("Z\xC3\xBCrich.CHM", "Chosen View"));
    ASSERT_TRUE(save("G\xE9n\xE8ve.chm", "Earlier View"));
    ASSERT_TRUE(Open());
    const wxString zurich = wxString::FromUTF8("Z\xC3\xBCrich"), geneve = wxString::FromUTF8("G\xC3\xA9n\xC3\xA8ve");
    Pick(zurich);
    EXPECT_EQ(g_chartMacro.GetView(0, 0)->m_name, "Chosen View");
    EXPECT_EQ(g_config.GetChartMacro(), docs + "Z\xC3\xBCrich.CHM");
    EXPECT_EQ(combo->GetValue(), zurich);
    Pick(geneve);
    EXPECT_EQ(g_chartMacro.GetView(0, 0)->m_name, "Earlier View");
    Pick(zurich);

    ASSERT_NO_FATAL_FAILURE(ExitAndStartAgain());
    ASSERT_TRUE(OpenWithTheConfiguredMacro());
    EXPECT_EQ(g_chartMacro.GetView(0, 0)->m_name, "Chosen View");
    EXPECT_EQ(combo->GetValue(), zurich);
}

} // namespace
