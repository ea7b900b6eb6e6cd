//===- messaging/core/Diagnostics.h - The messaging diagnostics tree ------===//
//
// The messaging layer describes its state as a tree of text lines, one
// node a line:
//
//   path ";" ("1" with children | "0" a leaf) ";" label ";" value ";" "\n"
//
// The depth of a node is the number of "/" in its path after the first
// character; a missing value is "undefined". The tree of a process holds
// its context, its messaging thread, every endpoint with its queued
// messages and handlers, and the target registry; tools ask a process's
// messaging thread for it (the "DIAGNOSTICS" and "INFO" pings), and
// getDiagnostics turns it into an indented report for people.
//
// Each object writes its lines under its own lock, one object at a time:
// the tree is a snapshot only per object.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_CORE_DIAGNOSTICS_H
#define MESSAGING_CORE_DIAGNOSTICS_H

#include "messaging/runtime/SoString.h"

namespace NbObjects {

/// The whole tree of this process, or with pretty the report; empty
/// without a messaging context.
void getDiagnostics(SoString& out, bool pretty);
/// The report of a tree: a header, one line a node indented by depth, a
/// footer.
SoString prettyDiagnostics(const SoString& tree);
/// The current context's own lines under path.
void localContextDiagnostics(SoString& out, const SoString& path);
/// The messaging thread's lines under path.
void localThreadDiagnostics(SoString& out, const SoString& path);
/// The "STATUS" row of this process's messaging thread; empty without one.
SoString localStatus();

namespace diagnostics {

/// Appends path;flag;label;value;\n.
void Line(SoString& out, const SoString& path, bool hasChildren, const char* label, const SoString& value);

} // namespace diagnostics

} // namespace NbObjects

#endif
