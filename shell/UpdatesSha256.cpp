/*
 * Computes the SHA-256 digest of a byte string or a file as 64 lower-case hex digits. Both entry
 * points feed a fresh hash object through Add, which gathers 64-byte blocks and has Block mix each
 * full one into m_state. Hex then pads the input and reads the state out; it changes the state, so
 * an object serves for one digest.
 */
#include "shell/UpdatesSha256.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

// One constant is added per round in Block. The SHA-256 standard fixes them, so a single changed
// digit makes the digests disagree with other implementations.
constexpr std::array<std::uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must be 1 to 31, because shifting a 32-bit value by 32 is undefined; the calls here use 2 to
// 25.
std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

class Sha256 {
public:
    void Add(const unsigned char* data, std::size_t size) {
        m_length += size;
        while (size > 0) {
            // Between calls m_used stays below 64, so there is room to take. 100 bytes on an empty
            // block give one full block and leave 36 waiting.
            const std::size_t take = std::min(size, sizeof m_block - m_used);
            for (std::size_t i = 0; i < take; ++i) m_block[m_used + i] = data[i];
            m_used += take;
            data += take;
            size -= take;
            if (m_used == sizeof m_block) {
                Block();
                m_used = 0;
            }
        }
    }

    std::string Hex() {
        // Read before padding, because Add counts the padding bytes in m_length too.
        const std::uint64_t bits = m_length * 8;
        const unsigned char one = 0x80, zero = 0;
        // Zeros follow until 8 bytes are left for the length: "abc" takes 3 + 1 + 52 = 56. With 60
        // bytes waiting, the padding runs through into a second block.
        Add(&one, 1);
        while (m_used != 56) Add(&zero, 1);
        unsigned char tail[8];
        for (int i = 0; i < 8; ++i) tail[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
        // These 8 bytes, high byte first, fill the block, so Add runs Block a last time before
        // m_state is read.
        Add(tail, 8);
        static const char digits[] = "0123456789abcdef";
        std::string out;
        for (std::uint32_t h : m_state)
            for (int shift = 28; shift >= 0; shift -= 4) out += digits[(h >> shift) & 0xF];
        return out;
    }

private:
    void Block() {
        std::uint32_t w[64];
        // Words are big-endian. The casts come before the shifts because a byte would otherwise be
        // promoted to signed int.
        for (int i = 0; i < 16; ++i)
            w[i] = (std::uint32_t(m_block[4 * i]) << 24) | (std::uint32_t(m_block[4 * i + 1]) << 16) |
                   (std::uint32_t(m_block[4 * i + 2]) << 8) | std::uint32_t(m_block[4 * i + 3]);
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
        std::uint32_t e = m_state[4], f = m_state[5], g = m_state[6], h = m_state[7];
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
            const std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            // Moved from h down to a, so each variable is copied before it is overwritten.
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        m_state[0] += a;
        m_state[1] += b;
        m_state[2] += c;
        m_state[3] += d;
        m_state[4] += e;
        m_state[5] += f;
        m_state[6] += g;
        m_state[7] += h;
    }

    std::array<std::uint32_t, 8> m_state = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                             0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    unsigned char m_block[64] = {};
    std::size_t m_used = 0;
    std::uint64_t m_length = 0;
};

} // namespace

std::string Sha256OfBytes(std::string_view bytes) {
    Sha256 hash;
    hash.Add(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return hash.Hex();
}

std::string Sha256OfFile(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return {};
    Sha256 hash;
    unsigned char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) hash.Add(buffer, got);
    // fread gives 0 at the end and on an error alike. An error returns an empty string rather than
    // the digest of a partial file, while an empty file still gets a full digest.
    if (std::ferror(file.get())) return {};
    return hash.Hex();
}
