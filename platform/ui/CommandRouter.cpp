#include "platform/ui/CommandRouter.h"

#include <algorithm>

#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/window.h>

namespace pv::ui {

namespace {

// Whether a handler bound to `handler` runs the menu command `id` itself: a
// binding of that id or of a range holding it (a binding of every id is a
// link that passes on what it does not know, not an answer).
class MenuBindings : public wxEvtHandler {
public:
    static bool Runs(const wxEvtHandler& handler, int id) {
        const DynamicEvents* events = handler.*(&MenuBindings::m_dynamicEvents);
        if (!events) return false;
        for (const wxDynamicEventTableEntry* entry : *events) {
            if (!entry || entry->m_eventType != wxEVT_MENU || entry->m_id == wxID_ANY) continue;
            if (entry->m_lastId == wxID_ANY ? entry->m_id == id : id >= entry->m_id && id <= entry->m_lastId)
                return true;
        }
        return false;
    }
};

// The window that showed `menu` as a pop-up (a submenu's through its
// parents); null for a menu of a menu bar.
wxWindow* PopupOwner(wxMenu* menu) {
    while (menu && menu->GetParent())
        menu = menu->GetParent();
    return menu && !menu->IsAttached() ? menu->GetInvokingWindow() : nullptr;
}

// Whether the window that showed a pop-up menu, or one of its parents below
// `frame`, runs the event's item itself: the item's command stops there.
bool PopupOwnerRuns(wxUpdateUIEvent& e, const wxEvtHandler* frame) {
    for (wxWindow* w = PopupOwner(dynamic_cast<wxMenu*>(e.GetEventObject())); w && w != frame;
         w = w->GetParent()) {
        for (wxEvtHandler* h = w->GetEventHandler(); h; h = h->GetNextHandler())
            if (MenuBindings::Runs(*h, e.GetId())) return true;
        if (w->IsTopLevel()) break;
    }
    return false;
}

} // namespace

void CommandTable::On(int id, Run run, Update update) {
    m_entries[id] = Entry{std::move(run), std::move(update)};
}

void CommandTable::OnRange(int first, int last, Run run, Update update) {
    m_ranges.push_back(Range{first, last, Entry{std::move(run), std::move(update)}});
}

void CommandTable::OnUpdate(int id, Update update) { m_entries[id].update = std::move(update); }

const CommandTable::Entry* CommandTable::Find(int id) const {
    auto it = m_entries.find(id);
    if (it != m_entries.end())
        return &it->second;
    for (const Range& r : m_ranges)
        if (id >= r.first && id <= r.last)
            return &r.entry;
    return nullptr;
}

bool CommandTable::Handles(int id) const { return Find(id) != nullptr; }

bool CommandTable::Execute(int id) const {
    const Entry* e = Find(id);
    if (!e || !e->run)
        return false;
    e->run(id);
    return true;
}

bool CommandTable::QueryState(int id, CommandState& state) const {
    const Entry* e = Find(id);
    if (!e)
        return false;
    state.id = id;
    // An entry with only an update handler and no run shows as the update
    // handler says; with neither it is unknown.
    state.enabled = e->run != nullptr;
    if (e->update)
        e->update(state);
    return e->run != nullptr || e->update != nullptr;
}

void CommandRouter::RemoveTarget(CommandTarget* target) { std::erase(m_targets, target); }

bool CommandRouter::Execute(int id) const {
    if (activeTarget)
        if (CommandTarget* t = activeTarget())
            if (t->Commands().Execute(id))
                return true;
    for (CommandTarget* t : m_targets)
        if (t->Commands().Execute(id))
            return true;
    return false;
}

CommandState CommandRouter::QueryState(int id) const {
    CommandState state;
    state.id = id;
    if (activeTarget)
        if (CommandTarget* t = activeTarget())
            if (t->Commands().QueryState(id, state))
                return state;
    for (CommandTarget* t : m_targets)
        if (t->Commands().QueryState(id, state))
            return state;
    state = CommandState{};
    state.id = id;
    state.enabled = false;
    return state;
}

void CommandRouter::Attach(wxEvtHandler* handler) {
    handler->Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
        if (!Execute(e.GetId()))
            e.Skip();
    });
    handler->Bind(wxEVT_UPDATE_UI, [this, handler](wxUpdateUIEvent& e) {
        // Ids of the toolkit's own (stock ids below wxID_LOWEST and the
        // automatically made ones) are left alone.
        if (e.GetId() < 0) {
            e.Skip();
            return;
        }
        // A window asking about itself (frames, bars, controls) is not a
        // command: left alone, or an unknown window id would disable it and
        // everything inside it.
        if (auto* w = dynamic_cast<wxWindow*>(e.GetEventObject()); w && w->GetId() == e.GetId()) {
            e.Skip();
            return;
        }
        // An item of a pop-up menu that its owner runs itself (its command
        // never reaches the router) is the owner's to show.
        if (PopupOwnerRuns(e, handler)) {
            e.Skip();
            return;
        }
        ApplyState(e, QueryState(e.GetId()));
    });
}

void ApplyState(wxUpdateUIEvent& e, const CommandState& s) {
    e.Enable(s.enabled);
    if (s.checkable) {
        // A toolbar shows the check only on a button made as a check item,
        // and drops it on a plain one. Whether a command checks is its
        // handler's to say (the buttons are made before any chart window
        // exists, and the user puts buttons on bars): the button of a command
        // that checks becomes a check item as its state comes.
        if (auto* bar = dynamic_cast<wxAuiToolBar*>(e.GetEventObject()))
            if (wxAuiToolBarItem* tool = bar->FindTool(e.GetId()); tool && tool->GetKind() == wxITEM_NORMAL)
                tool->SetKind(wxITEM_CHECK);
        e.Check(s.checked);
    }
    if (s.textSet)
        e.SetText(s.text);
}

void KeptMenuStates::Keep(const wxMenu& menu) {
    m_states.clear();
    Note(menu);
}

void KeptMenuStates::Note(const wxMenu& menu) {
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSubMenu()) Note(*item->GetSubMenu());
        else if (!item->IsSeparator())
            m_states[item->GetId()] = {item->IsEnabled(), item->IsCheckable() && item->IsChecked()};
    }
}

void KeptMenuStates::Answer(wxUpdateUIEvent& e) const {
    auto it = m_states.find(e.GetId());
    if (it == m_states.end()) {
        e.Skip();
        return;
    }
    e.Enable(it->second.first);
    if (e.IsCheckable()) e.Check(it->second.second);
}

void BindOwnerCommands(wxEvtHandler* owner, std::function<const CommandTable*()> table) {
    owner->Bind(wxEVT_MENU, [table](wxCommandEvent& e) {
        const CommandTable* t = table();
        if (!t || !t->Execute(e.GetId()))
            e.Skip();
    });
    owner->Bind(wxEVT_UPDATE_UI, [table](wxUpdateUIEvent& e) {
        CommandState s;
        const CommandTable* t = e.GetId() >= 0 ? table() : nullptr;
        if (!t || !t->QueryState(e.GetId(), s)) {
            e.Skip();
            return;
        }
        ApplyState(e, s);
    });
}

} // namespace pv::ui
