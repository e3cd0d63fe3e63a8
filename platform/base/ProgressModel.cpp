/*
 * Steps a progress bar and words its percentage, computing in 64 bits so that bounds near the
 * 32-bit limits do not overflow.
 */
#include "platform/base/ProgressModel.h"

#include <cstdio>

int32_t CProgressModel::StepIt() {
    const int32_t before = m_pos;
    int64_t next = static_cast<int64_t>(m_pos) + m_step;
    if (m_upper > m_lower && next > m_upper) {
        const int64_t span = static_cast<int64_t>(m_upper) - m_lower;
        // In 0 to 100, stepping 10 from 95 gives 105 and lands on 5.
        next = m_lower + (next - m_lower) % span;
    } else if (m_upper > m_lower && next < m_lower) {
        next = m_lower;
    } else if (m_upper <= m_lower) {
        next = m_lower;
    }
    m_pos = static_cast<int32_t>(next);
    return before;
}

std::string CProgressModel::PercentText(int32_t lower, int32_t upper, int64_t p) {
    int64_t percent = 100;
    if (upper > lower) {
        percent = (p - lower) * 100 / (static_cast<int64_t>(upper) - lower);
        // 250 becomes 50 and 200 becomes 0.
        if (percent != 100)
            percent %= 100;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d%c", static_cast<int>(percent), '%');
    return text;
}
