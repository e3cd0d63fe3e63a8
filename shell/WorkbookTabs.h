#pragma once
// The label of a window's tab in the workbook mode of the main frame.
#include <string>

// What the label is made from: the window's active document (when it has
// one) and the window's own text.
struct WORKBOOK_TAB_SOURCE {
    bool hasDocument = false;
    bool isChart = false;           // the document is a chart document
    std::string chartSymbol;        // a chart document's symbol
    std::string documentTitle;      // any other document's title
    std::string windowText;         // the window's text
};

// A chart document shows its symbol, any other document its title; a window
// without a document shows its window text.
std::string WorkbookTabLabel(const WORKBOOK_TAB_SOURCE& source);
