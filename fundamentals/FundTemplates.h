#pragma once
// Fundamental templates: a named, ordered list of fundamental data items (a
// statement or a view, "Income Statement", "Ratios" ...). The manager builds
// the fourteen built-in ones, seven for companies in general and the same
// seven for banks and insurers. A template has an archive form of its own
// (little-endian, the program's archive strings), written and read here.
#include "platform/base/Archive.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One item of a template: a data row or a section heading.
class CFundItemDef {
public:
    int32_t m_kind = 0;          // 0 a data item, 1 a heading (a row that only shows its label)
    std::string m_label;         // "Operating Revenue"
    std::string m_code;          // "AAD"
    std::string m_columnName;    // "operatingrevenue"; empty for headings
    int32_t m_reserved1 = -1;
    int32_t m_reserved2 = -1;
    int32_t m_format = 0;        // 0 amount, 1 per-share or ratio, 2 percent of industry
    int32_t m_defaultFormat = 1; // 1 when the format is 0

    // The item's record: kind, label, code, reserved 1, reserved 2, format,
    // default format flag, column name.
    void Serialize(pv::ArchiveWriter& out) const;
    // Reads one record; false (the stream failed) when it is cut short.
    bool Serialize(pv::ArchiveReader& in);
};

class CFundTemplate {
public:
    std::string m_name;

    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    // Null outside 0 .. count - 1.
    CFundItemDef* GetItem(int index) const;
    int GetItemKind(int index) const;             // -1 when there is no such item
    std::string GetItemLabel(int index) const;    // empty when there is no such item
    int GetItemFormat(int index) const;           // 0 when there is no such item
    // Appends the item; the template owns it. False when it could not grow.
    bool AddItem(std::unique_ptr<CFundItemDef> item);

    // Archive form: version 1001, name, item count (4 bytes), the items.
    void Serialize(pv::ArchiveWriter& out) const;
    // Reads a template written so. The version read is not compared with
    // anything. A count that the bytes left cannot hold, or a record cut
    // short, fails the stream and leaves the template as it was.
    bool Serialize(pv::ArchiveReader& in);

private:
    std::vector<std::unique_ptr<CFundItemDef>> m_items;
};

class CFundTemplateMgr {
public:
    static constexpr int kSets = 2;
    static constexpr int kTemplates = 7;

    // Builds both sets from the program's string texts (once).
    void BuildTemplates();
    // Set 1 the financial set, any other value the general set; null outside
    // 0 .. count - 1 or before the sets are built.
    CFundTemplate* GetTemplate(int index, int set) const;
    int Count() const { return m_count; }

private:
    int m_count = 0;
    std::unique_ptr<CFundTemplate[]> m_general;
    std::unique_ptr<CFundTemplate[]> m_financial;
};

namespace fund {
// The smallest record an item takes in the archive: five 4-byte numbers and
// three empty strings of one length byte each.
constexpr std::size_t kMinItemRecord = 5 * 4 + 3;
} // namespace fund
