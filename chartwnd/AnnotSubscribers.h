#pragma once
// "Edit Subscriber Table": the categories of annotations and trendlines a
// user subscribes to, without a window toolkit. The table is the result of
// annotation_subscriber_view for the session's user; OK sends one
// annotation_subscribe for every row whose "Enabled" state the user changed.
#include <string>
#include <vector>

class CKestroServer;
class CResultSet;

struct SUBSCRIBER_ROW {
    std::string category;
    std::string publisher;
    int enabled = 0;      // "y" (any case) when subscribed
    int colour = 0;       // COLORREF of the category's records; 0 or less: default
    int publisherId = 0;
    int categoryId = 0;
};

class CSubscriberTable {
public:
    static constexpr int kTemplate = 3672;
    static constexpr int kGrid = 1856;
    static constexpr int kCommand = 34583;
    static const char* const kHeaders[4];  // "Category", "Publisher", "Enabled", "Color"

    // Reads the table; false when the server gave no result set (no rows).
    // Publisher id, category id and colour are read as whole numbers; a row
    // where one of them is not is left out.
    bool Load(CKestroServer* server);
    // The rows of a result set of annotation_subscriber_view.
    void Read(const CResultSet& rs);
    // OK: `checked` holds the "Enabled" cell of each row (1 checked). Sends
    // annotation_subscribe(publisher, category, 'Y'|'N', colour) for every
    // row whose state changed, in row order, whatever each call answers.
    // Returns the number of calls sent.
    int Commit(CKestroServer* server, const std::vector<int>& checked) const;
    // The "Color" cell's text when it shows no colour.
    static std::string ColourText(int colour) { return colour > 0 ? std::string() : "Default"; }

    std::vector<SUBSCRIBER_ROW> m_rows;
    int m_skipped = 0;  // rows left out as not numeric
};
