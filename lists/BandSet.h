#pragma once
// List-membership bands of one security: one band per stock list or filter
// the security belonged to, one period per membership, each with a tip text
// that says when the security entered and left and how its close moved.
//
// The data comes from "view_list_history_by_security" (lists) and
// "view_filter_history_by_security" (filters), built with CallBuilder; the
// closes come from the chart's security record through BAND_PRICES.
// Bands accumulate: loading another security empties the periods but keeps
// every band with its row; only RemoveAll removes bands.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CResultSet;

struct BAND_ITEM {
    int m_dateOn = 0;   // YYYYMMDD, 0 unknown
    int m_dateOff = 0;  // 0 while still a member
    std::string m_text;
    float m_priceOn = 0;
    float m_priceOff = 0;
    bool m_highlight = false;
};

struct BAND_INFO {
    std::string m_name;
    int m_key = 0;
    std::uint32_t m_color = 0x00FFFF00;
    int m_row = 0;
    bool m_sticky = false;
    bool m_visible = true;
    bool m_hasStopLoss = false;
    float m_stopLossPct = 0;
    std::vector<BAND_ITEM> m_items;

    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    const BAND_ITEM* GetItem(int index) const;
};

// What the chart object gives: its symbol, security id (0 or less when
// unknown), the secondary key for fn_security_id (used when above 0), and
// the closes of its record.
struct BAND_SECURITY {
    std::string symbol;
    long securityId = 0;
    int secondaryKey = 0;
    // Bar index of a date (negative when the record has none).
    std::function<int(int date)> barIndexOfDate;
    // Close at a bar index; -1 is the last bar.
    std::function<float(int bar)> closeAt;
};

class CBandSet {
public:
    int m_rowHeight = 10;
    int m_barHeight = 8;
    int m_rowCount = 0;

    // The server reply for a call text (the program's session by default).
    std::function<std::unique_ptr<CResultSet>(const std::string& call)> m_query;

    bool LoadListBands(const BAND_SECURITY& security);
    // Reads a list-history reply (the loading's steps after the call).
    void ReadListHistory(const CResultSet* reply, const BAND_SECURITY& security);
    bool ShowFilterBand(const BAND_SECURITY& security, int filterId, std::uint32_t color);
    void ReadFilterHistory(const CResultSet* reply, int filterId, std::uint32_t color, const BAND_SECURITY& security);
    bool HideBand(int key);
    int LayoutRows();
    BAND_INFO* FindBand(int key);
    BAND_INFO* FindBandByName(std::string_view name);
    int GetBandCount() const { return static_cast<int>(m_bands.size()); }
    BAND_INFO* GetBand(int index);
    void RemoveAll();
    void ClearItems();

    static std::string ListHistoryCall(const BAND_SECURITY& security);
    static std::string FilterHistoryCall(const BAND_SECURITY& security, int filterId);
    // A date cell as YYYYMMDD ("2004-03-15 00:00:00", "2004-03-15", eight digits); 0 otherwise.
    static int ReadBandDate(std::string_view cell);

private:
    std::unique_ptr<CResultSet> Query(const std::string& call);
    std::vector<std::unique_ptr<BAND_INFO>> m_bands;
};
