#pragma once
// A note pinned to one bar of a chart: an icon or a text box, a headline,
// an optional web link, a sharing mode and the display category.
#include <memory>
#include <string>
#include <vector>

class CAnnotation {
public:
    CAnnotation() = default;

    int m_date = 0;               // YYYYMMDD of the bar the note belongs to
    float m_price = 0;            // price level when placed at price
    int m_refDate = 0;            // YYYYMMDD of the chart's last daily bar when made
    float m_refClose = 0;         // close of that bar
    std::string m_symbol;
    std::string m_text;           // headline; the address of a web link
    std::string m_comment;        // longer text of the local annotation store
    std::vector<std::string> m_linkedSymbols;  // further symbols it is posted to
    int m_webLink = 0;            // 1: the text is a web address
    int m_category = 0;           // display category 0-4
    int m_bitmap = 0;             // glyph number below 2750, else a program picture id
    int m_display = 1;            // drawn on the chart
    int m_atPrice = 0;            // 1 placed at its price, 0 floating
    int m_textOnChart = 0;        // drawn as a text box instead of an icon
    int m_access = 0;             // 0 Private, 1 Shared, 2 Read Only
    int m_docNumber = 0;          // "Last Doc Num" when the note was added
    unsigned char m_localUser = 0;  // user number of the installation (local store)
    int m_serverId = -1;          // annotation id on the server; -1 not stored there
    int m_owner = 0;              // user id of the owner on the server

    // Bytes of the local annotation store's own record, kept with a note read
    // from it so that writing it back keeps them; nothing else reads them.
    int m_thirdStyle = 0;         // the record's third style byte
    unsigned char m_ownerKey[3] = {0, 0, 0};  // installation that wrote it; zeros: this one
};

// Annotation lists own their records and run from the newest date to the
// oldest.
using CAnnotationList = std::vector<std::unique_ptr<CAnnotation>>;

// Inserts before the first record whose date is older than the new one's (so
// after those of the same date); appends when there is none.
void InsertAnnotationByDate(CAnnotationList& list, std::unique_ptr<CAnnotation> annotation);
