/*
 * Converts dates between YYYYMMDD numbers and wxDateTime, and enlarges a template-built dialog
 * around the pages of its tab control.
 */
#include "listbar/ListDialogs.h"

#include "platform/ui/DialogTemplate.h"

#include <algorithm>

namespace listdlg {

wxDateTime FromYmd(int ymd) {
    if (ymd <= 0) return wxDateTime::Today();
    // 20240315 splits into day 15, month 202403 % 100 = 3, lowered to 2 because wxDateTime counts
    // months from 0, and year 2024.
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(ymd % 100),
                      static_cast<wxDateTime::Month>(ymd / 100 % 100 - 1), ymd / 10000);
}

int ToYmd(const wxDateTime& d) {
    return d.IsValid() ? d.GetYear() * 10000 + (d.GetMonth() + 1) * 100 + d.GetDay() : 0;
}

void FitPages(wxWindow* dlg, wxBookCtrlBase* book) {
    if (!book) return;
    wxSize need(0, 0);
    // The room a page has inside the book, below its tabs (the pages are not
    // laid out yet while the dialog is built).
    const wxSize page = book->GetClientSize() - wxSize(8, 2 * book->GetCharHeight() + 14);
    for (size_t i = 0; i < book->GetPageCount(); ++i) {
        wxWindow* p = book->GetPage(i);
        pv::ui::FitTemplateLayout(p);
        for (wxWindow* c : p->GetChildren()) {
            const wxRect r = c->GetRect();
            need.x = std::max(need.x, r.GetRight() + 6);
            need.y = std::max(need.y, r.GetBottom() + 6);
        }
    }
    // Growth only: with page.x 280 and a child ending at 290, need.x is 296 and dx 16; a page with
    // room to spare gives 0, so nothing shrinks.
    const int dx = std::max(0, need.x - page.x), dy = std::max(0, need.y - page.y);
    if (dx == 0 && dy == 0) return;
    book->SetSize(book->GetSize() + wxSize(dx, dy));
    const wxRect r = book->GetRect();
    const wxSize client = dlg->GetClientSize();
    dlg->SetClientSize(std::max(client.x, r.GetRight() + 10), std::max(client.y, r.GetBottom() + 10));
}

}  // namespace listdlg
