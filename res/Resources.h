#pragma once
// The compiled-in resources of the window layer.
#include <wx/bitmap.h>

namespace res {

// Registers the XRC handlers and the compiled templates (once).
void LoadResources();

// The picture of a toolbar command at the given size.
wxBitmap ToolPicture(int commandId, int size);

// The splash picture (resource 3576) and the About box picture (3578).
wxBitmap SplashPicture();
wxBitmap AboutPicture(int size);
// The alert indicator in state 0..3 (resources 2611, 2610, 2609, 2614).
wxBitmap AlertPicture(int state, int size);
// Bitmap 3568 (res/CheckStates.xpm): the filter check list's three state
// pictures side by side, 48 x 16: blank, check mark, cross.
const wxBitmap& CheckStatePictures();
// Bitmap 3625: the document manager's tree pictures, 16 pixels square side
// by side: a document sheet, a list clipboard, a closed folder, an open
// folder, a filter funnel. Bitmap 3691: its list's, 14 pixels square: blank,
// a small chart (the history mark). Magenta is their transparent colour.
wxBitmap DocumentTreePictures();
wxBitmap DocumentListPictures();

} // namespace res
