#pragma once
// Stems of the value files of the data folder (stem + ".IDX"): by custom
// filter field and rank value code, and by report column id. Empty when the
// id has no file.
#include <string>

std::string CustomFilterStem(int field);
std::string ReportColumnStem(int column);
// "RLSTRVAL.IDX", the relative-strength file (fields 44 to 46).
inline constexpr const char* kRelativeStrengthFile = "RLSTRVAL.IDX";
