#pragma once
// The main frame's part of the options: Tools > Options (32974), Edit > Time
// Frames (32937), the quick buttons (32887-32895) and their dialog (33630),
// and Edit File Lists (33476, 33733, 33875, 33876).
class CMainFrame;

void WireOptions(CMainFrame& frame);
// The options sheet at a page (0 General); the apply sequence after OK.
void RunOptions(CMainFrame& frame, int startPage);
// Runs quick button n (1-9).
void RunQuickButton(CMainFrame& frame, int n);
// The "Configure Quick Buttons" dialog at button `start` (0-8); on OK the
// nine buttons are taken, written to the profile and their tips renewed.
void EditQuickButtons(CMainFrame& frame, int start);
// "Edit Chart Time Frames"; on OK the counts are saved.
void EditTimeFrames(CMainFrame& frame);
