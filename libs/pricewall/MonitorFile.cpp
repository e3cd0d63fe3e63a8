/*
 * Turns a MonitorData into archive bytes and back. The format has no field names: WriteMonitorFile
 * and ReadMonitorFile must walk the same values in the same order, so a change on one side needs
 * its match on the other. Lists, cells and alarm records are archive objects tagged with a class
 * name and schema, and the other values are plain. Newer values stand at the end, where the
 * version number decides whether they are read. Reading mostly takes a group of values first and
 * then asks in.Ok() once.
 */
#include "libs/pricewall/MonitorFile.h"

#include "platform/base/Archive.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

// These names go into the file and Reader::Object compares them, so renaming one makes existing
// files unreadable. The same holds for the schema number.
constexpr const char* kListClass = "CQuoteCellList";
constexpr const char* kCellClass = "CQuoteCell";
constexpr const char* kAlarmClass = "CAlarmInfo";
constexpr std::uint16_t kSchema = 1;
// Fixed grids, font heights: what a sound file holds, and what a damaged one
// is cut to before it sizes anything.
constexpr int kMaxFixedDim = 32767;
// Applied to both signs, as a font height may be negative (character height) or positive (cell
// height).
constexpr int kMaxFontHeight = 200;

void WriteWords(pv::ArchiveWriter& w, const std::vector<unsigned short>& v) {
    w.WriteCount(static_cast<std::uint32_t>(v.size()));
    for (unsigned short x : v) w.WriteU16(x);
}

// Five 4-byte numbers, 8 style bytes and a 32-byte face name make the 60 bytes. The name is cut to
// 31 bytes and the rest of the field is zero, so it is terminated in the file.
void WriteFont(pv::ArchiveWriter& w, const MonitorLogFont& f) {
    w.WriteI32(f.height);
    w.WriteI32(f.width);
    w.WriteI32(f.escapement);
    w.WriteI32(f.orientation);
    w.WriteI32(f.weight);
    w.WriteBytes(f.bytes.data(), f.bytes.size());
    char face[32] = {};
    std::memcpy(face, f.faceName.data(), std::min<std::size_t>(f.faceName.size(), 31));
    w.WriteBytes(face, sizeof face);
}

// Column, indexes and blink count are written though Reader::Cell throws them away: they hold
// their place in the layout.
void WriteCell(pv::ArchiveWriter& w, const CQuoteCell& c) {
    w.WriteI32(c.m_nKind);
    w.WriteString(c.m_strSymbol);
    w.WriteI32(c.m_nReserved1);
    w.WriteI32(c.m_nReserved2);
    w.WriteI32(c.m_nCol);
    w.WriteI32(c.m_nEntryIndex);
    w.WriteI32(c.m_nSlot);
    w.WriteI32(c.m_nSortIndex);
    w.WriteI32(c.m_nBlink);
    w.WriteFloat(c.m_fPctChange);
    w.WriteFloat(c.m_fChange);
    w.WriteFloat(c.m_fCumVolume);
    w.WriteFloat(c.m_fLast);
    w.WriteFloat(c.m_fMktCap);
}

// A list bound to a named list file stores just that name, not its cells. Reader::List repeats the
// same test to know whether a cell count follows.
void WriteList(pv::ArchiveWriter& w, pv::ArchiveObjectWriter& ow, const CQuoteCellList& l) {
    w.WriteBool(l.m_bFromFile);
    w.WriteI32(l.m_nReserved);
    w.WriteString(l.m_strListFile);
    if (!l.m_bFromFile || l.m_strListFile.empty()) {
        w.WriteCount(static_cast<std::uint32_t>(l.m_slots.size()));
        // Slots are written by position and may be null. The result of WriteObject says whether a
        // body has to follow the reference, so a null slot costs a reference and keeps the later
        // cells at their places.
        for (const CQuoteCell* c : l.m_slots) {
            if (ow.WriteObject(c, kCellClass, kSchema)) WriteCell(w, *c);
        }
    }
    w.WriteI32(l.m_bFixed ? 1 : 0);
    w.WriteI32(l.m_nSortMode);
    w.WriteI32(l.m_nFixedCols);
    w.WriteI32(l.m_nFixedRows);
    w.WriteI32(l.m_nReserved2);
    w.WriteBool(l.m_bReloadIfAltered);
    w.WriteBool(l.m_bSaveListChanges);
}

} // namespace

