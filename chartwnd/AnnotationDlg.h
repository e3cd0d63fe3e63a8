#pragma once
// "Add Annotation" / "Modify Annotation": the dialog's members and the
// decisions behind it, without a window toolkit. The opener sets the public
// members, runs DoModal and reads them back after OK; the dialog never
// changes a record itself. The window (AnnotationDlgWnd.cpp) only shows the
// members and hands the user's choices to Accept.
#include <functional>
#include <string>
#include <vector>

class CKestroServer;
namespace pv::gfx {
class GlyphLibrary;
}

// One item of the "Access:" combo.
struct ACCESS_ITEM {
    std::string name;
    int id = 0;
};

class CAddAnnDlg {
public:
    // The template and its controls.
    static constexpr int kTemplate = 3532;
    static constexpr int kText = 1310, kDisplay = 1483, kTextOnChart = 1484, kAutoPlacement = 1485, kDate = 1486,
                         kIcon = 1489, kAccess = 1488, kLinkSymbols = 1308, kAlign = 1461, kCopyDate = 1712;
    // Help context of F1.
    static constexpr int kHelpContext = 16;

    CAddAnnDlg();

    std::string m_text;        // the annotation's text (Windows-1252)
    int m_display = 1;         // "Display on Graph"
    int m_textOnChart = 0;     // "Text on Chart (No Pop-up)"
    int m_autoPlacement = 0;   // "Auto Vertical Placement" (the record's at-price flag is its inverse)
    int m_date = 0;            // YYYYMMDD of the bar; 0 none
    int m_icon = 0;            // index in the icon list = glyph number; the last one chosen in this run
    int m_access = 0;          // access id
    std::string m_linkSymbols; // further symbols, separated by commas or blanks
    int m_addMode = 1;         // 1 add, 0 modify

    // Runs the dialog: IDOK (1) after OK with the members updated, IDCANCEL
    // (2) otherwise, the members as they were.
    int DoModal();
    // What shows the dialog: the chart windows install their window, tests
    // their answers. Unset: DoModal answers IDCANCEL.
    static std::function<int(CAddAnnDlg&)> s_runner;

    // ---- decisions of the window ----
    // "Add Annotation", or "Modify Annotation" in modify mode.
    std::string Caption() const;
    // Items of "Access:": the rows of "lookup('Access')" ("access_name",
    // "access_id", 0 when the column is missing); without a result set the
    // fixed "Private", "Shared", "Read Only" (0, 1, 2).
    static std::vector<ACCESS_ITEM> LoadAccessItems(CKestroServer* server);
    // The item of `items` whose id is m_access; -1 when none.
    int AccessSelection(const std::vector<ACCESS_ITEM>& items) const;
    // The number of icons: bitmap 100, then every id from 101 to 199 that
    // loads, stopping at the first that does not (item k = bitmap 100 + k).
    static int IconCount(const pv::gfx::GlyphLibrary* glyphs);
    // The icon to select at start (a negative member becomes 0).
    int IconSelection() const { return m_icon < 0 ? 0 : m_icon; }
    // OK: `icon` the icon combo's selection (kept as the run's remembered
    // icon); `controlDate` the date control as YYYYMMDD, 0 when it holds one
    // of its empty values (then the member keeps the opener's date);
    // `accessId` the id of the selected access item, -1 when the selection is
    // not valid. The other members are exchanged by the window before.
    void Accept(int icon, int controlDate, int accessId);
    // The link edit as symbols: split at commas and blanks, cased as typed
    // symbols are, without empties, repeats or `ownSymbol`.
    std::vector<std::string> LinkedSymbols(const std::string& ownSymbol) const;

    // The icon chosen last in this run of the program.
    static int s_lastIcon;
};

// Whether a date control's day number stands for "no date" (1.0 and 2.0:
// 31 December 1899 and 1 January 1900).
bool IsEmptyDialogDate(int ymd);
