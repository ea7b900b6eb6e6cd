// Crc32.h - zlib's CRC-32 at the speed of the processor's carry-less multiplication.
//
// The verified copy checksums every byte it copies twice (the source and
// the copy read back), so the checksum runs at memory speed where the
// processor multiplies without carries (x86-64 with PCLMULQDQ), and goes
// to zlib elsewhere and for the last bytes.
#ifndef FETCHORA_ENGINE_COPY_CRC32_H
#define FETCHORA_ENGINE_COPY_CRC32_H

#include <cstddef>
#include <cstdint>

namespace VerifiedCopy {

// The CRC-32 of size bytes at data continued from crc (0 to begin): the
// value zlib's crc32 gives.
uint32_t Crc32(uint32_t crc, const void* data, std::size_t size);

} // namespace VerifiedCopy

#endif
