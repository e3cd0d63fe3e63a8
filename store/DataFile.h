#pragma once
// Files of the local data folder: name resolution (a folder copied from
// Windows keeps its original letter case, so a name is tried exactly first,
// then without regard to case, part by part), a small binary file with
// exact reads, seeks and advisory locks, and little-endian field access.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pv::data {

// The path of `name` inside `folder`. `name` may name a subfolder with '\\'
// or '/' ("FILTERS\\20240105.FDT"). Each part is taken exactly when it
// exists, else the first entry of that folder equal to it without regard to
// case; when neither exists the exact name is used (so a writer creates it).
std::string ResolvePath(const std::string& folder, const std::string& name);

// A folder text with a trailing '/' (a trailing '\\' is replaced); empty
// stays empty.
std::string WithSlash(const std::string& folder);

class BinFile {
public:
    enum Mode { kRead, kReadWrite, kCreateReadWrite };
    BinFile() = default;
    ~BinFile() { Close(); }
    BinFile(const BinFile&) = delete;
    BinFile& operator=(const BinFile&) = delete;

    bool Open(const std::string& path, Mode mode);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    // Current length in bytes; -1 when not open.
    int64_t Size() const;
    // True only when the position lands exactly at `pos` inside 0..Size().
    bool Seek(int64_t pos);
    int64_t Tell() const;
    // True when all `n` bytes came (or went).
    bool Read(void* out, std::size_t n);
    bool Write(const void* in, std::size_t n);
    bool Skip(int64_t n) { return Seek(Tell() + n); }
    bool Truncate(int64_t length);
    bool Sync();
    // Exclusive advisory lock (flock) held until Close.
    bool LockExclusive();

private:
    int m_fd = -1;
};

// Reads a whole file of at most `maxBytes` bytes; false when it cannot.
bool ReadWholeFile(const std::string& path, std::string* out, std::size_t maxBytes = 64u << 20);

inline int16_t GetI16(const void* p) {
    const auto* b = static_cast<const unsigned char*>(p);
    return static_cast<int16_t>(b[0] | (b[1] << 8));
}
inline uint16_t GetU16(const void* p) { return static_cast<uint16_t>(GetI16(p)); }
inline int32_t GetI32(const void* p) {
    const auto* b = static_cast<const unsigned char*>(p);
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
}
inline uint32_t GetU32(const void* p) { return static_cast<uint32_t>(GetI32(p)); }
inline float GetF32(const void* p) {
    const uint32_t u = GetU32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
inline void PutI16(void* p, int v) {
    auto* b = static_cast<unsigned char*>(p);
    b[0] = static_cast<unsigned char>(v);
    b[1] = static_cast<unsigned char>(v >> 8);
}
inline void PutI32(void* p, int32_t v) {
    auto* b = static_cast<unsigned char*>(p);
    const auto u = static_cast<uint32_t>(v);
    b[0] = static_cast<unsigned char>(u);
    b[1] = static_cast<unsigned char>(u >> 8);
    b[2] = static_cast<unsigned char>(u >> 16);
    b[3] = static_cast<unsigned char>(u >> 24);
}
inline void PutF32(void* p, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    PutI32(p, static_cast<int32_t>(u));
}

// The lines of a text, split at LF with a CR before it removed.
std::vector<std::string> SplitLines(const std::string& text);

// Text of a fixed-width field: up to the first zero byte or the width, with
// trailing white space removed.
std::string FieldText(const void* p, std::size_t width);
// Trailing blanks, tabs, CR and LF removed.
std::string TrimRight(std::string text);
// Both ends.
std::string Trim(const std::string& text);
// ASCII case folding and comparison.
std::string ToUpper(std::string text);
bool EqualNoCase(const std::string& a, const std::string& b);

} // namespace pv::data
