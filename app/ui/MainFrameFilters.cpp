// The main frame's part of the filters: the filter commands and the
// dialogs and redraws the application's filter services ask for.
#include "app/KestroApp.h"
#include "app/ui/MainFrame.h"
#include "filterwnd/FilterCommands.h"

void CMainFrame::WireFilters() {
    filterwnd::RegisterFilterCommands(m_commands, this);
    APP_FRAME_SERVICES& f = theApp.m_frame;
    f.saveFilterDialog = [this](SAVE_FILTER_VALUES* values) { return filterwnd::RunSaveFilter(this, values); };
    f.setFilterComboFile = [this](const std::string& title) { filterwnd::ShowFilterComboText(this, title); };
    f.updateChartWindows = [this](int code) { UpdateChartWindows(code); };
}
