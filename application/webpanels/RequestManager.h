//===- application/webpanels/RequestManager.h - The remote-panel server ---===//
//
// The front desk of the remote-panel server: one AppHandler per client
// name, kept in a registry ordered by the names' bytes; the intake of every
// message of the link (DispatchClientMessage); the one way replies reach a
// client (SendReply); and the notices to all clients: colour label names,
// cache purge, quit, and the selection a browser window hands back to the
// program that called it.
//
// Settings: the preferences the workers and the intake read (thumbnail
// quality, the throttle delays, the label names, the start-up script
// lists) are a snapshot that the main thread takes (LoadSettings, also on
// every BroadcastPreferences), so no worker reads the preference store.
//
// Replies go over the link while it is up, else as a KelvraTalk message
// that never launches its target. Tests may install a reply sink in place
// of both.
//
// Threads: the intake runs on the link's thread; executors on the workers;
// change callbacks on the core's threads; the notices and Terminate on
// the main thread. registryMutex guards the registry, the quit list and
// shuttingDown and is never taken by a worker.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_WEBPANELS_REQUESTMANAGER_H
#define APPLICATION_WEBPANELS_REQUESTMANAGER_H

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "application/webpanels/AppHandler.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"

namespace KelvraUI {

class RemotePanelServices;

struct RemotePanelSettings {
  std::string thumbnailQuality = "proof";
  int32_t throttleDelayGoodChildren = 50;
  int32_t throttleLongDelayGoodChildren = 200;
  int32_t throttleDelayNewChildren = 50;
  std::array<std::string, 5> labelNames;
  std::vector<std::string> disabledScripts;
  std::vector<std::string> permittedStartupScripts;
};

/// Sends a reply document to a client; replaces the link and messaging
/// in tests.
using ReplySink = void (*)(const Tarvo::CString& client, const std::string& text);

/// The server as the application reaches it (ApplicationServices.h): the
/// favourites node, the link, the notices and the exit steps, and the
/// browser's select-items notice; one for the program, which its entry
/// hands to the application object.
RemotePanelServices& GetRemotePanelServices();

/// Sends the document to the client (link, else KelvraTalk without
/// launching), then sleeps for the delay when it went over the link. False
/// only when neither way exists.
bool SendReply(const Tarvo::CString& client, const std::string& text, int32_t delayMilliseconds);

class RequestManager {
public:
  static void DispatchClientMessage(const RemotePanelMessage& message);
  static void DropClient(const Tarvo::CString& client);

  static void BroadcastPreferences();
  static void PauseAll();
  static void NotifyPurgeAll();
  static void ResumeAll();
  static void Terminate();
  static void NotifyQuit();
  /// The browser window's folder and selection, to every client whose
  /// host id is hostId.
  static void SelectItems(const KelvraCore::KelvraNodeRef& container,
                          const KelvraCore::NodeList& selection, const Tarvo::CString& hostId);

  // Settings
  /// Reads the snapshot from the preference store; main thread.
  static void LoadSettings();
  static void SetSettings(const RemotePanelSettings& settings);
  static RemotePanelSettings GetSettings();

  // For tests and tools
  static void SetReplySink(ReplySink sink);
  static ReplySink GetReplySink();
  /// Whether a handler serves the client; its expected sequence number.
  static bool HasClient(const Tarvo::CString& client, int32_t* nextSequence = nullptr);
  static size_t ClientCount();
  /// Runs fn on the client's handler under the registry lock; false
  /// without one.
  static bool WithHandler(const Tarvo::CString& client, const std::function<void(AppHandler&)>& fn);
};

} // namespace KelvraUI

#endif
