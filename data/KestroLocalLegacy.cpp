// The legacy record store of the local data object: annotations (kind 6) and
// their retractions (kind 1) in DATAFILE.006 / DBINDEX.006, linked to their
// securities through the old-record directory inside each price record.
#include "data/DataSettings.h"
#include "data/KestroBlock.h"
#include "data/KestroLocal.h"
#include "platform/base/FileIO.h"
#include "store/DataFile.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <unistd.h>

using pv::data::BinFile;
using pv::data::GetI32;

namespace {

// Annotations and their retractions are appended to a data file, then made reachable through index
// entries and a slot in the directory of each symbol's price record. Saving frames a record,
// AppendLegacyRecord puts it at the end of the data file and LinkLegacyRecord chains it, each
// cutting off its own bytes on failure. Loading takes the slot from a price block and follows the
// chain back through the previous-entry offsets. Locks are taken in the order data, index, price
// file, and new directories pass through a journal so that an interrupted link can be finished
// later.
constexpr int kAnnotationFile = 6;
// Eleven slots of five bytes, each a file number byte followed by a 32-bit index offset; number 0
// marks a free slot.
constexpr int kDirectoryBytes = 55;

// Where the old-record directory of a record lies, by the record's layout.
void DirectoryPlace(int record, long long* at) {
    if (g_priceRecordLayout.version < 2) {
        *at = static_cast<long long>(record) * CKestroBlock::kV1RecordSize + 45;
    } else {
        // From version 2 on the directory is the last 55 bytes of the record header, and the
        // record length depends on barCount. A negative count is taken as 0.
        const long long size = CKestroBlock::kV2HeaderSize + 20LL * std::max(0, g_priceRecordLayout.barCount);
        *at = static_cast<long long>(record) * size + (CKestroBlock::kV2HeaderSize - kDirectoryBytes);
    }
}

std::vector<std::string> SplitList(const std::string& list) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    // The test admits a position equal to the size, so an empty list gives one empty item and "A,"
    // gives "A" and an empty item.
    while (pos <= list.size()) {
        const std::size_t comma = list.find(',', pos);
        const std::size_t end = comma == std::string::npos ? list.size() : comma;
        out.push_back(list.substr(pos, end - pos));
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    return out;
}

// The directory slot for file `number`: the newest slot of that number, else
// the newest free one; -1 when none.
int DirectorySlot(const unsigned char* dir, int number) {
    for (int e = 10; e >= 0; --e) {
        const int fn = dir[5 * e];
        if (fn == number || fn == 0) return e;
    }
    return -1;
}

// Puts the annotation's own symbol first. That position matters: a record is refused when its
// first symbol cannot be linked, while later symbols may be skipped.
std::string SymbolList(const CAnnotation& a) {
    std::string list = a.m_symbol;
    for (const std::string& s : a.m_linkedSymbols) list += "," + s;
    return list;
}

std::vector<unsigned char> Frame(const LEGACY_HEADER& h, const std::string& list, const std::string& body) {
    std::vector<unsigned char> out(kLegacyHeader);
    WriteLegacyHeader(h, out.data());
    out.insert(out.end(), list.begin(), list.end());
    out.insert(out.end(), body.begin(), body.end());
    unsigned char trailer[4];
    // The trailing length counts kLegacyFrame as well as the list and the body.
    pv::data::PutI32(trailer, static_cast<int32_t>(kLegacyFrame + list.size() + body.size()));
    out.insert(out.end(), trailer, trailer + 4);
    return out;
}

} // namespace

void CKestroLocal::GetOwnerKey(const CAnnotation& a, uint8_t key[3]) { std::memcpy(key, a.m_ownerKey, 3); }

void CKestroLocal::SetOwnerKey(CAnnotation* a, const uint8_t key[3]) { std::memcpy(a->m_ownerKey, key, 3); }

int CKestroLocal::IsVisibleLegacyRecord(const LEGACY_HEADER& h) const { return IsVisibleLegacy(h, Reader()) ? 1 : 0; }

