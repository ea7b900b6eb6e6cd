//===- framework/drawing/CToolSet.h - The registry of tool sets ------------===//
//
// A process-wide list of tool sets that tool buttons search by identifier
// (kTool_DefaultSet when their layout names no other). A set joins the
// list when it is made and leaves it when it goes; nothing in the program
// adds one yet, so lookups answer null and callers must cope. Main thread
// only.
//
// What tool buttons need of a set: it keeps the buttons registered with it
// (and tells them when it goes, VoidSet), says which group and tool a
// button identifier stands for, which group and tool are current, and
// selects a tool; NotifySelection passes the current pair to every
// button. The program's sets override the answers; the defaults know no
// tools.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_DRAWING_CTOOLSET_H
#define FRAMEWORK_DRAWING_CTOOLSET_H

#include <vector>

#include "framework/runtime/CObjID.h"

namespace Tarvo {

class CIconSet;
class CMouseClick;
class CToolButton;

class CTool {
public:
  virtual ~CTool() = default;
  /// The tool's icon set; null when none.
  virtual const CIconSet* GetIcon() const { return nullptr; }
  virtual void Clicked(CToolButton&, const CMouseClick&) {}
  /// Whether the tool used a click of that count.
  virtual bool MultiClicked(uint32_t) { return false; }
};

class CToolGroup {
public:
  virtual ~CToolGroup() = default;
  virtual CTool* CurrentTool() const { return nullptr; }
};

class CToolSet;

/// What a set tells the buttons registered with it (CToolButton).
class CToolSetMember {
public:
  virtual ~CToolSetMember() = default;
  /// The set is going: forget it when it is this member's.
  virtual void VoidSet(CToolSet* set) = 0;
  virtual void UpdateSelection(CToolGroup* group, CTool* tool, bool redrawNow) = 0;
};

class CToolSet {
public:
  CToolSet();
  virtual ~CToolSet();
  CToolSet(const CToolSet&) = delete;
  CToolSet& operator=(const CToolSet&) = delete;

  virtual CObjID GetID() const = 0;

  virtual void AddButton(CToolSetMember* button);
  virtual void RemoveButton(CToolSetMember* button);
  /// The group and tool the button identifier stands for; both null here.
  virtual void ResolveButton(CObjID id, CToolGroup*& group, CTool*& tool) const;
  virtual CToolGroup* CurrentGroup() const { return nullptr; }
  virtual CTool* CurrentTool() const { return nullptr; }
  virtual void SelectTool(CTool*) {}
  /// Tells every registered button the current group and tool.
  void NotifySelection(bool redrawNow);

  /// The first set from the head whose identifier is id; null when none.
  static CToolSet* FindSet(CObjID id);

private:
  CToolSet* fNext = nullptr;
  std::vector<CToolSetMember*> fButtons;
};

} // namespace Tarvo

#endif
