/*
 * Keeps the grid's quote cells in lists, one per column or a single joined one, and maps between
 * cells and grid positions. Each list holds its cells by entry order, by sort order and by fixed
 * slot, and the current view picks the array that positions refer to. Cells carry their own index
 * into each array, so whatever moves a cell must renumber it. Sort keys are read from live quotes,
 * so a sorted array goes stale as prices change until the list is sorted again or the one changed
 * cell is moved by Replace.
 */
#include "libs/pricewall/QuoteCell.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void CQuoteCell::ClearDerived() {
    m_fPctChange = m_fChange = m_fCumVolume = m_fLast = m_fMktCap = m_fPctAvgVol = m_fBid = m_fAsk = 0;
}

// With bidAsk false the bid and ask from the previous call stay as they were.
void CQuoteCell::SetDerived(const RTQUOTE& q, bool bidAsk) {
    m_fPctChange = QuotePctChange(q);
    m_fChange = q.change;
    m_fCumVolume = q.volume;
    m_fLast = q.last;
    m_fMktCap = q.sharesOutstanding * q.last;
    m_fPctAvgVol = QuotePctAvgVol(q);
    if (bidAsk) {
        m_fBid = q.bid;
        m_fAsk = q.ask;
    }
}

// A previous close at or near zero gives 0 instead of a huge or infinite percentage. A change of 2
// on a previous close of 50 gives 4.
float QuotePctChange(const RTQUOTE& q) {
    return q.previousClose > 0.0001f ? q.change / q.previousClose * 100.0f : 0.0f;
}

float QuotePctAvgVol(const RTQUOTE& q) {
    return q.averageVolume > 0.1f ? q.volume / q.averageVolume * 100.0f : 0.0f;
}

namespace {

// The key of a cell under a sort mode, read from its live quote. A value
// that is not a number counts as 0, so the order stays a strict order.
float SortKey(const CQuoteCell* c, int mode) {
    const RTQUOTE* q = c->m_pQuote;
    // A cell without a quote ranks as if its value were 0, so among percentage gainers it falls
    // between the risers and the fallers.
    if (!q) return 0;
    float v = 0;
    switch (mode) {
    case kSortPrice: v = q->last; break;
    case kSortVolume: v = q->volume; break;
    case kSortPctGainers:
    case kSortPctLosers: v = QuotePctChange(*q); break;
    case kSortChgGainers:
    case kSortChgLosers: v = q->change; break;
    case kSortMktCap: v = q->sharesOutstanding * q->last; break;
    case kSortPctAvgVol: v = QuotePctAvgVol(*q); break;
    default: break;
    }
    return std::isnan(v) ? 0.0f : v;
}

// Rewrites the stored index of the cells from position from onward. After an erase the cells
// before that point have not moved and are skipped.
void Renumber(std::vector<CQuoteCell*>& v, std::size_t from, int CQuoteCell::*index) {
    for (std::size_t i = from; i < v.size(); ++i) v[i]->*index = static_cast<int>(i);
}

} // namespace

// Negative puts a ahead of b. The mode comes from a's list alone, so both cells should belong to
// the same list.
int CompareQuoteCells(const CQuoteCell* a, const CQuoteCell* b) {
    if (!a || !b) return 0;
    const int mode = a->m_pList ? a->m_pList->m_nSortMode : kSortSymbol;
    if (mode == kSortSymbol) {
        const int r = a->m_strSymbol.compare(b->m_strSymbol);  // unsigned bytes
        return r < 0 ? -1 : r > 0 ? 1 : 0;
    }
    // Entry order and unknown modes call all cells equal, which leaves a stable sort with nothing
    // to move.
    if (mode < 0 || mode > kSortPctAvgVol || mode == kSortEntered) return 0;
    float ka = SortKey(a, mode), kb = SortKey(b, mode);
    // Numeric modes put the larger key first, so volume 500 precedes 200. Swapping the keys
    // reverses that for losers: changes of -3 and 1 become 1 and -3, and the -3 cell comes first.
    if (mode == kSortPctLosers || mode == kSortChgLosers) std::swap(ka, kb);
    return ka > kb ? -1 : ka < kb ? 1 : 0;
}

// ---- CQuoteCellList

CQuoteCellList::~CQuoteCellList() { Clear(); }

const std::vector<CQuoteCell*>& CQuoteCellList::ViewArray() const {
    switch (m_view) {
    case View::Sorted: return m_sorted;
    case View::Slots: return m_slots;
    default: return m_entered;
    }
}

// Null means either an index out of range or, in the slot view, a slot with no cell in it.
CQuoteCell* CQuoteCellList::ViewItem(int i) const {
    const auto& v = ViewArray();
    return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i)] : nullptr;
}

