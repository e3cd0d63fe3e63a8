/*
 * Holds the shared service record and sends status text to its hook, else to a message box.
 */
#include "chartwnd/ChartServices.h"

#include "platform/base/Prompt.h"

ChartServices g_chartServices;

void ReportChartStatus(const std::string& text) {
    if (g_chartServices.statusText) g_chartServices.statusText(text);
    else pv::MessageBox(text, pv::MB_ICONEXCLAMATION);
}
