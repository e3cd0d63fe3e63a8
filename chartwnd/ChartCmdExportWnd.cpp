// The chart view's SVG, clipboard, image and layout export and trendline upload.
#include "chartwnd/ChartViewWnd.h"
#include "platform/ui/CanvasPictures.h"
#include "platform/ui/Clipboard.h"

#include "shell/KestroConfig.h"
#include "chart/ChartSettings.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartExport.h"
#include "chartwnd/ChartExportWnd.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartServices.h"
#include "platform/base/Paths.h"
#include "platform/base/Prompt.h"
#include "platform/ui/BusyGuard.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FileDialogs.h"
#include "res/CommandIds.h"

#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/utils.h>

namespace {

// The frame's client area and the places of the document's chart views in
// it, in the document's order, when the frame shows the document in several
// views.
bool FramePlaces(CChartView& view, SVG_FRAME& frame) {
    // Reset first, so an early return leaves an empty frame and not places from a former call.
    frame = SVG_FRAME{};
    CChartFrame* f = view.GetParentFrame();
    CChartDoc* doc = view.Core().GetDocument();
    // A single view on either side needs no combined picture, and false says so.
    if (!f || !doc || f->Views().size() < 2 || doc->Views().size() < 2) return false;
    const wxSize client = f->GetClientSize();
    frame.width = client.x;
    frame.height = client.y;
    for (CChartViewCore* core : doc->Views()) {
        for (CChartView* v : f->Views()) {
            // Going through the document's views outside and the frame's windows inside gives the
            // document's order and drops views shown in other frames.
            if (&v->Core() != core) continue;
            // Goes through screen coordinates, so the place is relative to the frame's client area
            // however deeply the view is nested.
            const wxPoint at = f->ScreenToClient(v->GetScreenPosition());
            frame.views.push_back({core, at.x, at.y});
        }
    }
    // Counted again because some of the document's views may lie in other frames: with three views
    // and only one here, the result is false although one place was stored.
    return frame.views.size() > 1;
}

} // namespace

void CChartView::OnEditCopy() {
    // Before the view has a buffer, the command does nothing and shows no message.
    if (!m_core.Buffer()) return;
    pv::ui::BusyGuard busy(this);
    // the toolkit's clipboard hands pictures on as PNG
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const wxBitmap bitmap = pv::ui::PictureOf(CChartExport::RenderCopy(m_core, wxDisplayDepth()));
    // A bitmap that failed to render is reported without touching the clipboard, because the
    // second test is then not reached.
    if (!bitmap.IsOk() || !pv::ui::PutOnClipboard(new wxBitmapDataObject(bitmap)))
        pv::MessageBox("Unable to copy the chart to the clipboard.", pv::MB_OK | pv::MB_ICONEXCLAMATION);
}

// Settles path and type first, from the hook if one is set and otherwise from the file dialog.
// Cancelling either leaves the stored export type as it was.
void CChartView::OnFileExport() {
    int type = ExportStartType(g_config.GetExportFileType());
    std::string path;
    if (m_askExportPath) {
        if (!m_askExportPath(path, type)) return;
    } else {
        wxFileDialog dlg(this, "Export Chart to Image File", pv::ui::FromPath(g_config.GetDocumentsPath()), "",
                         pv::ui::FileWildcard(ExportTypeFilter()), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        // Export types count from 1 and dialog filters from 0: type 3 preselects filter 2, and the
        // chosen index gets 1 added on the way back.
        dlg.SetFilterIndex(type - 1);
        if (dlg.ShowModal() != wxID_OK) return;
        path = pv::ui::ToPath(dlg.GetPath());
        type = dlg.GetFilterIndex() + 1;
    }
    pv::ui::BusyGuard busy(this);
    // Stored before the export runs, so the choice is remembered even if writing the file fails.
    g_config.SetExportFileType(type);
    // Must come before the export, since ExportFile receives only the path and not the type.
    CompleteExportPath(path, type);
    const EXPORT_RESULT result = CChartExport::ExportFile(m_core, path);
    if (!result.ok)
        pv::MessageBox("Unable to export the chart to " + pv::FileNameText(path) + ": " + result.error,
                       pv::MB_OK | pv::MB_ICONEXCLAMATION);
}

void CChartView::OnFileSave() {
    CChartDoc* doc = GetDocument();
    if (!doc) return;
    // A document that already has a path is saved there without a question; only an empty path
    // leads to the hook or the dialog.
    std::string path = doc->GetPathName();
    if (path.empty()) {
        if (m_askSavePath) {
            if (!m_askSavePath(path)) return;
        } else {
            std::string name;
            // The chart's symbol is the suggested file name.
            doc->GetSymbol(name);
            wxFileDialog dlg(this, "Save As", pv::ui::FromPath(g_config.GetDocumentsPath()),
                             pv::ui::FromCp(name), pv::ui::FileWildcard("KESTRO Charts (*.ich)|*.ICH"),
                             wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
            if (dlg.ShowModal() != wxID_OK) return;
            path = pv::ui::ToPath(dlg.GetPath());
        }
    }
    pv::ui::BusyGuard busy(this);
    std::string error;
    // The reason is added to the message only when the document supplied one.
    if (!doc->SaveChartFile(path, &error))
        pv::MessageBox("Unable to save the chart to " + pv::FileNameText(path) + (error.empty() ? "" : ": " + error),
                       pv::MB_OK | pv::MB_ICONEXCLAMATION);
}

void CChartView::OnSaveCurrentLayout() {
    CChartFrame* frame = GetParentFrame();
    if (!frame) return;
    CChartFrameCore& core = frame->Core();
    CSaveChartLayout dlg;
    // A layout that came from a named one offers that name; otherwise the dialog's current name
    // keeps its default. It is set before OnInitDialog so that the name is there during
    // initialization.
    if (core.m_fromNamed) dlg.m_currentName = core.m_tmpl.m_name;
    dlg.OnInitDialog(SavedLayoutNames(g_config));
    const bool ok = m_runLayoutDialog ? m_runLayoutDialog(dlg) : RunSaveChartLayoutDialog(this, dlg);
    if (!ok) return;
    // Reached only after confirmation, so a cancelled dialog leaves the configuration alone.
    ApplySaveChartLayout(g_config, core, dlg);
}

void InstallExportCommands(CChartView& view, pv::ui::CommandTable& table) {
    // The places are worked out at each call, so an export sees the frame's size and split as they
    // are then.
    view.Core().m_svgFrame = [&view](SVG_FRAME& frame) { return FramePlaces(view, frame); };
    table.On(ids::kChartCopy, [&view](int) { view.OnEditCopy(); });
    table.On(ids::kEditCopy, [&view](int) { view.OnEditCopy(); });
    table.On(ids::kChartExport, [&view](int) { view.OnFileExport(); });
    table.On(ids::kFileSave, [&view](int) { view.OnFileSave(); });
    // Save As of a chart saves the active stock list.
    table.On(ids::kFileSaveAs, [](int) {
        // Without the service the command does nothing.
        if (g_chartServices.saveActiveList) g_chartServices.saveActiveList();
    });
    table.On(ids::kSaveCurrentLayout, [&view](int) { view.OnSaveCurrentLayout(); },
             [&view](pv::ui::CommandState& st) { st.Enable(view.GetParentFrame() != nullptr); });
}
