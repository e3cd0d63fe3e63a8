#pragma once
// Property pages from the XRC panel templates of res/, and the placeholders
// ("place_N") where a window puts a control the template cannot describe
// (colour wells, browse buttons, list editors, links, pictures).
class wxWindow;

namespace pv::ui {

// Loads the panel template `name` into `panel` (a wxPanel not yet created),
// fits it (FitTemplateLayout) and gives it a minimum client size that keeps
// a margin right of and below the controls reaching its edge. False when the
// template does not exist.
bool LoadPanelTemplate(wxWindow* panel, wxWindow* parent, const char* name);

// Puts `w` where the placeholder "place_N" (N = `id`) of `parent` stands, and
// removes the placeholder.
void PlaceAtPlaceholder(wxWindow* parent, wxWindow* w, int id);

} // namespace pv::ui
