#pragma once
// The "Stock Profile" bar's pages: one book in the bar, made on first use,
// with a tab per pane built so far (time and sales, filter results).
class CMainFrame;
class wxBookCtrlBase;

// Null when the frame has no such bar.
wxBookCtrlBase* ProfilePages(CMainFrame& frame);
