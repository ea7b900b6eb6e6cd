//===- scripting/model/CacheElement.h - The script class "CacheElement" --===//
//
// The core's cache record of one node as a script-defined extension sees
// it: its path, its infosets by name as script Infoset objects (one object
// per member, kept after the first read) and doAuthentication(). Members
// named like the script-defined infosets registered for the element's
// extension are added at construction. An object of no element (a
// script's new CacheElement()) answers 54 to every member.
//
// Main thread only; the core element locks itself.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_MODEL_CACHEELEMENT_H
#define SCRIPTING_MODEL_CACHEELEMENT_H

#include <cstdint>
#include <map>

#include <boost/shared_ptr.hpp>

#include "scripting/host/ScriptClass.h"
#include "scripting/host/RowNames.h"

namespace KelvraCore {
class CacheElement;
class KelvraNode;
} // namespace KelvraCore

namespace KelvraScripting {

class Infoset;

class CacheElement : public ScriptClass {
public:
  CacheElement();
  explicit CacheElement(const boost::shared_ptr<KelvraCore::CacheElement>& element,
                        const boost::shared_ptr<KelvraCore::KelvraNode>& node = {});
  ~CacheElement() override;

  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<CacheElement>(out); }
  int32_t initialize(const NbCore::Array&, NbCore::Error*) override { return 0; }

protected:
  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;
  int32_t PutMember(uint32_t id, const NbCore::Variant& value) override;
  int32_t CallMember(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result) override;

private:
  boost::shared_ptr<KelvraCore::CacheElement> fElement;
  std::map<uint32_t, Infoset*> fInfosets;
  boost::shared_ptr<KelvraCore::KelvraNode> fNode;
  RowNames fRowNames;
};

} // namespace KelvraScripting

#endif
