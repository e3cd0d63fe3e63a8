/*
 * Converts the news folder tree between a flat list of records and the bytes of its file, and
 * loads and saves that file. Loading parses into a local list that replaces the caller's only once
 * every byte was accepted. Reading and writing bring type and code to the same form, so a list
 * that was read is written back unchanged.
 */
#include "quotes/NewsFolders.h"

#include "platform/base/Archive.h"
#include "platform/base/FileIO.h"

#include <sys/stat.h>

bool ReadNewsFolders(std::string_view bytes, std::vector<NewsFolderRecord>& out, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    pv::ArchiveReader in(bytes);
    std::uint32_t count = 0;
    if (!in.ReadU32(count)) return fail("the file is too short");
    // Checked before the reserve, so a damaged count cannot ask for a huge allocation. With 25
    // bytes left and at least 10 bytes per record, 25 / 10 allows 2 records and a count of 3 is
    // refused.
    if (count > in.Remaining() / kNewsFolderRecordMin) return fail("the count is more than the file holds");
    std::vector<NewsFolderRecord> records;
    records.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        NewsFolderRecord r;
        std::int32_t type = 0, parent = -1;
        if (!in.ReadI32(type) || !in.ReadString(r.label) || !in.ReadString(r.code) || !in.ReadI32(parent))
            return fail("a record is cut short");
        r.type = type == 1 ? 1 : 0;
        // A folder carries no code (the writer keeps none): what is read
        // writes back and reads again the same.
        if (r.type != 1) r.code.clear();
        // Parents point only backwards, so the chains cannot form a cycle: record 2 may name 0 or
        // 1, while 2 or 7 becomes -1.
        r.parent = parent >= 0 && static_cast<std::uint32_t>(parent) < i ? parent : -1;
        records.push_back(std::move(r));
    }
    if (!in.AtEnd()) return fail("bytes follow the last record");
    out = std::move(records);
    return true;
}

std::string WriteNewsFolders(const std::vector<NewsFolderRecord>& records) {
    pv::ArchiveWriter w;
    w.WriteU32(static_cast<std::uint32_t>(records.size()));
    for (const NewsFolderRecord& r : records) {
        w.WriteI32(r.type == 1 ? 1 : 0);
        w.WriteString(r.label);
        w.WriteString(r.type == 1 ? r.code : std::string());
        w.WriteI32(r.parent);
    }
    return w.Take();
}

bool LoadNewsFolders(const std::string& path, std::vector<NewsFolderRecord>& out, std::string* error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        out.clear();
        return true;
    }
    std::string bytes;
    if (!pv::ReadFileBounded(path, bytes, kMaxNewsFoldersFile, error)) return false;
    return ReadNewsFolders(bytes, out, error);
}

bool SaveNewsFolders(const std::string& path, const std::vector<NewsFolderRecord>& records, std::string* error) {
    return pv::SaveFileAtomic(path, WriteNewsFolders(records), error);
}
