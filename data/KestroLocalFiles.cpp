// Condition, day, value and news-code files of the local data object, and
// its filter runs.
#include "data/DataSettings.h"
#include "data/KestroBlock.h"
#include "data/KestroLocal.h"
#include "data/ValueFiles.h"
#include "filters/CustomFilter.h"
#include "filters/FilterCatalog.h"
#include "filters/LocalFilter.h"
#include "lists/LocalList.h"
#include "platform/base/ProgressModel.h"
#include "server/KestroDay.h"
#include "server/KestroServer.h"
#include "store/BitSet.h"
#include "store/DataFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

using pv::data::BinFile;
using pv::data::GetI16;
using pv::data::GetI32;
using pv::data::GetU32;

namespace {

// Reads `n` bytes at `at` into `out`; false unless every byte is there.
bool ReadAt(BinFile& f, int64_t at, int64_t n, std::vector<unsigned char>* out) {
    // The range is checked against the file size before memory is taken, so a damaged length in a
    // header fails here instead of causing a huge allocation. Zero bytes succeed with an empty
    // result.
    if (n < 0 || at < 0 || at + n > f.Size() || !f.Seek(at)) return false;
    out->assign(static_cast<std::size_t>(n), 0);
    return n == 0 || f.Read(out->data(), out->size());
}

// The date is a number of the form yyyymmdd: 20240105 gives FILTERS/20240105.FDT.
std::string DayFileName(int date) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "FILTERS/%04d%02d%02d.FDT", date / 10000, (date / 100) % 100, date % 100);
    return buf;
}

// Looks at the header alone: at least 16 bytes and a version from 1001 to 1100. The entries are
// checked when LoadFilterDays reads them.
bool ValidDayFile(const std::string& path) {
    BinFile f;
    unsigned char head[16];
    if (!f.Open(path, BinFile::kRead) || f.Size() < 16 || !f.Read(head, sizeof head)) return false;
    const int version = GetI16(head);
    return version >= 1001 && version <= 1100;
}

} // namespace

bool CKestroLocal::LoadConditionSet(const char* tables, const char* bits, FILTER_DATA_SET* set) {
    *set = FILTER_DATA_SET();
    // Built in a local and moved out at the very end, so a failure at any point leaves `set` empty
    // and not loaded, not half filled.
    FILTER_DATA_SET s;
    {
        BinFile f;
        if (!f.Open(pv::data::ResolvePath(m_dataPath, tables), BinFile::kRead)) return false;
        unsigned char head[24];
        if (!f.Read(head, sizeof head)) return false;
        s.conditions = GetI16(head + 2);
        s.nameWidth = GetI16(head + 4);
        s.rowWidthB = GetI16(head + 6);
        s.groupNameWidth = GetI16(head + 8);
        s.groups = GetI16(head + 10);
        // Read as unsigned and held in 64 bits, so an offset beyond 2 GB does not turn negative.
        const int64_t offG = GetU32(head + 12), offA = GetU32(head + 16), offB = GetU32(head + 20);
        if (s.conditions < 0 || s.nameWidth < 0 || s.rowWidthB < 0 || s.groupNameWidth < 0 || s.groups < 0) return false;
        const int64_t r = s.conditions;
        // A group row is its name, 2 more bytes and 2 bytes per condition: a name width of 30 with
        // 3 conditions makes 38 bytes. The products are formed in 64 bits, and ReadAt rejects a
        // table that runs past the end.
        if (!ReadAt(f, offA, r * s.nameWidth, &s.tableA) || !ReadAt(f, offB, r * s.rowWidthB, &s.tableB) ||
            !ReadAt(f, offG, static_cast<int64_t>(s.groups) * (s.groupNameWidth + 2 + 2 * r), &s.tableG))
            return false;
    }
    BinFile f;
    if (!f.Open(pv::data::ResolvePath(m_dataPath, bits), BinFile::kRead)) return false;
    unsigned char head[6];
    if (!f.Read(head, sizeof head)) return false;
    // The second file points to an 18-byte block holding the row count, the row width and the
    // offset of the rows. That offset counts from the block, not from the start of the file: a
    // block at 100 with offset 18 puts the rows at 118.
    const int64_t p = GetI32(head + 2);
    std::vector<unsigned char> data;
    if (!ReadAt(f, p, 18, &data)) return false;
    s.rows = GetI16(data.data() + 8);
    s.rowBytes = GetI16(data.data() + 12);
    const int64_t d = GetI32(data.data() + 14);
    if (s.rows < 0 || s.rowBytes < 0) return false;
    if (!ReadAt(f, p + d, static_cast<int64_t>(s.rows) * s.rowBytes, &s.bitRows)) return false;
    s.loaded = 1;
    *set = std::move(s);
    return true;
}

