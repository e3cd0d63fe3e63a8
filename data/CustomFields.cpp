/*
 * Bounds-checked reads of the custom field tables, chained so that each level checks its own
 * index: condition, then value, then field. A bad index gives null, an empty string or zero
 * instead of an access outside the vectors.
 */
#include "data/CustomFields.h"

const CUSTOM_FIELD* CCustomFields::GetField(int field) const {
    return field >= 0 && field < GetFieldCount() ? &m_fields[static_cast<std::size_t>(field)] : nullptr;
}

std::string CCustomFields::GetFieldName(int field) const {
    const CUSTOM_FIELD* f = GetField(field);
    return f ? f->name : std::string();
}

int CCustomFields::GetValueCount(int field) const {
    const CUSTOM_FIELD* f = GetField(field);
    return f ? static_cast<int>(f->values.size()) : 0;
}

// The pointer goes straight into m_fields, so it holds only until the tables change; with three
// values, 0 to 2 are accepted and 3 gives null.
const CUSTOM_VALUE* CCustomFields::GetValue(int field, int value) const {
    const CUSTOM_FIELD* f = GetField(field);
    if (!f || value < 0 || value >= static_cast<int>(f->values.size())) return nullptr;
    return &f->values[static_cast<std::size_t>(value)];
}

std::string CCustomFields::GetValueName(int field, int value) const {
    const CUSTOM_VALUE* v = GetValue(field, value);
    return v ? v->name : std::string();
}

int CCustomFields::GetConditionCount(int field, int value) const {
    const CUSTOM_VALUE* v = GetValue(field, value);
    return v ? static_cast<int>(v->conditions.size()) : 0;
}

const CONDITION_RECORD* CCustomFields::GetCondition(int field, int value, int k) const {
    const CUSTOM_VALUE* v = GetValue(field, value);
    if (!v || k < 0 || k >= static_cast<int>(v->conditions.size())) return nullptr;
    return &v->conditions[static_cast<std::size_t>(k)];
}
