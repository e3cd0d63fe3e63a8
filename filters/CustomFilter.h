#pragma once
// A custom filter: minimum and/or maximum bounds on numbered fundamental and
// price fields, with a pass mode. Only what the local data object reads is
// here; the ".cfi" file form comes with the custom filter editor.
#include "platform/base/KestroDoc.h"

#include <string>
#include <vector>

struct CUSTOM_FILTER_ITEM {
    int field = 0;
    int hasMin = 0;
    int hasMax = 0;
    float minimum = 0;
    float maximum = 0;
};

class CCustomFilter : public CKestroDoc {
public:
    bool LoadFile(const std::string&) override { return false; }
    bool SaveFile(const std::string&) override { return false; }
    void ResetContents() override {
        m_items.clear();
        m_passAll = 1;
        m_title = "(untitled)";
        m_path.clear();
        m_modified = false;
    }
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    const CUSTOM_FILTER_ITEM* GetItem(int index) const {
        return index >= 0 && index < GetItemCount() ? &m_items[static_cast<std::size_t>(index)] : nullptr;
    }

    int m_passAll = 1;  // 1: every item must pass; 0: one suffices
    std::vector<CUSTOM_FILTER_ITEM> m_items;
};
