#include "support/FileChooserQuiet.h"
#include "support/WxTestEnv.h"
#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>

#include <gtk/gtk.h>

// A save chooser whose file name changes just before it closes, while
// something of the chooser's own still holds it (as a folder query does on a
// busy machine): once the tests' watch has seen it, its name timer must not
// run on the emptied chooser after it is destroyed (GTK would report
// criticals, which fail the test).
TEST(FileChooserCloseGui, NameChangedJustBeforeCloseRaisesNoCritical) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Chooser host");
    frame->Show();
    uitest::Pump();
    GObject* chooser = nullptr;
    // An empty folder of its own: the chooser's listing of a full one (the
    // shared temporary folder) may end after the close on a busy machine and
    // fill a tree view that is gone, which is not what this test is about.
    pvtest::TempDir folder;
    {
        wxFileDialog dlg(frame, "Save As", wxString::FromUTF8(folder.Path()), "first.txt",
                         "Text (*.txt)|*.txt", wxFD_SAVE);
        frame->CallAfter([&] {
            uitest::QuietClosedFileChoosers();
            auto* dialog = static_cast<GtkWidget*>(dlg.GetHandle());
            chooser = G_OBJECT(uitest::FileChooserWidgetOf(dialog));
            ASSERT_NE(chooser, nullptr);
            g_object_ref(chooser);
            gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), "second.txt");
            dlg.EndModal(wxID_CANCEL);
        });
        EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
    }
    wxStopWatch sw;
    while (sw.Time() < 400)
        uitest::Pump(1);
    if (chooser)
        g_object_unref(chooser);
    frame->Destroy();
    uitest::Pump();
}
