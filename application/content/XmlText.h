//===- application/content/XmlText.h - Escaping texts for small XML files ===//
//
// The program writes its small XML files as UTF-8 text with single-quoted
// attributes, the five predefined entities escaped; attribute values that
// must survive any reader (file names in batch-rename settings, collection
// and path-bar files) are percent-encoded as well.
//
//   XmlEscape       "&" first, then "<", ">", "'" and the double quote
//   XmlUnescape     the reverse, "&amp;" last, so "&amp;lt;" gives "&lt;"
//   PercentEncode   each UTF-8 byte of the escape set as "%" and two upper-
//                   case hexadecimal digits; PercentDecode the reverse, a
//                   "%" without two hexadecimal digits kept as it stands
//
// The escape set holds every byte but the digits, the ASCII letters and
// "$-_.,+!*'()"; callers that must escape the apostrophe too add it to
// their copy. None of these changes its argument. Any thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_XMLTEXT_H
#define APPLICATION_CONTENT_XMLTEXT_H

#include <bitset>

#include "framework/text/CString.h"

namespace KelvraUI {

/// Bit b is set when byte b is escaped.
using PercentEscapeSet = std::bitset<256>;

Tarvo::CString XmlEscape(const Tarvo::CString& text);
Tarvo::CString XmlUnescape(const Tarvo::CString& text);
/// A copy of the program's escape set.
PercentEscapeSet GetPercentEscapeSet();
Tarvo::CString PercentEncode(const Tarvo::CString& text, const PercentEscapeSet& escapes);
Tarvo::CString PercentDecode(const Tarvo::CString& text);

} // namespace KelvraUI

#endif
