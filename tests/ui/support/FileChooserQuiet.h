#pragma once

namespace uitest {

// The display's file chooser (GTK's, behind wxFileDialog and wxDirDialog)
// arms a timer of its own when its file name changes and removes it only
// when the chooser is freed, not when it is destroyed. A chooser closed
// within that timer's wait (150 ms), and kept alive a moment longer by one
// of its folder queries, runs the timer on its emptied widgets: GTK reports
// criticals on a tree view that is gone, though nothing of the program's ran.
// Each file chooser shown now gets its pending timers stopped when it is
// destroyed; the chooser still removes them itself when it is freed.
void QuietClosedFileChoosers();

// The chooser widget inside a file chooser dialog (both GtkWidget*), or null.
void* FileChooserWidgetOf(void* dialog);

} // namespace uitest
