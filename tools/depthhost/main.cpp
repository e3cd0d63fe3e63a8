// depthhost: a host of the level II library. It opens the level II window
// of libdepthbook.so for a symbol of the test hub's fixture book, moves the
// book at a rate, and can write a picture of the window and end. With
// --feed the makers come from the quote feed's level-2 port instead
// (tools/feedsim), live.
//
//   depthhost [--symbol ZEL] [--kind 0|1|2] [--makers N] [--decimals]
//             [--rate N] [--watch ID,ID] [--size WxH] [--feed LEVEL2PORT]
//             [--shot FILE.png [--steps N]]
#include "platform/ui/WxEventLoop.h"
#include "tools/depthhost/DepthHostFrame.h"

#include <wx/app.h>
#include <wx/image.h>

#include <cstdio>
#include <cstdlib>
#include <string>

class DepthHostApp : public wxApp {
public:
    bool OnInit() override {
        wxImage::AddHandler(new wxPNGHandler);
        DepthHostOptions options;
        for (int i = 1; i < argc; ++i) {
            const std::string arg = std::string(argv[i].utf8_str());
            const std::string next = i + 1 < argc ? std::string(argv[i + 1].utf8_str()) : std::string();
            if (arg == "--symbol") options.symbol = next, ++i;
            else if (arg == "--kind") options.kind = std::atoi(next.c_str()), ++i;
            else if (arg == "--makers") options.makers = std::atoi(next.c_str()), ++i;
            else if (arg == "--decimals") options.fractions = false;
            else if (arg == "--rate") options.rate = std::atoi(next.c_str()), ++i;
            else if (arg == "--feed") options.feedPort = std::atoi(next.c_str()), ++i;
            else if (arg == "--shot") m_shot = next, ++i;
            else if (arg == "--steps") m_steps = std::atoi(next.c_str()), ++i;
            else if (arg == "--size") std::sscanf(next.c_str(), "%dx%d", &options.width, &options.height), ++i;
            else if (arg == "--watch") {
                std::string rest = next;
                for (std::size_t at; !rest.empty(); rest = at == std::string::npos ? "" : rest.substr(at + 1)) {
                    at = rest.find(',');
                    options.watch.push_back(rest.substr(0, at));
                }
                ++i;
            } else {
                std::fprintf(stderr, "depthhost: unknown argument %s\n", arg.c_str());
                return false;
            }
        }
        m_loop = new pv::ui::WxEventLoop;
        m_frame = new CDepthHostFrame(options);
        m_frame->Show();
        if (!m_shot.empty()) CallAfter([this] { Shoot(); });
        return true;
    }
    int OnExit() override {
        delete m_loop;
        return wxApp::OnExit();
    }

private:
    void Shoot() {
        m_frame->Step(m_steps);
        const bool ok = m_frame->Window()->Picture().ConvertToImage().SaveFile(wxString::FromUTF8(m_shot.c_str()),
                                                                               wxBITMAP_TYPE_PNG);
        if (!ok) std::fprintf(stderr, "depthhost: cannot write %s\n", m_shot.c_str());
        m_status = ok ? 0 : 1;
        m_frame->Close(true);
    }
    int OnRun() override {
        const int rc = wxApp::OnRun();
        return m_status ? m_status : rc;
    }

    pv::ui::WxEventLoop* m_loop = nullptr;
    CDepthHostFrame* m_frame = nullptr;
    std::string m_shot;
    int m_steps = 0;
    int m_status = 0;
};

wxIMPLEMENT_APP(DepthHostApp);
