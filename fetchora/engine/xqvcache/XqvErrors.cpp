// XqvErrors.cpp - the object cache's exceptions.
#include "fetchora/engine/xqvcache/XqvErrors.h"

#include "fetchora/shell/PtEngineStatics.h"

// Copies an error's table text into the exception at construction, so that what() returns a
// pointer valid while the exception lives; without a table text the message is empty.
XqvExBase::XqvExBase(int index, const PtExWhere& where, const PtException* nested)
    : PtException(where, nested), index_(index) {
  if (const unsigned short* text = XqvExString::getString(index))
    for (; *text; ++text)
      message_.push_back(char16_t(*text));
}

XqvExBase::XqvExBase(const XqvExBase& other) : PtException(other), index_(other.index_), message_(other.message_) {}

const unsigned short* XqvExBase::what() const { return reinterpret_cast<const unsigned short*>(message_.c_str()); }
