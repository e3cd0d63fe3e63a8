#pragma once
// The text sink of a paint's SVG output. While a chart's sink is set, every
// painter writes the SVG elements of what it draws; the document around them
// is the exporter's business.
#include <string>
#include <string_view>

class CSvgSink {
public:
    void Write(std::string_view text) { m_text.append(text); }
    // printf-style formatting of one element.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const std::string& Text() const { return m_text; }
    void Clear() { m_text.clear(); }

private:
    std::string m_text;
};

// Texts taken from data, made safe for XML character data and attributes
// (& < > " ' escaped; control characters other than tab and line feed dropped).
std::string XmlEscape(std::string_view text);
// A text made safe inside a single- or double-quoted JavaScript string
// (backslash, quotes, line breaks and '<' '>' '&' as escapes). Apply before
// XmlEscape when the script sits in the SVG document.
std::string JsEscape(std::string_view text);
