/*
 * Keeps a filter's conditions as pairs of bitsets, one bit for "selected" and one for "state", in
 * a local and a server numbering. LoadFile reads the local pair from disk and copies it into the
 * server pair through the catalogue's id mapping; LoadFromServer fills only the server pair, from
 * a reply. SaveFile writes only the local pair. The server pair has no room until AllocServerBits
 * has run, and its size comes from the shared g_pFilterCatalog, which may be null.
 */
#include "filters/LocalFilter.h"

#include "filters/FilterCatalog.h"
#include "platform/base/FileIO.h"
#include "platform/base/FileNames.h"
#include "server/ResultSet.h"
#include "store/BitSet.h"
#include "store/DataFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

IFilterCatalog* g_pFilterCatalog = nullptr;

int FilterBitsetBytes() {
    return g_pFilterCatalog ? g_pFilterCatalog->GetBitsetBytes() : kDefaultServerBitsetBytes;
}

namespace {
bool CatalogLoaded() { return g_pFilterCatalog && g_pFilterCatalog->IsLoaded(); }
} // namespace

// Only the local bitsets get their size here. Until AllocServerBits runs, the server getters
// return 0 and the server setters do nothing.
CLocalFilter::CLocalFilter()
    : m_localSelected(kLocalBitsetBytes, 0), m_localState(kLocalBitsetBytes, 0) {}

// The copy constructor also goes through this operator, so a new member must be added here or both
// kinds of copy lose it.
CLocalFilter& CLocalFilter::operator=(const CLocalFilter& other) {
    if (this == &other) return *this;
    CKestroDoc::operator=(other);
    m_serverId = other.m_serverId;
    m_passAll = other.m_passAll;
    m_access = other.m_access;
    m_type = other.m_type;
    m_name = other.m_name;
    m_readOnly = other.m_readOnly;
    m_localBitsetSize = other.m_localBitsetSize;
    m_localSelected = other.m_localSelected;
    m_localState = other.m_localState;
    m_serverBitsetSize = other.m_serverBitsetSize;
    m_serverSelected = other.m_serverSelected;
    m_serverState = other.m_serverState;
    return *this;
}

void CLocalFilter::ZeroAll() {
    std::fill(m_localSelected.begin(), m_localSelected.end(), 0);
    std::fill(m_localState.begin(), m_localState.end(), 0);
    std::fill(m_serverSelected.begin(), m_serverSelected.end(), 0);
    std::fill(m_serverState.begin(), m_serverState.end(), 0);
}

// Clear empties the title, so the default title has to be set after it.
void CLocalFilter::ResetContents() {
    Clear();
    m_title = kUntitled;
}

// Zeroes the bits but keeps the bitsets' sizes, so a cleared filter can take server bits at once
// without a new allocation.
void CLocalFilter::Clear() {
    m_title.clear();
    m_path.clear();
    m_name.clear();
    m_passAll = 1;
    m_modified = false;
    ZeroAll();
    m_serverId = 0;
    m_access = 0;
    m_type = 0;
    m_readOnly = false;
}

// Also wipes server bits already set, since assign refills both vectors with zeros.
bool CLocalFilter::AllocServerBits() {
    m_serverBitsetSize = FilterBitsetBytes();
    m_serverSelected.assign(static_cast<std::size_t>(m_serverBitsetSize), 0);
    m_serverState.assign(static_cast<std::size_t>(m_serverBitsetSize), 0);
    return true;
}

int CLocalFilter::GetSelectedBit(int id) const {
    // The size field and the vector are separate public members, so the id must fit both. Negative
    // ids are refused before the cast to an unsigned type would make them huge.
    if (id < 0 || id >= m_serverBitsetSize * 8 || m_serverSelected.size() * 8 <= static_cast<std::size_t>(id))
        return 0;
    return TestBit(m_serverSelected.data(), id);
}

int CLocalFilter::GetStateBit(int id) const {
    if (id < 0 || id >= m_serverBitsetSize * 8 || m_serverState.size() * 8 <= static_cast<std::size_t>(id)) return 0;
    return TestBit(m_serverState.data(), id);
}

void CLocalFilter::SetSelectedBit(int id, int on) {
    if (id < 0 || id >= m_serverBitsetSize * 8 || m_serverSelected.size() * 8 <= static_cast<std::size_t>(id)) return;
    SetBit(m_serverSelected.data(), id, on);
}

void CLocalFilter::SetStateBit(int id, int on) {
    if (id < 0 || id >= m_serverBitsetSize * 8 || m_serverState.size() * 8 <= static_cast<std::size_t>(id)) return;
    SetBit(m_serverState.data(), id, on);
}

// Changes the local numbering only; the server bits follow the local ones just in LoadFile.
void CLocalFilter::SetLocalSelectedBit(int condition, int on) {
    if (condition >= 0 && condition < static_cast<int>(m_localSelected.size()) * 8)
        SetBit(m_localSelected.data(), condition, on);
}

void CLocalFilter::SetLocalStateBit(int condition, int on) {
    if (condition >= 0 && condition < static_cast<int>(m_localState.size()) * 8)
        SetBit(m_localState.data(), condition, on);
}

