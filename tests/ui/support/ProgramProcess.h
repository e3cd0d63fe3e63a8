#pragma once
// The built program started as a user starts it, from another process: the
// test drives it through the display (WindowsOf, synthetic input), signals
// it, and reads what it printed.
#include "WxTestEnv.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <string>
#include <vector>

namespace uitest {

// Starts the built program against the server at `host`, unattended (its
// logon answered with the demo account), with `extra` arguments; its
// settings, runtime and home folders are the subfolders config, run and home
// of `dir` (made when missing, with start, its working folder); its output
// goes to `out`. -1 when it could not be started.
pid_t StartProgram(const std::string& dir, const std::string& host, const std::string& out,
                   const std::vector<std::string>& extra = {});
// A later start of the program with `args` and the same folders, as a user
// starts it again (it hands its command line to the running copy): its
// process id (-1 when it could not be started), or, run to its end, its
// exit code (-1 when it had not ended in `ms`).
pid_t StartLaterStart(const std::string& dir, const std::vector<std::string>& args, const std::string& out);
int RunLaterStart(const std::string& dir, const std::vector<std::string>& args, const std::string& out,
                  int ms);
// The program's exit code, or -1 when it had not ended in `ms` (it is then
// killed), -2 when a signal ended it. This program is pumped meanwhile.
int WaitForExit(pid_t pid, int ms);
// Pumps until the file `out` holds `text` (false after `ms`).
bool OutputShows(const std::string& out, const std::string& text, int ms);
// Fails the running test for each failed toolkit check, GTK critical or
// sanitizer report in the output of every program it started, then
// forgets them. ProgramDriver does it when a test ends; a test that starts
// the program without it calls it itself.
void CheckProgramOutputs();

// A test that drives the built program from outside: the program's process
// `pid` (killed at the end when it still runs), and a small window of this
// program's own in the corner, which its toolkit wants for the input it
// sends.
class ProgramDriver : public ::testing::Test {
protected:
    void SetUp() override {
        own = new wxFrame(nullptr, wxID_ANY, "input", wxPoint(0, 0), wxSize(40, 40));
        own->Show();
        wxTheApp->SetTopWindow(own);
        Pump(2);
    }
    void TearDown() override {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        wxTheApp->SetTopWindow(nullptr);
        if (own) own->Destroy();
        Pump(2);
        CheckProgramOutputs();
    }
    pid_t pid = -1;
    wxFrame* own = nullptr;
};

} // namespace uitest
