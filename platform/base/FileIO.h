#pragma once
// Whole-file reads with a size bound, and atomic saves.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct stat;

namespace pv {

// Writes `data` to a temporary file in the folder of `path`, flushes it to
// disk and renames it over `path`. On any failure the old file is left as it
// was, the temporary file is removed, *error (when given) says why, and the
// result is false. A file that exists keeps its permissions; a new file gets
// `newFileMode` less the umask. Temporary files of earlier saves of the same
// file whose process has ended (a save killed half way) are removed first.
bool SaveFileAtomic(const std::string& path, std::string_view data, std::string* error = nullptr,
                    unsigned newFileMode = 0666);

// Removes the temporary files that saves of `folder`/`base` left behind in
// processes that no longer run; those of running processes stay. Returns
// how many were removed.
int RemoveStaleTemporaries(const std::string& folder, std::string_view base);

// Reads a whole file into `out`. Fails (false, *error set) when the file
// cannot be read or is larger than maxBytes.
bool ReadFileBounded(const std::string& path, std::string& out, std::size_t maxBytes,
                     std::string* error = nullptr);

// The modification time of a file's status, in nanoseconds.
std::int64_t MtimeNs(const struct stat& st);

} // namespace pv