int CKestroLocal::LoadFilterData() {
    // The first set is required: without it neither the day files nor the second set are looked
    // at.
    if (!LoadConditionSet("kestro.fc", "kestro.fd", &m_filterSet1)) return 0;
    // Count the consecutive day files before the last date (the last date
    // itself has no day file yet).
    CKestroDay day;
    // Takes the first date available, from the previous last date through the newest loaded date
    // to today. The walk below steps back before it looks, so the date chosen here is not itself
    // tested.
    if (m_prevLastDate > 0) day.SetYmd(m_prevLastDate);
    else if (!m_dates.empty() && m_dates.back() > 0) day.SetYmd(static_cast<int>(m_dates.back()));
    else day = CKestroDay::Today();
    int count = 0, oldest = 0;
    for (int guard = 0; guard < 20000; ++guard) {
        day.PrevTradingDay();
        const int ymd = day.GetYmd();
        // The first gap ends the walk: starting from 20240105 with files for the 4th and 3rd but
        // none for the trading day before, the count is 2 and the oldest date 20240103. The guard
        // bounds the loop.
        if (ymd <= 0 || !ValidDayFile(pv::data::ResolvePath(m_dataPath, DayFileName(ymd)))) break;
        ++count;
        oldest = ymd;
    }
    if (count > 0) {
        m_filterDayCount = count;
        m_filterOldestDate = oldest;
    }
    // The second set is optional; its result does not affect the return value.
    LoadFilterData2();
    return 1;
}

int CKestroLocal::LoadFilterData2() { return LoadConditionSet("kestro.fc2", "kestro.fd2", &m_filterSet2) ? 1 : 0; }

