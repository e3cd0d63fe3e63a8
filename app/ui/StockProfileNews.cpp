/*
 * Builds the profile's news and annotation panes and fills them. Headlines are left to the news
 * view, which gets the symbol with its separator stripped. Notes take two steps: RowsOf turns them
 * into pairs of text and picture index, then ShowRows rebuilds the tree from those pairs. The
 * picture index counts from glyph 500, so the image list has to hold its pictures in exactly that
 * order. It is built once, just before the first non-empty set of rows.
 */
#include "app/ui/StockProfileNews.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/NewsView.h"
#include "controls/BitmapComboDraw.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/GlyphLibrary.h"
#include "platform/ui/DialogTemplate.h"
#include "profile/ProfileAnnotations.h"

#include <wx/imaglist.h>

#include <algorithm>

CNewsView* MakeProfileNewsPage(wxWindow* tabs) {
    auto* news = new CNewsView(tabs, 3095);
    news->SetName("Stock News");
    return news;
}

void LoadProfileNews(CNewsView& news, const std::string& feedSymbol, int exchangeCode) {
    // Pending painting is done before the headlines are asked for.
    news.Update();
    news.LoadHeadlines(CKestroConfig::StripSymbolSeparator(feedSymbol), exchangeCode);
}

namespace {

constexpr int kNoteGlyphSize = 20;

// A glyph of the picker as a 20 x 20 picture, clear where the library's
// transparent colour stands; an empty clear picture when the library lacks it.
wxBitmap NoteGlyph(const pv::gfx::GlyphLibrary* library, int id) {
    // The same colour fills the background and later serves as the mask. Pixels of that colour
    // inside a glyph turn clear as well.
    const auto r = static_cast<unsigned char>(pv::gfx::GetRValue(controls::kGlyphTransparent));
    const auto g = static_cast<unsigned char>(pv::gfx::GetGValue(controls::kGlyphTransparent));
    const auto b = static_cast<unsigned char>(pv::gfx::GetBValue(controls::kGlyphTransparent));
    wxImage image(kNoteGlyphSize, kNoteGlyphSize);
    image.SetRGB(wxRect(0, 0, kNoteGlyphSize, kNoteGlyphSize), r, g, b);
    pv::gfx::Bitmap picture;
    if (library && library->LoadBitmap(id, picture) && !picture.IsEmpty()) {
        wxImage glyph(picture.Width(), picture.Height());
        const std::vector<unsigned char> rgb = picture.RgbBytes();
        std::copy(rgb.begin(), rgb.end(), glyph.GetData());
        // A larger glyph is cut to its top left 20 x 20 part, a smaller one is centred. A 16 x 16
        // glyph lands at (2, 2); one 24 wide is cut to 20 and starts at 0.
        const int w = std::min(picture.Width(), kNoteGlyphSize), h = std::min(picture.Height(), kNoteGlyphSize);
        image.Paste(glyph.GetSubImage(wxRect(0, 0, w, h)), (kNoteGlyphSize - w) / 2, (kNoteGlyphSize - h) / 2);
    }
    image.SetMaskColour(r, g, b);
    return wxBitmap(image);
}

} // namespace

CAnnotationTree::CAnnotationTree(wxWindow* parent, int id)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE | wxTR_HAS_VARIABLE_ROW_HEIGHT |
                     wxBORDER_NONE) {
    SetName("Annotations");
    SetForegroundColour(wxColour(0, 0, 128));
    SetBackgroundColour(*wxWHITE);
    // The root is hidden by the window style, but notes need it as their parent.
    AddRoot(wxString());
}

// An existing image list means the work is done. A glyph the library lacks still adds a clear
// picture, which keeps index n on glyph 500 + n. AssignImageList hands the list to the tree, which
// deletes it.
void CAnnotationTree::LoadGlyphs() {
    if (GetImageList()) return;
    auto* images = new wxImageList(kNoteGlyphSize, kNoteGlyphSize, true, kGlyphCount);
    const pv::gfx::GlyphLibrary* library = g_hGlyphLib.get();
    for (int n = 0; n < kGlyphCount; ++n) images->Add(NoteGlyph(library, 500 + n));
    AssignImageList(images);
}

// DeleteAllItems removes the hidden root too, so a new one must follow before any note can be
// appended.
void CAnnotationTree::Clear() {
    DeleteAllItems();
    AddRoot(wxString());
}

CAnnotationTree::Rows CAnnotationTree::RowsOf(const CAnnotationList& notes) {
    Rows rows;
    for (const auto& note : notes) {
        // Empty entries are dropped, so a row's number can be lower than its note's place in the
        // list.
        if (!note) continue;
        // A picture only for the glyphs the list holds (signals have none).
        const int image = note->m_bitmap >= 0 && note->m_bitmap < kGlyphCount ? note->m_bitmap : -1;
        rows.emplace_back(profile::AnnotationRowText(*note), image);
    }
    return rows;
}

void CAnnotationTree::ShowRows(const Rows& rows) {
    // The pictures are read when the first notes show.
    if (!rows.empty()) LoadGlyphs();
    // Frozen while the items are replaced, so the tree does not repaint for each one.
    Freeze();
    Clear();
    const wxTreeItemId root = GetRootItem();
    // Notes keep the single-byte text of the annotation files.
    for (const auto& [text, image] : rows)
        AppendItem(root, pv::ui::FromCp(text), image, image);
    Thaw();
    Refresh();
}

// Reads the items back from the control, converting each text to the single-byte form ShowRows was
// given.
std::vector<std::string> CAnnotationTree::RowTexts() const {
    std::vector<std::string> rows;
    wxTreeItemIdValue cookie;
    const wxTreeItemId root = GetRootItem();
    for (wxTreeItemId item = GetFirstChild(root, cookie); item.IsOk(); item = GetNextChild(root, cookie))
        rows.push_back(pv::ui::ToCp(GetItemText(item)));
    return rows;
}

CAnnotationTree* MakeProfileAnnotationsPage(wxWindow* tabs) { return new CAnnotationTree(tabs, 3097); }
