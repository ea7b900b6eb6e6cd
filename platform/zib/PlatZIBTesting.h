//===- platform/zib/PlatZIBTesting.h - Procedures by hand -----------------===//
//
// How tests register a procedure of platform/zib/PlatZIB.h by hand. Only the
// tests include it, besides the file that implements it.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_ZIB_PLATZIBTESTING_H
#define PLATFORM_ZIB_PLATZIBTESTING_H

#include "platform/zib/PlatZIB.h"

namespace plat::zib {

/// Registers (or with null, removes) a procedure by hand.
void RegisterForTesting(const char* interfaceName, const char* method, const char* procedure,
                        ZIBProc proc);

} // namespace plat::zib

#endif
