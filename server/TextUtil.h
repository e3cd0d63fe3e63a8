#pragma once
// Small text helpers shared by the reply parsers, the SQL escaping and the
// work-list calls.
#include <string>
#include <vector>

// Takes the next field of `text` from *pos up to `delimiter`, stores it in
// *field and moves *pos past it; *pos becomes -1 after the last field. With
// stopAtLineEnd, a CR or LF before the next delimiter also ends the field and
// the line-end characters after it are skipped.
bool SplitNextField(const std::string& text, char delimiter, int* pos, std::string* field,
                    bool stopAtLineEnd);

// The nine characters that need a backslash inside a quoted SQL literal.
bool IsSqlSpecialChar(char c);

// Removes every entry equal (case-sensitive) to an earlier one, keeping order.
void RemoveDuplicateStrings(std::vector<std::string>* list);
