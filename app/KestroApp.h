#pragma once
// The application object's core: what start-up fills and every subsystem
// reads, without any window toolkit. The window layer's application class
// owns the event loop and forwards to `theApp`.
#include "app/ProfileStore.h"

#include <string>

class CKESTROApp {
public:
    // The four profile wrappers: every settings read and write goes through them.
    int GetProfileInt(const std::string& section, const std::string& key, int defaultValue) const {
        return m_profile.GetProfileInt(section, key, defaultValue);
    }
    bool WriteProfileInt(const std::string& section, const std::string& key, int value) {
        return m_profile.WriteProfileInt(section, key, value);
    }
    std::string GetProfileString(const std::string& section, const std::string& key,
                                 const char* defaultValue = nullptr) const {
        return m_profile.GetProfileString(section, key, defaultValue);
    }
    bool WriteProfileString(const std::string& section, const std::string& key, const char* text) {
        return m_profile.WriteProfileString(section, key, text);
    }

    ProfileStore m_profile;
};

extern CKESTROApp theApp;
