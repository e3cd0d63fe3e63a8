// Text fields of every kind offer no emoji chooser: Ctrl+. (the toolkit's
// key for it) makes none, where a chooser closed with its window before it
// had filled itself failed a check (the explorer closed Symbol Entry just
// after its "Insert Emoji"). The font chooser's size stays within what fonts
// are made at.
#include "support/RealInput.h"
#include "support/WxTestEnv.h"

#include "platform/ui/TextFields.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/combobox.h>
#include <wx/fontdlg.h>
#include <wx/frame.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <functional>
#include <utility>

namespace {

// The toolkit's text widget inside a field.
GtkWidget* TextWidgetOf(wxWindow* field) {
    GtkWidget* widget = field->GetHandle();
    if (widget && !GTK_IS_ENTRY(widget) && GTK_IS_BIN(widget)) widget = gtk_bin_get_child(GTK_BIN(widget));
    return widget;
}

// The first shown widget of `type` inside `widget`, its own parts included.
GtkWidget* FindWidget(GtkWidget* widget, GType type) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type) && gtk_widget_get_mapped(widget)) return widget;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    std::pair<GType, GtkWidget*> into(type, nullptr);
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) {
            auto* in = static_cast<std::pair<GType, GtkWidget*>*>(data);
            if (!in->second) in->second = FindWidget(child, in->first);
        },
        &into);
    return into.second;
}

// Where a widget shows on the screen.
wxRect ScreenBoxOf(GtkWidget* widget) {
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
    if (!gtk_widget_get_has_window(widget)) x += a.x, y += a.y;
    return wxRect(x, y, a.width, a.height);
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

// A size of eleven nines typed into the font chooser's size field (a Font...
// command, as the quote line's "Header Font..."): the field and the chooser's
// preview stop at the largest size fonts are made at, and so does the font
// chosen, where the preview of such a size failed the font machinery's checks
// and the stored font failed them again at every later start.
TEST(TextFieldsGui, TheFontChoosersSizeStaysWithinWhatFontsAreMadeAt) {
    pv::ui::KeepChosenFontSizesInRange();
    uitest::KeysFollowPointer();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Fonts", wxPoint(50, 50), wxSize(300, 200));
    frame->Show();
    ASSERT_TRUE(uitest::WaitPlaced(frame));
    {
        wxFontData data;
        data.SetInitialFont(wxFont(wxFontInfo(12).FaceName("DejaVu Sans")));
        data.EnableEffects(false);
        wxFontDialog dialog(frame, data);
        dialog.CallAfter([&] {
            GtkWidget* chooser = dialog.GetHandle();
            // Whatever happens, the chooser is answered with Select at the end.
            struct Select {
                GtkWidget* chooser;
                ~Select() { gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_OK); }
            } select{chooser};
            GtkWidget* size = nullptr;
            ASSERT_TRUE(uitest::PumpUntil([&] { return (size = FindWidget(chooser, GTK_TYPE_SPIN_BUTTON)) != nullptr; }));
            // on its text, left of its buttons
            const wxRect box = ScreenBoxOf(size);
            uitest::ClickScreen(wxRect(box.x, box.y, box.width / 3, box.height));
            ASSERT_TRUE(uitest::PumpUntil([&] { return gtk_widget_has_focus(size); }));
            uitest::PressKey('A', wxMOD_CONTROL);
            uitest::TypeText("99999999999");
            uitest::PressKey(WXK_TAB);
            ASSERT_TRUE(uitest::PumpUntil([&] { return !gtk_widget_has_focus(size); }));
            EXPECT_EQ(gtk_spin_button_get_value(GTK_SPIN_BUTTON(size)), pv::ui::LargestChosenFontPoints());
            // the preview drawn at that size
            uitest::Pump(20);
        });
        ASSERT_EQ(dialog.ShowModal(), wxID_OK);
        const wxFont chosen = dialog.GetFontData().GetChosenFont();
        EXPECT_EQ(chosen.GetPointSize(), pv::ui::LargestChosenFontPoints());
    }
    frame->Destroy();
    uitest::Pump();
}
