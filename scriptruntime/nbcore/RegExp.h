//===- scriptruntime/nbcore/RegExp.h - A regular expression ----------------===//
//
// NbCore::RegExp matches ICU regular expressions against library text. A
// pattern that does not compile never matches. The object keeps its own
// copy of the text it last matched, which the matcher refers to.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTRUNTIME_NBCORE_REGEXP_H
#define SCRIPTRUNTIME_NBCORE_REGEXP_H

#include <cstdint>
#include <memory>

#include "scriptruntime/nbcore/String.h"

namespace NbCore {

class RegExp {
public:
  /// flags: 1 ignores letter case.
  RegExp(const String& pattern, uint32_t flags);
  ~RegExp();
  RegExp(const RegExp&) = delete;
  RegExp& operator=(const RegExp&) = delete;

  bool isValid() const { return fImpl != nullptr; }

  /// Where a match was found, in code units; group 0 is the whole match.
  struct Capture {
    int32_t start = -1;
    int32_t end = -1;
  };
  /// Searches text from unit start; true on a match. When capture is
  /// given, group (0 the whole match, 1 the first group, ...) is stored
  /// there (-1 for a group that took no part).
  bool match(const String& text, int32_t start, Capture* capture = nullptr, int32_t group = 1);

private:
  struct Impl;
  std::unique_ptr<Impl> fImpl;
};

} // namespace NbCore

#endif
