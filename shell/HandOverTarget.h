#pragma once
// The running copy's answer to a later start: it says "a copy runs" to the
// registered query and takes the command line handed over as WM_COPYDATA of
// kind 1, then brings its window to the front. The text may carry anything
// the user typed, so it is never printed or logged.
#include "platform/base/Messages.h"

#include <functional>
#include <string>

class CHandOverTarget : public pv::MessageTarget {
public:
    using MessageTarget::MessageTarget;
    ~CHandOverTarget() override { DestroyTarget(); }

    // Called for each command line handed over (the main window is shown and
    // raised there).
    std::function<void(const std::string& commandLine)> m_onCommandLine;
    int m_received = 0;

    pv::LRESULT WndProc(pv::UINT message, pv::WPARAM wParam, pv::LPARAM lParam) override;
};
