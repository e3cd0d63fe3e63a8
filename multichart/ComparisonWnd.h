#pragma once
// The comparison chart window: an MDI child with the chart view (the plot
// painted by the view core, the legend list on its right), its context
// menu, time frame and range keys, highlight mode, compare date, Properties,
// Copy and printing. The document is made from g_compareRequest.
#include "multichart/ComparisonDoc.h"
#include "multichart/ComparisonView.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/MdiClient.h"
#include "platform/ui/PictureView.h"

#include <functional>
#include <memory>
#include <string>

class CIListBox;
class wxMenu;

namespace multichart {

inline constexpr int kRelCompareList = 32922, kAbsCompareList = 32924, kRelCompareIndices = 33873,
                     kAbsCompareIndices = 33874, kAbsCompareFile = 33877, kRelCompareFile = 33928;
inline constexpr int kSetCompareDate = 33612, kCompareProperties = 33613, kHighlightMode = 33614,
                     kFirstRange = 32871, kFirstTimeFrame = 33025, kCopy = 57634, kPrint = 57607,
                     kPrintPreview = 57609, kSaveAs = 57604;

// The "Loading Comparison Data" progress box over an owner; the main frame
// fills it (empty: no box, no Cancel).
extern std::function<std::unique_ptr<ICompareProgress>(wxWindow* owner)> g_compareProgress;

class CCompareView : public pv::ui::PictureView, public pv::ui::CommandTarget {
public:
    CCompareView(wxWindow* parent, CCompareDoc* doc);
    ~CCompareView() override;
    pv::ui::CommandTable& Commands() override { return m_commands; }
    CCompareViewCore& Core() { return m_core; }
    CIListBox* Legend() const { return m_legend; }
    void OnInitialUpdate();
    // The context menu at a point of the view (client coordinates).
    void ShowContextMenu(const wxPoint& at);
    // A progress box for the daily recomputes; tests may replace it.
    std::function<std::unique_ptr<ICompareProgress>()> m_progressFactory;

private:
    void InstallCommands();
    void Relayout();
    void RefillLegend();
    void PaintPicture(pv::gfx::ImageCanvas& canvas, int width, int height) override;
    void SetCompareDateAt(int x);
    void RunProperties();
    void CopyPicture();
    void Print(bool preview);
    std::unique_ptr<ICompareProgress> MakeProgress();

    CCompareDoc* m_doc;
    CCompareViewCore m_core;
    CIListBox* m_legend = nullptr;
    pv::ui::CommandTable m_commands;
};

class CCompareFrame : public pv::ui::MdiChildFrame {
public:
    CCompareFrame(pv::ui::MdiClient* client, std::unique_ptr<CCompareDoc> doc);
    // The windows go before the document they show: closing the frame can
    // activate another window, and the paint that brings must not reach a
    // view whose document is gone.
    ~CCompareFrame() override { DestroyChildren(); }
    CCompareDoc& Doc() { return *m_doc; }
    CCompareView* View() const { return m_view; }

private:
    std::unique_ptr<CCompareDoc> m_doc;
    CCompareView* m_view = nullptr;
};

// A new comparison window for g_compareRequest (an empty path), or the
// empty window of a ".icp" file; null when cancelled or refused.
CCompareFrame* OpenComparisonWindow(pv::ui::MdiClient* client, const std::string& path);
// Prints one page painted by `paint` (w x h dots, colour printer) to the
// printer or, with PALVENOR_PRINT_PDF set, into that PDF file.
void PrintMultiChartPage(wxWindow* parent, const std::string& name, bool landscape, bool preview,
                         const std::function<void(pv::gfx::Canvas&, int, int, bool)>& paint);

} // namespace multichart
