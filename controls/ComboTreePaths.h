#pragma once
// The combo tree's decisions: items addressed by paths whose levels are
// separated by '/', as in Group/Subgroup/Item; where the drop-down goes on
// the screen; what a key does while the tree is closed or open; which
// messages of the parent close the tree. The tree itself is reached through
// a narrow interface so that the same rules serve the toolkit's tree and a
// plain tree in the tests.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/gfx/GdiTypes.h"

namespace controls {

// Child ids of the combo tree's parts.
inline constexpr int kComboTreeTreeId = 4319;
inline constexpr int kComboTreeEditId = 4318;
inline constexpr int kComboTreeButtonId = 4317;

// Notification codes to the combo tree's parent (high word of a command).
inline constexpr int CBN_SELCHANGE = 1;
inline constexpr int CBN_DBLCLK = 2;
inline constexpr int CBN_KILLFOCUS = 4;
inline constexpr int CBN_DROPDOWN = 7;
inline constexpr int CBN_SELENDOK = 9;
inline constexpr int CBN_SELENDCANCEL = 10;

// A tree as the path rules see it. Items are opaque non-zero handles; 0 is
// "no item" (and, as a parent, the root).
class PathTree {
public:
    using Item = std::uintptr_t;
    virtual ~PathTree() = default;
    virtual Item FirstChild(Item parent) const = 0;  // parent 0: first top-level item
    virtual Item NextSibling(Item item) const = 0;
    virtual Item Parent(Item item) const = 0;        // 0 for a top-level item
    virtual std::string Text(Item item) const = 0;
    virtual Item InsertLast(Item parent, const std::string& text) = 0;
};

// Cuts a path at the first separator: the first level and the rest (empty
// when there is no separator; a leading separator gives an empty first level).
std::pair<std::string, std::string> SplitPath(std::string_view path, char separator = '/');

// The item at `path`, every level compared exactly (case-sensitive); 0 when a
// level does not match or the path is empty.
PathTree::Item FindPath(const PathTree& tree, std::string_view path, char separator = '/');

// The item at `path`, inserting every missing level as the last child of the
// deepest matched (or just inserted) item; 0 for an empty path.
PathTree::Item FindOrAddPath(PathTree& tree, std::string_view path, char separator = '/');

// The texts of the item and its ancestors joined by the separator (A/B/C);
// empty for no item.
std::string PathOf(const PathTree& tree, PathTree::Item item, char separator = '/');

// Where the drop-down goes: under the control, or above it when it would
// pass the screen's bottom; its right edge on the control's right edge when
// it would pass the screen's right edge.
pv::gfx::Rect DropDownRect(const pv::gfx::Rect& control, int width, int height, int screenWidth, int screenHeight);

// What a key does to the combo tree.
enum class ComboTreeKey { None, Open, Accept, Cancel, TabNext, TabPrevious, AcceptTabNext, AcceptTabPrevious, ToTree };
struct KEY_INPUT {
    int key = 0;        // a virtual-key code (VK_DOWN 0x28, VK_UP 0x26, F4 0x73, Tab 9, Enter 13, Escape 27)
    bool alt = false;   // a system key (Alt held)
    bool shift = false;
};
ComboTreeKey ComboTreeKeyAction(bool dropped, const KEY_INPUT& key);

// Parent messages that close an open tree (the parent hook): moves, presses
// anywhere on the parent, system keys and commands, and commands other than
// the combo tree's own notifications.
enum class ParentEvent { Moved, ButtonDown, NonClientButtonDown, SysKey, SysCommand, Command, Other };
bool ParentEventClosesTree(ParentEvent e, int commandId, bool commandHasWindow, int comboTreeId);

// The tip over a tree item: shown only when the text, at its full width, is
// cut off at the tree's right edge; placed 3 pixels further left and 6 wider.
bool TipNeeded(const pv::gfx::Rect& fullTextRect, int treeClientRight);
pv::gfx::Rect TipRect(const pv::gfx::Rect& fullTextRect);

} // namespace controls