int CKestroLocal::LoadFilterDays(CLocalList* list, CLocalFilter* filter, int date) {
    if (!list || !filter) return 0;
    // Refuses dates before the unbroken run of day files that LoadFilterData counted. There is no
    // upper check: a later date fails when its file cannot be opened.
    if (m_filterDayCount <= 0 || m_filterOldestDate <= 0 || date < m_filterOldestDate) return 0;
    CKestroDay day;
    day.SetYmd(date);
    BinFile f;
    if (!f.Open(pv::data::ResolvePath(m_dataPath, DayFileName(day.GetYmd())), BinFile::kRead)) return 0;
    unsigned char head[16];
    if (!f.Read(head, sizeof head)) return 0;
    const int64_t offset = GetI32(head + 2);
    // Number of entries, width of the symbol field and width of the bitset, in that order. An
    // entry is the symbol followed by its bits, so widths of 12 and 24 put entry 2 at byte 72.
    const int e = GetI16(head + 10), k = GetI16(head + 12), v = GetI16(head + 14);
    if (k > 32 || k < 0 || v < 0 || e <= 0) return 0;
    std::vector<unsigned char> entries;
    if (!ReadAt(f, offset, static_cast<int64_t>(e) * (k + v), &entries)) return 0;
    // The map points into `entries`, which must stay alive and unresized while the map is in use.
    std::unordered_map<std::string, const unsigned char*> map;
    for (int i = 0; i < e; ++i) {
        const unsigned char* p = entries.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(k + v);
        const std::string key = pv::data::FieldText(p, static_cast<std::size_t>(k));
        // Blank symbols are skipped, and of two entries with one symbol the first stays, because
        // emplace does not overwrite.
        if (!key.empty()) map.emplace(key, p + k);
    }
    // The day's bitsets are as wide as the file says, the filter's 24 bytes:
    // compare over the smaller of the two.
    const int n = std::min({v, static_cast<int>(filter->m_localSelected.size()),
                            static_cast<int>(filter->m_localState.size())});
    std::vector<std::string> symbols;
    std::vector<int16_t> indexes;
    for (int j = 0; j < list->GetCount(); ++j) {
        if (list->GetDataIndex(j) < 0) continue;
        auto it = map.find(list->GetSymbol(j));
        // A security stays in the running if the day has an entry for it with bit 0 set; the width
        // is tested first, so an empty bitset is not read.
        if (it == map.end() || v < 1 || !TestBit(it->second, 0)) continue;
        if (!CompareBitMasks(it->second, filter->m_localSelected.data(), filter->m_localState.data(), n,
                             filter->m_passAll))
            continue;
        symbols.push_back(list->GetSymbol(j));
        indexes.push_back(static_cast<int16_t>(list->GetDataIndex(j)));
    }
    // Has to be taken before the swap, which exchanges the two vectors being compared.
    const bool dropped = symbols.size() != list->m_symbols.size();
    list->m_symbols.swap(symbols);
    list->m_dataIndexes.swap(indexes);
    // The texts belong to the old rows by position and would stand beside the wrong symbols.
    list->m_texts.clear();
    // The flag becomes true if entries went and some remain, false if the list ended empty; when
    // nothing was dropped it keeps its value.
    if (dropped) list->m_modified = list->GetCount() >= 1;
    list->ResetPosition();
    return 1;
}

void CKestroLocal::RunFilter(CLocalList* list, CLocalFilter* filter) {
    if (!list || !filter) return;
    const bool loggedOn = g_pServerSession && g_pServerSession->IsLoggedOn();
    // The server filter needs the catalogue's per-security bits; without them
    // it would drop every entry, so the local condition filter runs instead.
    bool serverBits = false;
    if (g_pFilterCatalog && g_pFilterCatalog->IsLoaded())
        for (const std::string& s : list->m_symbols)
            if (!s.empty() && g_pFilterCatalog->GetSecurityBits(s)) {
                // One security with bits is enough to choose the server filter, which then drops
                // the entries that have none.
                serverBits = true;
                break;
            }
    // The local filter runs when logged off, when the setting asks for it, or when no listed
    // security has catalogue bits.
    if (!loggedOn || DataSettings().FilterRun() || !serverBits) RunConditionFilter(list, filter);
    else RunServerFilter(list, filter);
}

