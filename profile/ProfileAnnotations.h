#pragma once
// The text of one row of the stock profile's "Annotations" tree: the note's
// date in front of a text that carries none, then its comment with doubled
// blank lines taken out.
#include <string>

class CAnnotation;

namespace profile {

// "MM/DD/YY, " + text when the text holds no '/', then ":  " + comment when
// there is one.
std::string AnnotationRowText(const CAnnotation& note);
// Wherever a CR LF pair is directly followed by another, the second goes; the
// scan goes on after the first (a run of n pairs keeps n/2 rounded up).
std::string TidyAnnotationComment(const std::string& comment);

} // namespace profile
