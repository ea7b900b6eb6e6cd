//===- fetchora/dct/DCTBudget.h - What a JPEG stream may cost to decode ---===//
//
// The budget of decoding one JPEG stream of an outside file, judged from its
// markers before a decoder allocates anything: the frame's blocks must be
// ones the stream's entropy-coded bytes can fill (a block takes at least a
// bit), its scans few, and the blocks all of its scans visit bounded. The
// check reads the bytes it is given and nothing else; it allocates nothing.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_DCT_DCTBUDGET_H
#define FETCHORA_DCT_DCTBUDGET_H

#include <cstddef>
#include <cstdint>
#include <functional>

/// The most scans a stream may hold; honest progressive files have some ten.
inline constexpr uint32_t kDCTMaxScans = 500;
/// The most blocks all scans together may visit (every scan visits each
/// block of its components once): some 40 scans of a 100-megapixel picture.
inline constexpr uint64_t kDCTMaxScanBlocks = uint64_t(1) << 26;
/// Blocks a frame may have beyond what its entropy-coded bytes could fill
/// at a bit a block: a small picture's few blocks need no proof.
inline constexpr uint64_t kDCTFreeBlocks = 4096;

enum class DCTVerdict {
  kFits,          // within the budget
  kNotJpeg,       // does not begin with a start-of-image marker
  kNoFrame,       // no frame header, or one of no size
  kUnfilled,      // more blocks than the bytes can fill
  kTooManyScans,  // more than kDCTMaxScans scans
  kTooMuchWork,   // its scans visit more than kDCTMaxScanBlocks blocks
};

/// What the walk of a stream's markers found.
struct DCTCost {
  uint32_t width = 0, height = 0;
  int components = 0;
  bool progressive = false;
  uint32_t scans = 0;
  uint64_t blocks = 0;        // the frame's blocks, every component
  uint64_t scanBlocks = 0;    // the blocks all scans visit
  uint64_t entropyBytes = 0;  // bytes of entropy-coded data
};

/// Judges the JPEG stream of SIZE bytes at DATA; fills COST when given.
/// A stream cut short is judged on what it holds.
DCTVerdict DCTCheckBudget(const uint8_t* data, size_t size, DCTCost* cost = nullptr);

/// Whether DATA begins as a JPEG stream does (FF D8, the start of image:
/// decoders pass over stray bytes after it).
bool DCTLooksLikeJpeg(const uint8_t* data, size_t size);

/// Reads up to COUNT bytes at offset AT into BUFFER; the bytes read, 0 at
/// the end or on failure.
using DCTReadAt = std::function<size_t(size_t at, uint8_t* buffer, size_t count)>;

/// Judges the SIZE bytes READ gives, through a small window, when they
/// begin as a JPEG stream; kFits for any other bytes.
DCTVerdict DCTCheckBudget(const DCTReadAt& read, size_t size, DCTCost* cost = nullptr);

/// Judges the file at PATH when it begins as a JPEG stream, read through a
/// small window; kFits for any other file and for one that cannot be
/// opened, which its reader then reports.
DCTVerdict DCTCheckFileBudget(const char* path);

#endif
