#pragma once
// The common base of the program's own small file documents (chart macro,
// local list, filters, quant settings, report format): one file loaded and
// saved by path, with a title, a server document id and a modified flag.
#include "platform/base/Archive.h"

#include <string>

class CKestroDoc {
public:
    CKestroDoc() = default;
    CKestroDoc(const CKestroDoc&) = default;
    CKestroDoc& operator=(const CKestroDoc&) = default;
    virtual ~CKestroDoc() = default;

    // The title of a document that has none of its own.
    static constexpr const char* kUntitled = "(untitled)";

    // Reads the file into the object; on success the path is remembered and
    // the modified flag cleared.
    virtual bool LoadFile(const std::string& path) = 0;
    // Writes the object to the file; on success the path is remembered and
    // the modified flag cleared.
    virtual bool SaveFile(const std::string& path) = 0;
    // Back to the built-in default: default title, no path, not modified.
    virtual void ResetContents() = 0;

    // Archive form: path, stored title (archive strings), server document id
    // (32 bits). Derived documents replace both with their own forms. A
    // load that runs out of data leaves the reader failed.
    virtual void Serialize(pv::ArchiveWriter& ar);
    virtual void Serialize(pv::ArchiveReader& ar);

    // The path's text after its last separator ('/' or '\\'); the whole path
    // when it holds none.
    std::string GetFileName() const;
    // With the title-from-file-name flag set: the file name cut before its
    // last dot (an empty path gives an empty title); otherwise the stored
    // title.
    std::string GetTitle() const;
    std::string GetPath() const { return m_path; }
    // The path up to and including its last separator; the whole path when
    // it holds none.
    std::string GetFolder() const;
    std::string GetStoredTitle() const { return m_title; }
    // Sets the stored title; the title-from-file-name flag is not changed.
    void SetTitle(const std::string& text) { m_title = text; }

    // Set directly by the derived documents.
    std::string m_path;
    std::string m_title = kUntitled;
    int m_docId = 0;
    bool m_titleFromFileName = true;
    bool m_modified = false;
};