void CKestroLocal::RunServerFilter(CLocalList* list, CLocalFilter* filter) {
    // Without a loaded catalogue or a bitset size, the list is left as it was.
    if (!list || !filter || !g_pFilterCatalog || !g_pFilterCatalog->IsLoaded() || filter->m_serverBitsetSize <= 0)
        return;
    // The comparison covers just the bytes that the catalogue and both filter masks have, so it
    // cannot run past the shortest.
    const int l = std::min({g_pFilterCatalog->GetBitsetBytes(), filter->m_serverBitsetSize,
                            static_cast<int>(filter->m_serverSelected.size()),
                            static_cast<int>(filter->m_serverState.size())});
    if (l < 1) return;
    std::vector<std::string> symbols, texts;
    std::vector<int16_t> indexes;
    const bool withTexts = !list->m_texts.empty();
    for (int j = 0; j < list->GetCount(); ++j) {
        const std::string symbol = list->GetSymbol(j);
        if (symbol.empty()) continue;
        const unsigned char* bits = g_pFilterCatalog->GetSecurityBits(symbol);
        if (!bits || !CompareBitMasks(bits, filter->m_serverSelected.data(), filter->m_serverState.data(), l,
                                      filter->m_passAll))
            continue;
        symbols.push_back(symbol);
        // A symbol that is unknown locally stays recognisable: -1 masked to 0xFFFF becomes -1
        // again as a 16-bit value.
        indexes.push_back(static_cast<int16_t>(FindSymbol(symbol.c_str()) & 0xFFFF));
        // Here the texts move along with their rows, unlike in LoadFilterDays; a text list shorter
        // than the symbols is tolerated.
        if (withTexts && j < static_cast<int>(list->m_texts.size())) texts.push_back(list->m_texts[static_cast<std::size_t>(j)]);
    }
    const bool dropped = symbols.size() != list->m_symbols.size();
    list->m_symbols.swap(symbols);
    list->m_dataIndexes.swap(indexes);
    list->m_texts.swap(texts);
    if (dropped) list->m_modified = list->GetCount() >= 1;
    list->ResetPosition();
}

std::vector<unsigned char> CKestroLocal::ReadValueIndexFile(const std::vector<uint16_t>& ids) {
    if (ids.empty()) return {};
    // Each id owns one run of 5 bytes per security: with 100 securities the third id starts at
    // byte 1000.
    const std::size_t block = 5 * static_cast<std::size_t>(std::max(0, m_symbolCount));
    std::vector<unsigned char> out(ids.size() * block, 0);
    for (std::size_t j = 0; j < ids.size(); ++j) {
        // These two ids keep their zeroed block and no file is opened for them.
        if (ids[j] == 90 || ids[j] == 91) continue;
        const std::string stem = ReportColumnStem(ids[j]);
        BinFile f;
        if (!f.Open(pv::data::ResolvePath(m_dataPath, stem + ".IDX"), BinFile::kRead)) continue;
        // The entries start after a 4-byte header. A read that fails may have filled part of the
        // block, so it is zeroed again and reads as no values, just like a file that does not
        // open.
        if (!f.Seek(4) || !f.Read(out.data() + j * block, block))
            std::fill(out.begin() + static_cast<long>(j * block), out.begin() + static_cast<long>((j + 1) * block), 0);
    }
    return out;
}

std::vector<unsigned char> CKestroLocal::ReadRelativeStrength() {
    if (m_symbolCount < 1) return {};
    std::vector<unsigned char> out(2 * static_cast<std::size_t>(m_symbolCount));
    BinFile f;
    unsigned char head[4];
    // Four bytes read and two skipped make up the 6-byte header, the same layout RunIndexFilter
    // checks for.
    if (!f.Open(pv::data::ResolvePath(m_dataPath, kRelativeStrengthFile), BinFile::kRead) || !f.Read(head, 4) ||
        !f.Skip(2) || !f.Read(out.data(), out.size()))
        return {};
    return out;
}

