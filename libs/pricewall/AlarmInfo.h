#pragma once
// The alarm record of one symbol in a quote monitor: user limit and stop, the
// effective values the alarm tests use and where they come from, the fired
// flags that the cell's alert flags show.
#include <array>
#include <string>

// The calculated alarm kinds (only enabled and shown; nothing computes them).
constexpr int kAlarmKinds = 17;
constexpr int kAlarmSourceUser = 50;
constexpr int kAlarmSourceNone = -1;

// Full name (Alarms page) and short name (source texts) of a calculated kind;
// empty outside 0..16 (kind 16 has no short name).
const char* AlarmKindName(int kind);
const char* AlarmKindShortName(int kind);

class CAlarmInfo {
public:
    CAlarmInfo() = default;
    explicit CAlarmInfo(std::string symbol) : m_strAlarmSymbol(std::move(symbol)) {}
    CAlarmInfo(const CAlarmInfo&) = delete;
    CAlarmInfo& operator=(const CAlarmInfo&) = delete;

    void SetUserLimit(float v);
    void SetUserStop(float v);
    bool GetLimit(float& v) const { return Positive(m_fLimit, v); }
    bool GetStop(float& v) const { return Positive(m_fStop, v); }
    bool GetUserLimit(float& v) const { return Positive(m_fUserLimit, v); }
    bool GetUserStop(float& v) const { return Positive(m_fUserStop, v); }
    bool GetLimitSource(std::string& text, int pct) const { return SourceText(m_nLimitSource, 6, "+", text, pct); }
    bool GetStopSource(std::string& text, int pct) const { return SourceText(m_nStopSource, 7, "-", text, pct); }
    bool IsLimitFlagSet(float high) const { return m_bLimitFired || (m_fUserLimit > 0 && high > m_fUserLimit); }
    bool IsStopFlagSet(float low) const { return m_bStopFired || (m_fUserStop > 0 && low < m_fUserStop); }
    bool IsVolFlagSet(float) const { return m_bVolFired; }
    // The state a record read from a monitor file starts with: the user values
    // become the effective ones (source 50) when above 0.
    void ResetAfterLoad();

    std::string m_strAlarmSymbol;
    bool m_bLimitFired = false;
    bool m_bStopFired = false;
    bool m_bVolFired = false;
    float m_fLimit = 0;
    float m_fStop = 0;
    float m_fVolLimit = 0;
    int m_nLimitSource = kAlarmSourceNone;
    int m_nStopSource = kAlarmSourceNone;
    float m_fUserLimit = 0;
    float m_fUserStop = 0;
    bool m_bUserLimitReported = false;
    bool m_bUserStopReported = false;
    std::array<std::array<int, 3>, 50> m_kindState{};

private:
    static bool Positive(float value, float& out) {
        if (!(value > 0)) return false;
        out = value;
        return true;
    }
    static bool SourceText(int source, int pctKind, const char* sign, std::string& text, int pct);
};
