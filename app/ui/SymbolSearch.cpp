/*
 * Runs the company search modally for a single symbol and charts the one chosen.
 */
#include "app/ui/SymbolSearch.h"

#include "shell/KestroApp.h"
#include "controls/SharedDialogsWnd.h"

void RunSymbolSearchCommand(wxWindow* parent) {
    CSymSearchDlg dlg(parent);
    dlg.m_multiple = false;
    if (dlg.ShowModal() == wxID_OK && !dlg.m_chosen.empty()) theApp.OpenChart(dlg.m_chosen, -1);
}
