// The two check sums zlib's inflate refers to, for the stub (Debian's static zlib keeps
// each in an object of its own, so these take their place at link time).
//
// crc32 serves gzip streams only and brings 12 KB of tables; the stub initialises inflate
// for the zlib format, whose check is Adler-32, so crc32 is never called. zlib's adler32
// is unrolled for speed and comes with the combine functions (2 KB); this plain loop costs
// a tenth of that and is far from the bottleneck next to inflate itself.
#include "lean_zlib.h"

extern "C" unsigned long crc32(unsigned long crc, const unsigned char*, unsigned int) {
  return crc;
}

extern "C" unsigned long adler32(unsigned long adler, const unsigned char* bytes,
                                 unsigned int length) {
  constexpr unsigned long kModulus = 65521;  // the largest prime below 2^16
  // The most bytes after which the second sum still fits 32 bits unreduced (zlib's NMAX).
  constexpr unsigned int kLongestRun = 5552;
  if (!bytes) return 1;
  unsigned long low = adler & 0xffff;
  unsigned long high = (adler >> 16) & 0xffff;
  while (length > 0) {
    unsigned int run = length < kLongestRun ? length : kLongestRun;
    length -= run;
    while (run-- > 0) {
      low += *bytes++;
      high += low;
    }
    low %= kModulus;
    high %= kModulus;
  }
  return low | (high << 16);
}
