#pragma once
// The application's page setup as the settings keep it (section "Print
// Setup"): the paper, by the toolkit's paper number or, for a paper of its
// own, its size, and the orientation. File > Print Setup edits it in the
// platform's page setup dialog; every print job of the program's windows
// starts from it.
namespace appcmd {

struct PRINT_SETUP {
    int paper = 0; // "Paper": the toolkit's paper number, 0 for none chosen
    int width = 0; // "Paper Width", "Paper Height": millimetres, for paper 0
    int height = 0;
    int orientation = 0; // "Orientation": 1 portrait, 2 landscape, 0 none chosen

    bool operator==(const PRINT_SETUP&) const = default;
};

// The stored setup; values out of range read as none chosen.
PRINT_SETUP LoadPrintSetup();
// Writes the four keys in one save.
void SavePrintSetup(const PRINT_SETUP& setup);

} // namespace appcmd
