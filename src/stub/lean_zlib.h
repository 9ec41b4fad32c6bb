#pragma once
// zlib's check-sum entry points as the stub defines them (see lean_zlib.cpp); declared here
// for the tests, with zlib's own signatures (uLong is 32 bits on Windows).

extern "C" {
unsigned long crc32(unsigned long crc, const unsigned char* bytes, unsigned int length);
unsigned long adler32(unsigned long adler, const unsigned char* bytes, unsigned int length);
}