std::string WriteMonitorFile(MonitorData& d) {
    pv::ArchiveWriter w;
    pv::ArchiveObjectWriter ow(w);
    CQuoteCellMatrix& m = d.m_cellMatrix;
    // This changes the monitor being saved, hence the non-const parameter: pointers to the dropped
    // lists are dead after a save.
    if (!m.m_bSeparate && m.m_lists.size() > 1) {
        for (std::size_t i = 1; i < m.m_lists.size(); ++i) delete m.m_lists[i];
        m.m_lists.resize(1);
    }
    w.WriteI32(kMonitorFileVersion);
    w.WriteString(d.m_strTitle);
    w.WriteCount(static_cast<std::uint32_t>(m.m_lists.size()));
    for (const CQuoteCellList* l : m.m_lists)
        if (ow.WriteObject(l, kListClass, kSchema)) WriteList(w, ow, *l);
    w.WriteBool(m.m_bSeparate);
    w.WriteBool(d.m_bSeparateLists);
    w.WriteI32(d.m_nQuoteFormat);
    WriteWords(w, d.m_fields);
    WriteWords(w, d.m_userFields);
    for (int v : {d.m_nRows, d.m_nCols, d.m_nCellInset, d.m_nMargin, d.m_nGridType, d.m_nGridLines, d.m_nLineWidth,
                  d.m_nColGap, d.m_nRowGap})
        w.WriteI32(v);
    w.WriteBool(d.m_bScrollRows);
    WriteFont(w, d.m_font);
    for (COLORREF c : {d.m_crBack, d.m_crText, d.m_crUpBack, d.m_crUpText, d.m_crDownBack, d.m_crDownText,
                       d.m_crSpareBack, d.m_crSpareText})
        w.WriteU32(c);
    w.WriteBool(d.m_bFieldHeadings);
    w.WriteBool(d.m_bColHeadings);
    w.WriteBool(d.m_bAlertFlags);
    w.WriteI32(d.m_nTradeMode);
    w.WriteI32(d.m_nBlinkCount);
    w.WriteBool(d.m_bOffscreen);
    w.WriteBool(d.m_bVScroll);
    w.WriteBool(d.m_bHScroll);
    w.WriteBool(d.m_bSymbolEntry);
    w.WriteBool(d.m_bActivityMeters);
    w.WriteBool(d.m_bSummaryData);
    w.WriteI32(d.m_nPriceFormat);
    // The array goes out without a count, so its size of 50 is part of the file format.
    for (int v : d.m_autoAlarms) w.WriteI32(v);
    w.WriteFloat(d.m_fAvgVolMultiple);
    for (int v : {d.m_nBlockSize, d.m_nBidSizeLimit, d.m_nAskSizeLimit, d.m_nGainerPct, d.m_nLoserPct}) w.WriteI32(v);
    w.WriteBool(d.m_bAlarmsToTicker);
    w.WriteCount(static_cast<std::uint32_t>(d.m_alarmMap.size()));
    for (const auto& [key, rec] : d.m_alarmMap) {
        w.WriteString(key);
        if (ow.WriteObject(rec, kAlarmClass, kSchema)) {
            w.WriteString(rec->m_strAlarmSymbol);
            w.WriteFloat(rec->m_fUserLimit);
            w.WriteFloat(rec->m_fUserStop);
        }
    }
    // Headings are not part of the list bodies because they came with version 1005; here they
    // leave the layout of older versions undisturbed.
    w.WriteI32(static_cast<std::int32_t>(m.m_lists.size()));
    for (const CQuoteCellList* l : m.m_lists)
        if (l) w.WriteString(l->m_strHeading);
    // These two belong with the colours above by meaning, but stand last because just files from
    // version 1006 on have them.
    w.WriteU32(d.m_crNoVolBack);
    w.WriteU32(d.m_crNoVolText);
    return w.Take();
}

