// A program that loses memory and ends: the explorer's driver loaded into it
// must let the sanitizer's leak report at exit end it as a leak report
// (tests/explore/exit_probe_test.sh).
#include <X11/Xlib.h>

namespace {
char* volatile g_lost = nullptr;
}

int main() {
    // The display opened and closed as a toolkit program's is.
    XInitThreads();
    if (Display* display = XOpenDisplay(nullptr)) XCloseDisplay(display);
    g_lost = new char[72];
    g_lost = nullptr;
    return 0;
}
