#pragma once
// Dated value series of the legacy record store (record kind 12): records of
// a security gathered from selected store files and merged into five arrays,
// one per date spacing (0 yearly, 1 quarterly, 2 monthly, 3 weekly,
// 4 daily), each with three-letter codes and one value per code and date.
#include "store/LegacyStore.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct OLD_SERIES_ARRAY {
    int codeCount = 0;                // K
    int valueCount = 0;               // N
    int spacing = 0;                  // T
    std::string codes;                // K x 3 letters
    std::vector<uint32_t> values;     // K x N 32-bit words, code-major
    std::vector<int32_t> dates;       // N, ascending
};

class COldTArrays {
public:
    static constexpr int kArrays = 5;

    COldTArrays() = default;
    void Clear();
    // Gathers the security's series records: kind 12 from file numbers 12 and
    // 11; kind below 1 from every number but 0, 6, 7 (and 3 unless flag); any
    // other kind from that file number only. 1 when a table was built.
    int Load(const OLD_RECORD_ENTRY* directory, const char* folder, int flag, int kind);
    int GetSeries(int array, int* out, int n) const;
    int GetSeriesLength(int array) const;
    int GetNamedSeries(const char* code, int array, float* out, int n) const;
    // The same as 32-bit words (labels, dates and flags are stored as integers).
    int GetNamedWords(const char* code, int array, int32_t* out, int n) const;
    int HasNamedSeries(const char* code, int array) const;
    int GetEarningsSeries(float* actual, float* estimate, int* date, int* flag, int* label, int max) const;
    const OLD_SERIES_ARRAY* GetArray(int array) const;

    static void GenerateDates(int32_t* out, int32_t newest, int spacing, int n);

    std::string m_name;
    std::array<std::unique_ptr<OLD_SERIES_ARRAY>, kArrays> m_table;
    int m_arrayCount = 0;
    LEGACY_READER m_reader;   // the visibility rule's key and user number

private:
    void Merge(std::vector<OLD_SERIES_ARRAY>& records);
    int FindCode(const OLD_SERIES_ARRAY& a, const char* code) const;
};

// Day numbers of the store: 1 January 1800 is day 1; every year divisible by
// 4 is a leap year. 0 for a date that cannot be read.
int YmdToDayNumber(int date);
// YYYYMMDD of a day number; 0 below 1.
int DayNumberToYmd(int day);
