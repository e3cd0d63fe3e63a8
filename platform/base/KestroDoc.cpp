/*
 * Stores a document's path, title and id in one fixed order, and derives file name, title and
 * folder from the path.
 */
#include "platform/base/KestroDoc.h"

#include "platform/base/Paths.h"

void CKestroDoc::Serialize(pv::ArchiveWriter& ar) {
    ar.WriteString(m_path);
    ar.WriteString(m_title);
    ar.WriteI32(m_docId);
}

void CKestroDoc::Serialize(pv::ArchiveReader& ar) {
    // Reads into locals first, so a load that runs out of data leaves the members unchanged.
    std::string path;
    std::string title;
    std::int32_t docId = 0;
    if (ar.ReadString(path) && ar.ReadString(title) && ar.ReadI32(docId)) {
        m_path = std::move(path);
        m_title = std::move(title);
        m_docId = docId;
    }
}

std::string CKestroDoc::GetFileName() const { return std::string(pv::FileNamePart(m_path)); }

std::string CKestroDoc::GetTitle() const {
    if (!m_titleFromFileName)
        return m_title;
    std::string name = GetFileName();
    // Only the last dot counts: "day.v2.txt" gives "day.v2", and ".txt" gives an empty name.
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return pv::FileNameText(name);
}

std::string CKestroDoc::GetFolder() const {
    std::string_view folder = pv::FolderPart(m_path);
    return folder.empty() ? m_path : std::string(folder);
}
