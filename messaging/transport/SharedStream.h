//===- messaging/transport/SharedStream.h - The process's probe port ------===//
//
// One stream per process serves the messaging core's probes and queries
// of other programs: the program's own specifier with the tag "ping" once
// messaging starts, else "interappstream-1.0" (or that name with an
// instance from 1 to 8) on first use. Used from the threads that pump;
// the reference itself is guarded.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_TRANSPORT_SHAREDSTREAM_H
#define MESSAGING_TRANSPORT_SHAREDSTREAM_H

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

} // namespace NbObjects

#endif
