//===- core/services/tests/URLTestSupport.h -------------------------------===//
//
// Text helpers of the URL tests.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_TESTS_URLTESTSUPPORT_H
#define CORE_SERVICES_TESTS_URLTESTSUPPORT_H

#include <string>

#include "framework/text/CString.h"

namespace urltest {

/// A string of UTF-8 text.
inline Tarvo::CString U8(const char* s) { return Tarvo::CString::FromUTF8(s); }

/// The UTF-8 bytes of a string, for comparisons and messages.
inline std::string S(const Tarvo::CString& c) { return c.UTF8String(); }

} // namespace urltest

#endif
