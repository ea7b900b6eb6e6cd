//===- application/content/StackFrameRates.h - Stack playback rates --------===//
//
// The frame rates a collapsed stack can play at, in menu order: the name
// a folder's dirinfo document stores, frames per second (single precision,
// as the rates were chosen), the menu label (a localised-string key with
// its default text) and the menu command. The thumbnail menu, the
// preferences ("StackFrameRate", default "29.97") and the stack records use
// this one table. Built on first use; main thread only.
//
// Stack members are keyed by a checksum of their text (MakeStackItemKey).
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_STACKFRAMERATES_H
#define APPLICATION_CONTENT_STACKFRAMERATES_H

#include <vector>

#include "framework/runtime/CObjID.h"
#include "framework/text/CString.h"

namespace KelvraUI {

struct StackFrameRate {
  Tarvo::CString name;
  double rate = 0;
  Tarvo::CString menuLabel;
  Tarvo::CItemID menuCommand;
};

const std::vector<StackFrameRate>& GetStackPlaybackFrameRates();

/// A stack member's key: the CRC-32 (zlib, initial value 0) of the text's
/// UTF-8 bytes as eight lower-case hexadecimal digits, least significant
/// byte first ("abc" gives c2412435, "" gives 00000000).
Tarvo::CString MakeStackItemKey(const Tarvo::CString& text);

} // namespace KelvraUI

#endif
