#pragma once
// Whole-file reads with a size bound, and atomic saves.
#include <cstddef>
#include <string>
#include <string_view>

namespace pv {

// Writes `data` to a temporary file in the folder of `path`, flushes it to
// disk and renames it over `path`. On any failure the old file is left as it
// was, the temporary file is removed, *error (when given) says why, and the
// result is false. A file that exists keeps its permissions; a new file gets
// `newFileMode` less the umask.
bool SaveFileAtomic(const std::string& path, std::string_view data, std::string* error = nullptr,
                    unsigned newFileMode = 0666);

// Reads a whole file into `out`. Fails (false, *error set) when the file
// cannot be read or is larger than maxBytes.
bool ReadFileBounded(const std::string& path, std::string& out, std::size_t maxBytes,
                     std::string* error = nullptr);

} // namespace pv
