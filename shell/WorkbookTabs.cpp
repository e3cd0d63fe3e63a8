/*
 * Picks a tab's label from the window's document or own text.
 */
#include "shell/WorkbookTabs.h"

std::string WorkbookTabLabel(const WORKBOOK_TAB_SOURCE& source) {
    if (!source.hasDocument)
        return source.windowText;
    return source.isChart ? source.chartSymbol : source.documentTitle;
}
