// The local trendline store of the data-access object: Trend.dat (records,
// appended only, chained backwards per symbol) and Trend.idx (one entry per
// symbol), and the import from an older installation's DATAFILE.007.
#include "data/KestroData.h"
#include "platform/base/FileIO.h"
#include "platform/base/Paths.h"
#include "platform/base/Prompt.h"
#include "store/DataFile.h"
#include "store/LegacyStore.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>
#include <sys/stat.h>

using pv::data::BinFile;
using pv::data::GetI32;
using pv::data::GetU16;
using pv::data::PutI16;
using pv::data::PutI32;

namespace {

constexpr int kIdxEntry = 22;
constexpr int kRecord = static_cast<int>(CTrendline::kRecordSize);
constexpr int kMaxNoteRead = 1024;

std::string RecordSymbol(const unsigned char* rec) {
    const char* s = reinterpret_cast<const char*>(rec + 4);
    return std::string(s, strnlen(s, 16));
}

void IdxEntry(unsigned char* out, const std::string& symbol, int32_t newest, int count) {
    std::memset(out, 0, kIdxEntry);
    std::memcpy(out, symbol.data(), std::min<std::size_t>(symbol.size(), 15));
    PutI32(out + 16, newest);
    PutI16(out + 20, count);
}

// Trend.dat is read whole to rebuild a missing index; a store beyond this is
// not one this program wrote.
constexpr std::size_t kMaxTrendStore = std::size_t{1} << 30;

struct TrendRecordAt {
    std::size_t pos;
};

// A record as this store writes it: a symbol of 1 to 15 characters (no
// control characters) ended by a zero, a previous-record position that is -1
// or a record already accepted for the same symbol, and its note inside the
// file.
bool PlausibleRecord(const std::string& bytes, std::size_t pos,
                     const std::unordered_map<int32_t, std::string>& accepted) {
    if (pos + kRecord > bytes.size() || pos > static_cast<std::size_t>(INT32_MAX)) return false;
    const auto* rec = reinterpret_cast<const unsigned char*>(bytes.data()) + pos;
    const std::size_t length = strnlen(reinterpret_cast<const char*>(rec + 4), 16);
    if (length == 0 || length > 15) return false;
    for (std::size_t i = 0; i < length; ++i)
        if (rec[4 + i] < 0x20) return false;
    const int32_t previous = GetI32(rec + 62);
    if (previous != -1) {
        auto it = accepted.find(previous);
        if (it == accepted.end() || it->second != RecordSymbol(rec)) return false;
    }
    return pos + kRecord + GetU16(rec + 52) <= bytes.size();
}

// The records of Trend.dat in file order. A record cut short by a write that
// never finished is skipped and the walk goes on at the next record that
// checks, so one torn record loses only itself; a torn record at the end is
// left out.
std::vector<TrendRecordAt> ScanTrendRecords(const std::string& bytes) {
    std::vector<TrendRecordAt> out;
    std::unordered_map<int32_t, std::string> accepted;
    const auto accept = [&](std::size_t pos) {
        out.push_back({pos});
        accepted[static_cast<int32_t>(pos)] =
            RecordSymbol(reinterpret_cast<const unsigned char*>(bytes.data()) + pos);
    };
    std::size_t pos = 0;
    while (pos + kRecord <= bytes.size()) {
        if (PlausibleRecord(bytes, pos, accepted)) {
            accept(pos);
            pos += kRecord + GetU16(reinterpret_cast<const unsigned char*>(bytes.data()) + pos + 52);
            continue;
        }
        // Damage at `pos`. Either the record before claimed a note it never
        // got (the next record starts inside that note) or the bytes here are
        // the remains of a record: look for the next record that checks after
        // the start of the last good one.
        const std::size_t from = out.empty() ? pos + 1 : out.back().pos + 1;
        std::size_t next = from;
        if (!out.empty()) accepted.erase(static_cast<int32_t>(out.back().pos));
        while (next + kRecord <= bytes.size() && !PlausibleRecord(bytes, next, accepted)) ++next;
        if (!out.empty()) {
            const std::size_t last = out.back().pos;
            if (next < pos) {
                out.pop_back(); // the last one was the torn record
            } else {
                accepted[static_cast<int32_t>(last)] =
                    RecordSymbol(reinterpret_cast<const unsigned char*>(bytes.data()) + last);
                // Look again with the last record in place, past the damage.
                next = std::max(next, pos + 1);
                while (next + kRecord <= bytes.size() && !PlausibleRecord(bytes, next, accepted)) ++next;
            }
        }
        pos = next;
    }
    return out;
}

bool IsDir(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

void CKestroData::ClearTrendIndex() { m_trendIndex.clear(); }

const TREND_INDEX_ENTRY* CKestroData::FindTrendEntry(const std::string& symbol) const {
    auto it = m_trendIndex.find(symbol);
    return it == m_trendIndex.end() ? nullptr : &it->second;
}

int CKestroData::LoadTrendIndex(const char* folderText) {
    ClearTrendIndex();
    const std::string folder = pv::data::WithSlash(folderText ? folderText : "");
    BinFile idx;
    if (idx.Open(pv::data::ResolvePath(folder, "Trend.idx"), BinFile::kRead)) {
        const int64_t n = idx.Size() / kIdxEntry;
        m_trendIndex.reserve(static_cast<std::size_t>(std::max<int64_t>(1009, 2 * n)));
        unsigned char e[kIdxEntry];
        for (int64_t i = 0; i < n; ++i) {
            const int32_t pos = static_cast<int32_t>(i * kIdxEntry);
            if (!idx.Read(e, sizeof e)) break;
            const std::string symbol(reinterpret_cast<const char*>(e), strnlen(reinterpret_cast<const char*>(e), 16));
            if (symbol.empty() || m_trendIndex.count(symbol)) continue;
            m_trendIndex[symbol] = TREND_INDEX_ENTRY{GetU16(e + 20), GetI32(e + 16), pos};
        }
        return 1;
    }
    m_trendIndex.reserve(1009);
    std::vector<std::string> order;
    std::string bytes;
    if (pv::data::ReadWholeFile(pv::data::ResolvePath(folder, "Trend.dat"), &bytes, kMaxTrendStore)) {
        for (const TrendRecordAt& r : ScanTrendRecords(bytes)) {
            const std::string symbol = RecordSymbol(reinterpret_cast<const unsigned char*>(bytes.data()) + r.pos);
            auto it = m_trendIndex.find(symbol);
            if (it != m_trendIndex.end()) {
                it->second.count++;
                it->second.newest = static_cast<int32_t>(r.pos);
            } else {
                m_trendIndex[symbol] = TREND_INDEX_ENTRY{1, static_cast<int32_t>(r.pos), 0};
                order.push_back(symbol);
            }
        }
    }
    if (!m_trendIndex.empty()) {
        std::string out(kIdxEntry, '\0');
        IdxEntry(reinterpret_cast<unsigned char*>(out.data()), "", -1, 0);
        for (const std::string& symbol : order) {
            if (symbol.empty() || symbol.size() >= 16) continue;
            TREND_INDEX_ENTRY& e = m_trendIndex[symbol];
            e.entryPos = static_cast<int32_t>(out.size());
            unsigned char buf[kIdxEntry];
            IdxEntry(buf, symbol, e.newest, e.count);
            out.append(reinterpret_cast<const char*>(buf), sizeof buf);
        }
        pv::SaveFileAtomic(pv::data::ResolvePath(folder, "Trend.idx"), out);
    }
    return 1;
}

int CKestroData::AppendTrendline(CTrendline* line) {
    if (!line) return 0;
    if (!m_dataPath.empty() && !IsDir(m_dataPath)) pv::MakeDirs(m_dataPath, 0755);
    const std::string datPath = pv::data::ResolvePath(m_dataPath, "Trend.dat");
    const std::string idxPath = pv::data::ResolvePath(m_dataPath, "Trend.idx");
    BinFile dat, idx;
    struct stat st;
    const bool exists = ::stat(datPath.c_str(), &st) == 0;
    if (!dat.Open(datPath, BinFile::kCreateReadWrite) || !idx.Open(idxPath, BinFile::kCreateReadWrite)) {
        pv::MessageBox(exists ? "Unable to open trendline data file" : "Unable to create trendline data file",
                       pv::MB_ICONEXCLAMATION);
        return 0;
    }
    // Appends are serialised between processes.
    if (!dat.LockExclusive() || !idx.LockExclusive()) return 0;
    if (idx.Size() == 0) {
        unsigned char header[kIdxEntry];
        IdxEntry(header, "", -1, 0);
        if (!idx.Write(header, sizeof header)) return 0;
    }
    unsigned char rec[kRecord];
    line->ToRecord(rec);
    const std::string symbol = RecordSymbol(rec);
    const int64_t p = dat.Size();
    if (p < 0 || p > INT32_MAX) return 0;
    auto it = m_trendIndex.find(symbol);
    const int32_t previous = it != m_trendIndex.end() ? it->second.newest : -1;
    PutI32(rec + 62, previous);
    const std::size_t noteLength = GetU16(rec + 52);
    std::string record(reinterpret_cast<const char*>(rec), sizeof rec);
    record.append(noteLength, '\0');
    std::memcpy(record.data() + sizeof rec, line->m_note.data(), std::min(noteLength, line->m_note.size()));
    // The record with its note in one write, on disk before the index: a
    // failed or killed write never leaves an index entry pointing at a
    // record that is not there.
    if (!dat.Seek(p) || !dat.Write(record.data(), record.size()) || !dat.Sync()) {
        dat.Truncate(p);
        return 0;
    }
    line->m_localRecord = static_cast<int>(p);
    if (it != m_trendIndex.end() && it->second.entryPos > 0) {
        const int count = it->second.count + 1;
        unsigned char tail[6];
        PutI32(tail, static_cast<int32_t>(p));
        PutI16(tail + 4, count);
        if (!idx.Seek(it->second.entryPos + 16) || !idx.Write(tail, sizeof tail) || !idx.Sync()) return 0;
        it->second.count = count;
        it->second.newest = static_cast<int32_t>(p);
    } else {
        const int count = it != m_trendIndex.end() ? it->second.count + 1 : 1;
        const int64_t at = idx.Size();
        unsigned char entry[kIdxEntry];
        IdxEntry(entry, symbol, static_cast<int32_t>(p), count);
        if (!idx.Seek(at) || !idx.Write(entry, sizeof entry) || !idx.Sync()) return 0;
        m_trendIndex[symbol] = TREND_INDEX_ENTRY{count, static_cast<int32_t>(p), static_cast<int32_t>(at)};
    }
    return 1;
}

int CKestroData::LoadTrendlines(const char* symbol, CTrendlineList* out) {
    if (!symbol || !out) return 0;
    auto it = m_trendIndex.find(symbol);
    if (it == m_trendIndex.end() || it->second.count == 0) return 0;
    BinFile dat;
    if (!dat.Open(pv::data::ResolvePath(m_dataPath, "Trend.dat"), BinFile::kRead)) return 0;
    int added = 0;
    int32_t pos = it->second.newest;
    unsigned char rec[kRecord];
    for (int i = 0; i < it->second.count && pos >= 0; ++i) {
        if (!dat.Seek(pos)) continue;
        if (!dat.Read(rec, sizeof rec)) break;
        if (GetI32(rec) == 0) {
            auto line = std::make_unique<CTrendline>();
            const int n = std::min<int>(GetU16(rec + 52), kMaxNoteRead);
            std::string note(static_cast<std::size_t>(n), '\0');
            if (n > 0 && !dat.Read(note.data(), note.size())) note.clear();
            line->FromRecord(rec);
            line->m_note = note;
            line->m_localRecord = pos;
            out->push_back(std::move(line));
            ++added;
        }
        const int32_t previous = GetI32(rec + 62);
        // Records only chain backwards; anything else is damage.
        if (previous >= pos) break;
        pos = previous;
    }
    return added;
}

int CKestroData::ImportLegacyTrendlines(const char* folderText, int allUsers, int userNumber) {
    const std::string folder = pv::data::WithSlash(folderText ? folderText : "");
    BinFile f;
    if (!f.Open(pv::data::ResolvePath(folder, "DATAFILE.007"), BinFile::kRead)) return 0;
    LegacyRetractions retractions;
    int imported = 0;
    int64_t pos = f.Size() - 4;
    while (pos >= 0) {
        unsigned char word[4];
        if (!f.Seek(pos) || !f.Read(word, 4)) break;
        const int64_t length = GetI32(word);
        const int64_t start = pos + 4 - length;
        if (length < kLegacyFrame || start < 0) break;
        unsigned char head[kLegacyHeader];
        if (!f.Seek(start) || !f.Read(head, sizeof head)) break;
        LEGACY_HEADER h;
        ParseLegacyHeader(head, &h);
        const int64_t bodyRoom = length - kLegacyFrame - h.listLength;
        if (h.kind == 1) {
            unsigned char body[8];
            if (bodyRoom < 8 || !f.Skip(h.listLength) || !f.Read(body, 8)) break;
            retractions.Add(h, GetI32(body), GetI32(body + 4));
        } else if (h.kind == 7 && (allUsers || h.ownerUser == userNumber) && !retractions.HidesExact(h)) {
            std::string symbol;
            if (h.listLength > 0 && h.listLength < 16) {
                symbol.assign(h.listLength, '\0');
                if (!f.Read(symbol.data(), symbol.size())) break;
            } else if (!f.Skip(h.listLength)) {
                break;
            }
            unsigned char body[36];
            if (bodyRoom < 36 || !f.Read(body, sizeof body)) break;
            const int32_t noteLength = GetI32(body + 32);
            std::string note;
            if (noteLength > 0) {
                if (noteLength > bodyRoom - 36) break;
                note.assign(static_cast<std::size_t>(noteLength), '\0');
                if (!f.Read(note.data(), note.size())) break;
            }
            if (!symbol.empty()) {
                unsigned char rec[kRecord] = {};
                std::memcpy(rec + 4, symbol.data(), symbol.size());
                std::memcpy(rec + 20, body + 19, 4);  // start value
                std::memcpy(rec + 24, body + 23, 4);  // end value
                std::memcpy(rec + 28, body + 11, 4);  // start date
                std::memcpy(rec + 32, body + 15, 4);  // end date
                std::memcpy(rec + 40, body + 4, 4);   // attribute value
                std::memcpy(rec + 44, body + 0, 4);   // creation date
                PutI16(rec + 50, (body[8] >> 1) & 1);
                PutI32(rec + 58, body[8] & 1);
                CTrendline line;
                line.FromRecord(rec);
                line.m_style = 0;
                line.m_note = note;
                if (AppendTrendline(&line)) ++imported;
            }
        }
        pos = start - 4;
    }
    return imported;
}
