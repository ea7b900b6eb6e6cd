// XqvErrors.h - the object cache's exceptions, each with its replaceable table text.
//
// Texts come from XqvExString (ExStrVec, filled from the built-in texts on
// first use, so a program may replace them before); what() returns the
// text. Each error is built from its place and an optional nested error
// (a system error of the file store, an exception of a factory).
#ifndef FETCHORA_ENGINE_XQVCACHE_XQVERRORS_H
#define FETCHORA_ENGINE_XQVCACHE_XQVERRORS_H

#include "fetchora/ptplatform/public/includes/PtException.h"

#include <string>

class XqvExBase : public PtException {
public:
  const unsigned short* what() const override;
  // The table index of the text.
  int index() const { return index_; }

protected:
  XqvExBase(int index, const PtExWhere& where, const PtException* nested);
  XqvExBase(const XqvExBase& other);

private:
  int index_;
  std::u16string message_;
};

#define XQV_ERROR(Name, Index)                                                                                        \
  class Name : public XqvExBase {                                                                                    \
  public:                                                                                                            \
    Name(const PtExWhere& where, const PtException* nested) : XqvExBase(Index, where, nested) {}                     \
    Name(const Name& other) = default;                                                                               \
    Name* cloneMe() const override { return new Name(*this); }                                                       \
  };

XQV_ERROR(XqvExCacheFileCorrupt, 0)
XQV_ERROR(XqvExCachableNotVerified, 1)
XQV_ERROR(XqvExFactoryClassNotFound, 2)
XQV_ERROR(XqvExFileReadEntry, 3)
XQV_ERROR(XqvExFileWriteEntry, 4)
XQV_ERROR(XqvExFileWriteExtent, 5)
XQV_ERROR(XqvExFileWriteEntryHeader, 6)
XQV_ERROR(XqvExFileWriteExtentHeader, 7)

#undef XQV_ERROR

#endif
