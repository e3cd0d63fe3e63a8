#pragma once
// Shared helpers of the record tests: a scratch folder and price-record files
// written by the fixture tool.
#include <string>

namespace records_test {

// A fresh folder under the build tree for one test.
std::string ScratchDir(const std::string& name);
// Writes `json` to a spec file and runs tools/pricefix on it; returns the
// written price file's path (empty on failure).
std::string WritePriceFile(const std::string& dir, const std::string& json);

} // namespace records_test
