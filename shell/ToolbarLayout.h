#pragma once
// Which buttons the customisable toolbars hold: each toolbar's default
// buttons and its current ones (command ids, 0 for a separator), the rules
// for adding, removing, moving and resetting buttons, and the short text form
// they are saved in with the bar layout ("Buttons<toolbar id>" = "id,id,0,id",
// "-" for a toolbar with no buttons, empty for the default buttons).
#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ToolbarLayout {
public:
    using Buttons = std::vector<int>;
    // Longest value a profile store in INI form keeps.
    static constexpr std::size_t kMaxText = 511;

    // A toolbar and its default buttons.
    void AddBar(int barId, Buttons defaults);
    // The commands that may stand on a toolbar. `homeOnly` are buttons that
    // may stand only on a toolbar whose defaults hold them (the combo boxes).
    void SetCommands(std::set<int> known, std::set<int> homeOnly);

    bool HasBar(int barId) const { return m_bars.count(barId) != 0; }
    std::vector<int> BarIds() const;
    // The current buttons (empty for an unknown toolbar).
    const Buttons& Get(int barId) const;
    const Buttons& Defaults(int barId) const;
    bool IsDefault(int barId) const;

    // True when `buttons` may be the buttons of the toolbar: known commands
    // or separators, no command twice, home-only buttons at home, and a
    // saved text within kMaxText.
    bool IsValid(int barId, const Buttons& buttons) const;
    bool CanAdd(int barId, int command) const;
    // Inserts `command` before position `index` (beyond the end: at the
    // end). False, with nothing changed, when the rules refuse it.
    bool Add(int barId, int command, int index);
    bool Remove(int barId, int index);
    // Moves the button at `from` so that it stands before what was at `to`.
    bool Move(int barId, int from, int to);
    void Reset(int barId);
    bool Set(int barId, const Buttons& buttons);

    static std::string Format(const Buttons& buttons);
    // False for a text that is not a list of ids from 0 to 65535.
    static bool Parse(std::string_view text, Buttons& out);
    static std::string Key(int barId);

    // One key per toolbar; a toolbar with its defaults writes an empty value,
    // so that a toolbar set back to its defaults drops what was saved.
    std::vector<std::pair<std::string, std::string>> Save() const;
    // Reads every toolbar's key; a value that is damaged or breaks the rules
    // is ignored and that toolbar keeps its defaults. Returns the ids of the
    // toolbars whose buttons differ from their defaults afterwards.
    std::vector<int> Load(const std::function<std::string(const std::string&)>& read);

private:
    struct Bar {
        Buttons defaults;
        Buttons current;
    };
    std::map<int, Bar> m_bars;
    std::vector<int> m_order;
    std::set<int> m_known;
    std::set<int> m_homeOnly;
};
