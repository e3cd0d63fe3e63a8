#pragma once
// "newscats.dat": the user's news folders below "My Folders". A count, then
// one record per node in pre-order: type (1 a news item, anything else a
// folder), label, code and the index of the parent's record (-1 directly
// below "My Folders"). Little-endian, archive strings.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct NewsFolderRecord {
    int type = 0;  // 1 a news item, 0 a folder
    std::string label;
    std::string code;
    int parent = -1;

    bool operator==(const NewsFolderRecord&) const = default;
};

// The smallest record: type, two empty strings, parent.
inline constexpr std::size_t kNewsFolderRecordMin = 4 + 1 + 1 + 4;

// Reads the file's bytes. A count that the bytes cannot hold, a record cut
// short or bytes after the last record make the file damaged: false, `out`
// untouched and *error says why. A parent index that is not an earlier
// record becomes -1 (directly below "My Folders"); a type other than 1 is a
// folder, and a folder's code is empty (as the writer stores it).
bool ReadNewsFolders(std::string_view bytes, std::vector<NewsFolderRecord>& out, std::string* error = nullptr);
// The file's bytes.
std::string WriteNewsFolders(const std::vector<NewsFolderRecord>& records);
// Reads the file; a missing file is an empty tree (true). Files are read up
// to a bound so a huge one cannot take the memory.
bool LoadNewsFolders(const std::string& path, std::vector<NewsFolderRecord>& out, std::string* error = nullptr);
// Writes the file through an atomic save.
bool SaveNewsFolders(const std::string& path, const std::vector<NewsFolderRecord>& records,
                     std::string* error = nullptr);
inline constexpr std::size_t kMaxNewsFoldersFile = 16 * 1024 * 1024;
