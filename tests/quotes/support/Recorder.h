#pragma once
// A window that keeps every message it receives, for hub tests.
#include "platform/base/EventLoop.h"
#include "platform/base/Messages.h"
#include "quotes/QuoteRecords.h"

#include <string>
#include <vector>

namespace pv::test {

struct RecordedMessage {
    pv::UINT message;
    pv::WPARAM wParam;
    pv::LPARAM lParam;
    std::string symbol;  // of the record a WM_QUOTE_CHANGE points at, when read
    float last = 0;
};

class RecorderWnd : public pv::MessageTarget {
public:
    explicit RecorderWnd(pv::EventLoop* loop = nullptr) : pv::MessageTarget(loop) {}
    ~RecorderWnd() override { DestroyTarget(); }
    pv::LRESULT WndProc(pv::UINT message, pv::WPARAM wParam, pv::LPARAM lParam) override {
        RecordedMessage m{message, wParam, lParam, {}, 0};
        if (message == WM_QUOTE_CHANGE && lParam) {
            const auto* q = reinterpret_cast<const RTQUOTE*>(lParam);
            m.symbol = q->symbol;  // read on the window's own thread
            m.last = q->last;
        }
        messages.push_back(m);
        return 0;
    }
    std::vector<RecordedMessage> Of(pv::UINT message) const {
        std::vector<RecordedMessage> out;
        for (const auto& m : messages)
            if (m.message == message) out.push_back(m);
        return out;
    }
    std::vector<RecordedMessage> messages;
};

// A request for `symbol` (written into the field as it stands, so tests can
// build requests the setter would refuse).
inline QUOTE_REQUEST Request(const std::string& symbol, int type = 0) {
    QUOTE_REQUEST r{};
    std::memset(r.symbol, 0, sizeof r.symbol);
    std::memcpy(r.symbol, symbol.data(), symbol.size() < 16 ? symbol.size() : 16);
    r.type = type;
    return r;
}

} // namespace pv::test
