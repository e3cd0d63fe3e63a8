#pragma once
// The application's place in the command chain: after the active window and
// the main frame, it answers every row of the application's command table
// (commands/AppCommandTable.h) that the frame does not run itself, with the
// row's update rule; a row that waits for windows not built yet shows
// disabled. What a command needs of the main frame comes in through
// APP_COMMAND_WINDOWS.
#include "commands/AppCommandTable.h"
#include "commands/AppCommands.h"
#include "platform/ui/CommandRouter.h"

#include <functional>
#include <map>
#include <string>

class wxWindow;

struct APP_COMMAND_WINDOWS {
    wxWindow* parent = nullptr;
    appcmd::DOC_OPEN_HOST documents;
    appcmd::AUTO_BROWSE_HOST browse;
    appcmd::FILE_SET_HOST files;
    // Runs a command through the whole chain (the frame's own handlers).
    std::function<bool(int id)> runCommand;
    // Edit > DDE Quotes > Settings.
    std::function<void()> ddeSettings;
    // The "Load Chart Macro" combo reads its files again.
    std::function<void()> refreshMacroCombo;
};

class CAppCommands : public pv::ui::CommandTarget {
public:
    explicit CAppCommands(APP_COMMAND_WINDOWS windows);
    pv::ui::CommandTable& Commands() override { return m_commands; }

    // What the update rules read now.
    static appcmd::COMMAND_FACTS Facts();
    // The frame runs some rows itself: their update rules go on its table
    // (only where the frame gives none).
    static void ApplyRulesTo(pv::ui::CommandTable& frameTable);

    // Whether the application has its own handler for the row starting at
    // `first` (a row without one that is run says what it waits for).
    bool HasHandler(int first) const { return m_handlers.count(first) != 0; }

    // The commands' own steps (also run by the results and other callers).
    void RunCustomFilter();
    // The custom filter of that name (appcmd::RunCustomFilterByName).
    void RunCustomFilter(const std::string& name);
    void ToggleAutoBrowse();
    void StopAutoBrowse() { appcmd::StopAutoBrowse(m_windows.browse); }
    void OpenChartMacro();
    void SaveChartMacro();
    // 34441 with its file dialog; File > Print Setup (57606), kept in the settings.
    void ExportListHistory();
    void PrintSetup();

private:
    void Bind();
    void Handler(int id, pv::ui::CommandTable::Run run);
    APP_COMMAND_WINDOWS m_windows;
    pv::ui::CommandTable m_commands;
    std::map<int, pv::ui::CommandTable::Run> m_handlers;
};
