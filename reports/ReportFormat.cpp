/*
 * Reads and writes report format documents, turning a byte string into pages of column ids plus
 * three attachments and back. LoadFile hands the file's bytes to ReadBytes, which picks
 * ReadArchive or ReadOldLayout by size and fills a separate object that replaces this one only on
 * success. SaveFile goes through WriteBytes, which produces just the archive layout, so a file of
 * the old layout is converted on its next save. The field order in WriteBytes and
 * CReportPage::Store must match ReadArchive and CReportPage::Load, since the records carry no
 * field tags.
 */
#include "reports/ReportFormat.h"

#include "platform/base/Archive.h"
#include "platform/base/FileIO.h"
#include "platform/base/FileNames.h"
#include "platform/base/Paths.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

namespace rptformat {

// A title's position is its id, so inserting or reordering titles changes what the ids in saved
// files mean. kColumnCount fixes the array size: with fewer titles the code would still compile,
// but the last ids would return null pointers.
const char* ColumnTitle(int id) {
    static const char* const kTitles[kColumnCount] = {
        "Company Name", "Symbol  ", "Last", "High", "Low", "Net Ch", "Vol", "Vol %", "M Flow %", "ST Ob/Os",
        "IT Ob/Os", "ST Stoch", "LT Stoch", "U Band", "L Band", "U Band %", "L Band %", "Band W", "MA 200", "MA 50",
        "MA 21", "% MA 200", "% MA 50", "% MA 21", "Rel Str", "P&F Col", "% Ch 1 Dy", "% Ch Bgn Wk", "% Ch 5 Dy",
        "% Ch 21 Dy", "% Ch Qu", "% Ch Bgn Yr", "% Ch 12 Mo", "Yr High", "Yr Low", "Group", "Quant - Raw",
        "Quant - Pct", "EPS Trail.", "P/E Trail.", "Yield (%)", "Mkt Cap (mil)", "Sales (mil)", "Sales Per Shr",
        "Cash Per Shr", "Annual Div", "Last Div", "Div Grwth (5Yr)", "Avg Yield (5Yr)", "Shares (mil)", "Employees",
        "FY End", "Debt To Equity", "Sales Growth", "EPS Growth", "Book Value", "Price To Bk", "Mkt To Sales", "ROE",
        "Gr Pr Margin", "Net Pr Margin", "Op Margin", "Qtr EPS %Ch", "4Q EPS %Ch", "EPS Surp %", "EPS R2",
        "Short Int(Th.)", "Short %Chg", "Short Days", "Short %Shrs", "EPS Cur-FY", "EPS Next-FY", "P/E Cur-FY",
        "P/E Next-FY", "EPS %Ch Cur FY", "EPS %Ch Nxt FY", "+1Q EPS %Chg", "+2Q EPS %Chg", "PEG Cur FY", "PEG Nxt FY",
        "RS Rank", "RS Rank Prev", "RS Rank Chg", "Price Obj ST", "Price Obj LT", "% to ST Pr Obj", "% to LT Pr Obj",
        "Last Signal", "+1Q EPS", "+2Q EPS", "CUSIP", "Co. Description", "LT EPS Growth", "Avg Payout (5Yr)",
        "Pct Instit.", "Price To CFlow", "Cash Flow", "ROA", "ROC", "Current Ratio", "Sales %Chng", "Avg P/E (5Yr)",
        "Low P/E (5Yr)", "High P/E (5Yr)", "Pct Off 52 Wk Hi", "Income (mil)", "Avg Vol", "Beta", "Price To Sales",
        "-30d EPS Cur FY", "-30d EPS Next FY", "30d EPS %Chg Cur FY", "30d EPS %Chg Next FY", "Cal Yr EPS",
        "# Brokers +1Q", "# Brokers +2Q", "# Brokers Cur FY", "# Brokers Next FY", "EPS Last-FY", "Last Date",
        "Correl Coeff", "PEG", "Short Date", "Prv Short Int. (Th.)", "1 Yr Price Std Dev", "1 Dy % Chg to Std Dev",
        "RSI", "Group Name", "% Ch 2 Yr", "Open"};
    return id >= 0 && id < kColumnCount ? kTitles[id] : "";
}

} // namespace rptformat

