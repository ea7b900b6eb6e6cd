//===- platform/xmp/XmpFileFormatsTesting.h - File versions the tests set ===//
//
// How tests make the file versions of platform/xmp/XmpFileFormats.h tell
// what some file systems tell. Only the tests include it, besides the
// files that implement it.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_XMP_XMPFILEFORMATSTESTING_H
#define PLATFORM_XMP_XMPFILEFORMATSTESTING_H

#include <atomic>

#include "platform/xmp/XmpFileFormats.h"

namespace plat::xmp::files {

/// Every look at a file tells another inode number, as some file systems
/// do (false: the numbers the file system tells).
void SetChangingInodesForTesting(bool changing);

/// What the setter above changes, which the file versions read.
extern std::atomic<bool> gChangingInodes;

} // namespace plat::xmp::files

#endif
