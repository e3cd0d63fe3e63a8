#pragma once
// The chart macro editor sheet ("Edit Chart Macro") and the point & figure
// dialogs on the toolkit. Every decision is the cores' (MacroEditor.h,
// PnFDialogs.h); these windows show them.
#include <functional>

class wxSpinCtrl;
class wxWindow;

struct MacroEditorHooks {
    // Every chart window applies the change code (0: the macro changed).
    std::function<void(int code)> updateCharts;
    // The function-key command that shows a view in the active chart.
    std::function<void(int id)> functionKey;
};

// Edit > Chart Macro: the sheet on a copy of g_chartMacro. Apply Now and OK
// copy it back and redraw every chart. True after OK.
bool RunMacroEditor(wxWindow* parent, const MacroEditorHooks& hooks);

// Installs the runners of the P&F dialogs (CPFSettingsDlg, CPFDefsDlg) and
// Edit Price Data (CEditPrice) over their windows (those not installed yet).
void InstallMacroDialogRunners();

// The number a spin box shows as typed (its value follows the text only when
// the box loses the focus); its value when the text is no number.
int SpinNumber(const wxSpinCtrl* spin);
