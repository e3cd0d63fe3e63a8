#pragma once
// The event annotations that charts show for one security, built from its
// history and the local database: buying and selling climax bars, earnings
// reports and the legacy annotations of the local store, newest first; also
// the security's local trendlines. One symbol is cached at a time.
#include "store/Annotation.h"

#include <memory>
#include <string>

class CChartData;
class CKestroBlock;
class CKestroData;

struct CChartEventCache {
    CChartEventCache();
    ~CChartEventCache();
    CChartEventCache(const CChartEventCache&) = delete;
    CChartEventCache& operator=(const CChartEventCache&) = delete;

    std::string symbol;                  // the symbol whose events are cached (empty: none)
    std::unique_ptr<CChartData> chart;   // its chart data (daily frame, studies, scans)
    std::unique_ptr<CKestroBlock> block; // its security record
    CAnnotationList events;              // newest first
    int builds = 0;                      // times the cache was rebuilt
};

// Builds the cache for `symbol` through `data` (its history, old-format
// records, legacy annotations and local trendlines). Nothing happens when the
// cache already holds the symbol (byte compare). A symbol whose history cannot
// be loaded leaves the cache empty.
void LoadChartEventsInto(CKestroData& data, CChartEventCache& cache, const char* symbol);
