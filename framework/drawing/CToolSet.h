//===- framework/drawing/CToolSet.h - The registry of tool sets ------------===//
//
// A process-wide list of tool sets that tool buttons search by identifier
// (kTool_DefaultSet when their layout names no other). A set joins the
// list when it is made and leaves it when it goes; nothing in the program
// adds one yet, so lookups answer null and callers must cope. Main thread
// only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_DRAWING_CTOOLSET_H
#define FRAMEWORK_DRAWING_CTOOLSET_H

#include "framework/runtime/CObjID.h"

namespace Tarvo {

class CToolSet {
public:
  CToolSet();
  virtual ~CToolSet();
  CToolSet(const CToolSet&) = delete;
  CToolSet& operator=(const CToolSet&) = delete;

  virtual CObjID GetID() const = 0;

  /// The first set from the head whose identifier is id; null when none.
  static CToolSet* FindSet(CObjID id);

private:
  CToolSet* fNext = nullptr;
};

} // namespace Tarvo

#endif
