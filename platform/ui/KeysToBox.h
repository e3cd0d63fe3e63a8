#pragma once
// A box that works as modal by greying the program's other windows (its own
// loop: Symbol Entry, the customise sheet) takes the keys the display sends
// to those windows, as the toolkit's own modal dialogs do. A key typed over
// a chart opens Symbol Entry, and the keys typed after it before the display
// gives the box the keyboard (the window manager does so only once the box
// shows) still go to the window under the pointer; greyed, that window
// dropped them, and a symbol typed quickly came out with its first letter
// alone. While a KeysToBox lives, such a key goes to the box, in the order
// typed, where its focused control takes it.
class wxWindow;

namespace pv::ui {

class KeysToBox {
public:
    explicit KeysToBox(wxWindow* box);
    ~KeysToBox();
    KeysToBox(const KeysToBox&) = delete;
    KeysToBox& operator=(const KeysToBox&) = delete;

private:
    void* m_box = nullptr; // the box's toolkit window, held while this lives
};

} // namespace pv::ui
