#pragma once
// The arithmetic of the progress box: the bar's range, step and position
// (32-bit; the bar wraps to the lower bound when stepped past the upper one),
// the percentage label, and the Cancel flag that each click raises once.
#include <cstdint>
#include <string>

class CProgressModel {
public:
    void SetRange(int32_t lower, int32_t upper) {
        m_lower = lower;
        m_upper = upper;
    }
    void SetStep(int32_t step) { m_step = step; }
    void SetPos(int32_t pos) { m_pos = pos; }
    int32_t Lower() const { return m_lower; }
    int32_t Upper() const { return m_upper; }
    int32_t Step() const { return m_step; }
    int32_t Pos() const { return m_pos; }

    // Advances the bar by the step and returns the position before it.
    int32_t StepIt();

    // The label for position p: (p - lower) x 100 / (upper - lower), taken
    // modulo 100 unless it is exactly 100, as "%d%%". An empty range (upper
    // not above lower) reads "100%".
    static std::string PercentText(int32_t lower, int32_t upper, int64_t p);

    // Cancel: raised by the button (or Enter, Escape, the close box),
    // reported once by TakeCancel.
    void RaiseCancel() { m_cancelled = true; }
    // Whether Cancel was pressed and not reported yet (the flag stays).
    bool CancelPending() const { return m_cancelled; }
    bool TakeCancel() {
        const bool was = m_cancelled;
        m_cancelled = false;
        return was;
    }

private:
    int32_t m_lower = 0;
    int32_t m_upper = 100;
    int32_t m_step = 1;
    int32_t m_pos = 0;
    bool m_cancelled = false;
};
