//===- application/shell/ShellLibraries.cpp -------------------------------===//
#include "application/shell/ShellLibraries.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "formats/handlers/FormatEngines.h"
#include "formats/handlers/QuickTimeMedia.h"
#include "formats/pluginhost/ZIBClient.h"
#include "framework/runtime/KelvraLog.h"

namespace KelvraUI {

namespace {

// File Info library -----------------------------------------------------------------------------

constexpr int32_t kNotStarted = -1;

// Any answer but 0 is a failed start, so InitializeFileInfoLibrary returns false until
// SetFileInfoLibraryEntries has put a real start in place.
int32_t NoFileInfoStart(void*) { return kNotStarted; }
void NoFileInfoStop() {}

FileInfoLibraryEntries OwnFileInfoEntries() {
  FileInfoLibraryEntries e;
  e.start = &NoFileInfoStart;
  e.stop = &NoFileInfoStop;
  return e;
}

FileInfoLibraryEntries gFileInfo = OwnFileInfoEntries();
int32_t gFileInfoState = 0; // 0 not started, 1 start failed, 2 ready

// Image-block library ---------------------------------------------------------------------------

uint32_t OwnImageBlockVersion() { return plat::zib::ZIBGetVersion(); }
void* OwnImageBlockClient(const ImageBlockCallbacks& callbacks) {
  return reinterpret_cast<void*>(ZIB_T_MT::StartClient(callbacks.allocate, callbacks.reallocate, callbacks.release,
                                                       callbacks.size, callbacks.log));
}
void OwnImageBlockStop(void*) { ZIB_T_MT::StopClient(); }

/// The library whose client started, for its stop.
ImageBlockLibraryEntries gImageBlock;
// Null while no client runs. InitializeFileInfoLibrary passes it to the library's start, so
// InitializeZIBLibs has to come first if that library is to receive a client.
void* gImageBlockClient = nullptr;

// This version is itself refused; only higher ones pass.
constexpr uint32_t kOldestRefusedVersion = 0x10201;

/// The header in front of a block: its length, padded to the allocator's
/// alignment.
struct alignas(alignof(std::max_align_t)) BlockHeader {
  uint64_t length;
};
// The caller's address is malloc's plus this size, so a header of 8 bytes would break the 16-byte
// alignment.
static_assert(sizeof(BlockHeader) == 16, "the library's address stays 16-byte aligned");

// Valid only for addresses that AllocateImageBlock or ReallocateImageBlock returned, and never for
// null, which the callers test first.
BlockHeader* HeaderOf(const void* block) {
  return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(block)) -
                                        sizeof(BlockHeader));
}

void LogLine(const char* line) {
  if (line != nullptr)
    KelvraCommon::LogString("%s", line);
}

// Deferred starts -------------------------------------------------------------------------------

constexpr int32_t kStartDocumentLibrary = 13;
constexpr int32_t kCheckMovieLayer = 12;

std::atomic<bool> gDocumentLibraryWanted{false};
std::atomic<bool> gMovieCheckWanted{false};

} // namespace

// File Info library -----------------------------------------------------------------------------

FileInfoLibraryEntries SetFileInfoLibraryEntries(const FileInfoLibraryEntries& entries) {
  const FileInfoLibraryEntries previous = gFileInfo;
  const FileInfoLibraryEntries own = OwnFileInfoEntries();
  // A null entry falls back to the program's own, so the pointers can be called without a test.
  // The start state is not reset here.
  gFileInfo.start = entries.start != nullptr ? entries.start : own.start;
  gFileInfo.stop = entries.stop != nullptr ? entries.stop : own.stop;
  return previous;
}

bool InitializeFileInfoLibrary() {
  if (gFileInfoState == 0) {
    // Marked as failed before the call, so a start that throws or comes back in here counts as
    // failed. No second attempt is made until TerminateFileInfoLibrary resets the state.
    gFileInfoState = 1;
    if (gFileInfo.start(gImageBlockClient) == 0)
      gFileInfoState = 2;
  }
  return gFileInfoState == 2;
}

void TerminateFileInfoLibrary() {
  // Only a start that succeeded is stopped; the reset below happens either way and permits a new
  // attempt.
  if (gFileInfoState == 2)
    gFileInfo.stop();
  gFileInfoState = 0;
}

