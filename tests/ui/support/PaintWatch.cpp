#include "PaintWatch.h"

#include <wx/dc.h>
#include <wx/window.h>

#include <typeinfo>

namespace uitest {

struct PaintContextWatch::Seen {
    std::vector<std::string> inPaint;
};

namespace {

class CountingDCFactory : public wxNativeDCFactory {
public:
    explicit CountingDCFactory(std::shared_ptr<PaintContextWatch::Seen> seen) : m_seen(std::move(seen)) {}
    wxDCImpl* CreateClientDC(wxClientDC* owner, wxWindow* window) override {
        // A window that paints holds its paint context until it is done.
        if (window && window->GTKPaintContext()) m_seen->inPaint.push_back(typeid(*window).name());
        return wxNativeDCFactory::CreateClientDC(owner, window);
    }

private:
    std::shared_ptr<PaintContextWatch::Seen> m_seen;
};

} // namespace

PaintContextWatch::PaintContextWatch() : m_seen(std::make_shared<Seen>()) {
    // The factory in place is the toolkit's; it goes as this one comes.
    wxDCFactory::Set(new CountingDCFactory(m_seen));
}

PaintContextWatch::~PaintContextWatch() {
    wxDCFactory::Set(new wxNativeDCFactory);
}

std::vector<std::string> PaintContextWatch::ClientContextsInPaint() const {
    return m_seen->inPaint;
}

} // namespace uitest
