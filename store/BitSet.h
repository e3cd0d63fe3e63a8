#pragma once
// Bit sets over plain byte arrays: bit n lives in byte n / 8 under the mask
// 1 << (n mod 8). Used for the local database's and the filters' flag sets.

/// Sets bit `bit` of `bytes` when `on` is non-zero, clears it otherwise.
/// A negative bit number touches nothing.
void SetBit(unsigned char* bytes, int bit, int on);

/// 1 when bit `bit` of `bytes` is set, else 0 (0 for a negative bit number).
int TestBit(const unsigned char* bytes, int bit);

/// Compares the bits of (a XOR b) under `mask`, byte by byte over `length`
/// bytes. Mode 0: 1 as soon as any masked bit differs, 0 when none does.
/// Mode 1 (any non-zero mode): 1 when every masked bit differs, 0 at the
/// first byte where one does not. A length of 0 or below compares no byte.
int CompareBitMasks(const unsigned char* a, const unsigned char* mask, const unsigned char* b,
                    int length, int mode);
