//===- formats/pluginhost/StringSuites.h - Reference-counted strings ------===//
//
// The strings plug-ins exchange through the "ZQ ZString Suite": shared
// objects over the framework string, counted by their users (a count of
// -1 means never shared). Counts are not atomic: a plug-in uses its
// strings on the thread that called it.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_PLUGINHOST_STRINGSUITES_H
#define FORMATS_PLUGINHOST_STRINGSUITES_H

#include <cstdint>

#include "framework/text/CString.h"

namespace Velmira {

class SSharable {
public:
  virtual ~SSharable() = default;
  /// A negative count becomes 1 and the old count is answered; otherwise
  /// the count grows and the new count is answered.
  virtual int32_t AddUser();
  /// The last user (count 1 or less before) deletes the object and
  /// answers 0; otherwise the new count.
  virtual int32_t RemoveUser();
  int32_t Users() const { return fUsers; }

private:
  int32_t fUsers = -1;
};

class ZStringImp : public SSharable {
public:
  explicit ZStringImp(const Tarvo::CString& text) : fText(text) {}
  Tarvo::CString fText;
};

/// Live ZStringImp objects (tests).
int32_t LiveZStrings();

} // namespace Velmira

#endif
