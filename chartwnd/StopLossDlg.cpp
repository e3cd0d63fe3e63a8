/*
 * Hands the stop/loss dialog to whichever runner is installed in s_runner.
 */
#include "chartwnd/StopLossDlg.h"

#include "chartwnd/DialogRun.h"

std::function<int(CStopLossDlg&)> CStopLossDlg::s_runner;

int CStopLossDlg::DoModal() { return RunDialogCopy(*this, s_runner); }