// The list takes ownership of the cell. The result is a slot number in a fixed list and an entry
// index otherwise. The cell does not join m_sorted here, so a sorted view shows it only after the
// next Sort.
int CQuoteCellList::Append(CQuoteCell* cell) {
    cell->m_pList = this;
    cell->m_nSlot = static_cast<int>(m_slots.size());
    m_slots.push_back(cell);
    // Labels of a fixed list stay out of m_entered, so they are never sorted or given an entry
    // index.
    if (m_bFixed && cell->IsLabel()) {
        m_labels.push_back(cell);
        return cell->m_nSlot;
    }
    cell->m_nEntryIndex = static_cast<int>(m_entered.size());
    m_entered.push_back(cell);
    return m_bFixed ? cell->m_nSlot : cell->m_nEntryIndex;
}

void CQuoteCellList::Place(int slot, CQuoteCell* cell) {
    // A refused cell is not adopted, and the caller still owns it.
    if (!m_bFixed || slot < 0) return;
    if (static_cast<std::size_t>(slot) >= m_slots.size()) m_slots.resize(static_cast<std::size_t>(slot) + 1, nullptr);
    CQuoteCell*& at = m_slots[static_cast<std::size_t>(slot)];
    // The covered cell remains in m_entered or m_labels, so Clear still deletes it.
    if (at && at != cell) at->m_nSlot = -1;  // the cell it covers keeps no slot
    at = cell;
    cell->m_nSlot = slot;
    cell->m_pList = this;
    if (cell->IsLabel()) {
        m_labels.push_back(cell);
    } else {
        cell->m_nEntryIndex = static_cast<int>(m_entered.size());
        m_entered.push_back(cell);
    }
}

// Detaches the cell without deleting it.
void CQuoteCellList::Remove(CQuoteCell* cell) {
    if (!cell) return;
    // The slot is emptied, not erased, so the cells after it keep their positions.
    if (cell->m_nSlot >= 0 && cell->m_nSlot < static_cast<int>(m_slots.size()) &&
        m_slots[static_cast<std::size_t>(cell->m_nSlot)] == cell)
        m_slots[static_cast<std::size_t>(cell->m_nSlot)] = nullptr;
    if (cell->IsLabel()) return;
    auto e = std::find(m_entered.begin(), m_entered.end(), cell);
    if (e != m_entered.end()) {
        const auto at = static_cast<std::size_t>(e - m_entered.begin());
        m_entered.erase(e);
        Renumber(m_entered, at, &CQuoteCell::m_nEntryIndex);
    }
    auto s = std::find(m_sorted.begin(), m_sorted.end(), cell);
    if (s != m_sorted.end()) {
        const auto at = static_cast<std::size_t>(s - m_sorted.begin());
        m_sorted.erase(s);
        Renumber(m_sorted, at, &CQuoteCell::m_nSortIndex);
    }
}

void CQuoteCellList::Clear() {
    // Cells are deleted through m_entered and m_labels only. The sorted and slot arrays repeat the
    // same pointers, and deleting through them too would free cells twice.
    for (CQuoteCell* c : m_entered) delete c;
    for (CQuoteCell* c : m_labels) delete c;
    m_entered.clear();
    m_labels.clear();
    m_sorted.clear();
    m_slots.clear();
}

void CQuoteCellList::Sort() {
    // Starting from entry order matters: the stable sort then leaves cells with equal keys in the
    // order they were entered.
    m_sorted = m_entered;
    std::stable_sort(m_sorted.begin(), m_sorted.end(),
                     [](const CQuoteCell* a, const CQuoteCell* b) { return CompareQuoteCells(a, b) < 0; });
    Renumber(m_sorted, 0, &CQuoteCell::m_nSortIndex);
    m_view = View::Sorted;
}

// Choosing a sort mode also takes the list out of its fixed layout.
void CQuoteCellList::SetSortMode(int mode) {
    if (m_bFixed) {
        m_bFixed = false;
        m_view = View::Entered;
    }
    m_nSortMode = mode;
    if (mode == kSortEntered)
        m_view = View::Entered;
    else
        Sort();
}

void CQuoteCellList::SetLayout(int type) {
    if (type == 0) {
        m_bFixed = false;
        SetSortMode(m_nSortMode);
    } else if (type == 1) {
        m_bFixed = true;
        m_view = View::Slots;
    }
}

int CQuoteCellList::FixedRows() const { return m_bFixed ? m_nFixedRows : 1; }

