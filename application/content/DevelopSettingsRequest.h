//===- application/content/DevelopSettingsRequest.h - A raw-settings request -===//
//
// What the browser window asks the content pane to do with the raw
// converter's develop settings of the selection. Kinds: 2 clear the
// settings, 3 reset them to the converter's defaults, 4 apply the
// previous conversion's settings, 5 apply the settings named by the text.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_DEVELOPSETTINGSREQUEST_H
#define APPLICATION_CONTENT_DEVELOPSETTINGSREQUEST_H

#include <cstdint>

#include "framework/text/CString.h"

namespace KelvraUI {

struct DevelopSettingsRequest {
  enum Kind : int32_t { kClear = 2, kDefaults = 3, kPrevious = 4, kNamed = 5 };
  int32_t kind = 0;
  Tarvo::CString text;
};

} // namespace KelvraUI

#endif
