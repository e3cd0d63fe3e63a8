// Renders a composite trend chart to PNG (and a printed page to PDF) without
// a display, from the stand-in server: a composite list's series over its
// members, as the composite window paints it.
//
//   compositerender --host 127.0.0.1:PORT [--list SECURITY_ID] [--series ROW]
//                   [--zoom 0-3] [--overlay SECURITY_ID:ROW]... [--size WxH]
//                   [--png OUT] [--pdf OUT]
#include "multichart/CompositeDoc.h"
#include "multichart/CompositeView.h"
#include "platform/gfx/ImageWriter.h"
#include "tools/chartrender/RenderCalendar.h"
#include "server/KestroDay.h"
#include "server/KestroServer.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Draws one composite through the document and view core, with no window, and writes the same view
// as a PNG, a PDF or both. The document queries the server through a callback, first with the
// choices a dialog would give and then, when a list id is set, again for that list. The calendar
// has to be loaded before the document builds its date axis, and zoom and overlays are applied
// before either output is made. Results are 2 for a bad command line, 1 for a failure and 0 for
// success.
int main(int argc, char** argv) {
    std::string host, png, pdf;
    int list = 900001, series = 0, zoom = 0, width = 1000, height = 640;
    std::vector<std::pair<int, int>> overlays;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--host") host = next();
        else if (a == "--list") list = std::atoi(next().c_str());
        else if (a == "--series") series = std::atoi(next().c_str());
        else if (a == "--zoom") zoom = std::atoi(next().c_str());
        else if (a == "--png") png = next();
        else if (a == "--pdf") pdf = next();
        else if (a == "--size") std::sscanf(next().c_str(), "%dx%d", &width, &height);
        else if (a == "--overlay") {
            int id = 0, row = 0;
            // Both numbers are needed: "12:3" adds the pair 12 and 3, while "12" alone adds
            // nothing.
            if (std::sscanf(next().c_str(), "%d:%d", &id, &row) == 2) overlays.emplace_back(id, row);
        } else {
            // An unknown option empties the host and stops reading, so the check below prints the
            // usage text for it too.
            host.clear();
            break;
        }
    }
    if (host.empty() || (png.empty() && pdf.empty()) || width < 100 || height < 100 || zoom < 0 || zoom > 3) {
        std::fprintf(stderr, "usage: compositerender --host H [--list ID] [--series ROW] [--zoom 0-3] "
                             "[--overlay ID:ROW]... [--size WxH] [--png OUT] [--pdf OUT]\n");
        return 2;
    }
    CKestroServer server;
    for (auto* h : {&server.m_logonHost, &server.m_dataHost, &server.m_headlineHost, &server.m_intervalHost,
                    &server.m_newsHost, &server.m_edgarHost})
        *h = host;
    server.m_user = "demo";
    server.m_password = "demo";
    // The session is marked as logged on without a Logon call; the queries below go out on these
    // fields.
    server.m_loggedOn = 1;
    if (!LoadRenderCalendar(server)) {
        std::fprintf(stderr, "compositerender: no reply from %s\n", host.c_str());
        return 1;
    }
    CCompositeDoc doc;
    // The callback holds the server by reference, so the server is declared before the document
    // and outlives it.
    doc.m_query = [&server](std::string& call) { return server.Query(call, kServerData); };
    // Stands in for the selection dialog: it fills in the choice and returns true, as if the user
    // had accepted.
    const bool made = doc.OnNewDocument([&](SELECT_ITEM_CHOICE& c) {
        c.currentBrowseList = 1;
        c.seriesIndex = series;
        return true;
    });
    // The list is chosen by its security id rather than its row.
    if (made && list > 0) {
        doc.m_listChosen = 1;
        doc.m_listSecurityId = list;
        std::string call = "view_security_directory(NULL)";
        std::unique_ptr<CResultSet> dir(server.Query(call, kServerData));
        // If the directory query brings nothing, the loop does not run and the description stays
        // as it was; the chart is still loaded by id.
        for (int r = 0; dir && r < dir->GetStoredRowCount(); ++r)
            if (std::atoi(dir->GetField(r, "security_id").c_str()) == list) doc.m_listDescription = dir->GetField(r, "security_desc");
        // The first load was for the earlier choice, so prices, title and date axis are all made
        // again for the new list id.
        doc.LoadComposite();
        doc.SetTitle();
        doc.BuildDateAxis();
    }
    if (!made || !doc.HasPrices()) {
        std::fprintf(stderr, "compositerender: no composite from %s\n", host.c_str());
        return 1;
    }
    CCompositeViewCore view(&doc);
    view.Size(width, height);
    view.InitialUpdate();
    // The zoom commands follow kZoomAll in order, so "--zoom 2" sends kZoomAll + 2; 0 leaves the
    // zoom of the initial update.
    if (zoom > 0) view.Zoom(composite_cmd::kZoomAll + zoom);
    // Added before the first Paint, so the PNG and the PDF both show them.
    for (const auto& [id, row] : overlays) doc.AddOverlay(1, id, row);
    std::string error;
    if (!png.empty() && !pv::gfx::WritePng(view.Paint(), png, &error)) {
        std::fprintf(stderr, "compositerender: %s\n", error.c_str());
        return 1;
    }
    if (!pdf.empty() && !PrintCompositeToPdf(view, pdf, true, &error)) {
        std::fprintf(stderr, "compositerender: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
