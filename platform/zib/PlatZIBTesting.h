//===- platform/zib/PlatZIBTesting.h - Procedures by hand -----------------===//
//
// How tests register a procedure of platform/zib/PlatZIB.h by hand. Only the
// tests include it, besides the file that implements it.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_ZIB_PLATZIBTESTING_H
#define PLATFORM_ZIB_PLATZIBTESTING_H

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "platform/zib/PlatZIB.h"

namespace plat::zib {

/// Registers (or with null, removes) a procedure by hand.
void RegisterForTesting(const char* interfaceName, const char* method, const char* procedure,
                        ZIBProc proc);

/// What the registration above changes, which the implementation keeps
/// (PlatZIB.cpp): the host's procedures, methods, atoms and errors.
using ProcKey = std::tuple<std::string, std::string, std::string>;

struct HostRecord {
  std::mutex lock;
  bool running = false;
  ZIBHostCallbacks callbacks;
  std::map<ProcKey, ZIBProc> procedures;
  std::map<std::tuple<uintptr_t, std::string, std::string>, ZIBProc> methods;
  struct Atom {
    std::string text;
    int32_t refs;
  };
  std::map<ZIBAtom, Atom> atoms;
  ZIBAtom nextAtom = 1;
  ZIBErrorRec* coreErrors[2] = {nullptr, nullptr};
  int32_t startCount = 0;
};

HostRecord& TheHost();

} // namespace plat::zib

#endif
