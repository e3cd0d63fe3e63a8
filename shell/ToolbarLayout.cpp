/*
 * Holds a default and a current button list for each registered toolbar and converts the current
 * list to saved text and back. AddBar and SetCommands come before Load, since IsValid judges a
 * list against the toolbar's defaults and the two command sets. Add and Set pass through IsValid,
 * while Move and Remove skip it because reordering or shortening a list cannot break its rules.
 */
#include "shell/ToolbarLayout.h"

#include <algorithm>

namespace {
// Get and Defaults return references, so their answer for an unknown toolbar must outlive the
// call.
const ToolbarLayout::Buttons kNone;
constexpr const char* kEmptyBar = "-";
} // namespace

void ToolbarLayout::AddBar(int barId, Buttons defaults) {
    // Adding an id again replaces both lists but keeps its one place in m_order, so Save and Load
    // visit it once.
    if (!m_bars.count(barId))
        m_order.push_back(barId);
    m_bars[barId] = Bar{defaults, defaults};
}

void ToolbarLayout::SetCommands(std::set<int> known, std::set<int> homeOnly) {
    m_known = std::move(known);
    m_homeOnly = std::move(homeOnly);
}

std::vector<int> ToolbarLayout::BarIds() const { return m_order; }

const ToolbarLayout::Buttons& ToolbarLayout::Get(int barId) const {
    auto it = m_bars.find(barId);
    return it == m_bars.end() ? kNone : it->second.current;
}

const ToolbarLayout::Buttons& ToolbarLayout::Defaults(int barId) const {
    auto it = m_bars.find(barId);
    return it == m_bars.end() ? kNone : it->second.defaults;
}

// Order counts: the same buttons rearranged are not the defaults. An unknown toolbar compares
// kNone with itself and gives true.
bool ToolbarLayout::IsDefault(int barId) const { return Get(barId) == Defaults(barId); }

bool ToolbarLayout::IsValid(int barId, const Buttons& buttons) const {
    auto bar = m_bars.find(barId);
    if (bar == m_bars.end())
        return false;
    const Buttons& home = bar->second.defaults;
    std::set<int> seen;
    for (int id : buttons) {
        if (id == 0)
            continue;
        // A command in the toolbar's own defaults passes even when m_known lacks it.
        if (!m_known.count(id) && std::find(home.begin(), home.end(), id) == home.end())
            return false;
        // Separators were skipped above, so 5,0,7,0 passes and 5,0,5 fails.
        if (!seen.insert(id).second)
            return false;
        if (m_homeOnly.count(id) && std::find(home.begin(), home.end(), id) == home.end())
            return false;
    }
    // 85 five-digit ids take 85 * 5 + 84 = 509 characters and fit; 86 take 515 and are refused.
    return Format(buttons).size() <= kMaxText;
}

bool ToolbarLayout::CanAdd(int barId, int command) const {
    // Refusing 0 means that separators enter a list only through defaults, Set or Load.
    if (command <= 0 || !HasBar(barId))
        return false;
    Buttons next = Get(barId);
    next.push_back(command);
    return IsValid(barId, next);
}

bool ToolbarLayout::Add(int barId, int command, int index) {
    if (!CanAdd(barId, command))
        return false;
    Buttons& cur = m_bars[barId].current;
    const int at = std::clamp(index < 0 ? static_cast<int>(cur.size()) : index, 0,
                              static_cast<int>(cur.size()));
    cur.insert(cur.begin() + at, command);
    return true;
}

bool ToolbarLayout::Remove(int barId, int index) {
    auto it = m_bars.find(barId);
    if (it == m_bars.end() || index < 0 || index >= static_cast<int>(it->second.current.size()))
        return false;
    it->second.current.erase(it->second.current.begin() + index);
    return true;
}

bool ToolbarLayout::Move(int barId, int from, int to) {
    auto it = m_bars.find(barId);
    if (it == m_bars.end())
        return false;
    Buttons& cur = it->second.current;
    const int n = static_cast<int>(cur.size());
    if (from < 0 || from >= n)
        return false;
    to = std::clamp(to < 0 ? n : to, 0, n);
    const int id = cur[from];
    cur.erase(cur.begin() + from);
    // `to` counts positions before the erase. Moving 0 to 2 in 10,20,30 leaves 20,30, so `to`
    // drops to 1 and the result is 20,10,30.
    if (to > from)
        --to;
    cur.insert(cur.begin() + to, id);
    return true;
}

void ToolbarLayout::Reset(int barId) {
    auto it = m_bars.find(barId);
    if (it != m_bars.end())
        it->second.current = it->second.defaults;
}

bool ToolbarLayout::Set(int barId, const Buttons& buttons) {
    if (!IsValid(barId, buttons))
        return false;
    m_bars[barId].current = buttons;
    return true;
}

std::string ToolbarLayout::Format(const Buttons& buttons) {
    if (buttons.empty())
        return kEmptyBar;
    std::string out;
    for (int id : buttons) {
        if (!out.empty())
            out += ',';
        out += std::to_string(id);
    }
    return out;
}

bool ToolbarLayout::Parse(std::string_view text, Buttons& out) {
    out.clear();
    if (text == kEmptyBar)
        return true;
    if (text.empty() || text.size() > kMaxText)
        return false;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        // The last item ends at the text's end, which puts pos past it and stops the loop. After a
        // trailing comma pos equals the size, and the empty item is refused.
        const std::size_t comma = std::min(text.find(',', pos), text.size());
        const std::string_view item = text.substr(pos, comma - pos);
        // Five digits keep value at 99999 or less, so it cannot overflow before the range check.
        if (item.empty() || item.size() > 5)
            return false;
        int value = 0;
        for (char c : item) {
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
        }
        if (value > 65535)
            return false;
        out.push_back(value);
        pos = comma + 1;
    }
    return true;
}

std::string ToolbarLayout::Key(int barId) { return "Buttons" + std::to_string(barId); }

std::vector<std::pair<std::string, std::string>> ToolbarLayout::Save() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (int id : m_order)
        out.emplace_back(Key(id), IsDefault(id) ? std::string() : Format(Get(id)));
    return out;
}

std::vector<int> ToolbarLayout::Load(const std::function<std::string(const std::string&)>& read) {
    std::vector<int> changed;
    for (int id : m_order) {
        // Resetting first means that each `continue` below leaves the defaults in place; ids from
        // a half-parsed text stay in the local list.
        Reset(id);
        const std::string text = read(Key(id));
        Buttons buttons;
        if (text.empty() || !Parse(text, buttons) || !Set(id, buttons))
            continue;
        if (!IsDefault(id))
            changed.push_back(id);
    }
    return changed;
}
