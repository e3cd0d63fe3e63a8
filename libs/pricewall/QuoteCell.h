#pragma once
// The content of a quote monitor's grid: one cell (a symbol with the values of
// its last quote, or a text label), the cells of one column list with its
// layout and sort mode, and the matrix of a monitor's lists. No toolkit.
#include "quotes/QuoteRecords.h"

#include <string>
#include <vector>

class CAlarmInfo;
class CQuoteCellList;

// Sort modes of a list (the Sort By menu, command 32792 + mode).
enum QuoteSortMode : int {
    kSortSymbol = 0,
    kSortPrice = 1,
    kSortVolume = 2,
    kSortPctGainers = 3,
    kSortChgGainers = 4,
    kSortPctLosers = 5,
    kSortChgLosers = 6,
    kSortMktCap = 7,
    kSortEntered = 8,
    kSortPctAvgVol = 9,
};

class CQuoteCell {
public:
    CQuoteCell() = default;
    explicit CQuoteCell(std::string text) : m_strSymbol(std::move(text)) {}
    CQuoteCell(const CQuoteCell&) = delete;
    CQuoteCell& operator=(const CQuoteCell&) = delete;

    bool IsLabel() const { return m_nKind == 1; }
    // Clears the derived values of the last update.
    void ClearDerived();
    // Sets the derived values from a quote (bid and ask only when asked).
    void SetDerived(const RTQUOTE& q, bool bidAsk);

    int m_nKind = 0;              // 0 symbol cell, 1 text label
    std::string m_strSymbol;      // upper-case symbol, or the label text
    RTQUOTE* m_pQuote = nullptr;  // the hub's record; never freed here
    CQuoteCell* m_pNext = nullptr;
    int m_nReserved1 = -1;
    int m_nReserved2 = -1;
    int m_nCol = 0;
    int m_nEntryIndex = -1;
    int m_nSlot = -1;
    int m_nSortIndex = -1;
    int m_nBlink = 0;
    float m_fPctChange = 0;
    float m_fChange = 0;
    float m_fCumVolume = 0;
    float m_fLast = 0;
    float m_fMktCap = 0;
    float m_fPctAvgVol = 0;
    float m_fBid = 0;
    float m_fAsk = 0;
    CAlarmInfo* m_pAlarm = nullptr;
    CQuoteCellList* m_pList = nullptr;
};

// Percent change of a quote: 0 when the previous close is not above 0.0001.
float QuotePctChange(const RTQUOTE& q);
// Cumulative volume as percent of the average: 0 when the average is not above 0.1.
float QuotePctAvgVol(const RTQUOTE& q);

// Three-way compare of two cells by the left cell's list's sort mode:
// -1 when a goes first, 1 when b goes first, 0 when equal or unsorted.
int CompareQuoteCells(const CQuoteCell* a, const CQuoteCell* b);

class CQuoteCellList {
public:
    CQuoteCellList() = default;
    ~CQuoteCellList();
    CQuoteCellList(const CQuoteCellList&) = delete;
    CQuoteCellList& operator=(const CQuoteCellList&) = delete;

    enum class View { Entered, Sorted, Slots };

    int Append(CQuoteCell* cell);
    void Place(int slot, CQuoteCell* cell);
    void Remove(CQuoteCell* cell);
    void Clear();
    int ViewCount() const { return static_cast<int>(ViewArray().size()); }
    CQuoteCell* ViewItem(int i) const;
    const std::vector<CQuoteCell*>& ViewArray() const;
    void Sort();
    void SetSortMode(int mode);
    void SetLayout(int type);
    int FixedRows() const;
    int FixedCols();
    bool Bubble(int sortIndex, int& first, int& last);

    bool m_bFromFile = false;
    int m_nReserved = 0;
    std::string m_strListFile;
    std::string m_strHeading;
    bool m_bReloadIfAltered = true;
    bool m_bSaveListChanges = false;
    std::vector<CQuoteCell*> m_entered;  // owned
    std::vector<CQuoteCell*> m_labels;   // owned
    std::vector<CQuoteCell*> m_sorted;
    std::vector<CQuoteCell*> m_slots;
    View m_view = View::Entered;
    bool m_bFixed = false;
    int m_nSortMode = kSortEntered;
    int m_nFixedCols = 10;
    int m_nFixedRows = 60;
    int m_nReserved2 = 0;
};

class CQuoteCellMatrix {
public:
    CQuoteCellMatrix();
    ~CQuoteCellMatrix();
    CQuoteCellMatrix(const CQuoteCellMatrix&) = delete;
    CQuoteCellMatrix& operator=(const CQuoteCellMatrix&) = delete;
    // Takes the other matrix's lists (the other keeps one empty list).
    void Swap(CQuoteCellMatrix& other);

    CQuoteCellList* List(int i) const;
    int ListCount() const { return static_cast<int>(m_lists.size()); }
    int TotalCount() const;
    int MaxRows() const;
    int ColCount() const;
    int IsFixed(int i) const;
    int SortMode(int i) const;
    int IsFromFile(int i) const;
    void SetLayout(int type, int i);
    CQuoteCell* CellAt(int flat) const;
    CQuoteCell* CellAt(int row, int i) const;
    void Place(int col, int row, CQuoteCell* cell);
    void Place(int flat, CQuoteCell* cell);
    int Append(CQuoteCell* cell, int col);
    void Clear(int col);
    int PositionOf(const CQuoteCell* cell) const;
    void SetSortMode(int mode, int col);
    bool SortList(int col);
    void SortAll();
    CQuoteCellList* Replace(CQuoteCell* cell, int& first, int& last);
    std::string Heading(int i, bool withDefault) const;
    void SetHeading(int i, const std::string& text);
    void RemoveCell(CQuoteCell* cell);
    // Every cell of every list (entered and labels), list by list.
    template <class F>
    void ForEachCell(F&& f) const {
        for (CQuoteCellList* l : m_lists)
            if (l) {
                for (CQuoteCell* c : l->m_entered) f(c);
                for (CQuoteCell* c : l->m_labels) f(c);
            }
    }
    // Symbol and label cells in slot order of every list: what the grid holds.
    template <class F>
    void ForEachSlotCell(F&& f) const {
        for (CQuoteCellList* l : m_lists)
            if (l)
                for (CQuoteCell* c : l->m_slots)
                    if (c) f(c);
    }

    std::vector<CQuoteCellList*> m_lists;  // owned; null for a missing list
    bool m_bSeparate = false;

private:
    CQuoteCellList* Ensure(int i);
};
