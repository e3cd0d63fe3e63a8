#pragma once
// Rank groups: rules that score each security of a list by condition members
// and by comparisons of values from the value files, and map the score to a
// rank between two bounds.
#include "data/CustomFields.h"

#include <cstdint>
#include <string>
#include <vector>

struct RANK_OPERAND {
    int operation = 0;  // 0 add, 1 subtract, 2 multiply, 3 divide
    float constant = 0;
    int code = -1;      // value-file code; negative: the constant
};

struct RANK_RULE {
    CONDITION_RECORD condition;   // condition members
    int code = 0;                 // value members: the compared value V
    int op = 0;                   // 0 =, 1 <, 2 <=, 3 >, 4 >=
    float constant = 0;
    int code2 = -1;               // negative: start from the constant
    std::vector<RANK_OPERAND> operands;
};

struct RANK_MEMBER {
    std::string label;
    std::vector<RANK_RULE> rules;
    int passScore = 0;
    int failScore = 0;
    int kind = 0;  // 0 condition member, 1 value member
};

struct RANK_GROUP {
    std::string name;
    std::vector<RANK_MEMBER> members;
    int from = 0;
    int to = 0;
    int thresholds[100] = {};
    int scaling = 0;
    std::vector<uint16_t> codes;  // value-file codes; their order gives the value columns
};

class CKestroRank {
public:
    int GetGroupCount() const { return static_cast<int>(m_groups.size()); }
    const RANK_GROUP* GetGroup(int i) const;
    std::string GetGroupName(int i) const;
    // Position of `code` among the group's value-file codes; -1 when absent.
    static int FindValueColumn(int code, const RANK_GROUP* group);
    // 1 and *rank set when the group exists and scales; 0 otherwise.
    int ScaleScore(int group, int score, int* rank) const;

    std::vector<RANK_GROUP> m_groups;
    std::string m_text;
};
