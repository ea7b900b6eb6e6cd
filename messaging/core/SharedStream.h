//===- messaging/core/SharedStream.h - The process's probe port -----------===//
//
// One stream per process serves the messaging core's probes and queries
// of other programs: the program's own specifier with the tag "ping" once
// messaging starts, else "interappstream-1.0" (or that name with an
// instance from 1 to 8) on first use. Used from the threads that pump;
// the reference itself is guarded.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_CORE_SHAREDSTREAM_H
#define MESSAGING_CORE_SHAREDSTREAM_H

#include "messaging/runtime/SoString.h"
#include "messaging/transport/InterAppStream.h"

namespace NbObjects {

/// Replaces the shared stream by one claimed for specifier with the tag
/// "ping"; none when that name cannot be claimed.
void openPingStream(const SoString& specifier);
/// The shared stream, opened as "interappstream-1.0" when there is none;
/// null when no name could be claimed.
InterAppStream* getSharedStream();
void releaseSharedStream();

/// What the shared stream may hold that nobody reads, which the next ping
/// must drop before it sends: its port takes only the answers to what was
/// sent from it, so nothing is left once every ping read its answer.
enum class UnreadTraffic {
  None,     ///< every answer awaited there was read
  Once,     ///< something may have come (to a new port's name, or after an answer)
  Possible, ///< an answer nobody waits for any longer may come at any time
};
UnreadTraffic sharedStreamUnread();
/// Raises what the shared stream may hold to at least level.
void noteSharedStreamUnread(UnreadTraffic level);
/// The next ping dropped what the stream held: Once becomes None.
void sharedStreamDrained();

} // namespace NbObjects

#endif
