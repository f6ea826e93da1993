#pragma once
// The table cipher of password-protected tables. Each byte becomes
// byte ^ x ^ y, then x grows and y shrinks by one (mod 256); every buffer
// starts again from the seeds, so the same call enciphers and deciphers.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace isam {

struct CipherParameters {
  uint8_t x;
  uint8_t y;
};

// Records, field descriptors, index pages and header, blob blocks and header.
inline constexpr CipherParameters kDataBlockCipher{0xA7, 0x3D};
// The password characters in the data file header.
inline constexpr CipherParameters kPasswordCipher{0x5C, 0xE1};

// The bytes x ^ y take: they repeat after 256, since x and y are bytes.
using TKeystream = std::array<uint8_t, 256>;

constexpr TKeystream KeystreamOf(CipherParameters seeds) {
  TKeystream key{};
  uint8_t x = seeds.x, y = seeds.y;
  for (uint8_t& k : key) {
    k = static_cast<uint8_t>(x ^ y);
    ++x;
    --y;
  }
  return key;
}

inline constexpr TKeystream kDataBlockKeystream = KeystreamOf(kDataBlockCipher);

// Enciphers or deciphers a buffer in place. The length is a 16-bit count in
// the file format; callers never pass more than 65 535 bytes at once. The
// key stream is laid on eight bytes at a time (this runs for every record,
// index page and blob block of an enciphered table read or written).
inline void ApplyCipher(void* buffer, size_t length, CipherParameters seeds) {
  TKeystream other;
  const TKeystream* stream = &kDataBlockKeystream;
  if (seeds.x != kDataBlockCipher.x || seeds.y != kDataBlockCipher.y) stream = &(other = KeystreamOf(seeds));
  const TKeystream& key = *stream;
  auto* bytes = static_cast<uint8_t*>(buffer);
  for (size_t start = 0; start < length; start += key.size()) {
    const size_t n = std::min(key.size(), length - start);
    uint8_t* at = bytes + start;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t word, mask;
      std::memcpy(&word, at + i, 8);
      std::memcpy(&mask, key.data() + i, 8);
      word ^= mask;
      std::memcpy(at + i, &word, 8);
    }
    for (; i < n; ++i) at[i] ^= key[i];
  }
}

}  // namespace isam
