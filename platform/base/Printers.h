#pragma once
// The machine's printers as the print system knows them.
#include <string>

namespace pv {

// The name of this user's default printer (the print system's default
// destination); empty when there is none or no print system answers. A
// print job without a print dialog goes only to a printer named here: the
// toolkit's own search for one waits for good on a machine without a print
// system, and what it leaves behind breaks the program's end.
std::string DefaultPrinterName();

} // namespace pv
