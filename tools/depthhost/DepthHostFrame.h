#pragma once
// The level II host's frame: the level II window of libdepthbook.so as its
// client, the test hub with the fixture book as the window's quote hub, and
// a notify window that receives the characters the level II window passes
// on. A timer moves the book at a given rate.
#include "libs/depthbook/MarketWnd.h"
#include "platform/ui/MessageWindow.h"
#include "tools/depthhost/DepthFeed.h"
#include "tools/depthhost/TestHub.h"

#include <wx/frame.h>
#include <wx/timer.h>

#include <list>
#include <string>
#include <vector>

struct DepthHostOptions {
    std::string symbol = "ZEL";
    int kind = 0;                  // SetSymbol's kind
    int makers = 40;               // makers of the fixture book (0: none, so kind 0 shows exchanges)
    bool fractions = true;         // prices in sixteenths and shown as fractions
    float mid = 24.5f;
    int width = 760;
    int height = 420;
    int rate = 0;                  // updates a second from the hub's timer
    std::list<std::string> watch;  // the watch list handed to the window
    int feedPort = 0;              // the feed's level-2 port: the makers come from the feed
};

class CDepthHostFrame : public wxFrame {
public:
    explicit CDepthHostFrame(const DepthHostOptions& options);
    ~CDepthHostFrame() override;

    CMarketWnd* Window() const { return m_window; }
    CDepthTestHub& Hub() { return m_hub; }
    const std::string& Symbol() const { return m_options.symbol; }
    // Moves the book `n` times (a maker's record or an exchange's trade).
    void Step(int n = 1);
    // Records taken from the feed (0 without one).
    int FeedRecords() const { return m_feedRecords; }
    // The characters the window passed on.
    const std::vector<int>& Chars() const { return m_chars; }

private:
    DepthHostOptions m_options;
    CDepthTestHub m_hub;
    pv::ui::MessageWindow m_notify;
    CMarketWnd* m_window = nullptr;
    wxTimer m_timer;
    CDepthFeed m_feed;
    wxTimer m_feedTimer;
    int m_feedRecords = 0;
    std::vector<int> m_chars;
};
