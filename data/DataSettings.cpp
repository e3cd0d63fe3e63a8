/*
 * Keeps one process-wide pointer to the settings in use and falls back to built-in defaults while
 * none is installed.
 */
#include "data/DataSettings.h"

namespace {

// The values of a settings object that has read nothing.
class DefaultDataSettings final : public IDataSettings {
public:
    int UserNumber() const override { return 0; }
    int LegacyAdministrator() const override { return -1; }
    int HistoryFromServer() const override { return 0; }
    int LoadAll() const override { return 0; }
    int FilterRun() const override { return 0; }
    int32_t LastDocNum() const override { return m_lastDocNum; }
    void SetLastDocNum(int32_t number) override { m_lastDocNum = number; }

private:
    int32_t m_lastDocNum = 5000;
};

IDataSettings* g_installed = nullptr;

} // namespace

// The pointer is borrowed, not deleted here: the settings must outlive their installation, and the
// returned value lets a caller restore the earlier ones.
IDataSettings* SetDataSettings(IDataSettings* settings) {
    IDataSettings* previous = g_installed;
    g_installed = settings;
    return previous;
}

IDataSettings& DataSettings() {
    static DefaultDataSettings defaults;
    return g_installed ? *g_installed : defaults;
}
