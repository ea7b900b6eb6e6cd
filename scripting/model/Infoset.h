//===- scripting/model/Infoset.h - The script class "Infoset" ------------===//
//
// One infoset of a node as scripts see it: a standard kind of the core
// (immediate, item, thumbnail ...), whose members are fixed by its kind's
// table, or a script-defined infoset (kind 0) whose members come from
// InfosetMemberDescription objects and the member-id registry. The values
// live in the core infoset; a read converts the core's value by the
// member's type word (waiting for the infoset first in synchronous mode),
// a write converts the script value, stores it in the core infoset and
// hands it to the node or its cache element, so listeners see it as they
// see extracted values. cacheData shows and sets the infoset's status.
//
// Objects come from new Infoset(name, [descriptions]) (a fresh kind-0
// infoset of no node), and from the Parts that hand out a node's infosets
// (over the node's core infoset, cache element and node).
//
// The standard kinds' member types are process-wide tables that worker
// threads read: description writes leave them as they are. Writes into a
// core infoset's value map hold its element's lock.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_MODEL_INFOSET_H
#define SCRIPTING_MODEL_INFOSET_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "core/nodes/InfosetValue.h"
#include "framework/text/CString.h"
#include "scripting/host/ScriptClass.h"
#include "scripting/host/RowNames.h"

namespace KelvraCore {
class CacheElement;
class Infoset;
class KelvraNode;
} // namespace KelvraCore

namespace KelvraScripting {

class Infoset : public ScriptClass {
public:
  /// A fresh script-defined core infoset of no node.
  Infoset();
  Infoset(const boost::shared_ptr<KelvraCore::Infoset>& infoset,
          const boost::shared_ptr<KelvraCore::CacheElement>& element,
          const boost::shared_ptr<KelvraCore::KelvraNode>& node);
  ~Infoset() override;

  const boost::shared_ptr<KelvraCore::Infoset>& GetCoreInfoset() const { return fInfoset; }
  const boost::shared_ptr<KelvraCore::CacheElement>& GetCacheElement() const { return fElement; }

  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<Infoset>(out); }
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;

protected:
  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;
  int32_t PutMember(uint32_t id, const NbCore::Variant& value) override;
  int32_t CallMember(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result) override;

private:
  void RegisterMembersLazily();
  void LoadForRead(const Tarvo::CString& name);
  bool HasValue(const Tarvo::CString& name) const;
  void SetValue(const Tarvo::CString& name, const KelvraCore::InfosetValue& value);
  void PutCacheData(const NbCore::Variant& value);

  boost::shared_ptr<KelvraCore::Infoset> fInfoset;
  boost::shared_ptr<KelvraCore::KelvraNode> fNode;
  boost::shared_ptr<KelvraCore::CacheElement> fElement;
  NbCore::Variant fCacheData;
  RowNames fRowNames;
};

} // namespace KelvraScripting

#endif
