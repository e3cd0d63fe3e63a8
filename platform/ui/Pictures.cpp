/*
 * Makes square icons, either from the art provider or by running a painter over a transparent
 * wxImage. BadgePicture is one such painter handed to DrawnPicture, so its coordinates are
 * sixteenths of the picture, not pixels.
 */
#include "platform/ui/Pictures.h"

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/rawbmp.h>

#include <memory>

namespace pv::ui {

wxBitmap StockPicture(const wxArtID& id, int size, const wxArtClient& client) {
    return wxArtProvider::GetBitmap(id, client, wxSize(size, size));
}

wxBitmap DrawnPicture(int size, const std::function<void(wxGraphicsContext&)>& paint) {
    wxImage image(size, size);
    image.InitAlpha();
    unsigned char* alpha = image.GetAlpha();
    // InitAlpha leaves a fresh image opaque; zeroing it makes whatever the painter leaves alone
    // transparent.
    std::fill(alpha, alpha + size * size, 0);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
    if (gc) {
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        // At size 32 the scale is 2, so a painter's 8 lands on pixel 16, the middle.
        gc->Scale(size / 16.0, size / 16.0);
        paint(*gc);
        gc.reset(); // flushes into the image
    }
    return wxBitmap(image);
}

wxBitmap BadgePicture(int size, const wxString& text, const wxColour& plate, const wxColour& ink) {
    return DrawnPicture(size, [&](wxGraphicsContext& gc) {
        gc.SetPen(wxPen(plate.ChangeLightness(70), 1));
        gc.SetBrush(wxBrush(plate));
        gc.DrawRoundedRectangle(0.5, 1.5, 15, 13, 2.5);
        // Text size in picture units; the context is scaled, so pick a font
        // whose pixel height fills about 60 % of the plate.
        const double pt = text.length() <= 1 ? 10.0 : text.length() == 2 ? 8.0 : 6.0;
        wxFont font(wxFontInfo(1).Family(wxFONTFAMILY_SWISS).Bold());
        font.SetFractionalPointSize(pt * 0.75);
        gc.SetFont(font, ink);
        double w = 0, h = 0;
        gc.GetTextExtent(text, &w, &h);
        // Centres on the plate, whose top is 1.5 and height 13: text 6 wide and 9 high starts at
        // (5, 3.5).
        gc.DrawText(text, (16 - w) / 2, 1.5 + (13 - h) / 2);
    });
}

} // namespace pv::ui
