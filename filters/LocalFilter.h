#pragma once
// The local condition filter: conditions required true or false, with a pass
// mode, in the local numbering of the condition files (".flt" documents) and
// in the server's numbering (the active filter of the server's work filter).
//
// The ".flt" file is 133 bytes, little-endian: title (81 bytes, zero-ended,
// at most 79 characters written), pass-all flag (16 bits), server filter id
// (16 bits), local selected bitset (24 bytes), local state bitset (24 bytes).
#include "platform/base/KestroDoc.h"

#include <cstdint>
#include <string>
#include <vector>

class CLocalFilter : public CKestroDoc {
public:
    static constexpr int kLocalBitsetBytes = 24;
    static constexpr int kFileSize = 133;
    static constexpr int kTitleField = 81;
    static constexpr int kMaxTitle = 79;
    static constexpr int kLocalConditions = 191;

    CLocalFilter();
    CLocalFilter(const CLocalFilter& other) : CKestroDoc() { *this = other; }
    CLocalFilter& operator=(const CLocalFilter& other);
    ~CLocalFilter() override = default;

    bool LoadFile(const std::string& path) override;
    bool SaveFile(const std::string& path) override;
    void ResetContents() override;
    // As ResetContents with an empty title.
    void Clear();
    bool LoadFromServer(int filterId, const char* name, const char* title);
    bool AllocServerBits();
    int GetSelectedBit(int filterId) const;
    int GetStateBit(int filterId) const;
    void SetSelectedBit(int filterId, int on);
    void SetStateBit(int filterId, int on);
    // The local bitsets (condition numbers 1 to 191).
    void SetLocalSelectedBit(int condition, int on);
    void SetLocalStateBit(int condition, int on);

    int16_t m_passAll = 1;        // 1 Pass All, 0 Pass Any
    int32_t m_serverId = 0;       // 32 bits: saved filters are numbered past 65,535
    int m_localBitsetSize = kLocalBitsetBytes;
    std::vector<unsigned char> m_localSelected;
    std::vector<unsigned char> m_localState;
    int m_serverBitsetSize = 0;
    std::vector<unsigned char> m_serverSelected;
    std::vector<unsigned char> m_serverState;
    std::string m_name;
    int m_access = 0;
    int m_type = 0;
    bool m_readOnly = false;

private:
    void ZeroAll();
};
