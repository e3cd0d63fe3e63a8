#pragma once
// The keys that fold a tree's current item ('-', '*' and their keypad keys) do
// nothing in a tree whose root is hidden while that root is current (no item
// chosen yet): the toolkit's tree folded the hidden root for them, which it
// then reports as a failed check. One filter for every tree of the program,
// set once at start-up.
namespace pv::ui {

void KeepFoldKeysOffHiddenRoots();

} // namespace pv::ui
