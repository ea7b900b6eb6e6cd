//===- core/services/AppMessageCallback.cpp - The callback field's accessor ===//
//
// Kept alone in its object file so that a program still linking an older
// stand-in of this accessor pulls in only one of the two.
//
//===----------------------------------------------------------------------===//

#include "core/services/CoreSettings.h"

namespace KelvraCore {

AppMessageCallback* AppMessageCallbackField();

AppMessageCallback* GetAppMessageCallback() { return AppMessageCallbackField(); }

} // namespace KelvraCore
