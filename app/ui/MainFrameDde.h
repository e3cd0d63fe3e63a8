#pragma once
// The main frame's part of the DDE quote client: Edit > DDE Quotes > "Chart
// Quote Active" (33869) and the stock profile's reload that the DDE
// commands ask for.
class CMainFrame;

// Puts "Chart Quote Active" into the frame's command table (its update rule
// comes from the application's command table: enabled while a conversation
// is open, ticked while the switch is on).
void WireDdeCommands(CMainFrame& frame);
// The command: with a conversation open, the chart-quote switch turns over
// and is saved, the status bar's panes are laid out again (live quotes while
// the quote hub is known) and the stock profile loads its symbol again.
// False when no conversation is open (nothing changes).
bool ToggleChartQuoteActive(CMainFrame& frame);
// The stock profile loads the symbol it shows again (its security id, no
// chart record, forced); nothing without a profile or a symbol.
void ReloadProfileSymbol(const CMainFrame& frame);
