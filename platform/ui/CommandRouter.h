#pragma once
// Command routing of a frame: menu, toolbar and accelerator commands go to a
// chain of command targets; the first target that knows the command runs it.
// The chain of a pop-up menu or a bar starts at the window that owns it (the
// List Viewer, a chart view, an intra-day chart: BindOwnerCommands), whose
// unknown ids go up the window chain to the frame's router, which asks the
// active child window, then the frame, then the application. Update handlers
// decide enabled and checked states; a command that no target of the whole
// chain knows is shown disabled, at the frame.
#include <wx/event.h>

#include <functional>
#include <map>
#include <utility>
#include <vector>

class wxMenu;

namespace pv::ui {

// What an update handler may change.
struct CommandState {
    int id = 0;
    bool enabled = true;
    bool checkable = false; // set by SetCheck
    bool checked = false;
    bool textSet = false;
    wxString text;
    void Enable(bool on) { enabled = on; }
    void SetCheck(bool on) { checkable = true; checked = on; }
    void SetText(const wxString& t) { textSet = true; text = t; }
};

class CommandTable {
public:
    using Run = std::function<void(int id)>;
    using Update = std::function<void(CommandState&)>;

    void On(int id, Run run, Update update = nullptr);
    void OnRange(int first, int last, Run run, Update update = nullptr);
    // An update handler for a command whose run lives elsewhere.
    void OnUpdate(int id, Update update);

    bool Handles(int id) const;
    // Runs the command; false when this table does not know it.
    bool Execute(int id) const;
    // Fills the state; false when this table does not know the command.
    bool QueryState(int id, CommandState& state) const;

private:
    struct Entry {
        Run run;
        Update update;
    };
    struct Range {
        int first, last;
        Entry entry;
    };
    const Entry* Find(int id) const;
    std::map<int, Entry> m_entries;
    std::vector<Range> m_ranges;
};

// Anything that can take part in the chain.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    virtual CommandTable& Commands() = 0;
};

class CommandRouter {
public:
    // The chain, asked in order. `activeTarget` returns the active child's
    // target (or null) each time a command is routed.
    std::function<CommandTarget*()> activeTarget;
    void AddTarget(CommandTarget* target) { m_targets.push_back(target); }
    void RemoveTarget(CommandTarget* target);

    bool Execute(int id) const;
    // The state a menu item or tool shows: disabled when nobody handles it.
    CommandState QueryState(int id) const;

    // Hooks the router into a window's events: wxEVT_MENU / wxEVT_TOOL of
    // every id and wxEVT_UPDATE_UI of every id. Commands the chain does not
    // know are skipped so the toolkit's own handling (for example text
    // controls' clipboard commands) still happens.
    void Attach(wxEvtHandler* handler);

private:
    std::vector<CommandTarget*> m_targets;
};

// Answers an update event from a state: enabled, and checked or text where
// the update handler set them.
void ApplyState(wxUpdateUIEvent& event, const CommandState& state);

// The states a pop-up menu's items were given as it was built, kept for the
// update passes while it is open (those would go up the window chain to the
// frame, which knows nothing of the pop-up's items).
class KeptMenuStates {
public:
    // Keeps the enabled and checked states of the items of `menu` and of its
    // submenus (the states kept before are dropped).
    void Keep(const wxMenu& menu);
    // Answers an update pass of a kept item with its kept states; a pass of
    // another id is skipped.
    void Answer(wxUpdateUIEvent& event) const;

private:
    void Note(const wxMenu& menu);
    std::map<int, std::pair<bool, bool>> m_states; // enabled, checked
};

// The first link of the chain for a window that owns pop-up menus or bars:
// command and update events of the ids that `table` (asked each time; null:
// none) knows are answered here, every other id goes on up to the parent
// windows and the frame's router.
void BindOwnerCommands(wxEvtHandler* owner, std::function<const CommandTable*()> table);

} // namespace pv::ui
