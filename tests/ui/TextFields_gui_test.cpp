// Text fields of every kind offer no emoji chooser: Ctrl+. (the toolkit's
// key for it) makes none, where a chooser closed with its window before it
// had filled itself failed a check (the explorer closed Symbol Entry just
// after its "Insert Emoji").
#include "support/RealInput.h"
#include "support/WxTestEnv.h"

#include "platform/ui/TextFields.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <functional>

namespace {

// The toolkit's text widget inside a field.
GtkWidget* TextWidgetOf(wxWindow* field) {
    GtkWidget* widget = field->GetHandle();
    if (widget && !GTK_IS_ENTRY(widget) && GTK_IS_BIN(widget)) widget = gtk_bin_get_child(GTK_BIN(widget));
    return widget;
}

} // namespace

TEST(TextFieldsGui, NoFieldMakesAnEmojiChooser) {
    pv::ui::KeepEmojiOutOfTextFields();
    uitest::KeysFollowPointer();
    const std::pair<const char*, std::function<wxWindow*(wxWindow*)>> kinds[] = {
        {"line", [](wxWindow* p) { return new wxTextCtrl(p, wxID_ANY, "", wxPoint(10, 10), wxSize(200, -1)); }},
        {"note",
         [](wxWindow* p) {
             return new wxTextCtrl(p, wxID_ANY, "", wxPoint(10, 10), wxSize(200, 120), wxTE_MULTILINE);
         }},
        {"combo", [](wxWindow* p) { return new wxComboBox(p, wxID_ANY, "", wxPoint(10, 10), wxSize(200, -1)); }},
        {"spin", [](wxWindow* p) { return new wxSpinCtrl(p, wxID_ANY, "", wxPoint(10, 10), wxSize(200, -1)); }},
    };
    for (const auto& [name, make] : kinds) {
        SCOPED_TRACE(name);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Fields", wxPoint(50, 50), wxSize(400, 300));
        wxWindow* field = make(frame);
        frame->Show();
        ASSERT_TRUE(uitest::WaitPlaced(frame));
        GtkWidget* text = TextWidgetOf(field);
        ASSERT_TRUE(GTK_IS_ENTRY(text) || GTK_IS_TEXT_VIEW(text)) << G_OBJECT_TYPE_NAME(text);
        uitest::Click(field, wxPoint(20, 12));
        ASSERT_TRUE(uitest::PumpUntil([&] { return gtk_widget_has_focus(text); }));
        uitest::PressKey('.', wxMOD_CONTROL);
        uitest::Pump(10);
        EXPECT_EQ(g_object_get_data(G_OBJECT(text), "gtk-emoji-chooser"), nullptr);
        // Closed at once, as a dialog's OK does.
        frame->Destroy();
        uitest::Pump();
    }
}