namespace {

// In ColumnTitle's table these are Company Name, Symbol, Last, Net Ch, % Ch 1 Dy, Vol % and Group.
// ReportColumns compares against this list to recognise an untouched format, so a change here also
// changes which formats count as untouched.
const std::vector<std::int32_t> kDefaultColumns{0, 1, 2, 5, 26, 7, 35};
// The smallest page record: mark, empty name, count, three values.
constexpr std::size_t kMinPageBytes = 4 + 1 + 4 + 12;

// The text of a fixed field up to its first zero byte.
std::string FieldText(const char* field, std::size_t size) {
    // A ten-character base name fills its field and leaves no zero byte, so the search for the end
    // has to be bounded by the field size.
    return std::string(field, ::strnlen(field, size));
}

// Mirrors the kind-then-name pairs of WriteBytes. The kind is assigned only after both reads
// succeed.
bool ReadAttachment(pv::ArchiveReader& ar, int& kind, std::string& name) {
    std::int32_t k = 0;
    if (!ar.ReadI32(k) || !ar.ReadString(name))
        return false;
    kind = k;
    return true;
}

} // namespace

CReportPage::CReportPage() : m_columns(kDefaultColumns) {}

void CReportPage::Store(pv::ArchiveWriter& ar) const {
    ar.WriteI32(rptformat::kRecordMark);
    ar.WriteString(m_name);
    ar.WriteI32(static_cast<std::int32_t>(m_columns.size()));
    for (std::int32_t id : m_columns)
        ar.WriteI32(id);
    ar.WriteI32(m_frozen);
    ar.WriteI32(m_value2);
    ar.WriteI32(m_value3);
}

bool CReportPage::Load(pv::ArchiveReader& ar) {
    std::int32_t count = 0;
    if (!ar.Skip(4) || !ar.ReadString(m_name) || !ar.ReadI32(count))
        return false;
    m_columns.clear();
    // A page stored with no columns comes back with the seven default ones, so a loaded page has
    // at least one column.
    if (count < 1) {
        m_columns = kDefaultColumns;
    } else {
        // Four bytes an id: a count the file cannot hold is a damaged file.
        if (static_cast<std::size_t>(count) > ar.Remaining() / 4)
            return false;
        m_columns.resize(static_cast<std::size_t>(count));
        for (std::int32_t& id : m_columns)
            id = ar.I32();
    }
    m_frozen = ar.I32();
    m_value2 = ar.I32();
    m_value3 = ar.I32();
    return ar.Ok();
}

// The first page is called "View 1" here, while ResetBody leaves the class default name "View".
CKestroReportFormat::CKestroReportFormat() {
    m_pages.emplace_back();
    m_pages.front().m_name = "View 1";
}

// Head values, base names and key pairs are left as they are; ReadBytes gets their defaults by
// starting from a new object.
void CKestroReportFormat::ResetBody() {
    m_pages.assign(1, CReportPage());
    m_listKind = m_filterKind = m_customKind = 0;
    m_listName.clear();
    m_filterName.clear();
    m_customName.clear();
}

void CKestroReportFormat::ResetContents() {
    m_title = "(untitled)";
    m_path.clear();
    m_modified = false;
    ResetBody();
}

// Takes the title, pages and attachments only. The path, the modified flag, the head values, the
// base names and the key pairs of this object stay its own.
void CKestroReportFormat::CopyFrom(const CKestroReportFormat& source) {
    m_title = source.m_title;
    m_pages = source.m_pages;
    m_listKind = source.m_listKind;
    m_listName = source.m_listName;
    m_filterKind = source.m_filterKind;
    m_filterName = source.m_filterName;
    m_customKind = source.m_customKind;
    m_customName = source.m_customName;
}