int CKestroLocal::IsRetractedLegacyRecord(const LEGACY_HEADER& h, const LegacyRetractions& table) const {
    return table.Hides(h, Reader()) ? 1 : 0;
}

// Expects the file to stand just behind the symbol list. Only the 22 fixed bytes are required:
// once they are read, a short read of the text or comment still returns 1 and leaves that field as
// it was.
int CKestroLocal::ReadLegacyAnnotationBody(CAnnotation* a, BinFile& f) {
    unsigned char b[22];
    if (!f.Read(b, sizeof b)) return 0;
    a->m_refDate = GetI32(b);
    a->m_refClose = pv::data::GetF32(b + 4);
    int date = GetI32(b + 8);
    // Six-digit dates get their century here, split at 500000: 991231 becomes 19991231 and 50315
    // becomes 20050315. Zero, negative and full eight-digit dates from 19000000 on pass unchanged.
    if (date > 0 && date < 19000000) date += date > 500000 ? 19000000 : 20000000;
    a->m_date = date;
    a->m_price = pv::data::GetF32(b + 12);
    a->m_bitmap = b[16];
    a->m_display = b[17];
    a->m_atPrice = b[18];
    a->m_textOnChart = b[19];
    a->m_thirdStyle = b[20];
    const int t = b[21];
    if (t == 0) return 1;
    std::string text(static_cast<std::size_t>(t), '\0');
    if (!f.Read(text.data(), text.size())) return 1;
    a->m_text = text;
    unsigned char w[4];
    if (!f.Read(w, 4)) return 1;
    const int32_t c = GetI32(w);
    // A length outside 1 to 10239 leaves the comment empty, which also bounds the allocation when
    // the stored length is damaged.
    if (c > 0 && c < 10240) {
        std::string comment(static_cast<std::size_t>(c), '\0');
        if (f.Read(comment.data(), comment.size())) a->m_comment = comment;
    }
    return 1;
}

// One pass is enough because the chain runs from the newest entry back: a retraction is appended
// after the annotation it hides, so it is already in the table when that annotation comes up. The
// return value is 0 in every case; the result is what was inserted into the list.
int CKestroLocal::LoadLegacyAnnotations(CKestroBlock* block, CAnnotationList* annotations) {
    if (!block || !annotations) return 0;
    int entry = -1;
    for (int e = 10; e >= 0 && entry < 0; --e)
        if (block->m_oldRecordDir[e].fileNumber == kAnnotationFile) entry = e;
    if (entry < 0) return 0;
    LegacyRetractions retractions;
    const LEGACY_READER reader = Reader();
    ReadLegacyChain(m_dataPath, kAnnotationFile, block->m_oldRecordDir[entry].indexOffset, kMaxAnnotationEntries,
                    [&](const LEGACY_HEADER& h, BinFile& f) {
                        if (h.kind == 1) {
                            ReadRetractionRecord(&retractions, h, f);
                        } else if (h.kind == 6 && IsVisibleLegacy(h, reader) && !retractions.Hides(h, reader)) {
                            std::string list(h.listLength, '\0');
                            if (!f.Read(list.data(), list.size())) return false;
                            auto a = std::make_unique<CAnnotation>();
                            // The annotation takes the symbol it was loaded through, not the first
                            // of its list. A record for "AAA,BBB" reached by way of BBB gets BBB
                            // here and AAA as a linked symbol.
                            a->m_symbol = block->m_ticker;
                            for (const std::string& s : SplitList(list))
                                if (!s.empty() && !pv::data::EqualNoCase(s, block->m_ticker))
                                    a->m_linkedSymbols.push_back(s);
                            if (ReadLegacyAnnotationBody(a.get(), f)) {
                                a->m_docNumber = h.recordNumber;
                                SetOwnerKey(a.get(), h.ownerKey);
                                a->m_localUser = h.ownerUser;
                                a->m_access = h.shareByte;
                                InsertAnnotationByDate(*annotations, std::move(a));
                            }
                        }
                        return true;
                    });
    return 0;
}

