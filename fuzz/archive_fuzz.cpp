// Archive streams: the bounded reader and the object-graph tags. The input's
// bytes serve as both the read plan (every read names the next operation)
// and the data, so every read form meets every byte pattern. The same bytes
// are also a document's archive form (CKestroDoc::Serialize): what it reads
// writes out, reads back the same and writes the same bytes again.
#include "platform/base/Archive.h"
#include "platform/base/KestroDoc.h"

#include <cstdint>
#include <string>

namespace {

struct PlainDoc : CKestroDoc {
    bool LoadFile(const std::string&) override { return false; }
    bool SaveFile(const std::string&) override { return false; }
    void ResetContents() override {}
};

std::string Written(PlainDoc& doc) {
    pv::ArchiveWriter out;
    doc.Serialize(out);
    return out.Take();
}

void DocumentRoundTrip(const std::uint8_t* data, std::size_t size) {
    PlainDoc doc;
    pv::ArchiveReader in(data, size);
    doc.Serialize(in);
    if (!in.Ok()) return;
    const std::string once = Written(doc);
    PlainDoc again;
    pv::ArchiveReader back(once);
    again.Serialize(back);
    if (!back.Ok() || !back.AtEnd() || again.m_path != doc.m_path || again.m_title != doc.m_title ||
        again.m_docId != doc.m_docId || Written(again) != once)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DocumentRoundTrip(data, size);
    pv::ArchiveReader in(data, size);
    pv::ArchiveObjectReader objects(in);
    int refs = 0;
    for (int step = 0; step < 4096 && in.Ok() && !in.AtEnd(); ++step) {
        std::uint8_t op = 0;
        if (!in.ReadU8(op)) break;
        switch (op % 12) {
        case 0: { std::uint16_t v; in.ReadU16(v); break; }
        case 1: { std::uint32_t v; in.ReadU32(v); break; }
        case 2: { std::int64_t v; in.ReadI64(v); break; }
        case 3: { double v; in.ReadDouble(v); break; }
        case 4: { std::string s; in.ReadString(s); break; }
        case 5: {
            std::uint32_t n = 0;
            if (in.ReadCount(n, 4)) {
                // A count read with an element size fits the bytes left.
                std::string bytes;
                if (!in.ReadBytes(bytes, static_cast<std::size_t>(n) * 4)) __builtin_trap();
            }
            break;
        }
        case 6: { std::uint32_t n; in.ReadCount(n); break; }
        case 7: {
            pv::ArchiveClass cls;
            objects.ReadClass(cls);
            break;
        }
        case 8: {
            pv::ArchiveObjectReader::Tag tag;
            if (objects.ReadObject(tag) && tag.kind == pv::ArchiveObjectReader::Kind::New)
                objects.SetObject(tag.index, &refs);
            else if (in.Ok() && tag.kind == pv::ArchiveObjectReader::Kind::Ref)
                (void)objects.Object(tag.index);
            break;
        }
        case 9: { bool b; in.ReadBool(b); break; }
        case 10: { float f; in.ReadFloat(f); break; }
        default: in.Skip(op / 12); break;
        }
    }
    return 0;
}