// Checks the size of the files it needs before it touches the list and returns 0 if one does not
// fit the symbol count. The result is 1 in the other cases, including an empty list, an empty
// filter and a cancelled run.
int CKestroLocal::RunIndexFilter(CLocalList* list, const CCustomFilter* filter) {
    if (!list || !filter || list->GetCount() == 0 || filter->GetItemCount() == 0) return 1;
    const std::size_t c = static_cast<std::size_t>(std::max(0, m_symbolCount));
    const int items = filter->GetItemCount();
    auto isRs = [](int id) { return id >= 44 && id <= 46; };
    // Gives -1 for a file that does not open, which cannot equal an expected size.
    auto fileSize = [&](const std::string& name) -> int64_t {
        BinFile f;
        return f.Open(pv::data::ResolvePath(m_dataPath, name), BinFile::kRead) ? f.Size() : -1;
    };
    bool needRs = false;
    for (int j = 0; j < items; ++j) {
        const int id = filter->GetItem(j)->field;
        if (isRs(id)) {
            // Checked once however many items use this file; for 100 securities it must be 206
            // bytes long.
            if (!needRs && fileSize(kRelativeStrengthFile) != static_cast<int64_t>(c * 2 + 6)) return 0;
            needRs = true;
            continue;
        }
        if (id < 0) return 0;
        const std::string stem = CustomFilterStem(id);
        // A value file holds 4 bytes and then 5 per security, so 504 bytes for 100. Another length
        // means that its positions do not match the loaded symbols.
        if (stem.empty() || fileSize(stem + ".IDX") != static_cast<int64_t>(c * 5 + 4)) return 0;
        if (id == 80) {
            const int64_t g = fileSize(CustomFilterStem(53) + ".IDX");
            // Item 80 depends on the values of item 53 too. A missing file is let through, one of
            // the wrong size stops the run.
            if (g >= 0 && g != static_cast<int64_t>(c * 5 + 4)) return 0;
        }
    }
    std::vector<std::vector<unsigned char>> blocks(static_cast<std::size_t>(items));
    for (int j = 0; j < items; ++j) {
        const int id = filter->GetItem(j)->field;
        if (isRs(id)) continue;
        std::string data;
        auto& b = blocks[static_cast<std::size_t>(j)];
        b.assign(c * 5, 0);
        // The length is tested again because the file is opened anew; if it no longer fits, the
        // block stays zero and the item has no values.
        if (pv::data::ReadWholeFile(pv::data::ResolvePath(m_dataPath, CustomFilterStem(id) + ".IDX"), &data) &&
            data.size() >= c * 5 + 4)
            std::memcpy(b.data(), data.data() + 4, c * 5);
        if (id == 80 && c > 0 && b[0]) {
            std::string growth;
            const bool haveGrowth = pv::data::ReadWholeFile(
                                        pv::data::ResolvePath(m_dataPath, CustomFilterStem(53) + ".IDX"), &growth) &&
                                    growth.size() >= c * 5 + 4;
            for (std::size_t s = 0; s < c; ++s) {
                unsigned char* e = b.data() + 5 * s;
                if (!e[0]) continue;
                const unsigned char* g = haveGrowth ? reinterpret_cast<const unsigned char*>(growth.data()) + 4 + 5 * s : nullptr;
                // The value is replaced by its quotient, so 30 with a divisor of 15 becomes 2.
                // Where the divisor is absent or not above 0.0001, the flag byte is cleared and
                // the security counts as having no value.
                if (g && g[0] && pv::data::GetF32(g + 1) > 0.0001f)
                    pv::data::PutF32(e + 1, pv::data::GetF32(e + 1) / pv::data::GetF32(g + 1));
                else
                    e[0] = 0;
            }
        }
    }
    std::vector<unsigned char> rs;
    if (needRs) {
        std::string data;
        if (pv::data::ReadWholeFile(pv::data::ResolvePath(m_dataPath, kRelativeStrengthFile), &data) &&
            data.size() >= c * 2 + 6)
            rs.assign(data.begin() + 6, data.begin() + 6 + static_cast<long>(c * 2));
        else
            rs.assign(c * 2, 0xFF);
    }
    if (m_progress) {
        m_progress->SetRange(0, list->GetCount());
        m_progress->SetPos(0);
    }
    bool removed = false;
    // Rows are flagged here and removed after the loop, so row numbers stay valid while it runs.
    std::vector<char> drop(static_cast<std::size_t>(list->GetCount()), 0);
    for (int r = list->GetCount() - 1; r >= 0; --r) {
        const int cidx = list->GetDataIndex(r);
        int any = 0, all = 1;
        for (int j = 0; j < items; ++j) {
            const CUSTOM_FILTER_ITEM* item = filter->GetItem(j);
            const int id = item->field;
            bool has = false;
            double e = 0;
            if (cidx >= 0 && static_cast<std::size_t>(cidx) < c) {
                if (!isRs(id)) {
                    const unsigned char* v = blocks[static_cast<std::size_t>(j)].data() + 5 * static_cast<std::size_t>(cidx);
                    // The first byte of an entry tells whether a value is present; the number
                    // follows as a 4-byte float.
                    if (v[0]) {
                        has = true;
                        e = pv::data::GetF32(v + 1);
                        // Scales the stored number to the unit of the filter's limits: 2.5 under
                        // id 3 is compared as 2500000.
                        if (id == 3 || id == 4 || id == 9 || id == 66) e *= 1000000.0;
                        else if (id == 30) e *= 1000.0;
                        else if (id == 77) e *= 100.0;
                    }
                } else {
                    const auto a = static_cast<signed char>(rs[2 * static_cast<std::size_t>(cidx)]);
                    const auto b = static_cast<signed char>(rs[2 * static_cast<std::size_t>(cidx) + 1]);
                    // The two bytes are signed and -1 means none. Id 46 needs both and uses their
                    // difference: 80 and 65 give 15.
                    if (id == 44 && a != -1) has = true, e = a;
                    if (id == 45 && b != -1) has = true, e = b;
                    if (id == 46 && a != -1 && b != -1) has = true, e = a - b;
                }
            }
            // A missing value fails a filter that wants all items and adds nothing to one that
            // wants any. An item with a value but no limits changes neither flag.
            if (!has) {
                all = 0;
            } else if (item->hasMin) {
                // Both limits are inclusive: with 5 and 10 set, 5 and 10 themselves pass.
                if (e >= item->minimum && (!item->hasMax || e <= item->maximum)) any = 1;
                else all = 0;
            } else if (item->hasMax) {
                if (e <= item->maximum) any = 1;
                else all = 0;
            }
            // Stops once the answer is settled: at the first pass when any item will do, at the
            // first failure when all must pass.
            if (filter->m_passAll == 0 ? any == 1 : all == 0) break;
        }
        if (filter->m_passAll == 0 ? any == 0 : all == 0) {
            drop[static_cast<std::size_t>(r)] = 1;
            removed = true;
        }
        if (m_progress) {
            m_progress->StepIt();
            // On a cancel the rows flagged so far are still removed. The loop runs from the end,
            // so the rows left untested, and therefore kept, are those at the top.
            if (m_progress->TakeCancel()) break;
        }
    }
    // Taken out in one pass: one at a time costs a move of the rest each.
    if (removed) list->RemoveFlagged(drop);
    if (removed) list->m_modified = list->GetCount() >= 1;
    list->ResetPosition();
    return 1;
}

