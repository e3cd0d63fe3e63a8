#pragma once
// Grid cell editors that leave no hidden window behind. A grid keeps the
// control of a cell editor, once used, as a hidden child of its cell window.
// With wxWidgets 3.2 on GTK 3, scrolling a window gives every child of it a
// place, hidden ones too, and GTK reports each such child as a critical
// ('gtk_widget_set_allocation: assertion _gtk_widget_get_visible'): every
// notch of the wheel over a grid whose editors had been used raised one per
// used editor. So the control of an editor whose edit has ended is destroyed
// once that event is done; the grid makes it again for the next edit.
namespace pv::ui {

// Installs the rule for every grid of the program (once; later calls do
// nothing). The program and the window tests call it as the toolkit starts.
void DropCellEditorsWhenHidden();

} // namespace pv::ui