namespace {

// Wraps the archive for one read. Its methods return false on failure and leave the archive in the
// failed state, so a caller may stop at once or test in.Ok() later.
class Reader {
public:
    explicit Reader(std::string_view bytes) : in(bytes), objects(in) {}

    // A new object of `cls` with schema 1, or a null reference (object
    // false). Anything else (another class, another schema, a second
    // reference to an object read before) makes the file damaged.
    bool Object(const char* cls, bool& present) {
        pv::ArchiveObjectReader::Tag tag;
        if (!objects.ReadObject(tag)) return false;
        // A null reference is a success: the caller must look at `present` before it reads a body.
        if (tag.kind == pv::ArchiveObjectReader::Kind::Null) {
            present = false;
            return true;
        }
        // Refusing back references also keeps ownership simple: a cell met twice would be owned,
        // and deleted, in two places.
        if (tag.kind != pv::ArchiveObjectReader::Kind::New || !tag.cls || tag.cls->name != cls ||
            tag.cls->schema != kSchema)
            return Fail();
        present = true;
        return true;
    }
    bool Fail() {
        in.Fail();
        return false;
    }
    bool Words(std::vector<unsigned short>& v) {
        std::uint32_t n = 0;
        if (!in.ReadCount(n, 2)) return false;
        v.assign(n, 0);
        for (auto& x : v) x = in.U16();
        return in.Ok();
    }
    // Sizes and weight are cut to sane ranges as they come in; escapement and orientation are
    // taken as they are.
    bool Font(MonitorLogFont& f) {
        f.height = std::clamp(in.I32(), -kMaxFontHeight, kMaxFontHeight);
        f.width = std::clamp(in.I32(), -kMaxFontHeight, kMaxFontHeight);
        f.escapement = in.I32();
        f.orientation = in.I32();
        f.weight = std::clamp(in.I32(), 0, 1000);
        in.ReadBytes(f.bytes.data(), f.bytes.size());
        char face[32] = {};
        in.ReadBytes(face, sizeof face);
        // The limit of 31 ends the name even when the 32 bytes in the file hold no zero.
        f.faceName.assign(face, strnlen(face, 31));
        return in.Ok();
    }
    bool Cell(CQuoteCell& c) {
        // A kind other than 1 becomes 0, so later code meets just these two values.
        c.m_nKind = in.I32() == 1 ? 1 : 0;
        c.m_strSymbol = in.String();
        c.m_nReserved1 = in.I32();
        c.m_nReserved2 = in.I32();
        in.I32();  // the column: the list that holds the cell says it
        in.I32();  // entered index, slot and sorted index: set up again
        in.I32();
        in.I32();
        in.I32();  // blink countdown: 0 on reading
        c.m_fPctChange = in.Float();
        c.m_fChange = in.Float();
        c.m_fCumVolume = in.Float();
        c.m_fLast = in.Float();
        c.m_fMktCap = in.Float();
        return in.Ok();
    }
    // Reads one list for column `col`. Cells are handed to the list the moment they are created,
    // and the slot order is kept aside until the cells are all in. After that the entered order,
    // the slot numbers and the back pointers are rebuilt from the slots.
    bool List(CQuoteCellList& l, int col) {
        l.m_bFromFile = in.I32() != 0;
        l.m_nReserved = in.I32();
        l.m_strListFile = in.String();
        std::vector<CQuoteCell*> slots;
        if (!l.m_bFromFile || l.m_strListFile.empty()) {
            std::uint32_t k = 0;
            if (!in.ReadCount(k, 2)) return false;
            slots.reserve(k);
            for (std::uint32_t i = 0; i < k; ++i) {
                bool present = false;
                // Leaving the loop is enough here: the failure stays in the archive, and the test
                // of in.Ok() after the loop returns false.
                if (!Object(kCellClass, present)) break;
                CQuoteCell* cell = nullptr;
                if (present) {
                    cell = new CQuoteCell;
                    // The list owns the cell from here on, whatever follows.
                    l.m_entered.push_back(cell);
                    if (!Cell(*cell)) break;
                    // The kind is known only once the body is read, so the cell starts among the
                    // entered ones and a label is moved over. The pop_back removes exactly the
                    // pointer pushed above.
                    if (cell->IsLabel()) {
                        l.m_entered.pop_back();
                        l.m_labels.push_back(cell);
                    }
                }
                slots.push_back(cell);
            }
            if (!in.Ok()) return false;
        }
        // Slot order decides the entered order.
        l.m_entered.clear();
        l.m_slots = slots;
        // Nulls stay as empty slots and labels get a slot but no entered index. Slots {A, null,
        // label, B} give m_entered {A, B} with entry indexes 0 and 1, while A and B keep slots 0
        // and 3.
        for (std::size_t i = 0; i < slots.size(); ++i) {
            CQuoteCell* c = slots[i];
            if (!c) continue;
            c->m_pList = &l;
            c->m_nCol = col;
            c->m_nSlot = static_cast<int>(i);
            c->m_nSortIndex = -1;
            if (!c->IsLabel()) {
                c->m_nEntryIndex = static_cast<int>(l.m_entered.size());
                l.m_entered.push_back(c);
            }
        }
        l.m_bFixed = in.I32() == 1;
        l.m_nSortMode = in.I32();
        // At least 1, since RecalcLayout takes the number of rows of a fixed grid straight from
        // here.
        l.m_nFixedCols = std::clamp(in.I32(), 1, kMaxFixedDim);
        l.m_nFixedRows = std::clamp(in.I32(), 1, kMaxFixedDim);
        l.m_nReserved2 = in.I32();
        l.m_bReloadIfAltered = in.I32() != 0;
        l.m_bSaveListChanges = in.I32() != 0;
        // A list marked as coming from a file is not kept as a fixed grid. It falls back to
        // entered order, and its sort mode is reset with it; a list that was not fixed keeps its
        // mode.
        if (l.m_bFromFile && l.m_bFixed) {
            l.m_bFixed = false;
            l.m_nSortMode = kSortEntered;
        }
        // The view starts as slots or entered order, whatever the sort mode says, as no sorted
        // order has been built yet.
        l.m_view = l.m_bFixed ? CQuoteCellList::View::Slots : CQuoteCellList::View::Entered;
        return in.Ok();
    }

