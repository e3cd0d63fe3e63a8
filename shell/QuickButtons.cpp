/*
 * Loads, saves, edits and runs the nine quick buttons, each kept in a settings section of its own.
 * Running a button works through a fixed order of list, filter, custom filter, reports and chart,
 * calling the host's functions for the real work and stopping at the first step that fails or
 * leaves no stocks. The editor works on a form copy: Show fills it from a button, ChooseReports
 * changes it, and Store puts it back into the button last shown. Buttons are numbered from 1 in
 * the settings and the recipe, but from 0 in the array and the editor.
 */
#include "shell/QuickButtons.h"

#include "shell/KestroConfig.h"

#include <cstdio>
#include <strings.h>

namespace {

std::string QuickSection(int n) {
    char section[32];
    std::snprintf(section, sizeof section, "Quick Button %d", n);
    return section;
}

std::string QuickReportKey(int i) {
    char key[32];
    std::snprintf(key, sizeof key, "Report %d", i);
    return key;
}

// The folder of a path (up to and including its last separator).
std::string QuickFolderOf(const std::string& path) {
    // For example, "reports/a.rpt" gives "reports/", and a bare name gives an empty folder.
    const auto cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string QuickNameOf(const std::string& path) {
    const auto cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// A damaged count beyond any real list reads what is there.
constexpr int kMaxQuickReports = 1000;

} // namespace

QUICK_BUTTON LoadQuickButton(const CKestroConfig& cfg, int n) {
    const std::string section = QuickSection(n);
    QUICK_BUTTON b;
    b.listCode = cfg.GetProfileInt(section, "List Code", 0);
    b.listPath = cfg.GetProfileString(section, "List Path", "");
    b.reportPath = cfg.GetProfileString(section, "Report Path", "");
    b.filterPath = cfg.GetProfileString(section, "Filter Path", "");
    b.customPath = cfg.GetProfileString(section, "Custom Path", "");
    b.quantPath = cfg.GetProfileString(section, "Quant Path", "");
    b.actionCode = cfg.GetProfileInt(section, "Action Code", 0);
    b.title = cfg.GetProfileString(section, "Title", "");
    const int count = cfg.GetProfileInt(section, "Report Count", 0);
    // A report key that is missing still adds an empty name, so the list keeps its length and
    // order. A count of 0 or less reads none.
    for (int i = 1; i <= count && i <= kMaxQuickReports; ++i)
        b.reportNames.push_back(cfg.GetProfileString(section, QuickReportKey(i), ""));
    return b;
}

void SaveQuickButton(CKestroConfig& cfg, int n, const QUICK_BUTTON& b) {
    const std::string section = QuickSection(n);
    cfg.WriteProfileInt(section, "List Code", b.listCode);
    cfg.WriteProfileString(section, "List Path", b.listPath);
    cfg.WriteProfileString(section, "Report Path", b.reportPath);
    cfg.WriteProfileString(section, "Filter Path", b.filterPath);
    cfg.WriteProfileString(section, "Custom Path", b.customPath);
    cfg.WriteProfileString(section, "Quant Path", b.quantPath);
    cfg.WriteProfileInt(section, "Action Code", b.actionCode);
    cfg.WriteProfileString(section, "Title", b.title);
    // The count is what ends the list on loading. When a list shrinks from three reports to one,
    // the keys "Report 2" and "Report 3" stay in the section but are no longer read.
    cfg.WriteProfileInt(section, "Report Count", static_cast<int>(b.reportNames.size()));
    for (std::size_t i = 0; i < b.reportNames.size(); ++i)
        cfg.WriteProfileString(section, QuickReportKey(static_cast<int>(i) + 1), b.reportNames[i]);
}

void LoadQuickButtons(const CKestroConfig& cfg, std::array<QUICK_BUTTON, 9>& buttons) {
    for (int n = 1; n <= 9; ++n) buttons[static_cast<std::size_t>(n - 1)] = LoadQuickButton(cfg, n);
}

void SaveQuickButtons(CKestroConfig& cfg, const std::array<QUICK_BUTTON, 9>& buttons) {
    for (int n = 1; n <= 9; ++n) SaveQuickButton(cfg, n, buttons[static_cast<std::size_t>(n - 1)]);
}

// List code 1 counts only together with a path, while code 2 needs none because it tags
// everything.
bool IsQuickButtonConfigured(const QUICK_BUTTON& b) {
    return (b.listCode == 1 && !b.listPath.empty()) || b.listCode == 2 || !b.reportPath.empty() ||
           !b.filterPath.empty() || !b.customPath.empty() || b.actionCode != 0;
}

// Host functions may be unset. For most steps an unset one is skipped, but an unset loader or
// runIndexFilter counts as a failure, because the steps after it would work on the wrong data.
// What earlier steps changed is not undone on a failure.
void RunQuickButtonRecipe(const std::array<QUICK_BUTTON, 9>& buttons, int n, const QUICK_RUN_HOST& h) {
    if (n < 1 || n > 9) return;
    const QUICK_BUTTON& b = buttons[static_cast<std::size_t>(n - 1)];
    auto say = [&](const std::string& text, int icon) {
        if (h.message) h.message(text, icon);
    };
    // Asked before anything else, so that a refusal leaves the current list and report format
    // untouched.
    if (h.saveModifiedFiles && !h.saveModifiedFiles(0)) return;
    if (!IsQuickButtonConfigured(b)) {
        // The editor counts buttons from 0, so button 3 is passed as 2.
        if (h.editQuickButtons) h.editQuickButtons(n - 1);
        return;
    }
    if (h.resetReportFormat) h.resetReportFormat();
    // List.
    if (b.listCode == 1 && !b.listPath.empty()) {
        // The condition order matters: the loader is called only if it is set, and a button stops
        // here before any filter runs on the old list.
        if (!h.loadList || !h.loadList(b.listPath)) {
            say("Unable to load stock list " + b.listPath, 1);
            return;
        }
        if (h.updateListCaptions) h.updateListCaptions();
    } else if (b.listCode == 2) {
        if (h.tagAll) h.tagAll();
    }
    // Condition filter.
    if (!b.filterPath.empty()) {
        std::string title;
        if (!h.loadFilter || !h.loadFilter(b.filterPath, &title)) {
            say("Unable to load filter " + b.filterPath, 2);
            return;
        }
        if (h.runFilter) h.runFilter();
        if (h.setFilterCombo) h.setFilterCombo(title);
        if (h.refreshActiveList) h.refreshActiveList();
        // An empty result ends the run, so no reports or charts are opened for a list without
        // stocks.
        if (h.listCount && h.listCount() == 0) {
            say("No stocks passed the filter", 2);
            return;
        }
    }
    // Custom filter.
    if (!b.customPath.empty()) {
        std::string title;
        if (!h.loadCustomFilter || !h.loadCustomFilter(b.customPath, &title)) {
            say("Unable to load custom filter", 2);
            return;
        }
        if (h.setCustomFilterCombo) h.setCustomFilterCombo(title);
        // Loading only prepares the custom filter; this call applies it, so the captions and the
        // count are looked at afterwards.
        if (!h.runIndexFilter || !h.runIndexFilter()) {
            say("Unable to run custom filter", 0);
            return;
        }
        if (h.updateListCaptions) h.updateListCaptions();
        if (h.listCount && h.listCount() == 0) {
            say("No stocks passed the custom filter", 2);
            return;
        }
    }
    // Reports: several formats open a report window each; one format only
    // becomes the active format, named in the report combo.
    if (!b.reportNames.empty()) {
        // Report names take precedence over the report path, which holds just their folder in that
        // case.
        if (h.openReports) h.openReports(b.reportNames);
        if (h.cascade) h.cascade();
    } else if (!b.reportPath.empty()) {
        // "Default", in any case, loads nothing and leaves the format as the reset above set it.
        // Store writes this word when a report is wanted but none is named.
        if (strcasecmp(b.reportPath.c_str(), "default") != 0) {
            std::string title;
            if (!h.loadReportFormat || !h.loadReportFormat(b.reportPath, &title)) {
                say("Unable to load report format " + b.reportPath, 1);
                return;
            }
            if (h.setReportCombo) h.setReportCombo(title);
        }
    }
    // Action.
    if (b.actionCode == 1 && (!h.browseTopChart || !h.browseTopChart())) {
        if (h.createChart) h.createChart();
    }
}

// Folders are dropped and each name is followed by a space, so "r/a.rpt" and "r/b.rpt" give
// "a.rpt" and "b.rpt", each in quotes.
std::string QuotedReportNames(const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& p : paths) text += "\"" + QuickNameOf(p) + "\" ";
    return text;
}

// A start position outside 0 to 8 falls back to the first button, since it is used as an array
// index.
void CEditQuick::Init() {
    if (m_start < 0 || m_start > 8) m_start = 0;
    Show(m_start);
}

// Replaces the whole form, so edits to the button shown before are lost unless Store ran first.
void CEditQuick::Show(int i) {
    if (i < 0 || i > 8) i = 0;
    QUICK_BUTTON& b = m_buttons[static_cast<std::size_t>(i)];
    EDIT_QUICK_FORM f;
    if (b.listCode == 1 && !b.listPath.empty()) {
        f.loadSymbols = 1;
        f.listFileRadio = 1;
        f.listPath = b.listPath;
    } else if (b.listCode == 2) {
        f.loadSymbols = 1;
        f.listFileRadio = 0;
    } else {
        f.loadSymbols = 0;
        f.listFileRadio = 1;
        // Written back to the button itself: code 1 without a path, or an unknown code, becomes 0
        // as soon as the button is shown.
        b.listCode = 0;
    }
    if (b.reportNames.empty()) {
        f.runReport = b.reportPath.empty() ? 0 : 1;
        f.reportText = b.reportPath;
    } else {
        f.runReport = 1;
        // With several reports the path field holds their folder, and the visible text is rebuilt
        // from the names.
        f.reportFolder = b.reportPath;
        f.reportFiles = b.reportNames;
        f.reportText = QuotedReportNames(b.reportNames);
    }
    f.runFilter = b.filterPath.empty() ? 0 : 1;
    f.filterPath = b.filterPath;
    f.customFilter = b.customPath.empty() ? 0 : 1;
    f.customPath = b.customPath;
    f.quantRank = b.quantPath.empty() ? 0 : 1;
    f.quantPath = b.quantPath;
    f.displayChart = b.actionCode != 0 ? 1 : 0;
    f.title = b.title;
    m_form = std::move(f);
    // Store writes to this position, so it has to change together with the form.
    m_current = i;
}

// A section that is switched off is stored as empty, so its old path does not come back the next
// time the button is shown.
void CEditQuick::Store() {
    QUICK_BUTTON& b = m_buttons[static_cast<std::size_t>(m_current)];
    const EDIT_QUICK_FORM& f = m_form;
    if (!f.loadSymbols)
        b.listCode = 0;
    else if (f.listFileRadio && !f.listPath.empty()) {
        b.listCode = 1;
        // Code 1 is stored only with a path. The file choice without one gives 0, the other choice
        // gives 2, and both drop the old path below.
        b.listPath = f.listPath;
    } else
        b.listCode = f.listFileRadio ? 0 : 2;
    if (b.listCode != 1) b.listPath.clear();
    if (f.runReport) {
        if (f.reportFiles.empty()) {
            // The word "Default" keeps the path non-empty. An empty path would read as no report
            // at all in Show and in IsQuickButtonConfigured.
            b.reportPath = f.reportText.empty() ? "Default" : f.reportText;
            b.reportNames.clear();
        } else {
            b.reportPath = f.reportFolder;
            b.reportNames = f.reportFiles;
        }
    } else {
        b.reportPath.clear();
        b.reportNames.clear();
    }
    b.filterPath = f.runFilter ? f.filterPath : std::string();
    b.customPath = f.customFilter ? f.customPath : std::string();
    b.quantPath = f.quantRank ? f.quantPath : std::string();
    b.actionCode = f.displayChart ? 1 : 0;
    b.title = f.title;
}

// An empty choice leaves the form as it is. A single file goes into the text with its full path,
// and the list is cleared because Store would otherwise prefer it to the text.
void CEditQuick::ChooseReports(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    if (paths.size() == 1) {
        m_form.reportText = paths[0];
        m_form.reportFiles.clear();
        m_form.reportFolder.clear();
        return;
    }
    // The folder comes from the first path alone, while the list keeps every path in full.
    m_form.reportFolder = QuickFolderOf(paths[0]);
    m_form.reportFiles = paths;
    m_form.reportText = QuotedReportNames(paths);
}

std::string CEditQuick::Heading() const {
    char text[64];
    std::snprintf(text, sizeof text, "Configuration For Quick Button %d", m_current + 1);
    return text;
}

CEditQuick::ENABLED CEditQuick::Enabled() const {
    const EDIT_QUICK_FORM& f = m_form;
    // The values are matched by position, so their order must follow the order in ENABLED. The
    // second needs both the list option and the file choice to be on.
    return {f.loadSymbols != 0, f.loadSymbols && f.listFileRadio, f.runReport != 0, f.runFilter != 0,
            f.customFilter != 0, f.quantRank != 0};
}
