//===- application/webpanels/TbConnection.h - The remote panel's link -----===//
//
// The link over which the remote panel inside other programs reaches the
// server: an AF_UNIX SOCK_SEQPACKET listener named "remote-panel" in the
// messaging layer's private 0700 folder (the socket itself 0600), served
// by one I/O thread that polls every connection. Each record that arrives
// (RemotePanelRecord.h) with a body goes to the intake
// (RequestManager::DispatchClientMessage) on that thread; replies are
// written from whichever thread sends them, one at a time per connection.
//
// Peers: every accepted connection is asked for its peer's credentials;
// one of another user is closed unread and logged. At most 32 clients. A
// connection's name is bound by its first record: a record naming another
// name, a name that another live connection holds, or a broken record
// closes that connection only.
//
// Events: "started" is the listener being made, "OPENED" a connection
// accepted, "CLOSED" one closed, "stopped" the end of the link. IsLinkUp
// is true while it listens. When a reply cannot be written the
// no-communication alert is posted to the application, once per run.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_WEBPANELS_TBCONNECTION_H
#define APPLICATION_WEBPANELS_TBCONNECTION_H

#include <string>
#include <sys/types.h>

#include "framework/text/CString.h"

namespace KelvraUI {

inline constexpr size_t kMaxRemoteClients = 32;
inline constexpr const char kRemotePanelSocketName[] = "remote-panel";
inline constexpr const char kNoCommunicationText[] =
    "$$$/Mini/Error/NoCommunication=The connection between Mini Kelvra and Kelvra has failed. To "
    "re-establish the connection:\n- Exit Kelvra\n- Exit all Applications currently running Mini "
    "Kelvra \n- Restart the Applications";

class TbConnection {
public:
  /// Makes the listener and starts the I/O thread; main thread.
  static void Initialize();
  /// Closes every connection and the listener and ends the I/O thread.
  static void Terminate();
  static bool IsLinkUp();
  /// Writes the text as one record to the connection bound to target.
  static void SendMessage(const Tarvo::CString& target, const Tarvo::CString& text);

  /// The socket's path ("" when the private folder cannot be had).
  static std::string SocketPath();

  // For tests
  /// Where the peer's user id comes from; SO_PEERCRED unless set.
  using PeerUidSource = bool (*)(int fd, uid_t* uid);
  static void SetPeerUidSource(PeerUidSource source);
  static int RejectedPeerCount();
};

} // namespace KelvraUI

#endif
