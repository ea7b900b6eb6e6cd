//===- application/webpanels/RequestManagerTesting.h - Starting the requests again ===//
//
// How tests start the request manager of
// application/webpanels/RequestManager.h again between cases. Only the tests
// include it, besides the file that implements it.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_WEBPANELS_REQUESTMANAGERTESTING_H
#define APPLICATION_WEBPANELS_REQUESTMANAGERTESTING_H

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "application/webpanels/RequestManager.h"

namespace KelvraUI {

/// Stops every handler, forgets them, the shut-down state and the quit
/// list: tests start again.
void ResetRequestManagerForTesting();

/// What the reset above changes, which the implementation keeps
/// (RequestManager.cpp): the clients' handlers, the shut-down state and
/// quit list, the reply serial, the settings and the reply sink.
struct RequestManagerState {
  std::mutex registryMutex; // guards registry, quitList, shuttingDown
  std::map<std::string, std::shared_ptr<AppHandler>> registry;
  bool shuttingDown = false;
  std::vector<Tarvo::CString> quitList;
  std::mutex sendMutex; // guards replySerial
  int32_t replySerial = 2000;
  std::mutex settingsMutex;
  RemotePanelSettings settings;
  std::atomic<ReplySink> sink{nullptr};
};
RequestManagerState& GetRequestManagerState();
/// Stops a handler's worker after cancelling its listings.
void StopRequestHandler(AppHandler& handler);

} // namespace KelvraUI

#endif
