//===- scripting/model/InfosetNames.h - Infoset kind names and member ids ===//
//
// Scripts name the core's infoset kinds by words ("thumbnail",
// "quickMetadata") and a member of a standard infoset by a qualified name,
// "core.<kind>.<member>". This file holds the kind names, the functions
// that translate between kinds, names and qualified names, and the
// process-wide registry that hands out member ids per infoset key (a
// standard kind's name, or a script-defined infoset's own name).
//
// Registry: key -> (id -> member name), ids ordered; the first entry of a
// key holds the key itself, the id under which an object that holds
// infosets exposes the infoset as its own member. Ids come from one
// counter that starts at 130000 and is never reused within a run; a key
// once registered keeps its ids until it is removed.
//
// Main thread only; no lock.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_MODEL_INFOSETNAMES_H
#define SCRIPTING_MODEL_INFOSETNAMES_H

#include <cstdint>
#include <map>

#include <boost/shared_ptr.hpp>

#include "core/nodes/CompareASCIIStrings.h"
#include "framework/text/CString.h"
#include "scriptruntime/nbcore/String.h"

namespace KelvraCore {
class Infoset;
} // namespace KelvraCore

namespace KelvraScripting {

/// The script names of the kinds 0 ("invalid") to 13.
extern const char* const kInfosetKindNames[14];
constexpr int32_t kInfosetKindLast = 13;

/// The kind 1 to 13 whose name equals text exactly; 0 for none.
int32_t GetInfosetKindFromName(const Tarvo::CString& text);
/// GetInfosetKindFromName(name) when the namespace is exactly "core"; else 0.
int32_t GetInfosetKindFromNamespace(const Tarvo::CString& ns, const Tarvo::CString& name);
/// The kind's name; empty for kind 0 and kinds out of range.
NbCore::String GetInfosetKindName(int32_t kind);
/// "core.<kind name>.<member>"; empty for kind 0.
NbCore::String MakeQualifiedMemberName(int32_t kind, const Tarvo::CString& member);
/// "core.a.b" (three parts) sets kind (0 when a is no kind) and member; a
/// "core." text of another part count leaves both; any other text gives
/// kind 0 and the whole text.
void ParseQualifiedMemberName(const Tarvo::CString& text, int32_t& kind, Tarvo::CString& member);

/// id -> member name, ordered by id.
using InfosetMemberIds = std::map<int32_t, Tarvo::CString>;
using InfosetMemberRegistry = std::map<Tarvo::CString, InfosetMemberIds, KelvraCore::CompareASCIIStrings>;

/// The process-wide registry.
InfosetMemberRegistry& GetInfosetMemberRegistry();
/// The registry's key of an infoset: its kind's name, or its own name for kind 0.
Tarvo::CString InfosetRegistryKey(const KelvraCore::Infoset& infoset);
/// Enters the infoset's key and its member-type table's names, once.
void RegisterInfosetMembers(const boost::shared_ptr<KelvraCore::Infoset>& infoset);
/// Removes the infoset's key with all its ids.
void UnregisterInfosetMembers(const boost::shared_ptr<KelvraCore::Infoset>& infoset);
/// The ids of a key, or null.
const InfosetMemberIds* FindInfosetMemberIds(const Tarvo::CString& key);
/// Enters the thirteen standard kinds from the node layer's descriptions.
void RegisterStandardInfosetMembers();

} // namespace KelvraScripting

#endif
