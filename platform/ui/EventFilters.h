#pragma once
// An application-wide event filter made once and kept: the toolkit's list of
// filters holds it to the end of the program, so it is never deleted.
#include <wx/event.h>

namespace pv::ui {

template <class Filter>
void AddFilterOnce() {
    static Filter* const filter = [] {
        auto* f = new Filter;
        wxEvtHandler::AddFilter(f);
        return f;
    }();
    (void)filter;
}

} // namespace pv::ui
