#pragma once
// Archive streams: the little-endian binary form of the program's document
// and record files. One writer and one bounded reader serve every format.
//
// Strings carry a length prefix: one byte for lengths below 255; 0xFF and a
// 16-bit length below 0xFFFE; 0xFF, 0xFFFF and a 32-bit length. Array counts
// are 16 bits, or 0xFFFF and 32 bits. Object graphs use class and object tags
// (see ArchiveObjectWriter / ArchiveObjectReader below).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pv {

class ArchiveWriter {
public:
    // Writes into a buffer of its own (Data(), Take()).
    ArchiveWriter() : m_out(&m_own) {}
    // Appends to `out`, which must outlive the writer.
    explicit ArchiveWriter(std::string& out) : m_out(&out) {}
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    void WriteU8(std::uint8_t v);
    void WriteI8(std::int8_t v) { WriteU8(static_cast<std::uint8_t>(v)); }
    void WriteU16(std::uint16_t v);
    void WriteI16(std::int16_t v) { WriteU16(static_cast<std::uint16_t>(v)); }
    void WriteU32(std::uint32_t v);
    void WriteI32(std::int32_t v) { WriteU32(static_cast<std::uint32_t>(v)); }
    void WriteU64(std::uint64_t v);
    void WriteI64(std::int64_t v) { WriteU64(static_cast<std::uint64_t>(v)); }
    void WriteFloat(float v);
    void WriteDouble(double v);
    // A 32-bit BOOL: 1 or 0.
    void WriteBool(bool v) { WriteI32(v ? 1 : 0); }
    // Length-prefixed string (bytes as they are; core text is Windows-1252).
    void WriteString(std::string_view s);
    // Array count: 16 bits below 0xFFFF, else 0xFFFF and 32 bits.
    void WriteCount(std::uint32_t n);
    void WriteBytes(const void* data, std::size_t size);
    void WriteBytes(std::string_view bytes) { WriteBytes(bytes.data(), bytes.size()); }

    const std::string& Data() const { return *m_out; }
    std::size_t Size() const { return m_out->size(); }
    // Moves the written bytes out (only meaningful for the own buffer).
    std::string Take() { return std::move(*m_out); }

private:
    std::string m_own;
    std::string* m_out;
};

// Reads from a byte span that must outlive the reader. Every read checks the
// bytes left: a read past the end fails, sets the sticky failure flag, leaves
// the position where it was and gives zero / empty. After a failure every
// further read fails too, so a caller may read a whole record and test Ok()
// once.
class ArchiveReader {
public:
    ArchiveReader(const void* data, std::size_t size)
        : m_data(static_cast<const unsigned char*>(data)), m_size(size) {}
    explicit ArchiveReader(std::string_view data) : ArchiveReader(data.data(), data.size()) {}

    bool ReadU8(std::uint8_t& v);
    bool ReadI8(std::int8_t& v);
    bool ReadU16(std::uint16_t& v);
    bool ReadI16(std::int16_t& v);
    bool ReadU32(std::uint32_t& v);
    bool ReadI32(std::int32_t& v);
    bool ReadU64(std::uint64_t& v);
    bool ReadI64(std::int64_t& v);
    bool ReadFloat(float& v);
    bool ReadDouble(double& v);
    // A 32-bit BOOL: any value but 0 is true.
    bool ReadBool(bool& v);
    // Any of the three length forms; fails when the length is more than the
    // bytes left, or is the 16-bit value 0xFFFE (a wide-character string,
    // which the program's files never hold).
    bool ReadString(std::string& s);
    // Array count in either form. With elementSize > 0 the count must also
    // fit the bytes left (count * elementSize), so that a caller can size a
    // container from it safely; pass the smallest size one element can take.
    bool ReadCount(std::uint32_t& n, std::size_t elementSize = 1);
    bool ReadBytes(void* out, std::size_t size);
    bool ReadBytes(std::string& out, std::size_t size);
    bool Skip(std::size_t size);

