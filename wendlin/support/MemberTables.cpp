//===- wendlin/support/MemberTables.cpp - Shared property managers --------===//

#include "wendlin/support/MemberTables.h"

namespace Wendlin {

NbCore::LivePropertyManager* SharedPropertyManager::acquire() {
  if (instances++ == 0) {
    manager = new NbCore::LivePropertyManager(table);
  }
  return manager;
}

void SharedPropertyManager::relinquish() {
  if (--instances == 0) {
    delete manager;
    manager = nullptr;
  }
}

} // namespace Wendlin