int CKestroLocal::LoadAnnotations(const char* symbol, CAnnotationList* annotations) {
    CKestroBlock block;
    // The history is loaded for the old-record directory that comes with the block; when that load
    // fails, the list stays untouched.
    if (LoadHistoryDefault(symbol, &block, -1)) LoadLegacyAnnotations(&block, annotations);
    return 0;
}

int CKestroLocal::SaveLegacyAnnotation(CAnnotation* a) {
    if (!a) return 0;
    const std::string list = SymbolList(*a);
    // Both lengths are stored in a single byte of the record, so longer input is refused before
    // the annotation is changed.
    if (list.size() > kMaxTextLength || a->m_text.size() > kMaxTextLength) return 0;
    // The record is this installation's, written by the current user; the
    // note now names it, so that its retraction matches it.
    a->m_localUser = static_cast<unsigned char>(DataSettings().UserNumber());
    std::memset(a->m_ownerKey, 0, sizeof a->m_ownerKey);
    LEGACY_HEADER h;
    h.ownerUser = static_cast<uint8_t>(DataSettings().UserNumber());
    h.shareByte = static_cast<uint8_t>(a->m_access);
    h.recordNumber = a->m_docNumber;
    h.kind = 6;
    // The 22 fixed bytes and the 4-byte comment length make 26. A text of 5 and a comment of 10
    // bytes give 41, which is the size the body has at the end.
    h.bodyLength = static_cast<int32_t>(26 + a->m_text.size() + a->m_comment.size());
    h.listLength = static_cast<uint8_t>(list.size());
    std::string body(22, '\0');
    auto* b = reinterpret_cast<unsigned char*>(body.data());
    pv::data::PutI32(b, a->m_refDate);
    pv::data::PutF32(b + 4, a->m_refClose);
    pv::data::PutI32(b + 8, a->m_date);
    pv::data::PutF32(b + 12, a->m_price);
    b[16] = static_cast<unsigned char>(a->m_bitmap);
    b[17] = static_cast<unsigned char>(a->m_display);
    b[18] = static_cast<unsigned char>(a->m_atPrice);
    b[19] = static_cast<unsigned char>(a->m_textOnChart);
    b[20] = static_cast<unsigned char>(a->m_thirdStyle);
    b[21] = static_cast<unsigned char>(a->m_text.size());
    body += a->m_text;
    unsigned char c[4];
    pv::data::PutI32(c, static_cast<int32_t>(a->m_comment.size()));
    body.append(reinterpret_cast<const char*>(c), 4);
    body += a->m_comment;
    return AppendLegacyRecord(kAnnotationFile, Frame(h, list, body));
}

// Writes a retraction, not the annotation itself: a kind 1 record with the annotation's owner key
// and user in the header and its document number in the body. It carries the same symbol list, so
// that the chains leading to the annotation also meet the retraction.
int CKestroLocal::SaveLegacyNote(CAnnotation* a) {
    if (!a) return 0;
    const std::string list = SymbolList(*a);
    if (list.size() > kMaxTextLength) return 0;
    LEGACY_HEADER h;
    GetOwnerKey(*a, h.ownerKey);
    h.ownerUser = a->m_localUser;
    h.shareByte = static_cast<uint8_t>(a->m_access);
    IDataSettings& settings = DataSettings();
    // The record takes the current number and stores the next: 41 is used and 42 left behind. This
    // comes before the append, so a failed append leaves a number unused.
    h.recordNumber = settings.LastDocNum();
    settings.SetLastDocNum(h.recordNumber + 1);
    h.kind = 1;
    h.bodyLength = 8;
    h.listLength = static_cast<uint8_t>(list.size());
    std::string body(8, '\0');
    pv::data::PutI32(body.data(), a->m_docNumber);
    pv::data::PutI32(body.data() + 4, a->m_docNumber);
    return AppendLegacyRecord(kAnnotationFile, Frame(h, list, body));
}