    // Must stay declared before `objects`, which is constructed from it: members are initialised
    // in order of declaration.
    pv::ArchiveReader in;
    pv::ArchiveObjectReader objects;
};

} // namespace

bool ReadMonitorFile(std::string_view bytes, MonitorData& d, MonitorFileInfo& info) {
    Reader r(bytes);
    auto& in = r.in;
    info.version = in.I32();
    d.m_strTitle = in.String();
    if (!in.Ok()) return false;
    // Old files carry numbered titles that are dropped here, in any letter case: "Monitor 3" has 9
    // characters and is cleared, while "Monitor " with 8 is kept.
    if (info.version < 1003 && d.m_strTitle.size() > 8 && strncasecmp(d.m_strTitle.c_str(), "monitor ", 8) == 0)
        d.m_strTitle.clear();

    CQuoteCellMatrix& m = d.m_cellMatrix;
    // Lists the matrix already has are freed first, so that index i in the file becomes index i,
    // and thus column i, in the matrix.
    for (CQuoteCellList* l : m.m_lists) delete l;
    m.m_lists.clear();
    std::uint32_t n = 0;
    if (!in.ReadCount(n, 2)) return false;
    for (std::uint32_t i = 0; i < n; ++i) {
        bool present = false;
        if (!r.Object(kListClass, present)) return false;
        // The null entry keeps the columns of the lists after it.
        if (!present) {
            m.m_lists.push_back(nullptr);
            continue;
        }
        auto* l = new CQuoteCellList;
        // Stored before its body is read, so a list that fails halfway is still owned by the
        // matrix.
        m.m_lists.push_back(l);
        if (!r.List(*l, static_cast<int>(i))) return false;
    }
    m.m_bSeparate = in.I32() != 0;
    // Layout code uses the first list without a null test, so there must be one even when the file
    // has none.
    if (m.m_lists.empty()) m.m_lists.push_back(nullptr);
    if (!m.m_lists[0]) m.m_lists[0] = new CQuoteCellList;
    // Can be done only now, because the flag follows the lists in the file. It is the same rule
    // WriteMonitorFile applies before saving.
    if (!m.m_bSeparate && m.m_lists.size() > 1) {
        for (std::size_t i = 1; i < m.m_lists.size(); ++i) delete m.m_lists[i];
        m.m_lists.resize(1);
    }

    d.m_bSeparateLists = in.I32() != 0;
    d.m_nQuoteFormat = in.I32();
    if (!r.Words(d.m_fields) || !r.Words(d.m_userFields)) return false;
    for (int* v : {&d.m_nRows, &d.m_nCols, &d.m_nCellInset, &d.m_nMargin, &d.m_nGridType, &d.m_nGridLines,
                   &d.m_nLineWidth, &d.m_nColGap, &d.m_nRowGap})
        *v = in.I32();
    // Of these sizes the line width is the one that lasts: RecalcLayout derives both gaps, the
    // inset and the row and column counts anew.
    d.m_nLineWidth = std::clamp(d.m_nLineWidth, 0, 16);
    d.m_nColGap = std::clamp(d.m_nColGap, 0, 16);
    d.m_nRowGap = std::clamp(d.m_nRowGap, 0, 16);
    d.m_nCellInset = std::clamp(d.m_nCellInset, 0, 16);
    d.m_nMargin = 0;
    d.m_bScrollRows = in.I32() != 0;
    if (!r.Font(d.m_font)) return false;
    for (COLORREF* c : {&d.m_crBack, &d.m_crText, &d.m_crUpBack, &d.m_crUpText, &d.m_crDownBack, &d.m_crDownText,
                        &d.m_crSpareBack, &d.m_crSpareText})
        *c = in.U32();
    d.m_bFieldHeadings = in.I32() != 0;
    d.m_bColHeadings = in.I32() != 0;
    d.m_bAlertFlags = in.I32() != 0;
    in.I32();  // trade display mode and blink count: the host sets them
    in.I32();
    d.m_bOffscreen = in.I32() != 0;
    d.m_bVScroll = in.I32() != 0;
    d.m_bHScroll = in.I32() != 0;
    d.m_bSymbolEntry = in.I32() != 0;
    d.m_bActivityMeters = in.I32() != 0;
    d.m_bSummaryData = in.I32() != 0;
    d.m_nPriceFormat = in.I32();
    for (int& v : d.m_autoAlarms) v = in.I32();
    d.m_fAvgVolMultiple = in.Float();
    for (int* v : {&d.m_nBlockSize, &d.m_nBidSizeLimit, &d.m_nAskSizeLimit, &d.m_nGainerPct, &d.m_nLoserPct})
        *v = in.I32();
    d.m_bAlarmsToTicker = in.I32() != 0;
    if (!in.Ok()) return false;

    d.ClearAlarms();
    std::uint32_t alarms = 0;
    if (!in.ReadCount(alarms, 3)) return false;
    for (std::uint32_t i = 0; i < alarms; ++i) {
        std::string key = in.String();
        bool present = false;
        if (!r.Object(kAlarmClass, present)) return false;
        // A key without a record is dropped, so reading puts no null record into the map.
        if (!present) continue;
        auto* rec = new CAlarmInfo;
        rec->m_strAlarmSymbol = in.String();
        rec->m_fUserLimit = in.Float();
        rec->m_fUserStop = in.Float();
        rec->ResetAfterLoad();
        // A repeated key: the later record replaces the earlier one.
        CAlarmInfo*& slot = d.m_alarmMap[key];
        // A new key gives a null slot, and deleting null does nothing, so new and repeated keys
        // share this path.
        delete slot;
        slot = rec;
        // Tested after the record is in the map, which then frees it if the read is given up.
        if (!in.Ok()) return false;
    }
    info.oldFormat = info.version < 1005;
    // Files below 1005 end with the alarm records.
    if (info.version >= 1005) {
        const std::int32_t count = in.I32();
        for (std::int32_t i = 0; i < count && i < m.ListCount(); ++i)
            if (CQuoteCellList* l = m.List(i)) l->m_strHeading = in.String();
    }
    // Version 1005 files leave these at their construction values, cyan on black.
    if (info.version >= 1006) {
        d.m_crNoVolBack = in.U32();
        d.m_crNoVolText = in.U32();
    }
    return in.Ok();
}
