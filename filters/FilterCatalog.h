#pragma once
// What the filters need of the server's filter catalogue: whether it is
// loaded, loading it, the size of a server-numbered bitset, the server filter
// id of a local condition number, the per-security condition bits, and the
// conditions of a saved filter ("filter_view_detail"). The server session
// provides one; without one the catalogue counts as not loaded, bitsets take
// the smallest size (64 bytes) and no local condition maps.
#include <memory>
#include <string>

class CResultSet;

class IFilterCatalog {
public:
    virtual ~IFilterCatalog() = default;
    virtual bool IsLoaded() const = 0;
    virtual void Load() = 0;
    virtual int GetBitsetBytes() const = 0;
    // 0 when no catalogue entry has this old number.
    virtual int GetServerFilterId(int localNumber) const = 0;
    // The server's condition bits of one security (null: none known).
    virtual const unsigned char* GetSecurityBits(const std::string& symbol) const = 0;
    // The reply of "filter_view_detail(<id>)", or null.
    virtual std::unique_ptr<CResultSet> ViewDetail(int filterId) = 0;
};

// The catalogue the filters use (null: none).
extern IFilterCatalog* g_pFilterCatalog;

// The bitset size without a catalogue.
constexpr int kDefaultServerBitsetBytes = 64;
int FilterBitsetBytes();
