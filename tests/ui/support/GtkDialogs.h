#pragma once
// The display's own dialogs (GTK's page setup and print dialogs) as a test
// works them: found among GTK's top-level windows by their type, their
// widgets by the names of the dialog's template or by their response, and
// clicked at their place on the screen.
#include <wx/timer.h>

#include <functional>

typedef struct _GtkWidget GtkWidget;

namespace uitest {

// The shown top-level window of a GTK type ("GtkPageSetupUnixDialog").
GtkWidget* ShownGtkDialog(const char* typeName);
// The child of a dialog that its template names ("landscape_radio").
GtkWidget* NamedChild(GtkWidget* root, const char* name);
// The tool button under `root` (a toolbar's widget) that shows `label`.
GtkWidget* ToolButton(GtkWidget* root, const char* label);
// The button of a GTK dialog that gives `response` (GTK_RESPONSE_OK...).
GtkWidget* ResponseButton(GtkWidget* dialog, int response);
// A click in the middle of a shown widget, through the display.
void ClickWidget(GtkWidget* widget);

// Runs `step` a tick at a time while a GTK dialog of the type shows (from
// its own loop, so the command that runs it may be sent before); `step`
// returns true when it is done with the dialog.
class WhenGtkDialog : public wxTimer {
public:
    WhenGtkDialog(const char* typeName, std::function<bool(GtkWidget*, int)> step);
    void Notify() override;
    bool seen = false;
    bool done = false;

private:
    const char* m_type;
    std::function<bool(GtkWidget*, int)> m_step;
    int m_ticks = 0;
};

} // namespace uitest
