#pragma once
// The window tests' surroundings: a toolkit application started once for
// the program, a scratch profile per test, and event pumping.
#include <wx/debug.h>

#include <functional>
#include <string>

namespace uitest {

// Runs the toolkit's pending events (and idle handlers) a few times.
void Pump(int rounds = 5);
// Pumps until `done` is true or `ms` pass; returns done().
bool PumpUntil(const std::function<bool()>& done, int ms = 3000);

// A scratch folder holding the profile store (the per-user registry file) and
// the settings loaded from it; removed at the end.
class ScratchProfile {
public:
    ScratchProfile();
    ~ScratchProfile();
    const std::string& Folder() const { return m_folder; }
    // Loads the settings object again from the same store (a "restart").
    void Reload();

private:
    std::string m_folder;
};

// While it lives, every failed toolkit check fails the test, the id-range
// checks of menu items and windows too: the program's own windows let its
// classic command ids (0x7FFF and above) through those (platform/ui/ClassicIds.h),
// a shared library hosted by another program has no such filter.
class EveryToolkitCheck {
public:
    EveryToolkitCheck();
    ~EveryToolkitCheck();
    EveryToolkitCheck(const EveryToolkitCheck&) = delete;
    EveryToolkitCheck& operator=(const EveryToolkitCheck&) = delete;

private:
    wxAssertHandler_t m_previous = nullptr;
};

} // namespace uitest
