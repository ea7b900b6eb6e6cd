//===- wendlin/properties/SharedGroups.h - Groups an element class shares -===//
//
// SharedGroupSet keeps the property groups that the instances of one
// element class share, each under the kind the class names it by: the first
// instance makes them (acquire answers true), the last one gives them back
// in the order they were made. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_PROPERTIES_SHAREDGROUPS_H
#define WENDLIN_PROPERTIES_SHAREDGROUPS_H

#include <cstdint>
#include <utility>
#include <vector>

#include "scriptruntime/nbcore/LiveObject.h"

namespace Wendlin {

template <typename Kind>
class SharedGroupSet {
public:
  /// One more instance; true when it is the first, which makes the groups.
  bool acquire() { return fLive++ == 0; }
  /// Keeps group (its creation reference) under kind.
  void add(Kind kind, NbCore::LiveComponent* group) { fGroups.emplace_back(kind, group); }
  /// One instance less; the last releases the groups.
  void relinquish() {
    if (--fLive == 0) {
      for (auto& [kind, group] : fGroups) {
        group->release();
      }
      fGroups.clear();
    }
  }
  /// Null while no instance lives or the class makes no group of kind.
  NbCore::LiveComponent* group(Kind kind) const {
    for (const auto& [k, g] : fGroups) {
      if (k == kind) {
        return g;
      }
    }
    return nullptr;
  }

private:
  int32_t fLive = 0;
  std::vector<std::pair<Kind, NbCore::LiveComponent*>> fGroups;
};

} // namespace Wendlin

#endif
