#pragma once
// The window layer's application: starts the toolkit, drives the message
// layer's loop from the toolkit's loop, installs the real message boxes,
// shows the splash window, lets start-up run (the logon among it), creates
// the main frame, lets start-up finish with it, shows it and runs until it
// closes.
#include <functional>
#include <string>

class CISplashWnd;
class CMainFrame;

struct WindowAppStart {
    // Runs the start-up steps before the main frame (settings, logon, ...)
    // while the splash window shows; false ends the program (exit code 1).
    std::function<bool(CISplashWnd* splash)> beforeFrame;
    // Runs once the main frame is made, before it is shown, while the splash
    // window still shows; false ends the program (exit code 1).
    std::function<bool(CMainFrame* frame)> frameCreated;
    // Runs once the main frame is shown and the splash window is gone.
    std::function<void(CMainFrame* frame)> afterFrame;
    // When not empty: a picture of the screen is saved to this PNG file once
    // the frame has settled, and the program ends.
    std::string screenshotPath;
};

// Returns the process exit code.
int RunWindowApp(int argc, char** argv, const WindowAppStart& start);

// Ends the program in order, as a stop signal does: every menu that shows
// (a pop-up runs a loop of its own) and every dialog that runs modally (the
// toolkit's modal dialogs and "Symbol Entry") is cancelled first, and
// `endLikeExit` (File > Exit) runs only once their loops have returned, so
// that closing the main window never destroys a dialog that its caller
// still holds.
void EndProgramInOrder(std::function<void()> endLikeExit);

// Saves a picture of the whole screen as PNG; false when it cannot be written.
bool SaveScreenPicture(const std::string& path);
