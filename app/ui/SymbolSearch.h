#pragma once
// Edit > Search: the company search in single selection; a chosen symbol
// opens in a chart.
class wxWindow;

// Edit > Search.
inline constexpr int kEditSymbolSearch = 33872;

void RunSymbolSearchCommand(wxWindow* parent);
