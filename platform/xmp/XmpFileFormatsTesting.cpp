//===- platform/xmp/XmpFileFormatsTesting.cpp - Test seams ----------------===//
//
// The file versions the tests set: compiled into the test-only library
// platform_xmp_testing, never into the programs.
//
//===----------------------------------------------------------------------===//
#include "platform/xmp/XmpFileFormatsTesting.h"

namespace plat::xmp::files {

void SetChangingInodesForTesting(bool changing) { gChangingInodes.store(changing); }

} // namespace plat::xmp::files