int CQuoteCellList::FixedCols() {
    if (!m_bFixed) return 1;
    // Widens the grid when the slots outgrow it, and the wider value is kept. With 10 rows, 2
    // columns and 25 slots, 20 is less than 25, so the columns become 25 / 10 + 1 = 3. The 64-bit
    // product avoids overflow.
    const long long slots = static_cast<long long>(m_slots.size());
    if (m_nFixedRows > 0 && static_cast<long long>(m_nFixedCols) * m_nFixedRows < slots)
        m_nFixedCols = static_cast<int>(slots / m_nFixedRows + 1);
    return m_nFixedCols;
}

// Moves one cell whose key changed to its place, assuming the rest of m_sorted is still in order.
// With volumes 900, 700, 500, 800 and sortIndex 3, the last cell passes 500 and 700 and stops
// below 900, giving first 1 and last 3, the range to repaint. Equal keys do not swap. When nothing
// moves, first and last are left untouched.
bool CQuoteCellList::Bubble(int sortIndex, int& first, int& last) {
    const int n = static_cast<int>(m_sorted.size());
    if (sortIndex < 0 || sortIndex >= n) return false;
    auto swapAt = [this](int i, int j) {
        std::swap(m_sorted[static_cast<std::size_t>(i)], m_sorted[static_cast<std::size_t>(j)]);
        m_sorted[static_cast<std::size_t>(i)]->m_nSortIndex = i;
        m_sorted[static_cast<std::size_t>(j)]->m_nSortIndex = j;
    };
    auto at = [this](int i) { return m_sorted[static_cast<std::size_t>(i)]; };
    int i = sortIndex;
    if (i > 0 && CompareQuoteCells(at(i - 1), at(i)) == 1) {
        while (i > 0 && CompareQuoteCells(at(i - 1), at(i)) == 1) {
            swapAt(i - 1, i);
            --i;
        }
        first = i;
        last = sortIndex;
        return true;
    }
    if (i < n - 1 && CompareQuoteCells(at(i), at(i + 1)) == 1) {
        while (i < n - 1 && CompareQuoteCells(at(i), at(i + 1)) == 1) {
            swapAt(i, i + 1);
            ++i;
        }
        first = sortIndex;
        last = i;
        return true;
    }
    return false;
}

// ---- CQuoteCellMatrix

CQuoteCellMatrix::CQuoteCellMatrix() { m_lists.push_back(new CQuoteCellList); }

CQuoteCellMatrix::~CQuoteCellMatrix() {
    for (CQuoteCellList* l : m_lists) delete l;
}

// Cells point to their list, not to the matrix, and the lists are on the heap, so exchanging the
// list pointers keeps every m_pList valid.
void CQuoteCellMatrix::Swap(CQuoteCellMatrix& other) {
    std::swap(m_lists, other.m_lists);
    std::swap(m_bSeparate, other.m_bSeparate);
}

CQuoteCellList* CQuoteCellMatrix::List(int i) const {
    return i >= 0 && i < ListCount() ? m_lists[static_cast<std::size_t>(i)] : nullptr;
}

CQuoteCellList* CQuoteCellMatrix::Ensure(int i) {
    if (i < 0) return nullptr;
    // Growing can leave null entries between the old end and i, so loops over m_lists have to test
    // each pointer.
    if (i >= ListCount()) m_lists.resize(static_cast<std::size_t>(i) + 1, nullptr);
    CQuoteCellList*& l = m_lists[static_cast<std::size_t>(i)];
    if (!l) l = new CQuoteCellList;
    return l;
}

int CQuoteCellMatrix::TotalCount() const {
    if (!m_bSeparate) return List(0) ? List(0)->ViewCount() : 0;
    int n = 0;
    for (CQuoteCellList* l : m_lists)
        if (l) n += l->ViewCount();
    return n;
}

// Joined, the row count is that of the fixed layout, or 1 without one; separate, it is the length
// of the longest list.
int CQuoteCellMatrix::MaxRows() const {
    if (!m_bSeparate) return List(0) ? List(0)->FixedRows() : 1;
    int n = 0;
    for (CQuoteCellList* l : m_lists)
        if (l) n = std::max(n, l->ViewCount());
    return n;
}

int CQuoteCellMatrix::ColCount() const {
    if (m_bSeparate) return ListCount();
    return List(0) ? List(0)->FixedCols() : 1;
}

int CQuoteCellMatrix::IsFixed(int i) const { return List(i) ? (List(i)->m_bFixed ? 1 : 0) : -1; }
int CQuoteCellMatrix::SortMode(int i) const { return List(i) ? List(i)->m_nSortMode : -1; }
int CQuoteCellMatrix::IsFromFile(int i) const { return List(i) ? (List(i)->m_bFromFile ? 1 : 0) : 0; }

void CQuoteCellMatrix::SetLayout(int type, int i) {
    if (CQuoteCellList* l = List(i)) l->SetLayout(type);
}

