#pragma once
// The message-layer side of a window: a handle that the hub, the libraries
// and the server session send and post numbered messages to, with handlers
// registered by number. A toolkit window owns one; its messages are handled
// on the toolkit's thread through the event loop adapter.
#include "platform/base/Messages.h"

#include <functional>
#include <map>

class wxWindow;

namespace pv::ui {

class MessageWindow : public pv::MessageTarget {
public:
    using Handler = std::function<pv::LRESULT(pv::WPARAM, pv::LPARAM)>;

    MessageWindow() = default;
    ~MessageWindow() override;

    // Ties the handle to a toolkit window, so code holding the window finds
    // its handle (MessageWindow::Of); null unties it.
    void Attach(wxWindow* window);
    // The message window tied to `window`, or null.
    static MessageWindow* Of(const wxWindow* window);

    // Handles `message` (replacing an earlier handler).
    void On(pv::UINT message, Handler handler) { m_handlers[message] = std::move(handler); }
    // Handles every message without a handler of its own (0 when unset).
    void OnOther(std::function<pv::LRESULT(pv::UINT, pv::WPARAM, pv::LPARAM)> handler) {
        m_other = std::move(handler);
    }

    pv::LRESULT WndProc(pv::UINT message, pv::WPARAM wParam, pv::LPARAM lParam) override {
        auto it = m_handlers.find(message);
        if (it != m_handlers.end())
            return it->second(wParam, lParam);
        return m_other ? m_other(message, wParam, lParam) : 0;
    }

private:
    wxWindow* m_window = nullptr;
    std::map<pv::UINT, Handler> m_handlers;
    std::function<pv::LRESULT(pv::UINT, pv::WPARAM, pv::LPARAM)> m_other;
};

} // namespace pv::ui
