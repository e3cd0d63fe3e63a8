#pragma once
// The "Stock Profile" bar's panes until the profile has its tabs: one panel
// in the bar, made on first use, with the panes built so far (time and sales,
// filter results) one above the other.
class CMainFrame;
class wxWindow;

// Null when the frame has no such bar.
wxWindow* ProfilePages(CMainFrame& frame);
// Adds a pane (a child of ProfilePages) below the others.
void AddProfilePage(wxWindow* pages, wxWindow* pane);
