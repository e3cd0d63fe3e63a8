#pragma once
// The display's file chooser (GTK's, behind wxFileDialog) worked as a user
// works it: once a chooser shows, the driver notes its title and, for each
// of the given file names, which of its filters list it (the filters the
// chooser itself applies to the folder), then types a name with real keys
// into it
// (the name field of a save chooser; the location field of an open chooser,
// opened with Ctrl+L), typing it again until the field holds it, and
// presses Enter; or presses Escape when the name is empty. A chooser that
// is still open after at least 30 s is ended with Escape.
#include <wx/timer.h>

#include <map>
#include <string>
#include <vector>

namespace uitest {

class FileChooserDriver : public wxTimer {
public:
    // `typed`: the name to type ("" cancels); `probe`: file names (no
    // folder) to look up in the chooser's filter.
    explicit FileChooserDriver(std::string typed, std::vector<std::string> probe = {});
    void Notify() override;

    bool seen = false;   // a chooser showed
    bool done = false;   // and was answered
    std::string title;   // its title
    bool saving = false; // a save chooser
    // For each probed name: the names of the chooser's filters that list it
    // ("Stock List (*.LST)"), in the chooser's order.
    std::map<std::string, std::vector<std::string>> listedBy;
    // Whether the filter named `filter` lists `name`.
    bool Lists(const std::string& name, const std::string& filter) const;

private:
    std::string m_typed;
    std::vector<std::string> m_probe;
    int m_step = 0;
    int m_ticks = 0;
};

} // namespace uitest
