/*
 * Composes the one-line label of an annotation and thins out the blank lines in its comment.
 */
#include "profile/ProfileAnnotations.h"

#include "store/Annotation.h"

#include <cstdio>

namespace profile {

std::string TidyAnnotationComment(const std::string& comment) {
    if (comment.find('\n') == std::string::npos) return comment;
    std::string out = comment;
    for (std::size_t i = 0; i + 1 < out.size();) {
        // Comparing at i + 2 cannot throw: the loop condition keeps that position at or before the
        // end of the text.
        if (out.compare(i, 2, "\r\n") == 0) {
            if (out.compare(i + 2, 2, "\r\n") == 0) out.erase(i + 2, 2);
            i += 2;
        } else {
            ++i;
        }
    }
    return out;
}

std::string AnnotationRowText(const CAnnotation& note) {
    std::string text;
    // A '/' anywhere in the text is taken as a date already present. Otherwise 20240315 is split
    // by division into "03/15/24, ".
    if (note.m_text.find('/') == std::string::npos) {
        const int ymd = note.m_date;
        char date[32];
        std::snprintf(date, sizeof date, "%02d/%02d/%02d, ", ymd / 100 % 100, ymd % 100, ymd / 10000 % 100);
        text = date;
    }
    text += note.m_text;
    if (!note.m_comment.empty()) text += ":  " + TidyAnnotationComment(note.m_comment);
    return text;
}

} // namespace profile
