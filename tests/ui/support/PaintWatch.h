#pragma once
// Counts the drawing contexts made for a window while that window paints:
// a paint handler that makes a client context (to measure text) besides its
// paint context costs the display a round of its own each time, and a strip
// of tabs that made one per tab held the window thread under load. Counts
// while it lives; the toolkit's own contexts are made as before.
#include <memory>
#include <string>
#include <vector>

namespace uitest {

class PaintContextWatch {
public:
    PaintContextWatch();
    ~PaintContextWatch();
    PaintContextWatch(const PaintContextWatch&) = delete;
    PaintContextWatch& operator=(const PaintContextWatch&) = delete;

    // The class of the window of each client context made while it painted.
    std::vector<std::string> ClientContextsInPaint() const;

    struct Seen;

private:
    std::shared_ptr<Seen> m_seen;
};

} // namespace uitest