// Image-block library ---------------------------------------------------------------------------

ImageBlockLibraryEntries ProgramImageBlockLibrary() {
  ImageBlockLibraryEntries e;
  e.version = &OwnImageBlockVersion;
  e.startClient = &OwnImageBlockClient;
  e.stopClient = &OwnImageBlockStop;
  return e;
}

bool InitializeZIBLibs(const ImageBlockLibraryEntries& library) {
  try {
    // The top bit is masked off before comparing: 0x80010300 counts as 0x10300 and passes, while
    // 0x10201 is refused.
    if ((library.version() & 0x7FFFFFFFu) <= kOldestRefusedVersion)
      return false;
    gImageBlockClient = library.startClient(ProgramImageBlockCallbacks());
    // Kept so that TerminateZIBLibs stops the client through the same library that started it.
    gImageBlock = library;
    return gImageBlockClient != nullptr;
  } catch (...) {
    return false;
  }
}

void TerminateZIBLibs() {
  if (gImageBlockClient == nullptr)
    return;
  gImageBlock.stopClient(gImageBlockClient);
  // Cleared so that a second call does nothing.
  gImageBlockClient = nullptr;
}

void* GetImageBlockClient() { return gImageBlockClient; }

void* AllocateImageBlock(size_t size) {
  // Without this test the sum could wrap: SIZE_MAX - 15 plus the 16-byte header is 0, and a tiny
  // block would pass for a huge one.
  if (size > SIZE_MAX - sizeof(BlockHeader))
    return nullptr;
  auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
  if (header == nullptr)
    return nullptr;
  header->length = size;
  // A request for 100 bytes takes 116 and returns the address 16 bytes in; the length stored is
  // 100.
  return header + 1;
}

void* ReallocateImageBlock(void* block, size_t size) {
  if (block == nullptr)
    return AllocateImageBlock(size);
  if (size > SIZE_MAX - sizeof(BlockHeader))
    return nullptr;
  // On failure realloc leaves the old block and its header as they were, so the caller still owns
  // block. The header also keeps the size above zero when size is 0.
  auto* header = static_cast<BlockHeader*>(std::realloc(HeaderOf(block), sizeof(BlockHeader) + size));
  if (header == nullptr)
    return nullptr;
  header->length = size;
  return header + 1;
}

void ReleaseImageBlock(void* block) {
  if (block != nullptr)
    std::free(HeaderOf(block));
}

size_t ImageBlockSize(const void* block) {
  return block != nullptr ? static_cast<size_t>(HeaderOf(block)->length) : 0;
}

// These functions belong together: release, reallocate and size all look for the header that
// allocate writes.
ImageBlockCallbacks ProgramImageBlockCallbacks() {
  ImageBlockCallbacks c;
  c.allocate = &AllocateImageBlock;
  c.reallocate = &ReallocateImageBlock;
  c.release = &ReleaseImageBlock;
  c.size = &ImageBlockSize;
  c.log = &LogLine;
  return c;
}

// Deferred starts -------------------------------------------------------------------------------

void NoteDeferredLibraryStart(int32_t kind) {
  if (kind == kStartDocumentLibrary)
    gDocumentLibraryWanted.store(true, std::memory_order_release);
  else if (kind == kCheckMovieLayer)
    gMovieCheckWanted.store(true, std::memory_order_release);
}

// A null kind runs both, the document library first. The exchange clears each flag as it reads it,
// so one note leads to one start even if two threads arrive together.
void RunDeferredLibraryStarts(const int32_t* kind) {
  if (kind == nullptr || *kind == kStartDocumentLibrary)
    if (gDocumentLibraryWanted.exchange(false, std::memory_order_acq_rel))
      Velmira::InitializeTovikKSQ();
  if (kind == nullptr || *kind == kCheckMovieLayer)
    if (gMovieCheckWanted.exchange(false, std::memory_order_acq_rel))
      Velmira::IsQuickTimeAvailable();
}

bool IsDeferredLibraryStartPending(int32_t kind) {
  if (kind == kStartDocumentLibrary)
    return gDocumentLibraryWanted.load(std::memory_order_acquire);
  if (kind == kCheckMovieLayer)
    return gMovieCheckWanted.load(std::memory_order_acquire);
  return false;
}

} // namespace KelvraUI
