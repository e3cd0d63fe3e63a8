#pragma once
// What a file download reports to its progress window and asks of it. The
// window of the program's updates implements it; tests give their own.
#include <cstdint>

class IDownloadProgress {
public:
    virtual ~IDownloadProgress() = default;
    // True once when the user pressed Cancel since the last call (the flag is
    // cleared); pumps pending messages first.
    virtual bool CheckCancelButton() = 0;
    // Moves the bar to `position` (0 to 100).
    virtual void SetPos(int position) = 0;

    std::int64_t m_total = 0;     // bytes the caller expects in all (0: unknown)
    std::int64_t m_received = 0;  // bytes received so far
};