int CKestroLocal::IsOwnLegacyRecord(const CAnnotation* a) {
    if (!a) return 0;
    uint8_t key[3];
    GetOwnerKey(*a, key);
    // This test comes first, so that not even the administrator's number makes the publisher's
    // records count as own.
    if (std::memcmp(key, kPublisherKey, 3) == 0 && a->m_localUser == kPublisherUser) return 0;
    const int user = DataSettings().UserNumber();
    if (key[0] == 0 && key[1] == 0 && key[2] == 0 && a->m_localUser == user) return 1;
    // A negative m_adminUserNumber switches the administrator rule off.
    return m_adminUserNumber >= 0 && user == m_adminUserNumber ? 1 : 0;
}

// The price file is not locked here, so AppendLegacyRecord uses the result only as an early check;
// LinkLegacyRecord reads the directory again under the index lock.
bool CKestroLocal::ReadDirectory(int k, unsigned char dir[55]) {
    std::string path;
    int record = 0;
    if (!PriceRecordOf(k, &path, &record)) return false;
    BinFile f;
    if (!f.Open(path, BinFile::kRead)) return false;
    long long at = 0;
    DirectoryPlace(record, &at);
    return f.Seek(at) && f.Read(dir, kDirectoryBytes);
}

int CKestroLocal::AppendLegacyRecord(int number, const std::vector<unsigned char>& record) {
    if (record.size() < static_cast<std::size_t>(kLegacyFrame)) return 0;
    // Byte 22 of the header holds the length of the symbol list that follows the header.
    const int l = record[22];
    if (l == 0 || record.size() < static_cast<std::size_t>(kLegacyHeader + l)) return 0;
    const std::string list(reinterpret_cast<const char*>(record.data() + kLegacyHeader), static_cast<std::size_t>(l));
    // Nothing is written unless the record can be linked to its first symbol.
    const std::string first = list.substr(0, list.find(','));
    unsigned char dir[kDirectoryBytes];
    const int k = FindSymbol(first.c_str());
    // Checked before the data file is opened in creating mode, so a refused record does not leave
    // a new empty file behind.
    if (k < 0 || !ReadDirectory(k, dir) || DirectorySlot(dir, number) < 0) return 0;

    BinFile data;
    if (!data.Open(pv::data::ResolvePath(m_dataPath, LegacyDataName(number)), BinFile::kCreateReadWrite)) return 0;
    if (!data.LockExclusive()) return 0;
    // The size is read under the lock, since two writers could otherwise pick the same offset. It
    // must fit 32 bits because the index entry stores it that way.
    const int64_t offset = data.Size();
    if (offset < 0 || offset > INT32_MAX) return 0;
    // The record first, then the index entries and directories that point at
    // it: a failure on the way never leaves an entry without its record.
    if (!data.Seek(offset) || !data.Write(record.data(), record.size()) || !data.Sync()) {
        data.Truncate(offset);
        return 0;
    }
    // A hook that returns false acts as a failure at its stage: 1 after the data is flushed, 2
    // after an index entry, 3 after a directory.
    if (m_legacyWriteHook && !m_legacyWriteHook(1)) {
        data.Truncate(offset);
        return 0;
    }
    if (!LinkLegacyRecord(list, number, static_cast<int32_t>(offset))) {
        data.Truncate(offset);
        return 0;
    }
    return 1;
}

