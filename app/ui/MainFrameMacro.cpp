// The main frame's chart macro commands: Edit > Chart Macro runs the editor
// sheet on a copy of the current macro; command 32939 edits the P&F data
// defaults of the settings.
#include "shell/KestroConfig.h"
#include "app/ui/MainFrame.h"
#include "chartwnd/MacroComboWnd.h"
#include "chartwnd/MacroEditorWnd.h"
#include "chartwnd/PnFDialogs.h"
#include "platform/base/Prompt.h"
#include "series/ChartMacro.h"

void CMainFrame::RunChartMacroEditor() {
    MacroEditorHooks hooks;
    hooks.updateCharts = [this](int code) { UpdateChartWindows(code); };
    hooks.functionKey = [this](int id) { OnFunctionKey(id); };
    RunMacroEditor(this, hooks);
}

void CMainFrame::RunPnFDefaults() {
    CPFDefsDlg dlg;
    dlg.m_boxSize = g_config.GetPFBoxSize();
    dlg.m_reversal = g_config.GetPFReversal();
    dlg.m_dataYears = g_config.GetPFDataYears();
    if (dlg.DoModal() != pv::IDOK) return;
    g_config.SetPFBoxSize(dlg.m_boxSize, 1);
    g_config.SetPFReversal(dlg.m_reversal, 1);
    g_config.SetPFDataYears(dlg.m_dataYears, 1);
}

wxControl* CMainFrame::MakeMacroCombo(wxWindow* bar, int id, int width) {
    MacroComboHost host;
    host.files = [] { return ListMacroFiles(g_config.GetDocumentsPath()); };
    host.configured = [] { return g_config.GetChartMacroName(); };
    host.load = [this](const std::string& name) {
        // A changed macro with a file is asked about first.
        if (g_chartMacro.m_modified && !g_chartMacro.m_path.empty() &&
            pv::MessageBox("Current Chart Macro has changed.  Save Chart Macro?", pv::MB_YESNO | pv::MB_ICONQUESTION) ==
                pv::IDYES)
            g_chartMacro.SaveFile(g_chartMacro.m_path);
        std::string path;
        LoadMacroByName(g_chartMacro, g_config.GetDocumentsPath(), name, &path);
        g_config.SetChartMacro(path, 1);
        UpdateChartWindows(0);
    };
    host.enterSymbol = [this](int character) { EnterSymbol(character); };
    return new CMacroCombo(bar, id, width, std::move(host));
}