bool CLocalFilter::LoadFile(const std::string& asked) {
    const std::string path = pv::FindFileAnyCase(asked);
    pv::data::BinFile f;
    if (!f.Open(path, pv::data::BinFile::kRead)) return false;
    // Cleared once the file is open and set again only after the last read, so a file that ends
    // early leaves the filter without a path. A file that can't be opened changes nothing.
    m_path.clear();
    unsigned char title[kTitleField];
    if (!f.Read(title, sizeof title)) return false;
    // strnlen stops at the field's end, so a title that fills all 81 bytes without a zero is still
    // read within bounds.
    m_title.assign(reinterpret_cast<const char*>(title), strnlen(reinterpret_cast<const char*>(title), sizeof title));
    unsigned char word[2];
    if (!f.Read(word, 2)) return false;
    m_passAll = pv::data::GetI16(word);
    if (!f.Read(word, 2)) return false;
    m_serverId = pv::data::GetI16(word);
    m_localSelected.assign(kLocalBitsetBytes, 0);
    m_localState.assign(kLocalBitsetBytes, 0);
    m_localBitsetSize = kLocalBitsetBytes;
    std::vector<unsigned char> bits(kLocalBitsetBytes);
    if (!f.Read(bits.data(), bits.size())) return false;
    m_localSelected = bits;
    if (!f.Read(bits.data(), bits.size())) return false;
    m_localState = bits;
    f.Close();
    m_path = path;
    m_modified = false;

    if (!CatalogLoaded()) {
        // The catalogue is loaded before the allocation because it supplies the bitset size. If it
        // was loaded already, nothing is allocated here, and the filter uses the server bitsets it
        // has.
        if (g_pFilterCatalog) g_pFilterCatalog->Load();
        AllocServerBits();
    }
    if (m_serverBitsetSize > 0) {
        // Emptied first, because a condition without a server id writes nothing and would leave an
        // old bit standing.
        std::fill(m_serverSelected.begin(), m_serverSelected.end(), 0);
        std::fill(m_serverState.begin(), m_serverState.end(), 0);
        for (int i = 1; i <= kLocalConditions; ++i) {
            const int g = g_pFilterCatalog ? g_pFilterCatalog->GetServerFilterId(i) : 0;
            // If condition 7 maps to server id 300, local bit 7 goes to server bit 300, which
            // needs at least 38 bytes (304 bits).
            if (g > 0 && g < m_serverBitsetSize * 8) {
                SetSelectedBit(g, TestBit(m_localSelected.data(), i));
                SetStateBit(g, TestBit(m_localState.data(), i));
            }
        }
    }
    return true;
}

bool CLocalFilter::SaveFile(const std::string& path) {
    unsigned char out[kFileSize] = {};
    // At most 79 characters go into the zeroed 81-byte field, so a zero always follows the title.
    // The title in memory isn't shortened.
    const std::size_t n = std::min<std::size_t>(m_title.size(), kMaxTitle);
    std::memcpy(out, m_title.data(), n);
    pv::data::PutI16(out + 81, m_passAll);
    pv::data::PutI16(out + 83, m_serverId);
    for (int i = 0; i < kLocalBitsetBytes; ++i) {
        // Offsets follow from the field sizes: 81 + 2 + 2 = 85, then 85 + 24 = 109, and 109 + 24 =
        // 133, the file size. A bitset shorter than 24 bytes is filled up with zeros.
        out[85 + i] = i < static_cast<int>(m_localSelected.size()) ? m_localSelected[static_cast<std::size_t>(i)] : 0;
        out[109 + i] = i < static_cast<int>(m_localState.size()) ? m_localState[static_cast<std::size_t>(i)] : 0;
    }
    // Path and modified flag change only after the write succeeds, so a failed save leaves the
    // document marked as it was.
    if (!pv::SaveFileAtomic(path, std::string_view(reinterpret_cast<const char*>(out), sizeof out))) return false;
    m_path = path;
    m_modified = false;
    return true;
}

bool CLocalFilter::LoadFromServer(int filterId, const char* name, const char* title) {
    if (!CatalogLoaded()) {
        if (g_pFilterCatalog) g_pFilterCatalog->Load();
        AllocServerBits();
    }
    // Clear resets the id, name and title, so it must run before they are set. They stay set even
    // when the function returns false below.
    Clear();
    m_serverId = filterId;
    if (name) m_name = name;
    if (title) m_title = title;
    if (m_serverBitsetSize < 1 || !g_pFilterCatalog) return false;
    std::unique_ptr<CResultSet> rs = g_pFilterCatalog->ViewDetail(filterId);
    if (!rs) return false;
    // Only the rows the reply holds (its announced count may be far more).
    for (int r = 0; r < rs->GetStoredRowCount(); ++r) {
        int id = 0;
        if (!rs->GetIntField(r, "filter_id", &id)) continue;
        if (id <= 0 || id >= m_serverBitsetSize * 8) continue;
        SetSelectedBit(id, 1);
        // The state bit is inverted: 1 means required false. Any reply other than "n", even a
        // blank one, makes the condition required true.
        SetStateBit(id, strcasecmp(rs->GetField(r, "filter_state").c_str(), "n") == 0);
    }
    return rs->GetStoredRowCount() > 0;
}