// A link touches the old-record directory of every symbol of the record, in
// as many price records. So that a reader sees the record under all of them
// or under none, the new directories first go to a journal ("DBLINK.nnn",
// saved atomically), then into the price records; the journal is removed
// once they are all on disk. A journal found later (a link killed half way)
// is written through again before anything else reads or links.
//
// Journal: "PVLINK1" and a zero byte, then per directory the price file's
// letter (1 byte, 'A' to 'Z'), the directory's byte position in that file
// (int64) and its 55 new bytes.
namespace {

constexpr char kJournalMagic[8] = {'P', 'V', 'L', 'I', 'N', 'K', '1', '\0'};
// An entry is 64 bytes, so a journal for two directories is 8 + 128 = 136 bytes long.
constexpr std::size_t kJournalEntry = 1 + 8 + kDirectoryBytes;

// One planned directory change. The old bytes serve to roll back; the new ones go to the journal
// and then to the price file.
struct DirectoryWrite {
    char letter = 'A';
    int64_t at = 0;
    unsigned char before[kDirectoryBytes];
    unsigned char after[kDirectoryBytes];
};

std::string JournalName(int number) {
    char buf[32];
    // File 6 gives "DBLINK.006". The mask keeps the number at 4095 or less, so the name fits the
    // buffer.
    std::snprintf(buf, sizeof buf, "DBLINK.%03u", static_cast<unsigned>(number) & 0xFFFu);
    return buf;
}

// LinkLegacyRecord recovers the letter as the second character from the end of the path, so the
// two must change together.
std::string PriceFileName(char letter) { return std::string("datafile.-") + letter + "-"; }

// Writes one directory and flushes it; false on any failure.
bool WriteDirectory(const std::string& folder, char letter, int64_t at, const unsigned char* dir) {
    BinFile price;
    return price.Open(pv::data::ResolvePath(folder, PriceFileName(letter)), BinFile::kReadWrite) &&
           price.LockExclusive() && price.Seek(at) && price.Write(dir, kDirectoryBytes) && price.Sync();
}

} // namespace

// Writes every journal it finds through to the price files and returns how many it completed. A
// journal holds whole directory images, so repeating one that stopped half way gives the same
// bytes.
int CKestroLocal::CompleteLegacyLinks() {
    // The names are collected first, so that no journal is removed while the folder is still being
    // read.
    std::vector<std::string> journals;
    if (DIR* dir = ::opendir(m_dataPath.empty() ? "." : m_dataPath.c_str())) {
        while (const dirent* e = ::readdir(dir))
            if (strncasecmp(e->d_name, "DBLINK.", 7) == 0) journals.push_back(e->d_name);
        ::closedir(dir);
    }
    int completed = 0;
    for (const std::string& name : journals) {
        const std::string path = pv::data::WithSlash(m_dataPath) + name;
        std::string journal;
        if (!pv::data::ReadWholeFile(path, &journal, 1u << 20)) continue;
        // Besides the magic, the rest must be a whole number of entries; a cut-off journal fails
        // this test and is removed without being applied.
        const bool ours = journal.size() >= sizeof kJournalMagic &&
                          std::memcmp(journal.data(), kJournalMagic, sizeof kJournalMagic) == 0 &&
                          (journal.size() - sizeof kJournalMagic) % kJournalEntry == 0;
        bool ok = ours;
        for (std::size_t at = sizeof kJournalMagic; ok && at < journal.size(); at += kJournalEntry) {
            const auto* e = reinterpret_cast<const unsigned char*>(journal.data()) + at;
            const char letter = static_cast<char>(e[0]);
            int64_t place = 0;
            // The position is stored lowest byte first, so it is rebuilt from the eighth byte
            // down: 45 followed by seven zero bytes gives 45.
            for (int i = 7; i >= 0; --i) place = (place << 8) | e[1 + i];
            ok = letter >= 'A' && letter <= 'Z' && place >= 0 && WriteDirectory(m_dataPath, letter, place, e + 9);
        }
        // A journal written through goes, as does one that does not read as
        // one of ours; one that could not be written through stays for the
        // next time.
        if (ok || !ours) ::unlink(path.c_str());
        if (ok) ++completed;
    }
    return completed;
}

