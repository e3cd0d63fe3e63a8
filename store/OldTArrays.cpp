/*
 * Collects the dated series records of a security and merges them into one table per date spacing,
 * from which the getters copy the latest values. Load walks the chosen chains twice, first for
 * retractions and a count, then to decode the records with ReadSeriesRecord, and passes them to
 * Merge. Records with generated dates store only the newest one, and GenerateDates works out the
 * others backwards, using the day-number functions for weekly steps. m_reader must be set before
 * Load, since it decides which records are visible.
 */
#include "store/OldTArrays.h"

#include "server/KestroDay.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <strings.h>

using pv::data::BinFile;
using pv::data::GetI32;
using pv::data::GetU16;

namespace {

// The most values one merged array takes (64 MB of words).
constexpr std::size_t kMaxMergedValues = std::size_t{1} << 24;

constexpr int kCumDays[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Century years count as leap years too, so 1900 has 366 days here. Both day-number conversions
// depend on this same rule; changing it in one place would break the round trip between them.
bool IsLeap(int y) { return y % 4 == 0; }

int DaysInMonthStore(int y, int m) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Ignores the sign bit, so a float -0.0 (0x80000000) counts as empty just like +0.0.
bool WordIsZero(uint32_t w) { return (w & 0x7FFFFFFFu) == 0; }

float WordToFloat(uint32_t w) {
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

// Which file numbers a load visits.
bool WantFile(int number, int flag, int kind) {
    if (number == 0) return false;
    if (kind == 12) return number == 12 || number == 11;
    if (kind < 1) return number != 6 && number != 7 && (number != 3 || flag);
    return number == kind;
}

// A series record's body, the file at the symbol list; false when the frame
// does not hold what its counts say.
bool ReadSeriesRecord(BinFile& f, const LEGACY_HEADER& h, OLD_SERIES_ARRAY* out) {
    if (!f.Skip(h.listLength)) return false;
    unsigned char head[17];
    if (h.bodyLength < 17 || !f.Read(head, sizeof head)) return false;
    const int spacing = static_cast<int8_t>(head[8]);
    const int k = head[9];
    const int n = GetU16(head + 10);
    const bool generated = head[12] != 0;
    // The size the counts ask for, checked before anything is allocated from them. With k = 2 and
    // n = 4 it is 17 + 6 + 4 + 32 = 59 bytes with generated dates and 17 + 6 + 16 + 32 = 71 with
    // stored ones. A longer body is accepted.
    const int64_t need = 17 + 3LL * k + (generated ? 4 : 4LL * n) + 4LL * k * n;
    if (need > h.bodyLength) return false;
    out->spacing = spacing;
    out->codeCount = k;
    out->valueCount = n;
    out->codes.assign(static_cast<std::size_t>(3 * k), '\0');
    if (k > 0 && !f.Read(out->codes.data(), out->codes.size())) return false;
    out->dates.assign(static_cast<std::size_t>(n), 0);
    if (generated) {
        unsigned char w[4];
        if (!f.Read(w, 4)) return false;
        // A spacing outside 0..4 leaves the dates at zero; Merge then passes over the record, as
        // it belongs to no array.
        if (n > 0) COldTArrays::GenerateDates(out->dates.data(), GetI32(w), spacing, n);
    } else if (n > 0) {
        std::vector<unsigned char> raw(static_cast<std::size_t>(4 * n));
        if (!f.Read(raw.data(), raw.size())) return false;
        for (int i = 0; i < n; ++i) out->dates[static_cast<std::size_t>(i)] = GetI32(raw.data() + 4 * i);
    }
    out->values.assign(static_cast<std::size_t>(k) * static_cast<std::size_t>(n), 0);
    if (!out->values.empty()) {
        std::vector<unsigned char> raw(out->values.size() * 4);
        if (!f.Read(raw.data(), raw.size())) return false;
        for (std::size_t i = 0; i < out->values.size(); ++i) out->values[i] = pv::data::GetU32(raw.data() + 4 * i);
    }
    return true;
}

} // namespace

// Two-digit years 50..99 fall in the 1900s and 0..49 in the 2000s, so 240105 reads as 20240105.
// For that date, leapYears is 505 - 449 = 56, and the result is 1 + 224 * 365 + 56 + 4 = 81821.
// The day is not checked against the length of its month: 20230231 gives the number of 3 March.
int YmdToDayNumber(int v) {
    int y = v / 10000;
    const int m = (v % 10000) / 100;
    const int d = v % 100;
    if (y < 100) y += y >= 50 ? 1900 : 2000;
    else if (y < 1800) return 0;
    if (m < 1 || m > 12 || d < 1) return 0;
    const int leapYears = (y - 1) / 4 - 1799 / 4;  // leap years in 1800 .. y - 1
    int days = 1 + (y - 1800) * 365 + leapYears;
    days += kCumDays[m - 1] + (m > 2 && IsLeap(y) ? 1 : 0) + d - 1;
    return days;
}

// Reverses YmdToDayNumber. For day 81821, 81820 / 1461 is 56 whole rounds, giving 2024 with 4 days
// left over, hence 20240105. After the year loop the remainder is shorter than the year, so the
// month loop ends by December.
int DayNumberToYmd(int day) {
    if (day < 1) return 0;
    // Whole four-year rounds (1461 days, the first year of each a leap year)
    // at once, then at most four single years.
    int y = 1800 + 4 * ((day - 1) / 1461);
    int rest = (day - 1) % 1461;
    while (rest >= (IsLeap(y) ? 366 : 365)) {
        rest -= IsLeap(y) ? 366 : 365;
        ++y;
    }
    int m = 1;
    while (rest >= DaysInMonthStore(y, m)) {
        rest -= DaysInMonthStore(y, m);
        ++m;
    }
    return y * 10000 + m * 100 + rest + 1;
}

// Fills out[0..n-1] oldest first, each date derived from the one after it. A bad spacing or count
// writes nothing, so the caller must have set the buffer beforehand.
void COldTArrays::GenerateDates(int32_t* out, int32_t newest, int spacing, int n) {
    if (n <= 0 || spacing < 0 || spacing > 4) return;
    // A newest date that no date form holds gives no dates.
    if (newest < 0 || newest > 99991231) {
        std::fill(out, out + n, 0);
        return;
    }
    out[n - 1] = newest;
    // The round trip turns a two-digit year into four digits and carries surplus days into the
    // next month, so the newest date has the same form as the ones derived from it. An unreadable
    // date becomes 0.
    if (spacing == 3) out[n - 1] = DayNumberToYmd(YmdToDayNumber(newest));
    for (int i = n - 2; i >= 0; --i) {
        const int32_t next = out[i + 1];
        switch (spacing) {
        case 0: out[i] = next - 10000; break;
        case 1: {
            // The last digit is the quarter: 20243 steps to 20242, and 20241 steps to 20234.
            const int q = next % 10;
            out[i] = q > 1 ? next - 1 : (next / 10 - 1) * 10 + 4;
            break;
        }
        case 2: {
            // Goes to the last day of the previous month whatever the day was: 20240115 gives
            // 20231231.
            int y = next / 10000, m = (next % 10000) / 100 - 1;
            if (m > 12) m = 12;  // a stored month beyond December
            if (m < 1) {
                m = 12;
                --y;
            }
            static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            out[i] = y * 10000 + m * 100 + kDays[m - 1];
            break;
        }
        // Seven days back by day number, so month and year ends need no special case: 20240105
        // gives 20231229. Once a date is 0, all earlier ones are 0 too.
        case 3: out[i] = DayNumberToYmd(YmdToDayNumber(next) - 7); break;
        case 4: {
            CKestroDay day;
            day.SetYmd(next);
            day.PrevTradingDay();
            out[i] = day.GetYmd();
            break;
        }
        }
    }
}

// Also drops m_name, and Load calls this first, so a name set before Load is lost. m_reader is
// kept.
void COldTArrays::Clear() {
    for (auto& a : m_table) a.reset();
    m_arrayCount = 0;
    m_name.clear();
}

const OLD_SERIES_ARRAY* COldTArrays::GetArray(int array) const {
    if (array < 0 || array >= kArrays) return nullptr;
    return m_table[static_cast<std::size_t>(array)].get();
}

// The directory must hold eleven entries, as 0..10 are read. Returns 0 with empty tables when the
// arguments are null or no record is left.
int COldTArrays::Load(const OLD_RECORD_ENTRY* directory, const char* folder, int flag, int kind) {
    Clear();
    if (!directory || !folder) return 0;
    const std::string dir = folder;
    std::vector<int> entries;
    // Entries go from 10 down to 0 and each chain runs newest first. Merge keeps the first nonzero
    // value it meets, so this order decides which record wins.
    for (int e = 10; e >= 0; --e)
        if (WantFile(directory[e].fileNumber, flag, kind)) entries.push_back(e);
    LegacyRetractions retractions;
    int count = 0;
    for (int e : entries) {
        ReadLegacyChain(dir, directory[e].fileNumber, directory[e].indexOffset, 0,
                        [&](const LEGACY_HEADER& h, BinFile& f) {
                            // This pass can count a record before the retraction hiding it turns
                            // up in a later chain, so the count is only an upper limit.
                            if (h.kind == 1) ReadRetractionRecord(&retractions, h, f);
                            else if (h.kind == 12 && IsVisibleLegacy(h, m_reader) && !retractions.Hides(h, m_reader))
                                ++count;
                            return true;
                        });
    }
    if (count <= 0) return 0;
    std::vector<OLD_SERIES_ARRAY> records;
    for (int e : entries) {
        ReadLegacyChain(dir, directory[e].fileNumber, directory[e].indexOffset, 0,
                        [&](const LEGACY_HEADER& h, BinFile& f) {
                            if (static_cast<int>(records.size()) >= count) return false;
                            // The retraction table is complete by now, so records counted too
                            // early above are dropped here.
                            if (h.kind == 12 && IsVisibleLegacy(h, m_reader) && !retractions.Hides(h, m_reader)) {
                                OLD_SERIES_ARRAY r;
                                if (ReadSeriesRecord(f, h, &r)) records.push_back(std::move(r));
                            }
                            return true;
                        });
    }
    Merge(records);
    return m_arrayCount > 0 && std::any_of(m_table.begin(), m_table.end(), [](const auto& a) { return a != nullptr; })
               ? 1
               : 0;
}

// Builds each array as a grid of codes by dates, taking the union of both over all records of that
// spacing. Cells that no record fills stay 0. A spacing without records, or with too large a grid,
// keeps a null table entry.
void COldTArrays::Merge(std::vector<OLD_SERIES_ARRAY>& records) {
    bool any = false;
    for (int t = 0; t < kArrays; ++t) {
        std::vector<const OLD_SERIES_ARRAY*> group;
        for (const auto& r : records)
            if (r.spacing == t) group.push_back(&r);
        if (group.empty()) continue;
        auto a = std::make_unique<OLD_SERIES_ARRAY>();
        a->spacing = t;
        for (const auto* r : group) a->dates.insert(a->dates.end(), r->dates.begin(), r->dates.end());
        // Sorted dates let the getters take the latest values from the end; removing duplicates
        // gives records that share a date a common column.
        std::sort(a->dates.begin(), a->dates.end());
        a->dates.erase(std::unique(a->dates.begin(), a->dates.end()), a->dates.end());
        for (const auto* r : group)
            for (int c = 0; c < r->codeCount; ++c) {
                const std::string code = r->codes.substr(static_cast<std::size_t>(3 * c), 3);
                bool found = false;
                for (int i = 0; i < a->codeCount && !found; ++i)
                    found = a->codes.compare(static_cast<std::size_t>(3 * i), 3, code) == 0;
                if (!found) {
                    a->codes += code;
                    a->codeCount++;
                }
            }
        const std::size_t dCount = a->dates.size();
        // Every code of the group against every date: records that hold few
        // values each can still multiply into more than any series has.
        if (static_cast<std::size_t>(a->codeCount) * dCount > kMaxMergedValues) continue;
        a->valueCount = static_cast<int>(dCount);
        a->values.assign(static_cast<std::size_t>(a->codeCount) * dCount, 0);
        std::map<int32_t, std::size_t> dateIndex;
        for (std::size_t i = 0; i < dCount; ++i) dateIndex[a->dates[i]] = i;
        for (const auto* r : group)
            for (int c = 0; c < r->codeCount; ++c) {
                // Cannot be -1, because the loop above stored the codes of every record in the
                // group.
                const int mc = FindCode(*a, r->codes.substr(static_cast<std::size_t>(3 * c), 3).c_str());
                for (int d = 0; d < r->valueCount; ++d) {
                    // Every date of the group is in the map already, so the lookup never adds an
                    // entry.
                    const std::size_t di = dateIndex[r->dates[static_cast<std::size_t>(d)]];
                    // Rows are codes and columns are dates: code 2 and date 3 of 10 dates is slot
                    // 23. A slot still zero takes the value, so an older record fills gaps but
                    // does not replace a nonzero value.
                    uint32_t& slot = a->values[static_cast<std::size_t>(mc) * dCount + di];
                    if (WordIsZero(slot))
                        slot = r->values[static_cast<std::size_t>(c) * static_cast<std::size_t>(r->valueCount) +
                                         static_cast<std::size_t>(d)];
                }
            }
        m_table[static_cast<std::size_t>(t)] = std::move(a);
        any = true;
    }
    // Either 0 or 5, even if just one spacing was built, so GetArray can still return null for an
    // index below it.
    m_arrayCount = any ? kArrays : 0;
}

int COldTArrays::FindCode(const OLD_SERIES_ARRAY& a, const char* code) const {
    for (int i = 0; i < a.codeCount; ++i)
        if (strncasecmp(a.codes.c_str() + 3 * i, code, 3) == 0) return i;
    return -1;
}

// Copies the latest dates in ascending order: with 10 stored and n = 4, those at 6..9. When fewer
// than n exist, the rest of `out` is left as it was.
int COldTArrays::GetSeries(int array, int* out, int n) const {
    const OLD_SERIES_ARRAY* a = GetArray(array);
    if (!a || !out || n <= 0) return 0;
    const int m = std::min(n, a->valueCount);
    for (int i = 0; i < m; ++i) out[i] = a->dates[static_cast<std::size_t>(a->valueCount - m + i)];
    return m;
}

int COldTArrays::GetSeriesLength(int array) const {
    const OLD_SERIES_ARRAY* a = GetArray(array);
    return a ? a->valueCount : 0;
}

// Aligned with GetSeries: the same array and n give values for the same dates. A date without a
// value for this code comes back as 0.
int COldTArrays::GetNamedWords(const char* code, int array, int32_t* out, int n) const {
    const OLD_SERIES_ARRAY* a = GetArray(array);
    if (!a || !code || !out || n <= 0) return 0;
    const int c = FindCode(*a, code);
    if (c < 0) return 0;
    const int m = std::min(n, a->valueCount);
    const std::size_t base = static_cast<std::size_t>(c) * static_cast<std::size_t>(a->valueCount);
    for (int i = 0; i < m; ++i)
        out[i] = static_cast<int32_t>(a->values[base + static_cast<std::size_t>(a->valueCount - m + i)]);
    return m;
}

int COldTArrays::GetNamedSeries(const char* code, int array, float* out, int n) const {
    std::vector<int32_t> words(static_cast<std::size_t>(std::max(n, 0)));
    const int m = GetNamedWords(code, array, words.data(), n);
    for (int i = 0; i < m; ++i) out[i] = WordToFloat(static_cast<uint32_t>(words[static_cast<std::size_t>(i)]));
    return m;
}

// Returns the length of the whole array, not the number of values this code has.
int COldTArrays::HasNamedSeries(const char* code, int array) const {
    const OLD_SERIES_ARRAY* a = GetArray(array);
    if (!a || !code) return 0;
    return FindCode(*a, code) >= 0 ? a->valueCount : 0;
}

// Needs all five codes in the quarterly array. They share its length, so comparing with n really
// tests that each code is present.
int COldTArrays::GetEarningsSeries(float* actual, float* estimate, int* date, int* flag, int* label, int max) const {
    const int n = HasNamedSeries("AEF", 1);
    if (n <= 0 || HasNamedSeries("EEF", 1) != n || HasNamedSeries("QYL", 1) != n || HasNamedSeries("EDL", 1) != n ||
        HasNamedSeries("ESL", 1) != n)
        return 0;
    std::vector<float> a(static_cast<std::size_t>(n)), e(static_cast<std::size_t>(n));
    std::vector<int32_t> q(static_cast<std::size_t>(n)), d(static_cast<std::size_t>(n)), s(static_cast<std::size_t>(n));
    GetNamedSeries("AEF", 1, a.data(), n);
    GetNamedSeries("EEF", 1, e.data(), n);
    GetNamedWords("QYL", 1, q.data(), n);
    GetNamedWords("EDL", 1, d.data(), n);
    GetNamedWords("ESL", 1, s.data(), n);
    int stored = 0;
    // Quarters whose QYL word is not positive are left out and the rest close up. The walk is
    // oldest first, so a small `max` cuts off the latest quarters.
    for (int i = 0; i < n && stored < max; ++i) {
        const auto u = static_cast<std::size_t>(i);
        if (q[u] <= 0) continue;
        actual[stored] = a[u];
        estimate[stored] = e[u];
        date[stored] = d[u];
        flag[stored] = s[u];
        label[stored] = q[u];
        ++stored;
    }
    return stored;
}