// Appends one section per bracketed heading to `out` without clearing it. The first string of a
// section is its name and the rest are its lines, so "[A]" followed by "X=1" gives A, X=1.
int CKestroLocal::LoadNewsCodes(NewsCodeSections* out) {
    std::string data;
    if (!out || !pv::data::ReadWholeFile(pv::data::ResolvePath(m_dataPath, "djncodes.dat"), &data)) return 0;
    int current = -1;
    for (const std::string& line : pv::data::SplitLines(data)) {
        if (line.empty()) continue;
        if (line[0] == '[') {
            const std::size_t close = line.find(']');
            // A heading without its closing bracket takes the rest of the line as its name.
            const std::string name = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            if (name.empty()) {
                // Lines under an unnamed heading are dropped until the next named one.
                current = -1;
            } else {
                out->push_back({name});
                current = static_cast<int>(out->size()) - 1;
            }
            continue;
        }
        const std::size_t eq = line.find('=');
        // Whole lines are stored, key included. Lines without "=", with nothing before it, or
        // ahead of the first heading are skipped. The section is reached by index because
        // push_back may move the sections in memory.
        if (eq != std::string::npos && eq > 0 && current >= 0) (*out)[static_cast<std::size_t>(current)].push_back(line);
    }
    return 1;
}
