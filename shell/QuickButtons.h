#pragma once
// The nine quick buttons without a window toolkit: their stored form
// ("Quick Button %d"), whether a button is configured, the run of a recipe
// (list, condition filter, custom filter, reports, first chart) over what the
// program offers, and the "Configure Quick Buttons" dialog's decisions.
#include "shell/KestroApp.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class CKestroConfig;

// Commands 32887-32895 run buttons 1-9; 33630 opens the dialog at button 1.
inline constexpr int kQuickButtonFirst = 32887;
inline constexpr int kConfigureQuickButtons = 33630;

// The stored form of button n (1-9).
QUICK_BUTTON LoadQuickButton(const CKestroConfig& cfg, int n);
void SaveQuickButton(CKestroConfig& cfg, int n, const QUICK_BUTTON& button);
void LoadQuickButtons(const CKestroConfig& cfg, std::array<QUICK_BUTTON, 9>& buttons);
void SaveQuickButtons(CKestroConfig& cfg, const std::array<QUICK_BUTTON, 9>& buttons);

// A list step, a report, a filter, a custom filter or the chart action.
bool IsQuickButtonConfigured(const QUICK_BUTTON& button);

// What a run asks of the program. A load returns false when the file could
// not be read; `title` gives the loaded document's title.
struct QUICK_RUN_HOST {
    std::function<bool(int kind)> saveModifiedFiles;
    std::function<void(int start)> editQuickButtons;
    std::function<void()> resetReportFormat;
    std::function<bool(const std::string& path)> loadList;
    std::function<void()> updateListCaptions;
    std::function<void()> tagAll;
    std::function<bool(const std::string& path, std::string* title)> loadFilter;
    std::function<void()> runFilter;
    std::function<void(const std::string& title)> setFilterCombo;
    std::function<void()> refreshActiveList;
    std::function<int()> listCount;
    std::function<bool(const std::string& path, std::string* title)> loadCustomFilter;
    std::function<void(const std::string& title)> setCustomFilterCombo;
    std::function<bool()> runIndexFilter;
    // Opens a report window for each format file; true when one opened.
    std::function<bool(const std::vector<std::string>& paths)> openReports;
    std::function<void()> cascade;
    std::function<bool(const std::string& path, std::string* title)> loadReportFormat;
    std::function<void(const std::string& title)> setReportCombo;
    // The topmost chart window browses to the next stock; false when there
    // is no chart window.
    std::function<bool()> browseTopChart;
    std::function<void()> createChart;
    // icon: 0 plain, 1 stop, 2 exclamation.
    std::function<void(const std::string& text, int icon)> message;
};

// The run of button n (1-9; other numbers do nothing). Every stop leaves what
// the earlier steps loaded in place.
void RunQuickButtonRecipe(const std::array<QUICK_BUTTON, 9>& buttons, int n, const QUICK_RUN_HOST& host);

// The "Configure Quick Buttons" dialog (template 3537) as values.
struct EDIT_QUICK_FORM {
    std::string title;
    int loadSymbols = 0;
    int listFileRadio = 1; // 1 "List File:", 0 "Load All Stocks"
    std::string listPath;
    int runFilter = 0;
    std::string filterPath;
    int customFilter = 0;
    std::string customPath;
    int quantRank = 0;
    std::string quantPath;
    int runReport = 0;
    std::string reportText;
    std::vector<std::string> reportFiles; // chosen several at once
    std::string reportFolder;
    int displayChart = 0;
};

class CEditQuick {
public:
    std::array<QUICK_BUTTON, 9> m_buttons;
    int m_start = 0;
    int m_current = 0;
    EDIT_QUICK_FORM m_form;

    // The initial step: a start outside 0-8 becomes 0; shows it.
    void Init();
    // The form of button i (a list code without a path becomes 0).
    void Show(int i);
    // The form back into the button being edited.
    void Store();
    // Another button chosen in the list.
    void Select(int i) {
        Store();
        Show(i);
    }
    // The report files chosen with "...": one shows its full path, several
    // their folder and names.
    void ChooseReports(const std::vector<std::string>& paths);
    // "Configuration For Quick Button %d".
    std::string Heading() const;

    // Enabled states of the form's controls.
    struct ENABLED {
        bool listRadios, listPath, report, filter, custom, quant;
    };
    ENABLED Enabled() const;
};

// The report edit's text for several files: each name in double quotes
// followed by a blank.
std::string QuotedReportNames(const std::vector<std::string>& paths);
