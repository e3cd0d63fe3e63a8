/*
 * Looks up rank groups by index and turns a score into a rank between a group's two bounds; an
 * index outside the list gives null, an empty name or 0.
 */
#include "data/KestroRank.h"

#include <algorithm>

const RANK_GROUP* CKestroRank::GetGroup(int i) const {
    return i >= 0 && i < GetGroupCount() ? &m_groups[static_cast<std::size_t>(i)] : nullptr;
}

std::string CKestroRank::GetGroupName(int i) const {
    const RANK_GROUP* g = GetGroup(i);
    return g ? g->name : std::string();
}

int CKestroRank::FindValueColumn(int code, const RANK_GROUP* group) {
    if (!group) return -1;
    for (std::size_t i = 0; i < group->codes.size(); ++i)
        if (group->codes[i] == code) return static_cast<int>(i);
    return -1;
}

int CKestroRank::ScaleScore(int group, int score, int* rank) const {
    const RANK_GROUP* g = GetGroup(group);
    if (!g || !g->scaling) return 0;
    const int lo = std::min(g->from, g->to);
    const int hi = std::max(g->from, g->to);
    const double range = static_cast<double>(hi) - lo + 1;
    int i = 0;
    while (i < 100 && score >= g->thresholds[i]) ++i;
    // Each leading threshold reached moves the rank 1/100 of the range from `to` towards `from`:
    // with from 1, to 99 and 50 reached, 99 - 49.5 is cut to 49.
    const double h = i * range / 100.0;
    const double r = g->from < g->to ? g->to - h : g->to + h;
    int value = static_cast<int>(r);
    // The range counts both ends, so 100 thresholds reached give 99 - 99 = 0, one below the lower
    // bound, until clamped to 1.
    value = std::clamp(value, lo, hi);
    if (rank) *rank = value;
    return 1;
}
