/*
 * Checks a dialog's direct children against the sizes the toolkit wants for them, and copies a
 * window's client area from the screen into a PNG file; the checks use non-fatal expectations, so
 * one run reports every control that fails.
 */
#include "DialogChecks.h"

#include "WxTestEnv.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/gauge.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <cstdlib>

namespace uitest {

void ExpectNothingClipped(wxWindow* dlg) {
    for (wxWindow* c : dlg->GetChildren()) {
        if (c->IsTopLevel() || !c->IsShown() || dynamic_cast<wxStaticBox*>(c) || dynamic_cast<wxGauge*>(c))
            continue;
        const wxSize best = c->GetBestSize(), size = c->GetSize();
        EXPECT_GE(size.y, best.y) << c->GetName() << " id " << c->GetId();
        // Width counts only where a label would be cut off; other controls may be narrower than
        // their best width, and an empty static text is exempt too.
        const bool measuredAcross = dynamic_cast<wxButton*>(c) || dynamic_cast<wxCheckBox*>(c) ||
                                    dynamic_cast<wxRadioButton*>(c) ||
                                    (dynamic_cast<wxStaticText*>(c) && !c->GetLabel().empty());
        if (measuredAcross) {
            EXPECT_GE(size.x, best.x) << c->GetName() << " id " << c->GetId() << " '" << c->GetLabel() << "'";
        }
        const wxSize client = dlg->GetClientSize();
        EXPECT_LE(c->GetRect().GetRight(), client.x) << c->GetName();
        EXPECT_LE(c->GetRect().GetBottom(), client.y) << c->GetName();
    }
}

void Snapshot(wxWindow* w, const char* name) {
    const char* dir = std::getenv("PV_UI_SCREENSHOT_DIR");
    // Returning before the pump spares ordinary runs the wait below.
    if (!dir)
        return;
    // Long enough for the toolkit's layout and paint passes to run.
    PumpUntil([] { return false; }, 300);
    wxClientDC dc(w);
    const wxSize sz = w->GetClientSize();
    wxBitmap shot(sz.x, sz.y);
    {
        // The inner block ends the memory DC, which releases the bitmap before it is saved.
        wxMemoryDC mem(shot);
        mem.Blit(0, 0, sz.x, sz.y, &dc, 0, 0);
    }
    shot.SaveFile(wxString(dir) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}

} // namespace uitest
