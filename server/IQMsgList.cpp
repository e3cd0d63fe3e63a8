/*
 * Keeps the lines in a vector under one mutex, which each method holds for its whole body, so
 * writers and the reader that drains the list see it only in a finished state.
 */
#include "server/IQMsgList.h"

CIQMsgList::~CIQMsgList() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_messages.clear();
}

int CIQMsgList::AddMessage(const char* text) {
    std::lock_guard<std::mutex> hold(m_lock);
    int index = 0;
    if (text && *text) {
        index = static_cast<int>(m_messages.size());
        m_messages.emplace_back(text);
    }
    // A negative limit counts as 0. The slack of 10 saves moving the vector at each call: with a
    // limit of 100 it grows to 110 lines, and the next one cuts it back to 100. The index returned
    // was taken before this cut.
    const size_t limit = m_limit > 0 ? static_cast<size_t>(m_limit) : 0;
    if (m_messages.size() > limit + 10)
        m_messages.erase(m_messages.begin(), m_messages.begin() + static_cast<std::ptrdiff_t>(m_messages.size() - limit));
    return index;
}

int CIQMsgList::IsEnabled() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_enabled;
}

void CIQMsgList::Enable(int flag) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_enabled = flag;
}

void CIQMsgList::TakeMessages(std::vector<std::string>* out) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_messages.empty()) return;
    out->insert(out->end(), std::make_move_iterator(m_messages.begin()), std::make_move_iterator(m_messages.end()));
    m_messages.clear();
}

void CIQMsgList::SetLimit(int limit) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_limit = limit;
}

int CIQMsgList::GetLimit() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_limit;
}
