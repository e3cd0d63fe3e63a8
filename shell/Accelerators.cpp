/*
 * Supplies the fixed list that maps key combinations to command ids. The short constants below
 * exist only to keep its rows readable, and callers share one read-only copy.
 */
#include "shell/Accelerators.h"

namespace {
constexpr unsigned char C = ACCEL_ENTRY::kControl;
constexpr unsigned char S = ACCEL_ENTRY::kShift;
constexpr unsigned char A = ACCEL_ENTRY::kAlt;
// Counts from 1 as the key caps do: F(1) is 0x70 and F(12) is 0x7B.
constexpr unsigned short F(int n) { return static_cast<unsigned short>(kVkF1 + n - 1); }
} // namespace

const std::vector<ACCEL_ENTRY>& AcceleratorTable128() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Several commands have two keys: Ctrl+C and Ctrl+Insert both send 57634, Ctrl+V and
    // Shift+Insert both send 57637.
    static const std::vector<ACCEL_ENTRY> table = {
        {C, 'C', 57634},       {C, 'N', 57600},       {C, 'O', 57601},       {C, 'P', 57607},
        {C, 'S', 57603},       {A, 'S', 32991},       {C | S, 'S', 36858},   {C, 'V', 57637},
        {A, kVkBack, 57643},   {S, kVkDelete, 57635}, {0, F(1), 33025},      {C, F(1), 33325},
        {S, F(1), 33125},      {0, F(10), 32872},     {C, F(10), 33452},     {S, F(10), 33230},
        {0, F(11), 32873},     {C, F(11), 33453},     {S, F(11), 33231},     {0, F(12), 32874},
        {C, F(12), 33454},     {S, F(12), 33232},     {0, F(2), 33026},      {C, F(2), 33326},
        {S, F(2), 33126},      {0, F(3), 33027},      {C, F(3), 33375},      {S, F(3), 33127},
        {0, F(4), 33028},      {C, F(4), 33376},      {S, F(4), 33128},      {0, F(5), 33029},
        {C, F(5), 33401},      {S, F(5), 33225},      {0, F(6), 33030},      {C, F(6), 33402},
        {S, F(6), 33226},      {0, F(7), 33031},      {C, F(7), 33403},      {S, F(7), 33227},
        {0, F(8), 33032},      {C, F(8), 33404},      {S, F(8), 33228},      {0, F(9), 32871},
        {C, F(9), 33451},      {S, F(9), 33229},      {C, kVkInsert, 57634}, {S, kVkInsert, 57637},
        {C, 'X', 57635},       {C, 'Z', 57643},
    };
    return table;
}
