/*
 * Drains the queue in order, asking before each hand-over whether the program is still free.
 */
#include "shell/HandOverQueue.h"

void CHandOverQueue::RunWaiting(const std::function<bool()>& free) {
    if (m_running) return;
    m_running = true;
    while (!m_waiting.empty() && (!free || free())) {
        // Copied and removed before the run, which may itself add to the queue.
        const HAND_OVER next = m_waiting.front();
        m_waiting.pop_front();
        if (m_run) m_run(next);
    }
    m_running = false;
}
