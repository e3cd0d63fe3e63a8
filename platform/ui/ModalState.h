#pragma once
// Whether the program is free for work that may ask the user something (a
// command line handed over by a later start): no dialog runs modally, no
// loop yields and, once the main loop runs, no loop but the main one runs. Modal dialogs are counted through
// the toolkit's modal hook, which message boxes and the file and print
// choosers pass as well as the program's own dialogs; counting starts with
// the first call of WatchModalDialogs.
namespace pv::ui {

void WatchModalDialogs();
int ModalDialogsOpen();
bool ProgramFree();

} // namespace pv::ui
