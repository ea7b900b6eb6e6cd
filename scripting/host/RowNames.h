//===- scripting/host/RowNames.h - Texts of member rows made at run time ===//
//
// A member row keeps a plain pointer to its name, which must live as long
// as the row: objects that add rows at run time keep the texts here, at
// addresses that never move. AddReadWrite gives a name the object does not
// know a read-write member of its own (type "any").
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_ROWNAMES_H
#define SCRIPTING_HOST_ROWNAMES_H

#include <cstdint>
#include <deque>
#include <string>

#include "scriptruntime/nbcore/LiveObject.h"

namespace KelvraScripting {

class RowNames {
public:
  const char* Keep(std::string name) { return fNames.emplace_back(std::move(name)).c_str(); }

  /// Registers name on manager under a fresh id; answers 0.
  int32_t AddReadWrite(NbCore::LivePropertyManager& manager, const NbCore::String& name, uint32_t& id,
                       int32_t& kind) {
    id = NbCore::LiveBase::getNextID();
    kind = NbCore::kReadWrite;
    manager.registerProperty(Keep(name.encode()), id, NbCore::kReadWrite, "any");
    return 0;
  }

private:
  std::deque<std::string> fNames;
};

} // namespace KelvraScripting

#endif
