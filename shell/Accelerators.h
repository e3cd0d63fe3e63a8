#pragma once
// The program's accelerator table 128: keys of the main window and the
// commands they send. Keys are classic virtual-key codes.
#include <vector>

struct ACCEL_ENTRY {
    enum : unsigned char { kShift = 0x04, kControl = 0x08, kAlt = 0x10 };
    unsigned char modifiers; // kShift | kControl | kAlt
    unsigned short key;      // virtual-key code: 'A'..'Z', kVkF1 + n, kVkInsert ...
    unsigned short command;  // command id sent to the main window
};

inline constexpr unsigned short kVkBack = 0x08;
inline constexpr unsigned short kVkInsert = 0x2D;
inline constexpr unsigned short kVkDelete = 0x2E;
inline constexpr unsigned short kVkF1 = 0x70; // F1 .. F12 are kVkF1 .. kVkF1 + 11

// Accelerator resource 128.
const std::vector<ACCEL_ENTRY>& AcceleratorTable128();
