//===- application/webpanels/RequestManagerTesting.h - Starting the requests again ===//
//
// How tests start the request manager of
// application/webpanels/RequestManager.h again between cases. Only the tests
// include it, besides the file that implements it.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_WEBPANELS_REQUESTMANAGERTESTING_H
#define APPLICATION_WEBPANELS_REQUESTMANAGERTESTING_H

#include "application/webpanels/RequestManager.h"

namespace KelvraUI {

/// Stops every handler, forgets them, the shut-down state and the quit
/// list: tests start again.
void ResetRequestManagerForTesting();

} // namespace KelvraUI

#endif
