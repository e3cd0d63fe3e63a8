#pragma once
// The settings of a DDE quote link: the provider, its formulas and items and
// the refresh interval. The settings object stores it under a section the
// caller names; the quote link gives the fields their meaning.
#include <string>

struct DDE_PROFILE {
    int m_oneFormula = 1;     // one formula for every field
    std::string m_provider;
    std::string m_lastForm;
    std::string m_highForm;
    std::string m_lowForm;
    std::string m_volForm;
    std::string m_formula;    // the single formula
    int m_format = 0;
    int m_oneTopic = 1;       // one topic for every field
    std::string m_item;
    std::string m_lastItem;
    std::string m_highItem;
    std::string m_lowItem;
    std::string m_volItem;
    int m_timerInterval = 30; // seconds

    bool operator==(const DDE_PROFILE&) const = default;
};
