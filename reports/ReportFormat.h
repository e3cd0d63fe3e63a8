#pragma once
// The report format document (".rpt"): pages of report column ids and the
// list, filter and custom filter a local report runs over. The program keeps
// and writes a format whole, so a file read and written again loses nothing.
//
// Two layouts, told apart by size. A file of 436 bytes or more is an archive:
// a 424-byte head (name 80, list base name 10, filter base name 10, head
// values A and B 2 each, 120 16-bit ids of the first page ended by -1 when
// fewer, 80 zero bytes), the number 1001, the title (archive string), the
// page count and the pages (1001, name, column count, ids, frozen count, page
// values 2 and 3, 32 bits each), three (kind, name) attachments and three
// 16-bit key pairs. A smaller file is the old fixed layout: the same first
// 104 bytes, n 16-bit ids (n = 130, fewer for a file under 376 bytes) and the
// key pairs.
//
// Reading fills a new format and takes it only when the whole file read
// cleanly: counts are bounded by the bytes left and a file that ends early is
// refused, leaving the format as it was. A base name of the old layout names
// a sibling file only as a safe base name.
#include "platform/base/KestroDoc.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rptformat {
inline constexpr std::size_t kArchiveMinSize = 436;
inline constexpr std::size_t kOldFullSize = 376;
inline constexpr int kOldIdCount = 130;
inline constexpr int kHeadIdCount = 120;
inline constexpr std::size_t kHeadSize = 424;
inline constexpr std::int32_t kRecordMark = 1001;
inline constexpr int kColumnCount = 130;  // ids 0 to 129 of the column catalogue
// The title of catalogue column `id` (string 600 + id); empty outside 0..129.
const char* ColumnTitle(int id);
} // namespace rptformat

class CReportPage {
public:
    CReportPage();
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    void CopyFrom(const CReportPage& source) { *this = source; }
    void Store(pv::ArchiveWriter& ar) const;
    // False when the record runs past the bytes left.
    bool Load(pv::ArchiveReader& ar);

    std::string m_name = "View";
    std::vector<std::int32_t> m_columns;  // display order
    std::int32_t m_frozen = 0;
    std::int32_t m_value2 = -1;
    std::int32_t m_value3 = 0;
};

class CKestroReportFormat : public CKestroDoc {
public:
    CKestroReportFormat();

    bool LoadFile(const std::string& path) override;
    // Writes the archive layout through the atomic save.
    bool SaveFile(const std::string& path) override;
    void ResetContents() override;
    void CopyFrom(const CKestroReportFormat& source);

    // The archive layout.
    std::string WriteBytes() const;
    // Reads either layout (by size); `path` gives the folder of the old
    // layout's sibling files. False (and *this unchanged) for a damaged file.
    bool ReadBytes(std::string_view bytes, const std::string& path);

    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    // The columns the default report takes from the format: its first
    // page's, when the format names columns of its own (read from a file, or
    // its first page set by a command); none for a format as ResetContents
    // leaves it, whose report is the server's default one.
    std::vector<int> ReportColumns() const;

    std::vector<CReportPage> m_pages;  // at least one
    int m_listKind = 0;                // 0 browse list, 1 ".lst" file, 2 all symbols
    std::string m_listName;
    int m_filterKind = 0;  // 0 none, 1 ".flt" file
    std::string m_filterName;
    int m_customKind = 0;  // 0 none, 1 ".cfi" file
    std::string m_customName;
    std::array<std::array<std::int16_t, 2>, 3> m_keys{{{-1, 0}, {-1, 0}, {-1, 0}}};
    std::uint16_t m_headA = 0;
    std::uint16_t m_headB = 0;
    std::array<char, 10> m_listBase{};
    std::array<char, 10> m_filterBase{};

private:
    bool ReadArchive(pv::ArchiveReader& ar);
    bool ReadOldLayout(std::string_view bytes, const std::string& path);
    void ResetBody();
};
