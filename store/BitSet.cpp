/*
 * Sets, tests and compares single bits in byte arrays whose length the caller must vouch for.
 */
#include "store/BitSet.h"

void SetBit(unsigned char* bytes, int bit, int on)
{
    if (bit < 0)
        return;
    // Bit 10 lies in byte 1 under mask 4: 10 >> 3 is 1 and 10 & 7 is 2.
    const unsigned char m = static_cast<unsigned char>(1u << (bit & 7));
    if (on)
        bytes[bit >> 3] = static_cast<unsigned char>(bytes[bit >> 3] | m);
    else
        bytes[bit >> 3] = static_cast<unsigned char>(bytes[bit >> 3] & ~m);
}

int TestBit(const unsigned char* bytes, int bit)
{
    if (bit < 0)
        return 0;
    return (bytes[bit >> 3] >> (bit & 7)) & 1;
}

int CompareBitMasks(const unsigned char* a, const unsigned char* mask, const unsigned char* b,
                    int length, int mode)
{
    if (mode == 0) {
        for (int i = 0; i < length; ++i)
            if ((mask[i] & (a[i] ^ b[i])) != 0)
                return 1;
        return 0;
    }
    // With no byte to compare, this mode answers 1.
    for (int i = 0; i < length; ++i)
        if ((mask[i] & (a[i] ^ b[i])) != mask[i])
            return 0;
    return 1;
}
