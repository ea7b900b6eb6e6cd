//===- formats/handlers/pdf/KobrelTypes.h - The PDF engine's records ------===//
//
// The records that cross between the program and its PDF engine, a shared
// library loaded at run time (libkobrel.so in the program's frameworks
// folder) and reached only through its host-function tables: arrays of
// entry points handed out by name and version. Both sides include this
// header; nothing here links either side.
//
// Fixed-point numbers are signed 16.16. Records that live only in memory
// and carry pointers are laid out for 64 bits: the field order is kept,
// pointers are widened.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_PDF_KOBRELTYPES_H
#define FORMATS_HANDLERS_PDF_KOBRELTYPES_H

#include <cstddef>
#include <cstdint>

namespace kobrel {

using Fixed = int32_t;
using Atom = uint32_t;
/// A host-function table: entry n is the n-th pointer.
using HFT = void* const*;

constexpr Fixed kFixedOne = 0x10000;

struct FixedRect {
  Fixed left, top, right, bottom;
};

struct FixedMatrix {
  Fixed a, b, c, d, h, v;
};

/// One table of a thread's record and the version it was found at
/// (major × 0x10000 + minor).
struct HFTPair {
  HFT table;
  uintptr_t version;
};

constexpr int kHFTPairCount = 16;

/// A thread's tables, in their fixed order (see KobrelBinding.h).
struct HFTRecord {
  HFTPair pairs[kHFTPairCount];
};

/// The process-wide thread-storage index the engine fills: a pthread key,
/// made by the engine's first KobrelInitThreadLocalData.
struct TaskStorageIndex {
  unsigned int key; // pthread_key_t
  int32_t made;
};

/// The start record: its own size first, the rest zero.
struct StartRecord {
  uint32_t size; // 60
  uint8_t reserved[56];
};
static_assert(sizeof(StartRecord) == 60);

/// The start data: the program's library-services callback and 0.
struct StartData {
  void* services;
  uintptr_t zero;
};

/// The save record of PDModel entry 297.
struct SaveParams {
  uint32_t size; // sizeof(SaveParams)
  uint8_t options;
  uint8_t pad[3];
  void* path; // the path-name object to save to
  uint8_t reserved[36];
  int16_t major; // from PDModel entry 81
  int16_t minor;
  uint8_t tail[24];
};

// Save options.
constexpr uint8_t kSaveFull = 0x01;
constexpr uint8_t kSaveSameFile = 0x04;
constexpr uint8_t kSaveKeepVersion = 0x20;

// Option words of KobrelLibrary entry 26.
constexpr uint32_t kDrawQuerySize = 0x101;
constexpr uint32_t kDrawIntoBuffer = 0x141;

// Error codes the engine raises.
constexpr int32_t kErrGeneral = 0x40000000;
constexpr int32_t kErrNotFound = 0x40000001;
constexpr int32_t kErrNoResult = 0x40000002;
constexpr int32_t kErrBadParameter = 0x40000003;
constexpr int32_t kErrCannotOpen = 0x40000004;
constexpr int32_t kErrProtected = 0x40000005;
constexpr int32_t kErrDrawing = 0x40000006;
constexpr int32_t kErrCancelled = 0x40000007;
constexpr int32_t kErrWrite = 0x40000008;
/// The drawing child was ended by its limits (processor time); KobrelLibrary
/// entry 27 answers 1 after such a drawing on the thread.
constexpr int32_t kErrStopped = 0x40000009;

// Table versions.
constexpr uintptr_t Version(unsigned major, unsigned minor) { return uintptr_t(major) * 0x10000 + minor; }

} // namespace kobrel

#endif
