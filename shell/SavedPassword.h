#pragma once
// The logon password that "Save Password" keeps. It never goes into the
// settings or "palvenor.cfg" in clear text: it lives in the desktop secret
// store (through libsecret, loaded when present) when a secret service runs,
// otherwise in a file under the user's config folder that only the user can
// read. A password left in [Settings] "Password" by an older version is read
// once, moved to the store and blanked (unless the profile is read-only).

#include <string>

// The saved password, or empty.
std::string LoadSavedPassword();
// Saves the password (empty clears it). False when nothing could hold it.
bool StoreSavedPassword(const std::string& password);

// Where the file form lives (tests point it at a folder of their own and may
// switch the desktop store off).
void SetSavedPasswordFile(const std::string& path, bool allowDesktopStore);
