#pragma once
// The quote monitor file (".qmn"): the archive form of a monitor, version
// 1006 when written; versions from 1002 up are read.
#include "libs/pricewall/MonitorData.h"

#include <string>
#include <string_view>

constexpr int kMonitorFileVersion = 1006;
// The largest monitor file the monitor reads.
constexpr std::size_t kMonitorFileMaxBytes = 64u << 20;

// Writes `data` as a monitor file. A single-list monitor first drops any
// list after its first, so a saved monitor never carries hidden lists.
std::string WriteMonitorFile(MonitorData& data);

struct MonitorFileInfo {
    int version = 0;
    bool oldFormat = false;  // version below 1005
};

// Reads a monitor file into `out`, which must be fresh (as constructed).
// False for a damaged or cut file; `out` then holds a partial read that the
// caller discards.
bool ReadMonitorFile(std::string_view bytes, MonitorData& out, MonitorFileInfo& info);