// Gives each linkable symbol its own index entry for the same data offset, then switches the
// directories over by way of the journal. Returns 1 once the directories are written, else 0 with
// the new index entries cut off.
int CKestroLocal::LinkLegacyRecord(const std::string& list, int number, int32_t offset) {
    if (list.empty()) return 0;
    BinFile index;
    if (!index.Open(pv::data::ResolvePath(m_dataPath, LegacyIndexName(number)), BinFile::kCreateReadWrite) ||
        !index.LockExclusive())
        return 0;
    // Links are made one at a time under the index lock: finish one that a
    // killed process left first.
    CompleteLegacyLinks();
    // The mark that a failure truncates back to; the index lock keeps other links from adding
    // entries behind it.
    const int64_t indexStart = index.Size();
    if (indexStart < 0 || indexStart > INT32_MAX) return 0;
    const auto fail = [&] {
        index.Truncate(indexStart);
        return 0;
    };

    // The index entries first: they are invisible until a directory points
    // at them.
    std::vector<DirectoryWrite> writes;
    bool first = true;
    for (const std::string& symbol : SplitList(list)) {
        bool ok = false;
        const int k = FindSymbol(symbol.c_str());
        std::string path;
        int record = 0;
        if (k >= 0 && PriceRecordOf(k, &path, &record)) {
            DirectoryWrite w;
            w.letter = path.empty() ? 'A' : path[path.size() - 2];
            long long at = 0;
            DirectoryPlace(record, &at);
            w.at = at;
            bool seen = false;
            // Two names can lead to the same price record. The second is skipped, because its
            // directory was read before the first change was written and would overwrite it.
            for (const DirectoryWrite& other : writes) seen = seen || (other.letter == w.letter && other.at == w.at);
            BinFile price;
            if (!seen && price.Open(path, BinFile::kRead) && price.Seek(at) && price.Read(w.before, kDirectoryBytes)) {
                const int slot = DirectorySlot(w.before, number);
                const int64_t entryAt = index.Size();
                if (slot >= 0 && entryAt >= 0 && entryAt <= INT32_MAX) {
                    // The slot's old offset becomes the new entry's link to the older records; -1
                    // ends the chain when the slot was free.
                    const int32_t previous = w.before[5 * slot] == number ? GetI32(w.before + 5 * slot + 1) : -1;
                    unsigned char entry[kLegacyIndexEntry];
                    pv::data::PutI32(entry, offset);
                    pv::data::PutI32(entry + 4, previous);
                    if (index.Seek(entryAt) && index.Write(entry, sizeof entry) &&
                        (!m_legacyWriteHook || m_legacyWriteHook(2))) {
                        std::memcpy(w.after, w.before, kDirectoryBytes);
                        w.after[5 * slot] = static_cast<unsigned char>(number);
                        pv::data::PutI32(w.after + 5 * slot + 1, static_cast<int32_t>(entryAt));
                        writes.push_back(w);
                        ok = true;
                    } else {
                        index.Truncate(entryAt);
                    }
                }
            }
        }
        // Only the first symbol is binding. A later one that is unknown, repeated or without a
        // slot is passed over.
        if (first && !ok) return fail();
        first = false;
    }
    // The entries must be on disk before a journal can name them, or a directory could point at
    // bytes that were lost.
    if (writes.empty() || !index.Sync()) return fail();

    std::string journal(kJournalMagic, sizeof kJournalMagic);
    for (const DirectoryWrite& w : writes) {
        journal += w.letter;
        for (int i = 0; i < 8; ++i) journal += static_cast<char>((static_cast<uint64_t>(w.at) >> (8 * i)) & 0xFF);
        journal.append(reinterpret_cast<const char*>(w.after), kDirectoryBytes);
    }
    const std::string journalPath = pv::data::ResolvePath(m_dataPath, JournalName(number));
    // From here on a killed process no longer loses the link: the next CompleteLegacyLinks
    // finishes it.
    if (!pv::SaveFileAtomic(journalPath, journal, nullptr, 0600)) return fail();

    // The rollback includes directory i itself, since its write may have happened before the flush
    // or the hook failed.
    for (std::size_t i = 0; i < writes.size(); ++i) {
        if (WriteDirectory(m_dataPath, writes[i].letter, writes[i].at, writes[i].after) &&
            (!m_legacyWriteHook || m_legacyWriteHook(3)))
            continue;
        // A directory that cannot be written: the ones written go back, and
        // the record is linked nowhere.
        for (std::size_t j = 0; j <= i; ++j)
            WriteDirectory(m_dataPath, writes[j].letter, writes[j].at, writes[j].before);
        ::unlink(journalPath.c_str());
        return fail();
    }
    ::unlink(journalPath.c_str());
    return 1;
}