    // Value forms for record-style reading: zero after a failure.
    std::uint8_t U8() { std::uint8_t v = 0; ReadU8(v); return v; }
    std::uint16_t U16() { std::uint16_t v = 0; ReadU16(v); return v; }
    std::int16_t I16() { std::int16_t v = 0; ReadI16(v); return v; }
    std::uint32_t U32() { std::uint32_t v = 0; ReadU32(v); return v; }
    std::int32_t I32() { std::int32_t v = 0; ReadI32(v); return v; }
    std::int64_t I64() { std::int64_t v = 0; ReadI64(v); return v; }
    float Float() { float v = 0; ReadFloat(v); return v; }
    double Double() { double v = 0; ReadDouble(v); return v; }
    std::string String() { std::string s; ReadString(s); return s; }

    bool Ok() const { return !m_failed; }
    bool Failed() const { return m_failed; }
    // Marks the stream as failed (a caller found the content invalid).
    void Fail() { m_failed = true; }
    std::size_t Position() const { return m_pos; }
    std::size_t Remaining() const { return m_size - m_pos; }
    bool AtEnd() const { return m_pos == m_size; }

private:
    bool Take(std::size_t size, const unsigned char*& p);

    const unsigned char* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    bool m_failed = false;
};

// Class and object tags of object graphs. Classes and objects share one
// running index that starts at 1 (0 is the null object):
//   0x0000                    null object
//   0xFFFF, schema (16), name length (16), name    a new class, then its object
//   0x8000 | class index      an object of a class seen before
//   object index (< 0x7FFF)   a reference to an object read before
//   0x7FFF, 32 bits           the same for large indexes (class references
//                             carry the bit 0x80000000)
// A class tag alone (no object) uses the first three forms.
struct ArchiveClass {
    std::string name;
    std::uint16_t schema = 0;
};

class ArchiveObjectWriter {
public:
    explicit ArchiveObjectWriter(ArchiveWriter& out) : m_out(out) {}

    // Writes the class tag: name and schema the first time, the class's
    // index afterwards. Class names are at most 63 characters.
    void WriteClass(std::string_view name, std::uint16_t schema);
    void WriteNull();
    // Writes the tag of `object`: the null tag for nullptr, a reference when
    // this object was written before (both false), else its class tag (true:
    // the caller writes the object's own data next).
    bool WriteObject(const void* object, std::string_view className, std::uint16_t schema);

private:
    void WriteIndex(std::uint32_t index, bool isClass);

    ArchiveWriter& m_out;
    std::uint32_t m_count = 1;
    std::vector<std::pair<std::string, std::uint32_t>> m_classes;
    std::unordered_map<const void*, std::uint32_t> m_objects;
};

class ArchiveObjectReader {
public:
    enum class Kind { Null, New, Ref };
    struct Tag {
        Kind kind = Kind::Null;
        // New: the index the new object gets; Ref: the index referred to.
        std::uint32_t index = 0;
        // New: the object's class (valid while the reader lives).
        const ArchiveClass* cls = nullptr;
    };

    explicit ArchiveObjectReader(ArchiveReader& in) : m_in(in) {}

    // Reads a class tag alone. Fails on an object tag or a bad index.
    bool ReadClass(ArchiveClass& cls);
    // Reads an object tag. A reference must name an object read before; a
    // bad index, an unknown class index or a class name of 64 characters or
    // more fails the stream.
    bool ReadObject(Tag& tag);
    // The caller's object for an index (set after reading a New tag), so
    // references can be resolved; nullptr when none was set.
    void SetObject(std::uint32_t index, void* object);
    void* Object(std::uint32_t index) const;

private:
    bool ReadTag(std::uint16_t& wTag, std::uint32_t& obTag);
    bool ReadClassBody(std::uint16_t wTag, std::uint32_t obTag, std::size_t& classEntry);

    struct Entry {
        bool isClass = false;
        std::size_t classEntry = 0; // into m_classes, for classes
        void* object = nullptr;
    };
    ArchiveReader& m_in;
    std::vector<Entry> m_entries{Entry{}}; // index 0: the null object
    std::deque<ArchiveClass> m_classes; // stable addresses for Tag::cls
};

} // namespace pv
