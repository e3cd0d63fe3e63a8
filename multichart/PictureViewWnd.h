#pragma once
// A view that shows one picture at its client size: the picture is drawn
// again (PaintPicture) when the view is asked to paint something new, and a
// paint the toolkit starts by itself (the view uncovered) shows the picture
// the view kept. The comparison and group views are such views.
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/gfx/KeptPicture.h"

#include <wx/bitmap.h>
#include <wx/window.h>

namespace multichart {

class CPictureView : public wxWindow {
public:
    // The picture the view shows (for tests and Copy).
    wxBitmap Picture();
    // Paints count (tests wait on it).
    int PaintCount() const { return m_paints; }
    // A view asked to paint shows something new: its picture is drawn again.
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;

protected:
    CPictureView(wxWindow* parent, const wxSize& size, long style);
    // Draws the picture on a white canvas of the client size.
    virtual void PaintPicture(pv::gfx::ImageCanvas& canvas, int width, int height) = 0;

private:
    void OnPaint();
    // The picture at the client size, drawn again when it is not current.
    const pv::gfx::Bitmap& CurrentPicture();

    pv::gfx::KeptPicture m_picture;
    int m_paints = 0;
};

} // namespace multichart
