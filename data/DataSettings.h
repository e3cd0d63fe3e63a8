#pragma once
// The settings the data-access object reads. The shell's settings object
// answers them (app/ installs it); without one the settings' defaults hold.
#include <cstdint>

class IDataSettings {
public:
    virtual ~IDataSettings() = default;
    // [Settings] "User Number": the current user of the legacy record store.
    virtual int UserNumber() const = 0;
    // [Settings] "Legacy Administrator": the user number owning every local
    // legacy record; -1 for none.
    virtual int LegacyAdministrator() const = 0;
    // Price histories come from the server first.
    virtual int HistoryFromServer() const = 0;
    // Histories are loaded whole from the server.
    virtual int LoadAll() const = 0;
    // Filters run on the local condition files.
    virtual int FilterRun() const = 0;
    // [Settings] "Last Doc Num": the next document number of the legacy store.
    virtual int32_t LastDocNum() const = 0;
    virtual void SetLastDocNum(int32_t number) = 0;
};

// Installs the settings (null: the defaults) and returns the previous ones.
IDataSettings* SetDataSettings(IDataSettings* settings);
// The installed settings, else the defaults.
IDataSettings& DataSettings();
