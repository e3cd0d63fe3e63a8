#pragma once
// A view that shows one picture at its client size: the picture is drawn
// again (PaintPicture) when the view is asked to paint something new, and a
// paint the toolkit starts by itself (the view uncovered) shows the picture
// the view kept. The comparison and group views and the fundamentals chart
// are such views.
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/gfx/KeptPicture.h"

#include <wx/bitmap.h>
#include <wx/window.h>

namespace pv::ui {

class PictureView : public wxWindow {
public:
    // The picture the view shows (for tests and Copy).
    wxBitmap Picture();
    // How many paints came and how many of them drew the picture again
    // (tests wait on them).
    int PaintCount() const { return m_paints; }
    int Draws() const { return m_picture.Draws(); }
    // A view asked to paint shows something new: its picture is drawn again.
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;

protected:
    PictureView(wxWindow* parent, wxWindowID id, const wxSize& size, long style,
                const wxString& name = wxASCII_STR(wxPanelNameStr));
    // Draws the picture on a white canvas of the client size.
    virtual void PaintPicture(pv::gfx::ImageCanvas& canvas, int width, int height) = 0;

private:
    void OnPaint();
    // The picture at the client size, drawn again when it is not current.
    const pv::gfx::Bitmap& CurrentPicture();

    pv::gfx::KeptPicture m_picture;
    int m_paints = 0;
};

} // namespace pv::ui
