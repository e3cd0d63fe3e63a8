#pragma once
// Custom fields: rule tables that give each security of a list the name of
// the field value whose conditions it meets. No file format fills them yet;
// callers build them in memory.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A condition a security must meet (state non-zero: on; 0: off), or, with
// alternatives, any one of the (condition, state) pairs.
struct CONDITION_RECORD {
    int condition = 0;
    int state = 0;
    std::vector<std::pair<int, int>> alternatives;
};

struct CUSTOM_VALUE {
    std::string name;
    uint8_t code = 0;
    std::vector<CONDITION_RECORD> conditions;
};

struct CUSTOM_FIELD {
    std::string name;
    std::vector<CUSTOM_VALUE> values;
    int singleValue = 0;  // non-zero: the first value found stays
};

class CCustomFields {
public:
    int GetFieldCount() const { return static_cast<int>(m_fields.size()); }
    std::string GetFieldName(int field) const;
    int GetValueCount(int field) const;
    std::string GetValueName(int field, int value) const;
    int GetConditionCount(int field, int value) const;
    const CUSTOM_VALUE* GetValue(int field, int value) const;
    const CONDITION_RECORD* GetCondition(int field, int value, int k) const;
    const CUSTOM_FIELD* GetField(int field) const;

    std::vector<CUSTOM_FIELD> m_fields;
    std::string m_text;
};
