#pragma once
// The stock profile's "Stock News" and "Annotations" panes: the headline
// list of the shown symbol (a CNewsView) and the tree of its notes.
#include "store/Annotation.h"

#include <wx/treectrl.h>

#include <string>
#include <utility>
#include <vector>

class CNewsView;

// The "Stock News" pane (child 3095 of the profile's tab window).
CNewsView* MakeProfileNewsPage(wxWindow* tabs);
// Asks for the headlines of the shown security: its feed symbol without the
// separator of a class share (the exchange code goes with it unused).
void LoadProfileNews(CNewsView& news, const std::string& feedSymbol, int exchangeCode);

// The notes of a security, one root item each (its glyph as the picture,
// read from the glyph library when the first notes show); navy text on
// white. A note whose comment runs over lines gets a row as tall as its text.
class CAnnotationTree : public wxTreeCtrl {
public:
    static constexpr int kGlyphCount = 84;  // the picker's pictures 500 .. 583

    CAnnotationTree(wxWindow* parent, int id);
    // A row per note, in the list's order: its text (the single-byte text
    // of the annotation files) and its picture (-1 for none).
    using Rows = std::vector<std::pair<std::string, int>>;
    static Rows RowsOf(const CAnnotationList& notes);
    // Replaces the items by one per note, in the list's order.
    void ShowAnnotations(const CAnnotationList& notes) { ShowRows(RowsOf(notes)); }
    void ShowRows(const Rows& rows);
    // Every item goes.
    void Clear();
    // The root items' texts, top to bottom.
    std::vector<std::string> RowTexts() const;

private:
    void LoadGlyphs();
};

// The "Annotations" pane (child 3097 of the profile's tab window).
CAnnotationTree* MakeProfileAnnotationsPage(wxWindow* tabs);
