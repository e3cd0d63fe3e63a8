/*
 * Turns numbers, strings, counts and object graphs into little-endian bytes and back. On the
 * writing side wide values are split into halves down to WriteU8, while on the reading side every
 * read goes through Take, which holds the one bounds check and sets the sticky failure flag. The
 * object writer and reader sit on top and number classes and objects from one shared counter. Both
 * sides must take those numbers in the same order, so data has to be read in exactly the sequence
 * it was written.
 */
#include "platform/base/Archive.h"

#include <cstring>
#include <type_traits>

namespace pv {

namespace {

constexpr std::uint16_t kNullTag = 0;
constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kClassTag = 0x8000;
constexpr std::uint16_t kBigObjectTag = 0x7FFF;
constexpr std::uint32_t kBigClassTag = 0x80000000u;
// The writer cuts names to 63 characters and the reader fails on a length of 64 or more, so both
// ends depend on this one limit.
constexpr std::size_t kMaxClassName = 64; // names are shorter than this

// Builds the value by shifts, so the host's byte order does not matter: bytes 34 12 give 0x1234.
// The inner cast widens the byte before the shift; without it a 64-bit value would shift an int by
// 32 or more, which is undefined.
template <typename T> T FromLittleEndian(const unsigned char* p) {
    T v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<T>(static_cast<T>(p[i]) << (8 * i));
    return v;
}

} // namespace

// ---- ArchiveWriter ----------------------------------------------------------

void ArchiveWriter::WriteU8(std::uint8_t v) { m_out->push_back(static_cast<char>(v)); }

// Low byte first: 0x1234 goes out as 34 12. The 32- and 64-bit writers keep the same order by
// sending their low half first.
void ArchiveWriter::WriteU16(std::uint16_t v) {
    WriteU8(static_cast<std::uint8_t>(v));
    WriteU8(static_cast<std::uint8_t>(v >> 8));
}

void ArchiveWriter::WriteU32(std::uint32_t v) {
    WriteU16(static_cast<std::uint16_t>(v));
    WriteU16(static_cast<std::uint16_t>(v >> 16));
}

void ArchiveWriter::WriteU64(std::uint64_t v) {
    WriteU32(static_cast<std::uint32_t>(v));
    WriteU32(static_cast<std::uint32_t>(v >> 32));
}

void ArchiveWriter::WriteFloat(float v) {
    std::uint32_t bits;
    static_assert(sizeof bits == sizeof v);
    // Copies the bit pattern rather than converting the number, so the reader gets back exactly
    // the same float.
    std::memcpy(&bits, &v, sizeof bits);
    WriteU32(bits);
}

void ArchiveWriter::WriteDouble(double v) {
    std::uint64_t bits;
    static_assert(sizeof bits == sizeof v);
    std::memcpy(&bits, &v, sizeof bits);
    WriteU64(bits);
}

void ArchiveWriter::WriteString(std::string_view s) {
    const std::size_t n = s.size();
    // 255 is the escape byte, so one byte carries at most 254; a length of 300 goes out as FF 2C
    // 01. Length 0xFFFE must take the 32-bit form, because ReadString rejects that value in the
    // 16-bit slot.
    if (n < 0xFF) {
        WriteU8(static_cast<std::uint8_t>(n));
    } else if (n < 0xFFFE) {
        WriteU8(0xFF);
        WriteU16(static_cast<std::uint16_t>(n));
    } else {
        WriteU8(0xFF);
        WriteU16(0xFFFF);
        WriteU32(static_cast<std::uint32_t>(n));
    }
    WriteBytes(s.data(), n);
}

void ArchiveWriter::WriteCount(std::uint32_t n) {
    // 0xFFFF is the escape, so a count of exactly 65535 already needs the long form: FF FF, then
    // FF FF 00 00.
    if (n < 0xFFFF) {
        WriteU16(static_cast<std::uint16_t>(n));
    } else {
        WriteU16(0xFFFF);
        WriteU32(n);
    }
}

void ArchiveWriter::WriteBytes(const void* data, std::size_t size) {
    if (size)
        m_out->append(static_cast<const char*>(data), size);
}

// ---- ArchiveReader ----------------------------------------------------------

bool ArchiveReader::Take(std::size_t size, const unsigned char*& p) {
    // Compares with the bytes left instead of adding size to m_pos, since that sum could wrap for
    // a huge size. The subtraction cannot wrap because m_pos never passes m_size. After one
    // failure even a zero-size read is refused.
    if (m_failed || size > m_size - m_pos) {
        m_failed = true;
        return false;
    }
    p = m_data + m_pos;
    m_pos += size;
    return true;
}

// Generates the integer readers. The value is assembled in the unsigned twin of the type, so no
// shift touches a sign bit, and then cast back: FF FF read as 16 bits signed is -1. A failed read
// stores 0.
#define PV_READ_INT(Name, Type)                                                                    \
    bool ArchiveReader::Name(Type& v) {                                                            \
        const unsigned char* p = nullptr;                                                          \
        if (!Take(sizeof(Type), p)) {                                                              \
            v = 0;                                                                                 \
            return false;                                                                          \
        }                                                                                          \
        using U = std::make_unsigned_t<Type>;                                                      \
        v = static_cast<Type>(FromLittleEndian<U>(p));                                             \
        return true;                                                                               \
    }

PV_READ_INT(ReadU8, std::uint8_t)
PV_READ_INT(ReadI8, std::int8_t)
PV_READ_INT(ReadU16, std::uint16_t)
PV_READ_INT(ReadI16, std::int16_t)
PV_READ_INT(ReadU32, std::uint32_t)
PV_READ_INT(ReadI32, std::int32_t)
PV_READ_INT(ReadU64, std::uint64_t)
PV_READ_INT(ReadI64, std::int64_t)

#undef PV_READ_INT

bool ArchiveReader::ReadFloat(float& v) {
    // ReadU32 leaves bits at zero on failure, so the copy below then yields 0.0 and needs no check
    // of its own.
    std::uint32_t bits = 0;
    bool ok = ReadU32(bits);
    std::memcpy(&v, &bits, sizeof v);
    return ok;
}

bool ArchiveReader::ReadDouble(double& v) {
    std::uint64_t bits = 0;
    bool ok = ReadU64(bits);
    std::memcpy(&v, &bits, sizeof v);
    return ok;
}

bool ArchiveReader::ReadBool(bool& v) {
    std::int32_t i = 0;
    bool ok = ReadI32(i);
    v = i != 0;
    return ok;
}

bool ArchiveReader::ReadString(std::string& s) {
    s.clear();
    // The length prefix may be consumed before the body turns out too long, so each later failure
    // goes back to this position.
    const std::size_t start = m_pos;
    std::uint8_t b = 0;
    if (!ReadU8(b))
        return false;
    std::uint32_t n = b;
    if (b == 0xFF) {
        std::uint16_t w = 0;
        if (!ReadU16(w))
            return m_pos = start, false;
        n = w;
        // Reading this value succeeded, so Take has not set the failure flag and it must be set
        // here.
        if (w == 0xFFFE) {
            m_pos = start;
            m_failed = true;
            return false;
        }
        if (w == 0xFFFF && !ReadU32(n))
            return m_pos = start, false;
    }
    // The length comes from the data, but Take checks it against the bytes left before anything is
    // allocated for it.
    if (!ReadBytes(s, n)) {
        m_pos = start;
        return false;
    }
    return true;
}

bool ArchiveReader::ReadCount(std::uint32_t& n, std::size_t elementSize) {
    const std::size_t start = m_pos;
    n = 0;
    std::uint16_t w = 0;
    if (!ReadU16(w))
        return false;
    std::uint32_t count = w;
    if (w == 0xFFFF && !ReadU32(count)) {
        m_pos = start;
        return false;
    }
    // Divides instead of multiplying so that a large count cannot overflow the test. With 10 bytes
    // left and 4-byte elements the limit is 2, so a count of 3 fails. An elementSize of 0 switches
    // the test off, and the caller must then bound the count itself.
    if (elementSize > 0 && count > Remaining() / elementSize) {
        m_pos = start;
        m_failed = true;
        return false;
    }
    n = count;
    return true;
}

bool ArchiveReader::ReadBytes(void* out, std::size_t size) {
    const unsigned char* p = nullptr;
    if (!Take(size, p)) {
        // Clears the caller's buffer so a failed read never leaves old contents that look like
        // data. The size test allows a null buffer with size 0.
        if (size)
            std::memset(out, 0, size);
        return false;
    }
    if (size)
        std::memcpy(out, p, size);
    return true;
}

bool ArchiveReader::ReadBytes(std::string& out, std::size_t size) {
    out.clear();
    const unsigned char* p = nullptr;
    if (!Take(size, p))
        return false;
    out.assign(reinterpret_cast<const char*>(p), size);
    return true;
}

bool ArchiveReader::Skip(std::size_t size) {
    const unsigned char* p = nullptr;
    return Take(size, p);
}

// ---- ArchiveObjectWriter ----------------------------------------------------

void ArchiveObjectWriter::WriteIndex(std::uint32_t index, bool isClass) {
    // Class 5 becomes 0x8005 and object 5 becomes 0x0005. Index 0x7FFF can't use the short form:
    // as an object it would equal the escape tag, and as a class 0x8000 | 0x7FFF would equal the
    // new-class tag 0xFFFF.
    if (index < kBigObjectTag) {
        m_out.WriteU16(static_cast<std::uint16_t>(isClass ? (kClassTag | index) : index));
    } else {
        m_out.WriteU16(kBigObjectTag);
        m_out.WriteU32(isClass ? (kBigClassTag | index) : index);
    }
}

void ArchiveObjectWriter::WriteClass(std::string_view name, std::uint16_t schema) {
    // Classes are matched by name alone, so the schema passed with a repeated name is not written.
    for (const auto& [known, index] : m_classes) {
        if (known == name) {
            WriteIndex(index, true);
            return;
        }
    }
    if (name.size() >= kMaxClassName)
        name = name.substr(0, kMaxClassName - 1);
    m_out.WriteU16(kNewClassTag);
    m_out.WriteU16(schema);
    m_out.WriteU16(static_cast<std::uint16_t>(name.size()));
    m_out.WriteBytes(name);
    // The class takes a number from the same counter as objects, mirroring the entry the reader
    // adds in ReadClassBody.
    m_classes.emplace_back(std::string(name), m_count++);
}

void ArchiveObjectWriter::WriteNull() { m_out.WriteU16(kNullTag); }

bool ArchiveObjectWriter::WriteObject(const void* object, std::string_view className,
                                      std::uint16_t schema) {
    if (!object) {
        WriteNull();
        return false;
    }
    // Identity is the address, so objects must stay alive until the whole graph is written;
    // another object reusing a freed address would come out as a reference to the first.
    if (auto it = m_objects.find(object); it != m_objects.end()) {
        WriteIndex(it->second, false);
        return false;
    }
    // Must run before the object takes its number, because a new class takes one too: the first
    // object of a fresh stream gets 2 and its class 1.
    WriteClass(className, schema);
    // Registered before the caller writes the object's data, so a cycle leading back to it becomes
    // a reference instead of endless recursion.
    m_objects.emplace(object, m_count++);
    return true;
}

// ---- ArchiveObjectReader ----------------------------------------------------

bool ArchiveObjectReader::ReadTag(std::uint16_t& wTag, std::uint32_t& obTag) {
    if (!m_in.ReadU16(wTag))
        return false;
    if (wTag == kBigObjectTag)
        return m_in.ReadU32(obTag);
    // Moves the class bit from bit 15 to bit 31, so short and long tags look alike to the callers:
    // 0x8005 becomes 0x80000005. The new-class tag 0xFFFF becomes 0x80007FFF, the same as a long
    // reference to class 0x7FFF, which is why wTag is handed on as well.
    obTag = (static_cast<std::uint32_t>(wTag & kClassTag) << 16) | (wTag & ~kClassTag & 0xFFFFu);
    return true;
}

bool ArchiveObjectReader::ReadClassBody(std::uint16_t wTag, std::uint32_t obTag,
                                        std::size_t& classEntry) {
    // Tested on wTag, since obTag alone cannot tell a new class from a reference to class 0x7FFF.
    if (wTag == kNewClassTag) {
        ArchiveClass cls;
        std::uint16_t length = 0;
        if (!m_in.ReadU16(cls.schema) || !m_in.ReadU16(length))
            return false;
        if (length >= kMaxClassName) {
            m_in.Fail();
            return false;
        }
        if (!m_in.ReadBytes(cls.name, length))
            return false;
        m_classes.push_back(std::move(cls));
        classEntry = m_classes.size() - 1;
        Entry e;
        e.isClass = true;
        e.classEntry = classEntry;
        // Adding this entry gives the class its index; without it every later index in the stream
        // would be off by one.
        m_entries.push_back(e);
        return true;
    }
    const std::uint32_t index = obTag & ~kBigClassTag;
    // The index comes from the data: it must lie in the table and name a class, not the null entry
    // or an object.
    if (index == 0 || index >= m_entries.size() || !m_entries[index].isClass) {
        m_in.Fail();
        return false;
    }
    classEntry = m_entries[index].classEntry;
    return true;
}

bool ArchiveObjectReader::ReadClass(ArchiveClass& cls) {
    std::uint16_t wTag = 0;
    std::uint32_t obTag = 0;
    if (!ReadTag(wTag, obTag))
        return false;
    if (!(obTag & kBigClassTag)) {
        m_in.Fail();
        return false;
    }
    std::size_t classEntry = 0;
    if (!ReadClassBody(wTag, obTag, classEntry))
        return false;
    cls = m_classes[classEntry];
    return true;
}

bool ArchiveObjectReader::ReadObject(Tag& tag) {
    tag = Tag{};
    std::uint16_t wTag = 0;
    std::uint32_t obTag = 0;
    if (!ReadTag(wTag, obTag))
        return false;
    if (!(obTag & kBigClassTag)) {
        if (obTag == 0)
            return true; // null object
        // A reference may only point to an object already numbered; an index that belongs to a
        // class fails the stream.
        if (obTag >= m_entries.size() || m_entries[obTag].isClass) {
            m_in.Fail();
            return false;
        }
        tag.kind = Kind::Ref;
        tag.index = obTag;
        return true;
    }
    std::size_t classEntry = 0;
    if (!ReadClassBody(wTag, obTag, classEntry))
        return false;
    tag.kind = Kind::New;
    // Taken after ReadClassBody, which may have added a class entry and so moved the next free
    // index.
    tag.index = static_cast<std::uint32_t>(m_entries.size());
    tag.cls = &m_classes[classEntry];
    // Reserves the slot before the caller reads the object's data, so nested objects get later
    // indexes. The caller should call SetObject before reading members that may refer back, or
    // Object gives nullptr for them.
    m_entries.push_back(Entry{});
    return true;
}

void ArchiveObjectReader::SetObject(std::uint32_t index, void* object) {
    // An index out of range or one naming a class is ignored. The table holds bare pointers and
    // never deletes them.
    if (index < m_entries.size() && !m_entries[index].isClass)
        m_entries[index].object = object;
}

void* ArchiveObjectReader::Object(std::uint32_t index) const {
    if (index < m_entries.size() && !m_entries[index].isClass)
        return m_entries[index].object;
    return nullptr;
}

} // namespace pv
