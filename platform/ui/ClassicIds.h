#pragma once
// The program's command ids keep their classic values, many of them above
// 0x7FFF. The toolkit's menu items and windows check for ids below 0x7FFF only because
// another platform carries them in 16 bits; on GTK any int works. This lets
// those ids through and leaves every other check of the toolkit as it is.
namespace pv::ui {

// Installs the filter once (safe to call again).
void AllowClassicCommandIds();
// Puts the filter in front of the assertion handler installed since.
void ResetClassicIdFilter();

} // namespace pv::ui
