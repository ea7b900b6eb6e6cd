//===- core/fs/tests/TestDrop.h - A drag of this process -------===//
//
// A drag of this process with file items, and the drop that a receiver
// sees of it (the framework drag found as the current tracker).
//
//===----------------------------------------------------------------------===//
#ifndef CORE_EXTENSIONS_FS_TESTS_TESTDROP_H
#define CORE_EXTENSIONS_FS_TESTS_TESTDROP_H

#include <string>
#include <vector>

#include "framework/docking/CDrag.h"
#include "framework/docking/CDrop.h"
#include "platform/dnd/PlatDnd.h"

namespace KelvraCore::testing {

struct TestDrop {
  TestDrop() : drag(nullptr, Tarvo::CFlags<unsigned long>(0x4)) {}
  /// Options 0x4: the drag may move.
  explicit TestDrop(const std::vector<std::string>& paths, unsigned long options = 0x4,
                    unsigned long modifiers = 0)
      : drag(nullptr, Tarvo::CFlags<unsigned long>(options)) {
    unsigned long item = 0;
    for (const std::string& p : paths)
      drag.AddDataItem(++item, plat::kDragFlavorTypeHFS, p.data(), static_cast<long>(p.size()), 0);
    Make(modifiers);
  }
  void Make(unsigned long modifiers = 0) {
    Tarvo::CTracker::gTracker = &drag;
    drop = Tarvo::CDrop(drag.DragReference(), modifiers);
    Tarvo::CTracker::gTracker = nullptr;
  }
  Tarvo::CDrag drag;
  Tarvo::CDrop drop;
};

} // namespace KelvraCore::testing

#endif
