#include "tools/depthhost/DepthHostFrame.h"

#include <algorithm>

CDepthHostFrame::CDepthHostFrame(const DepthHostOptions& options)
    : wxFrame(nullptr, wxID_ANY, "Level II - " + wxString::FromUTF8(options.symbol.c_str()), wxDefaultPosition,
              wxDefaultSize),
      m_options(options) {
    m_hub.FillFixture(options.symbol, options.makers, options.mid, options.fractions);
    m_notify.Attach(this);
    m_notify.On(WM_CHAR, [this](pv::WPARAM code, pv::LPARAM) -> pv::LRESULT {
        m_chars.push_back(static_cast<int>(code));
        return 0;
    });
    m_window = new CMarketWnd;
    m_window->Create(this, wxID_ANY);
    SetClientSize(options.width, options.height);
    m_window->InitRealTime(m_hub.GetSafeHwnd());
    m_window->SetNotifyWindow(m_notify.GetSafeHwnd());
    if (!options.watch.empty()) {
        std::list<std::string> watch = options.watch;
        m_window->SetMarketList(watch);
    }
    m_window->UseFractions(options.fractions ? 1 : 0);
    m_window->SetSymbol(options.symbol.c_str(), options.kind);
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Step(); });
    if (options.rate > 0) m_timer.Start(std::max(10, 1000 / options.rate));
}

CDepthHostFrame::~CDepthHostFrame() {
    m_timer.Stop();
    m_notify.Attach(nullptr);
}

void CDepthHostFrame::Step(int n) {
    for (int i = 0; i < n; ++i) {
        if (m_window->GetType() == 2)
            m_hub.StepExchange(m_window->GetMessageHwnd(), m_options.symbol);
        else
            m_hub.Step(m_window->GetMessageHwnd(), m_options.symbol);
    }
}
