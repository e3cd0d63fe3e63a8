/*
 * Works out the combo tree's answers without touching a window: the path functions reach the tree
 * through the interface they are given, and the others depend on their arguments alone. Finding
 * and adding share one walk down the tree, which yields the deepest match and the unmatched rest;
 * finding wants that rest empty, adding inserts it level by level.
 */
#include "controls/ComboTreePaths.h"

namespace controls {

// "a/b/c" gives "a" and "b/c". "a/" gives "a" and an empty rest, just as "a" does, so a trailing
// separator adds no level.
std::pair<std::string, std::string> SplitPath(std::string_view path, char separator) {
    const size_t at = path.find(separator);
    if (at == std::string_view::npos) return {std::string(path), std::string()};
    return {std::string(path.substr(0, at)), std::string(path.substr(at + 1))};
}

namespace {

// Follows `path` from the top as far as it matches: the deepest matched item
// and the part of the path that did not match (empty when all did).
std::pair<PathTree::Item, std::string> Walk(const PathTree& tree, std::string_view path, char separator) {
    PathTree::Item matched = 0;
    std::string rest(path);
    while (!rest.empty()) {
        auto [level, next] = SplitPath(rest, separator);
        PathTree::Item item = tree.FirstChild(matched);
        while (item && tree.Text(item) != level) item = tree.NextSibling(item);
        if (!item) break;
        // The first sibling with the right text is taken for good: if two share a text and only
        // the second has the next level, the walk still stops under the first.
        matched = item;
        rest = std::move(next);
    }
    return {matched, rest};
}

} // namespace

PathTree::Item FindPath(const PathTree& tree, std::string_view path, char separator) {
    if (path.empty()) return 0;
    auto [item, rest] = Walk(tree, path, separator);
    return rest.empty() ? item : 0;
}

PathTree::Item FindOrAddPath(PathTree& tree, std::string_view path, char separator) {
    if (path.empty()) return 0;
    auto [item, rest] = Walk(tree, path, separator);
    while (!rest.empty()) {
        auto [level, next] = SplitPath(rest, separator);
        item = tree.InsertLast(item, level);
        // A failed insertion ends the call with 0, but the levels inserted before it stay in the
        // tree.
        if (!item) return 0;
        rest = std::move(next);
    }
    return item;
}

std::string PathOf(const PathTree& tree, PathTree::Item item, char separator) {
    std::string path;
    for (PathTree::Item at = item; at; at = tree.Parent(at))
        path = at == item ? tree.Text(at) : tree.Text(at) + separator + path;
    return path;
}

pv::gfx::Rect DropDownRect(const pv::gfx::Rect& control, int width, int height, int screenWidth, int screenHeight) {
    pv::gfx::Rect r{control.left, control.bottom, control.left + width, control.bottom + height};
    // A control from 700 to 720 with a height of 200 would reach 920; on a screen 768 high the
    // drop-down goes from 500 to 700 instead.
    if (r.bottom > screenHeight) {
        r.top = control.top - height;
        r.bottom = control.top;
    }
    if (r.right > screenWidth) {
        r.right = control.right;
        r.left = control.right - width;
    }
    return r;
}

ComboTreeKey ComboTreeKeyAction(bool dropped, const KEY_INPUT& k) {
    constexpr int kTab = 9, kEnter = 13, kEscape = 27, kUp = 0x26, kDown = 0x28, kF4 = 0x73;
    if (!dropped) {
        if ((k.alt && k.key == kDown) || (!k.alt && k.key == kF4)) return ComboTreeKey::Open;
        if (!k.alt && k.key == kTab) return k.shift ? ComboTreeKey::TabPrevious : ComboTreeKey::TabNext;
        return ComboTreeKey::None;
    }
    if ((k.alt && k.key == kUp) || (!k.alt && k.key == kF4)) return ComboTreeKey::Accept;
    // Alt is settled before the switch, so Alt+Enter or Alt+Escape neither accepts nor cancels.
    if (k.alt) return ComboTreeKey::ToTree;
    switch (k.key) {
    case kEnter: return ComboTreeKey::Accept;
    case kEscape: return ComboTreeKey::Cancel;
    case kTab: return k.shift ? ComboTreeKey::AcceptTabPrevious : ComboTreeKey::AcceptTabNext;
    default: return ComboTreeKey::ToTree;
    }
}

bool ParentEventClosesTree(ParentEvent e, int commandId, bool commandHasWindow, int comboTreeId) {
    switch (e) {
    case ParentEvent::Moved:
    case ParentEvent::ButtonDown:
    case ParentEvent::NonClientButtonDown:
    case ParentEvent::SysKey:
    case ParentEvent::SysCommand: return true;
    // Id and window must both fit: a command with the combo tree's id but no window still closes
    // the tree.
    case ParentEvent::Command: return !(commandId == comboTreeId && commandHasWindow);
    default: return false;
    }
}

bool TipNeeded(const pv::gfx::Rect& fullTextRect, int treeClientRight) { return fullTextRect.right >= treeClientRight; }

pv::gfx::Rect TipRect(const pv::gfx::Rect& r) { return {r.left - 3, r.top, r.right + 3, r.bottom}; }

} // namespace controls
