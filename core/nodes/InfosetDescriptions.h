//===- core/nodes/InfosetDescriptions.h - Member types of the kinds -------===//
//
// For every standard kind (1 to 13) the node layer keeps one description:
// a plain Infoset of that kind whose member-type table maps each member
// name to its type name. Every live infoset of a kind shares that table,
// and every extension handler receives the thirteen descriptions, in kind
// order, when it registers. Kind 0 has none: scripts describe the
// infosets they define.
//
// Type names: "String", "SizeInBytes", "Date", "Boolean", "Integer",
// "Unsigned Integer", "BitmapData", "Array of Badge", "Array of Thumbnail",
// "Metadata".
//
// Life: the member-type tables are process-wide, made (empty) on first
// use and destroyed at exit. The node layer's initialisation fills them and
// makes the descriptions (MakeInfosetDescriptions) on the main thread
// before any worker makes nodes; from then until the node layer's shutdown
// (ReleaseInfosetDescriptions) the table is read without a lock.
//
// Also known as: the infoset prototypes, made by MakeInfosetPrototypes;
// they are these descriptions. The item kind declares "canPublish".
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_INFOSETDESCRIPTIONS_H
#define CORE_NODES_INFOSETDESCRIPTIONS_H

#include <cstdint>
#include <vector>

#include "core/nodes/Infoset.h"

namespace KelvraCore {

/// The process-wide member-type table of a standard kind; empty for kind 0
/// and for numbers above 13.
MemberTypeTableRef GetMemberTypeTable(uint32_t kind);
/// The same table, held for the process: the reference stays valid while
/// the process runs.
const MemberTypeTableRef& KindMemberTypeTable(uint32_t kind);

/// Fills the member-type tables and makes the description of every kind
/// from 1 to 13, replacing those made before.
void MakeInfosetDescriptions();
/// Empties all fourteen entries; the tables stay.
void ReleaseInfosetDescriptions();

/// The description of the kind; empty for kind 0, for numbers above 13 and
/// outside the node layer's lifetime.
InfosetRef GetInfosetDescription(uint32_t kind);
/// Appends every description that exists, kinds 1 to 13 in order.
void AppendInfosetDescriptions(std::vector<InfosetRef>& list);

} // namespace KelvraCore

#endif
