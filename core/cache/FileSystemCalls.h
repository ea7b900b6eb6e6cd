//===- core/cache/FileSystemCalls.h - What nodes ask the file system ===//
//
// Some answers of the node layer come from the file-system extension,
// which lies above it: the node URI of a well-known location (the
// computer, home and desktop nodes), the dynamic media type of a file whose
// model has not classified it, and, of its models, the item's path (where
// a folder's legacy cache files lie), a copied or moved file's cookies
// brought up to date, and the labels-and-ratings file that takes the
// ratings and labels imported from legacy folder caches. The extension installs the calls when it is
// registered at core start-up and removes them when it is unregistered.
// Without them (a node layer running alone) a well-known location has no
// node, a file's media type stays unknown (0) and is not stored, no
// model counts as a file-system model and imported labels and ratings are
// dropped.
//
// The calls are installed and removed on the main thread and read on any.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_CACHE_FILESYSTEMCALLS_H
#define CORE_NODES_CACHE_FILESYSTEMCALLS_H

#include <cstdint>

#include "framework/text/CString.h"

class ZFileSpec;

namespace Velmira {
class FBFileFormat;
}

namespace KelvraCore {

class ExtensionModel;

struct FileSystemCalls {
  /// The node URI of location 1 (desktop), 3 (computer) or 5 (home); ""
  /// for another location or a folder that is not found.
  Tarvo::CString (*getWellKnownLocationUri)(int32_t location);
  /// The dynamic media type code of the file read with the handler (which
  /// may be null): 1 still image or document, 2 media player, 5 animation
  /// player, 6 3D model; never 0. candidate (may be null) is set for files
  /// that may carry an animated thumbnail.
  uint32_t (*getDynamicMediaType)(const ZFileSpec& spec, Velmira::FBFileFormat* format,
                                  bool* candidate);
  /// The path of the item of one of the extension's models; "" for a
  /// model of another extension.
  Tarvo::CString (*getItemPath)(ExtensionModel& model);
  /// A cookie made for the item's file as it was (a cookie of a copied or
  /// moved file) with the file's current stamp in place of the one it
  /// carries; unchanged for a model of another extension.
  Tarvo::CString (*rebaseCookie)(ExtensionModel& model, const Tarvo::CString& cookie);
  /// Records an imported rating (not 0) or label (not empty) of the file
  /// at a file URL in its folder's labels and ratings.
  void (*setImportedRating)(const Tarvo::CString& fileUrl, int32_t rating);
  void (*setImportedLabel)(const Tarvo::CString& fileUrl, const Tarvo::CString& label);
};

/// Installs the calls (not copied; null removes them).
void SetFileSystemCalls(const FileSystemCalls* calls);

/// The installed call's answer; "" without calls.
Tarvo::CString WellKnownLocationNodeUri(int32_t location);
/// The installed call's answer; 0 without calls.
uint32_t DynamicMediaTypeOfFile(const ZFileSpec& spec, Velmira::FBFileFormat* format,
                                bool* candidate);
/// The installed call's answer; "" without calls.
Tarvo::CString FileSystemItemPath(ExtensionModel& model);
/// The installed call's answer; the cookie unchanged without calls.
Tarvo::CString RebaseFileSystemCookie(ExtensionModel& model, const Tarvo::CString& cookie);
/// The installed calls; nothing without calls or for an empty URL.
void SetImportedRating(const Tarvo::CString& fileUrl, int32_t rating);
void SetImportedLabel(const Tarvo::CString& fileUrl, const Tarvo::CString& label);

} // namespace KelvraCore

#endif
