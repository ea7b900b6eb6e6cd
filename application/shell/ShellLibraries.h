//===- application/shell/ShellLibraries.h - Libraries the shell starts ----===//
//
// The starts and stops of the libraries the program loads beside the core:
//
//   File Info library     0 not started, 1 start failed, 2 ready. A failed
//                         start is not tried again until a stop.
//   image-block client    started with the program's five callbacks
//                         (allocate, reallocate, free, size of a block, log
//                         line) when the library is new enough; its handle
//                         is kept until the stop.
//   deferred starts       the core's two start-up notices, which workers
//                         raise and the main thread carries out: the
//                         document library's start (kind 13) and the
//                         movie layer's availability check (kind 12).
//
// The File Info library has no counterpart on this system: its entry
// points answer "not started" (FileInfoLibraryEntries). The image-block
// library is the in-process host (plat::zib) started through its client
// glue (ZIB_T_MT::StartClient). Tests replace the File Info entries, and
// hand the image-block start entries of their own.
//
// Blocks handed to the image-block library carry a 16-byte header in front
// of the bytes the library sees: the block's 64-bit length, so sizes stay
// whole, and padding that keeps the library's address aligned as the
// allocator's own.
//
// Main thread only, except NoteDeferredLibraryStart, which any thread may
// call; the block callbacks may be called from any thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_SHELLLIBRARIES_H
#define APPLICATION_SHELL_SHELLLIBRARIES_H

#include <cstddef>
#include <cstdint>

namespace KelvraUI {

// File Info library -----------------------------------------------------------------------------

struct FileInfoLibraryEntries {
  /// The library's start with the image-block client's handle; 0 for
  /// success.
  int32_t (*start)(void* imageBlockClient) = nullptr;
  void (*stop)() = nullptr;
};
/// Installs entries (null ones: the program's own); answers the previous.
FileInfoLibraryEntries SetFileInfoLibraryEntries(const FileInfoLibraryEntries& entries);

/// True when the library is ready; starts it the first time.
bool InitializeFileInfoLibrary();
/// Stops a ready library; the state is "not started" afterwards.
void TerminateFileInfoLibrary();

// Image-block library ---------------------------------------------------------------------------

/// The callbacks the client is started with.
struct ImageBlockCallbacks {
  void* (*allocate)(size_t size) = nullptr;
  void* (*reallocate)(void* block, size_t size) = nullptr;
  void (*release)(void* block) = nullptr;
  size_t (*size)(const void* block) = nullptr;
  void (*log)(const char* line) = nullptr;
};

struct ImageBlockLibraryEntries {
  /// The library's version; the top bit is a flag, not part of it.
  uint32_t (*version)() = nullptr;
  /// The client's handle; null when it does not start.
  void* (*startClient)(const ImageBlockCallbacks& callbacks) = nullptr;
  void (*stopClient)(void* client) = nullptr;
};
/// The program's own: the in-process host through its client glue.
ImageBlockLibraryEntries ProgramImageBlockLibrary();

/// Starts the client through the library's entries: false when the library is 1.2.1 or older, gives no
/// handle, or throws. The stop goes to the library that started it.
bool InitializeZIBLibs(const ImageBlockLibraryEntries& library = ProgramImageBlockLibrary());
void TerminateZIBLibs();
/// The client's handle; null when it is not started.
void* GetImageBlockClient();

/// The program's block callbacks. A block of n bytes reports n; null
/// blocks are ignored (size 0); a failed allocation answers null and leaves
/// the old block as it was.
void* AllocateImageBlock(size_t size);
void* ReallocateImageBlock(void* block, size_t size);
void ReleaseImageBlock(void* block);
size_t ImageBlockSize(const void* block);
/// The callbacks above with the log's line writer.
ImageBlockCallbacks ProgramImageBlockCallbacks();

// Deferred library starts ---------------------------------------------------------------------

/// Kind 13 asks for the document library's start, 12 for the movie layer's
/// check; other kinds change nothing. Any thread.
void NoteDeferredLibraryStart(int32_t kind);
/// Carries out what was asked: null for both, else the one kind. Main
/// thread.
void RunDeferredLibraryStarts(const int32_t* kind);
/// Whether a start of the kind is asked for.
bool IsDeferredLibraryStartPending(int32_t kind);

} // namespace KelvraUI

#endif
