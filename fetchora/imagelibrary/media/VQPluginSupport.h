// Plug-in support library: the file-format adapter module and its entries.
//
// The adapter reads image files that the metadata library cannot, through
// file-format readers that live in a separate module. The module is loaded
// at run time from the program's folder; each entry is looked up by name
// before use, and a missing module or entry makes the caller's feature fail
// (no extensions, reader, pixels or XMP). The module stays loaded for the
// life of the process.
//
// Every entry has C linkage. Paths go in twice where the module wants them
// so: in the file system's encoding (UTF-8 bytes) and in UTF-16.
#pragma once

#include <cstdint>

#include <QString>

struct VQADReader; // a reader of one family of formats; owned by the module

// One image a reader produced. Owned by the module: released through
// VQPlugin_VQADReleaseVQADImage, never deleted by the caller. Its virtual
// operations are declared in this order and nothing depends on it.
class VQADImage {
public:
  virtual ~VQADImage() = default;
  virtual int32_t width() const = 0;
  virtual int32_t height() const = 0;
  virtual int32_t channels() const = 0;
  // Pixels per inch; 0 counts as absent.
  virtual float horizontalResolution() const = 0;
  virtual float verticalResolution() const = 0;
  // The XMP packet the file carries, NUL-terminated; null or empty for none.
  virtual const char* xmpPacket() const = 0;
};

extern "C" {
typedef void (*VQADSplashFunct)(const char* text);
typedef void (*VQADLogFunct)(int level, const char* text);

typedef void (*VQADSetUpdateSplashFunctProc)(VQADSplashFunct funct);
typedef void (*VQADSetUpdateLogfunctProc)(VQADLogFunct funct);
typedef void (*VQADSetPluginPathProc)(const char* folders); // ";"-separated
typedef int32_t (*VQADInitProc)();
typedef int32_t (*VQADUnInitProc)();
// Null buffer: bytes needed (0: none). Else fills a zeroed buffer of that size
// with comma-separated extensions and a NUL.
typedef int32_t (*VQADGetExtnsProc)(char* buffer);
typedef void (*VQADFindReaderProc)(const char* extension, VQADReader** reader);
typedef int32_t (*VQADGetExtnsForReaderProc)(VQADReader* reader, char* buffer);
typedef uint8_t (*VQADFFReadProc)(VQADReader* reader, const char* path, const char16_t* path16,
                                  VQADImage** image);
typedef void (*VQADGetVQADImageSizeProc)(VQADImage* image, int32_t* width, int32_t* height);
typedef int32_t (*VQADGetVQADImageIntProc)(VQADImage* image);
typedef void (*VQADGetVQADImageDataProc)(VQADImage* image, const uint8_t** data);
typedef void (*VQADReleaseVQADImageProc)(VQADImage* image);
typedef bool (*VQADReadXMPProc)(VQADReader* reader, const char16_t* path16, char** packet);
typedef void (*VQADReleaseXMPDataProc)(char* packet);
typedef bool (*VQADDoesWriteXMPProc)(VQADReader* reader);
typedef bool (*VQADWriteXMPProc)(VQADReader* reader, const char16_t* path16, const char* packet);
}

class VQPluginSupport {
public:
  // The bundle name callers know the module by.
  static const char kBundleName[];

  // The named entry of the module, or null when the module or the entry is
  // missing. Loads the module on first use.
  static void* entry(const char* name);
  template <typename Proc> static Proc proc(const char* name) {
    return reinterpret_cast<Proc>(entry(name));
  }

  // The reader for a lower-case extension without its dot, or null.
  static VQADReader* findReader(const QString& extension);

  // Tests: load the module from this path (absolute, or a bare name looked
  // for in the program's folder) from now on; an empty path restores the
  // default.
  static void setModulePath(const QString& path);
};

// True when the extension is non-empty and the module has a reader for it.
bool VQASupportsExtension(const char* extension);
