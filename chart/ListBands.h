#pragma once
// The list and filter membership bands of one security: one band per list or
// filter it belonged to, each with its membership periods. The chart shades
// them behind the price and the chart view draws their rows.
#include "lists/BandSet.h"
#include "platform/gfx/GdiTypes.h"

#include <memory>
#include <string>
#include <vector>

class CKestroChart;
class CKestroServer;

// One membership period.
struct CBandItem {
    int dateOn = 0;     // YYYYMMDD
    int dateOff = 0;    // YYYYMMDD; 0 or less while still open
    std::string caption;
    std::string tip;
    int shade = 1;
    int highlight = 0;
};

class CBandInfo {
public:
    pv::gfx::COLORREF m_color = 0;
    long m_key = 0;       // list or filter id
    int m_row = 0;
    int m_sticky = 1;     // 1 unless the server's sticky column is "n"
    int m_visible = 1;
    int m_stopLoss = 0;
    float m_stopLossPct = 0;
    std::string m_name;
    std::vector<CBandItem> m_items;
    const CBandItem* GetItem(int i) const {
        return i >= 0 && i < GetItemCount() ? &m_items[static_cast<size_t>(i)] : nullptr;
    }
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
};

class CListBands {
public:
    int GetCount() const { return static_cast<int>(m_bands.size()); }
    CBandInfo* GetBand(int i) { return i >= 0 && i < GetCount() ? m_bands[static_cast<size_t>(i)].get() : nullptr; }
    const CBandInfo* GetBand(int i) const {
        return i >= 0 && i < GetCount() ? m_bands[static_cast<size_t>(i)].get() : nullptr;
    }
    // Loads the security's list bands from the server (the rules of
    // lists/BandSet.h: bands seen before keep their rows and are filled
    // again); returns the number of bands.
    int LoadListBands(const std::string& symbol, CKestroChart* chart);
    // Shows a filter's band, asking the server only the first time.
    void ShowFilterBand(const std::string& symbol, CKestroChart* chart, int filterId, pv::gfx::COLORREF colour);
    void RemoveAll() {
        m_bands.clear();
        m_core.RemoveAll();
        m_rowCount = 0;
    }
    void ClearItems() {
        for (auto& b : m_bands) b->m_items.clear();
        m_core.ClearItems();
    }
    void HideBand(long listId) {
        m_core.HideBand(static_cast<int>(listId));
        Sync();
    }
    CBandInfo* Add() {
        m_bands.push_back(std::make_unique<CBandInfo>());
        return m_bands.back().get();
    }

    int m_rowCount = 0;
    int m_rowHeight = 0;
    int m_barHeight = 0;

private:
    // The drawn bands again from the core's.
    void Sync();
    static BAND_SECURITY SecurityOf(const std::string& symbol, CKestroChart* chart);
    std::vector<std::unique_ptr<CBandInfo>> m_bands;
    CBandSet m_core;
};
