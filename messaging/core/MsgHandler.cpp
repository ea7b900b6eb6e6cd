//===- messaging/core/MsgHandler.cpp - The launch handlers ----------------===//
#include "messaging/core/MsgHandler.h"

#include "messaging/core/KelvraTalkContext.h"
#include "messaging/core/PrivateData.h"
#include "messaging/core/Specifier.h"
#include "messaging/transport/InterAppStream.h"

namespace NbObjects {
namespace {

// Ends a launch from either side and cleans up after it. The time-out handler holds the hand-over
// port from construction to destruction; the handler that runs first takes its partner with the
// same serial from the owner and deletes it. Deleting the time-out handler frees the port and
// empties the launch's ping data, so an acknowledged launch is cleaned up by that destructor.
void ClearPingRow(const SoString& key) {
  if (KelvraTalkContext* context = KelvraTalkContext::get())
    if (KelvraTalkThread* thread = context->getThread())
      thread->setPingData(key.data, "");
}

} // namespace

LaunchTimeoutMsgHandler::LaunchTimeoutMsgHandler(const char* key, unsigned long launchSerial,
                                                 const char* launchSpecifier, KelvraTalk* endpoint)
    : launchKey(key), serial(launchSerial), owner(endpoint) {
  if (launchSpecifier && *launchSpecifier) {
    KelvraTalk::Specifier port(launchSpecifier);
    port.setTag("haslaunchparams");
    // Stays null when no port can be claimed, which the destructor's delete accepts.
    handOverPort = claimStream(port);
  }
}

LaunchTimeoutMsgHandler::~LaunchTimeoutMsgHandler() {
  delete handOverPort;
  ClearPingRow(launchKey);
}

int LaunchTimeoutMsgHandler::handleMessage(int, KelvraTalk::Message&, SoString& result) {
  ClearPingRow(launchKey);
  if (owner)
    delete owner->removeHandler("Received", long(serial));
  result.assign("LAUNCHED");
  return 0;
}

int LaunchReceivedMsgHandler::handleMessage(int, KelvraTalk::Message&, SoString&) {
  if (owner)
    delete owner->removeHandler("Timeout", long(serial));
  return 0;
}

} // namespace NbObjects
