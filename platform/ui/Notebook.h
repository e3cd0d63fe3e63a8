#pragma once
// A notebook whose tab labels never widen it past its window. GTK lays a tab
// out in its label's whole text and a notebook in no less than its widest
// tab, so a sheet named at length (a report view saved under a long name)
// made the notebook wider than the window holding it: either its page, a
// grid with its scroll bars, went past the window's edge, or the window gave
// it less than that and GTK refused (gtk_box_gadget_distribute "size >= 0"
// in GtkNotebook). Here a label longer than kMostTabWidth pixels ends in an
// ellipsis; GetPageText keeps the whole name.
#include <wx/notebook.h>

namespace pv::ui {

// The widest a tab's label is laid out (some thirty characters).
inline constexpr int kMostTabWidth = 240;

class Notebook : public wxNotebook {
public:
    using wxNotebook::wxNotebook;

    bool InsertPage(size_t n, wxWindow* page, const wxString& text, bool select = false,
                    int imageId = NO_IMAGE) override;
    bool SetPageText(size_t n, const wxString& text) override;

private:
    // Caps the label of page `n`, then keeps the notebook at no less than
    // the least size its tabs now need (its window clips it until the next
    // layout).
    void FitTab(size_t n);
};

} // namespace pv::ui