// Needs at least one page, because the head repeats the first page's ids. The fixed parts alone
// come to 476 bytes with one page, so ReadBytes recognises the result as an archive whatever the
// names hold.
std::string CKestroReportFormat::WriteBytes() const {
    pv::ArchiveWriter ar;
    char name[80] = {};
    // At most 78 of the 80 bytes are filled, so a long title is cut here and still ends in zero
    // bytes. The full title follows the head as an archive string, and that is the one ReadArchive
    // keeps.
    std::memcpy(name, m_title.data(), std::min<std::size_t>(m_title.size(), 78));
    ar.WriteBytes(name, sizeof name);
    ar.WriteBytes(m_listBase.data(), m_listBase.size());
    ar.WriteBytes(m_filterBase.data(), m_filterBase.size());
    ar.WriteU16(m_headA);
    ar.WriteU16(m_headB);
    const std::vector<std::int32_t>& first = m_pages.front().m_columns;
    const std::size_t inHead = std::min<std::size_t>(first.size(), rptformat::kHeadIdCount);
    // The seven default columns give seven ids, one -1 and 112 zeros; with 120 columns or more
    // there is no room for the -1. ReadArchive skips this copy and takes the ids from the page
    // records.
    for (std::size_t i = 0; i < rptformat::kHeadIdCount; ++i) {
        if (i < inHead)
            ar.WriteI16(static_cast<std::int16_t>(first[i]));
        else if (i == inHead)
            ar.WriteI16(-1);
        else
            ar.WriteI16(0);
    }
    ar.WriteBytes(std::string(80, '\0'));
    ar.WriteI32(rptformat::kRecordMark);
    ar.WriteString(m_title);
    ar.WriteI32(static_cast<std::int32_t>(m_pages.size()));
    for (const CReportPage& page : m_pages)
        page.Store(ar);
    const std::pair<int, const std::string*> attachments[] = {
        {m_listKind, &m_listName}, {m_filterKind, &m_filterName}, {m_customKind, &m_customName}};
    for (const auto& [kind, text] : attachments) {
        ar.WriteI32(kind);
        ar.WriteString(*text);
    }
    for (const auto& pair : m_keys) {
        ar.WriteI16(pair[0]);
        ar.WriteI16(pair[1]);
    }
    return ar.Take();
}

bool CKestroReportFormat::ReadArchive(pv::ArchiveReader& ar) {
    // The last skip passes over the 120 head ids (240 bytes), the 80 zero bytes and the record
    // mark.
    if (!ar.Skip(80) || !ar.ReadBytes(m_listBase.data(), m_listBase.size()) ||
        !ar.ReadBytes(m_filterBase.data(), m_filterBase.size()) || !ar.ReadU16(m_headA) || !ar.ReadU16(m_headB) ||
        !ar.Skip(240 + 80 + 4) || !ar.ReadString(m_title))
        return false;
    std::int32_t pages = 0;
    if (!ar.ReadI32(pages))
        return false;
    m_pages.clear();
    if (pages < 1) {
        m_pages.emplace_back();
    } else {
        // Tested before the resize, so a damaged count is refused before memory is asked for it:
        // 100 bytes left allow at most 4 pages of 21 bytes.
        if (static_cast<std::size_t>(pages) > ar.Remaining() / kMinPageBytes)
            return false;
        m_pages.resize(static_cast<std::size_t>(pages));
        for (CReportPage& page : m_pages)
            if (!page.Load(ar))
                return false;
    }
    if (!ReadAttachment(ar, m_listKind, m_listName) || !ReadAttachment(ar, m_filterKind, m_filterName) ||
        !ReadAttachment(ar, m_customKind, m_customName))
        return false;
    for (auto& pair : m_keys) {
        pair[0] = ar.I16();
        pair[1] = ar.I16();
    }
    return ar.Ok();
}

