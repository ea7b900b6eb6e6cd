//===- core/nodes/cache/FileSystemStandIn.h - File-system answers of nodes ===//
//
// STAND-IN until the node layer can reach the file-system extension, which
// lies above it: the well-known locations (which the node layer turns into
// nodes) and the dynamic media type of a file. Replaced by the extension's
// GetWellKnownLocationURI and ClassifyDynamicMediaType. They live in an
// inline namespace of their own, so they never link in place of the real
// ones.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_CACHE_FILESYSTEMSTANDIN_H
#define CORE_NODES_CACHE_FILESYSTEMSTANDIN_H

#include <cstdint>

#include "framework/text/CString.h"

class ZFileSpec;

namespace Velmira {
class FBFileFormat;
}

namespace KelvraCore {
inline namespace node_standin {

/// 1 the desktop folder, 3 "kelvra:special:computer", 5 the home folder,
/// as texts the file-system handler turns into node URIs (the folders as
/// paths). Empty for other locations and for a folder that is not found.
Tarvo::CString GetWellKnownLocationURI(int32_t location);

/// The dynamic media type code of the file: 6 for the 3D format, 1 (still
/// image) otherwise, since the stand-in knows no other classes. Never 0.
uint32_t ClassifyDynamicMediaType(const ZFileSpec& spec, Velmira::FBFileFormat* format,
                                  bool* flagOut);

} // namespace node_standin
} // namespace KelvraCore

#endif
