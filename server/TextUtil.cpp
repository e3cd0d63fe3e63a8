/*
 * Cuts delimited text into fields, tests characters for SQL escaping and drops repeated strings.
 * The field splitter keeps its place in the caller's *pos, so a caller starts at 0 and repeats the
 * call until it returns false.
 */
#include "server/TextUtil.h"

#include <string_view>
#include <unordered_set>

bool SplitNextField(const std::string& text, char delimiter, int* pos, std::string* field,
                    bool stopAtLineEnd) {
    const int len = static_cast<int>(text.size());
    // A position at the end also stops the loop, so a closing delimiter adds no empty field:
    // "a;b;" gives "a" and "b" only.
    if (*pos < 0 || *pos >= len) return false;
    field->clear();
    const size_t found = text.find(delimiter, static_cast<size_t>(*pos));
    int end = found == std::string::npos ? -1 : static_cast<int>(found);
    bool endsLine = false;
    if (stopAtLineEnd && end >= 0) {
        for (int i = *pos; i < end; ++i) {
            if (text[i] == '\r' || text[i] == '\n') {
                end = i;
                endsLine = true;
                break;
            }
        }
    }
    // Without a delimiter ahead the whole rest is the field, and -1 makes the next call return
    // false.
    if (end < 0) {
        field->assign(text, static_cast<size_t>(*pos), std::string::npos);
        *pos = -1;
        return true;
    }
    field->assign(text, static_cast<size_t>(*pos), static_cast<size_t>(end - *pos));
    *pos = end + 1;
    if (endsLine) {
        while (*pos < len && (text[*pos] == '\r' || text[*pos] == '\n')) ++*pos;
    }
    return true;
}

bool IsSqlSpecialChar(char c) {
    switch (static_cast<unsigned char>(c)) {
    case 0: case 8: case 9: case 10: case 13: case 26: case 34: case 39: case 92:
        return true;
    default:
        return false;
    }
}

void RemoveDuplicateStrings(std::vector<std::string>* list) {
    if (list->empty()) return;
    std::unordered_set<std::string_view> seen(list->size() * 3 / 2 + 1);
    std::vector<std::string> kept;
    // The views in `seen` point into the strings of `kept`. Reserving the full size keeps those
    // strings from moving, which would leave views of short strings dangling.
    kept.reserve(list->size());
    for (auto& s : *list) {
        if (seen.count(s)) continue;
        kept.push_back(std::move(s));
        // The view is taken from the kept copy, since `s` has just been moved from.
        seen.insert(kept.back());
    }
    *list = std::move(kept);
}
