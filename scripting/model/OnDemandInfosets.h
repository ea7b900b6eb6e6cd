//===- scripting/model/OnDemandInfosets.h - A node's infosets by name ----===//
//
// What a Thumbnail answers for its member "core" (and for the member named
// after its node's extension): every infoset of the node as a script
// Infoset, made on first read and kept, so later reads give the same
// object. Standard kinds are the members immediate ... quickMetadata (ids
// 'cids' + kind - 1); the node's script-defined infosets present at
// construction get ids from a process-wide counter that starts at 'CIIS'.
// A standard slot is made again when its element is suspended (being
// reset). Nothing is loaded here: the Infoset objects load on read.
//
// No factory and no script constructor. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_MODEL_ONDEMANDINFOSETS_H
#define SCRIPTING_MODEL_ONDEMANDINFOSETS_H

#include <array>
#include <cstdint>
#include <map>

#include <boost/shared_ptr.hpp>

#include "scripting/host/ScriptClass.h"
#include "scripting/host/RowNames.h"

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore

namespace KelvraScripting {

class Infoset;

class OnDemandInfosets : public ScriptClass {
public:
  explicit OnDemandInfosets(const boost::shared_ptr<KelvraCore::KelvraNode>& node);
  ~OnDemandInfosets() override;

  /// The id of the first standard member ('cids').
  static constexpr uint32_t kFirstStandardId = 0x63696473;

protected:
  bool IsGone() const override { return !fNode; }
  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;

private:
  std::array<Infoset*, 13> fStandard{};
  std::map<uint32_t, Infoset*> fCustom;
  boost::shared_ptr<KelvraCore::KelvraNode> fNode;
  RowNames fRowNames;
};

} // namespace KelvraScripting

#endif
