/*
 * Reads and writes the page setup through the profile settings, with the range checks on the
 * reading side, so a damaged or hand-edited value falls back to 0.
 */
#include "commands/PrintSetup.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "shell/ProfileBatch.h"

namespace appcmd {

namespace {

constexpr const char* kPrintSetupSection = "Print Setup";
// The toolkit's paper numbers end well below this; a sheet is at most a few metres.
constexpr int kMaxPaperNumber = 1000;
constexpr int kMaxPaperMm = 10000;

} // namespace

PRINT_SETUP LoadPrintSetup() {
    PRINT_SETUP s;
    s.paper = g_config.GetProfileInt(kPrintSetupSection, "Paper", 0);
    s.width = g_config.GetProfileInt(kPrintSetupSection, "Paper Width", 0);
    s.height = g_config.GetProfileInt(kPrintSetupSection, "Paper Height", 0);
    s.orientation = g_config.GetProfileInt(kPrintSetupSection, "Orientation", 0);
    if (s.paper < 0 || s.paper > kMaxPaperNumber) s.paper = 0;
    // Width and height are valid only as a pair: 210 x 297 is kept, while 210 x 0 clears both. The
    // limit itself, 10000, is still accepted.
    if (s.width <= 0 || s.width > kMaxPaperMm || s.height <= 0 || s.height > kMaxPaperMm) s.width = s.height = 0;
    if (s.orientation != 1 && s.orientation != 2) s.orientation = 0;
    return s;
}

void SavePrintSetup(const PRINT_SETUP& s) {
    // The batch has to stay in scope across the four writes to join them into one save.
    ProfileBatch batch(theApp.m_profile);
    g_config.WriteProfileInt(kPrintSetupSection, "Paper", s.paper);
    g_config.WriteProfileInt(kPrintSetupSection, "Paper Width", s.width);
    g_config.WriteProfileInt(kPrintSetupSection, "Paper Height", s.height);
    g_config.WriteProfileInt(kPrintSetupSection, "Orientation", s.orientation);
}

} // namespace appcmd