CQuoteCell* CQuoteCellMatrix::CellAt(int flat) const {
    if (flat < 0) return nullptr;
    if (!m_bSeparate) return List(0) ? List(0)->ViewItem(flat) : nullptr;
    for (CQuoteCellList* l : m_lists) {
        if (!l) continue;
        if (flat < l->ViewCount()) return l->ViewItem(flat);
        // Flat positions run through the lists in turn. With lists of 3 and 4 cells, position 5
        // becomes 2 in the second list.
        flat -= l->ViewCount();
    }
    return nullptr;
}

CQuoteCell* CQuoteCellMatrix::CellAt(int row, int i) const { return List(i) ? List(i)->ViewItem(row) : nullptr; }

void CQuoteCellMatrix::Place(int col, int row, CQuoteCell* cell) {
    if (CQuoteCellList* l = Ensure(col)) {
        cell->m_nCol = col;
        l->Place(row, cell);
    }
}

void CQuoteCellMatrix::Place(int flat, CQuoteCell* cell) {
    cell->m_nCol = 0;
    Ensure(0)->Place(flat, cell);
}

int CQuoteCellMatrix::Append(CQuoteCell* cell, int col) {
    if (m_bSeparate) {
        // On -1 the cell was not stored and still belongs to the caller.
        if (col < 0) return -1;
    } else {
        col = 0;
    }
    cell->m_nCol = col;
    return Ensure(col)->Append(cell);
}

void CQuoteCellMatrix::Clear(int col) {
    if (col >= 0) {
        if (CQuoteCellList* l = List(col)) l->Clear();
        return;
    }
    // A negative col empties everything and drops all lists but the first, which keeps its heading
    // and sort mode.
    for (CQuoteCellList* l : m_lists)
        if (l) l->Clear();
    for (std::size_t i = 1; i < m_lists.size(); ++i) delete m_lists[i];
    m_lists.resize(1);
    if (!m_lists[0]) m_lists[0] = new CQuoteCellList;
}

// Gives the position within the cell's own list, not a flat position across separate lists. The
// index is chosen by the same layout and sort mode that decide the list's view.
int CQuoteCellMatrix::PositionOf(const CQuoteCell* cell) const {
    if (!cell || !cell->m_pList) return -1;
    if (!m_bSeparate && cell->m_nCol != 0) return -1;
    const CQuoteCellList* l = cell->m_pList;
    if (l->m_bFixed) return cell->m_nSlot;
    if (l->m_nSortMode == kSortEntered) return cell->m_nEntryIndex;
    return cell->m_nSortIndex;
}

void CQuoteCellMatrix::SetSortMode(int mode, int col) {
    if (!m_bSeparate) col = 0;
    if (CQuoteCellList* l = List(col)) l->SetSortMode(mode);
}

bool CQuoteCellMatrix::SortList(int col) {
    CQuoteCellList* l = List(col);
    // Sort switches the view to the sorted array, so fixed and entry-order lists must be turned
    // away first.
    if (!l || l->m_bFixed || l->m_nSortMode == kSortEntered) return false;
    l->Sort();
    return true;
}

void CQuoteCellMatrix::SortAll() {
    for (int i = 0; i < ListCount(); ++i) SortList(i);
}

CQuoteCellList* CQuoteCellMatrix::Replace(CQuoteCell* cell, int& first, int& last) {
    CQuoteCellList* l = List(cell->m_nCol);
    // Symbol order does not depend on quotes, so a new price never moves a cell there.
    if (!l || l != cell->m_pList || l->m_bFixed || l->m_nSortMode == kSortSymbol || l->m_nSortMode == kSortEntered)
        return nullptr;
    // A cell appended since the last Sort is not in m_sorted yet, so its index is trusted only if
    // that position really holds it.
    if (cell->m_nSortIndex < 0 || cell->m_nSortIndex >= static_cast<int>(l->m_sorted.size()) ||
        l->m_sorted[static_cast<std::size_t>(cell->m_nSortIndex)] != cell)
        return nullptr;
    return l->Bubble(cell->m_nSortIndex, first, last) ? l : nullptr;
}

std::string CQuoteCellMatrix::Heading(int i, bool withDefault) const {
    std::string h = List(i) ? List(i)->m_strHeading : std::string();
    if (h.empty() && withDefault) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "List %d", i + 1);
        h = buf;
    }
    return h;
}

void CQuoteCellMatrix::SetHeading(int i, const std::string& text) {
    if (CQuoteCellList* l = List(i)) l->m_strHeading = text;
}

void CQuoteCellMatrix::RemoveCell(CQuoteCell* cell) {
    if (cell && cell->m_pList) cell->m_pList->Remove(cell);
}