// Expects an object fresh from ResetContents, since attachments are set only when a base name
// gives one and a key value the file lacks keeps its default.
bool CKestroReportFormat::ReadOldLayout(std::string_view bytes, const std::string& path) {
    const std::size_t size = bytes.size();
    int n = rptformat::kOldIdCount;
    // A file of 300 bytes lacks 76, so n is 130 - 38 = 92: 104 head bytes, 184 of ids and 12 of
    // key pairs. At 299 bytes n is still 92 and only the last key value is cut off. Below 117
    // bytes n falls under 1 and the file is refused.
    if (size < rptformat::kOldFullSize)
        n = rptformat::kOldIdCount - static_cast<int>((rptformat::kOldFullSize - size) / 2);
    pv::ArchiveReader ar(bytes);
    char name[80];
    // The head and at least one id: anything shorter is not a format.
    if (n < 1 || !ar.ReadBytes(name, sizeof name) || !ar.ReadBytes(m_listBase.data(), m_listBase.size()) ||
        !ar.ReadBytes(m_filterBase.data(), m_filterBase.size()) || !ar.ReadU16(m_headA) || !ar.ReadU16(m_headB))
        return false;
    std::vector<std::int32_t> ids(static_cast<std::size_t>(n));
    for (std::int32_t& id : ids)
        id = ar.I16();
    if (!ar.Ok())
        return false;
    // The key pairs as far as the file holds them (a file of odd size ends
    // inside them).
    for (auto& pair : m_keys)
        for (std::int16_t& v : pair) {
            std::int16_t read = 0;
            if (ar.ReadI16(read))
                v = read;
        }
    m_title = FieldText(name, sizeof name);
    m_pages.assign(1, CReportPage());
    CReportPage& page = m_pages.front();
    page.m_name = "View 1";
    // The page values come from the first key pair, so the pairs have to be read before this.
    page.m_value2 = m_keys[0][0];
    page.m_value3 = m_keys[0][1];
    const std::string folder(pv::FolderPart(path));
    const std::string listBase = FieldText(m_listBase.data(), m_listBase.size());
    if (!listBase.empty() && ::strcasecmp(listBase.c_str(), "(none)") != 0) {
        // This word names no file: the kind becomes 2 and the list name stays empty.
        if (::strcasecmp(listBase.c_str(), "update") == 0) {
            m_listKind = 2;
        } else if (const std::string safe = pv::SafeBaseName(listBase); !safe.empty()) {
            m_listKind = 1;
            m_listName = pv::JoinText(folder, safe + ".lst");
        }
    }
    const std::string filterBase = FieldText(m_filterBase.data(), m_filterBase.size());
    if (!filterBase.empty() && ::strcasecmp(filterBase.c_str(), "(none)") != 0) {
        if (const std::string safe = pv::SafeBaseName(filterBase); !safe.empty()) {
            m_filterKind = 1;
            m_filterName = pv::JoinText(folder, safe + ".flt");
        }
    }
    // The ids end at the first -1, or run to all n when there is none. A list that starts with -1
    // leaves the default columns in place.
    const auto end = std::find(ids.begin(), ids.end(), -1);
    if (end != ids.begin())
        page.m_columns.assign(ids.begin(), end);
    return true;
}

bool CKestroReportFormat::ReadBytes(std::string_view bytes, const std::string& path) {
    CKestroReportFormat fresh;
    fresh.ResetContents();
    // Head values, key pairs and base names are the file's alone.
    bool ok = false;
    if (bytes.size() >= rptformat::kArchiveMinSize) {
        pv::ArchiveReader ar(bytes);
        ok = fresh.ReadArchive(ar);
    } else {
        ok = fresh.ReadOldLayout(bytes, path);
    }
    if (!ok)
        return false;
    // The assignment below replaces the whole object, so the path and the current
    // m_titleFromFileName have to be put into the new one first.
    fresh.m_path = path;
    fresh.m_titleFromFileName = m_titleFromFileName;
    *this = std::move(fresh);
    return true;
}

// The path kept in the document is the one FindFileAnyCase returned, which may differ in case from
// the one asked for.
bool CKestroReportFormat::LoadFile(const std::string& asked) {
    const std::string path = pv::FindFileAnyCase(asked);
    std::string bytes;
    // A format of 10,000 pages of 1,000 columns is 40 MB; nothing real nears it.
    if (!pv::ReadFileBounded(path, bytes, 64u << 20))
        return false;
    if (!ReadBytes(bytes, path))
        return false;
    m_modified = false;
    return true;
}

// The path and the modified flag change only after the write succeeded, so a failed save leaves
// the document still marked as it was.
bool CKestroReportFormat::SaveFile(const std::string& path) {
    if (!pv::SaveFileAtomic(path, WriteBytes()))
        return false;
    m_path = path;
    m_modified = false;
    return true;
}

// An empty result stands for the default report. The default columns are still returned once the
// format has a path or its first page has frozen columns.
std::vector<int> CKestroReportFormat::ReportColumns() const {
    if (m_pages.empty()) return {};
    const CReportPage& first = m_pages.front();
    if (GetPath().empty() && first.m_frozen == 0 && first.m_columns == CReportPage().m_columns) return {};
    return {first.m_columns.begin(), first.m_columns.end()};
}
