#pragma once
// The document of a chart window: exactly one chart object (the security's
// record, series, annotations and markups), the views that show it and the
// frame that holds them. Opened for one symbol, it loads that security into
// every view; the main frame's chart broadcast, the frame and the views call
// its operations. No window toolkit: the windows only paint and forward.
//
// Failures: a symbol that does not load leaves the chart as it was; markups
// of the previous symbol that cannot be saved when another symbol loads (or
// when the document closes) are reported to the user, never dropped.
#include "chart/KestroChart.h"

#include <functional>
#include <string>
#include <vector>

class CChartViewCore;
class CChartFrameCore;

namespace pv {
class ArchiveReader;
class ArchiveWriter;
}

class CChartDoc {
public:
    CChartDoc();
    ~CChartDoc();
    CChartDoc(const CChartDoc&) = delete;
    CChartDoc& operator=(const CChartDoc&) = delete;

    // A new chart for the symbol the application proposes; FALSE (after the
    // message box) when there is none or it does not load.
    BOOL OnNewDocument();
    // Loads a security into the chart and every view; FALSE when it cannot be
    // loaded (nothing else changes).
    BOOL LoadSymbol(std::string symbol, int securityId);
    void ShowListBand(int filterId, BOOL show, COLORREF colour);
    void SetSemiLog(int flag);
    void SetCandleStick(int flag);
    void SetAnnotationDisplay(int flag);
    int SetEpsOverlay(int flag);
    void RefreshViewFonts();
    BOOL RecalcStudies();
    void LoadMarketSeries();
    std::string& GetSymbol(std::string& out) const;
    std::string& GetSecurityName(std::string& out) const;
    int Draw(pv::gfx::Canvas& dc, CChartLayout& layout) { return m_chart.Draw(dc, layout); }

    // The chart document file: the chart's stream; reading sets the title.
    void Serialize(pv::ArchiveWriter& ar) const;
    bool Serialize(pv::ArchiveReader& ar);
    // Writes the chart document file at `path` (".ICH" added when the name
    // has no extension) through an atomic save; the path is kept. False,
    // with the reason, when it could not be written.
    bool SaveChartFile(std::string path, std::string* error = nullptr);
    // The file the document was opened from or last saved to (empty: none).
    const std::string& GetPathName() const { return m_path; }
    void SetPathName(const std::string& path) { m_path = path; }
    // Closing: the chart's unsaved markups are saved; a failed save is
    // reported. FALSE then.
    BOOL OnCloseDocument();

    // ---- views and frame ----
    void AddView(CChartViewCore* view);
    void RemoveView(CChartViewCore* view);
    const std::vector<CChartViewCore*>& Views() const { return m_views; }
    // Updates every view but `sender` (CChartViewCore::OnUpdate): each
    // repaints; hint 1 (a new symbol) also closes its mini tables.
    void UpdateAllViews(CChartViewCore* sender, int hint = 0);

    const std::string& GetTitle() const { return m_title; }
    void SetTitle(const std::string& title);

    CKestroChart m_chart;
    // The frame holding the views (null: a document without a frame).
    CChartFrameCore* m_frame = nullptr;
    int m_blackWhite = 0;
    // Told whenever the title changes (the frame's caption).
    std::function<void(const std::string&)> onTitle;

private:
    void ReportFlushFailure(const std::string& symbol) const;
    std::vector<CChartViewCore*> m_views;
    std::string m_title;
    std::string m_path;
};

// Upper-cases a symbol that has letters but no capital; any capital keeps
// the symbol as typed.
std::string ChartSymbolCase(std::string symbol);
