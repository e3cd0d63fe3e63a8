#include "platform/ui/CommandRouter.h"

#include <algorithm>

#include <wx/window.h>

namespace pv::ui {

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
    handler->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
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
        ApplyState(e, QueryState(e.GetId()));
    });
}

void ApplyState(wxUpdateUIEvent& e, const CommandState& s) {
    e.Enable(s.enabled);
    if (s.checkable)
        e.Check(s.checked);
    if (s.textSet)
        e.SetText(s.text);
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
