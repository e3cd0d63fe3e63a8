#pragma once
// The program's own data on the system clipboard. The toolkit keeps the last
// object it was given until another one replaces it, and frees it only while
// the program still owns the clipboard: once another owner took it without
// the toolkit hearing of it, the object was lost when the next one came or at
// exit. Every put goes through here, and the program's end lets go of it.
class wxDataObject;

namespace pv::ui {

// Puts `data` (taken over) on the clipboard in place of what was there;
// false when the clipboard could not be opened or would not take it.
bool PutOnClipboard(wxDataObject* data);

// Frees what the program still keeps for the clipboard (at its end).
void DropClipboardData();

} // namespace pv::ui
