//===- framework/docking/CTabEnclosure.h - What holds a stack of docks ----===//
//
// The place on screen that holds one stack of tab docks, as the docking
// code sees it: the hub, the stack, the view the stack is built in, the
// enclosure's number and size and whether it snaps to its stack. The
// notifications do nothing unless an enclosure gives them a meaning.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_DOCKING_CTABENCLOSURE_H
#define FRAMEWORK_DOCKING_CTABENCLOSURE_H

#include "framework/runtime/CPoint.h"
#include "framework/views/CView.h"

namespace Tarvo {

class CTabHub;
class CTabStack;
class CWindow;

class CTabEnclosure {
public:
  virtual ~CTabEnclosure() = default;

  // Virtual operations, in slot order
  virtual CTabHub* GetHub() const = 0;
  virtual CTabStack* GetStack() const = 0;
  /// The view in which the stack is built.
  virtual CView* GetStackParent() const = 0;
  /// The window of the stack's parent.
  virtual CWindow* GetStackWindow() const {
    const CView* parent = GetStackParent();
    return parent != nullptr ? parent->GetWindow() : nullptr;
  }
  virtual long EnclosureIndex() const = 0;
  /// The width and height of the stack parent's bounds.
  virtual CPointL EnclosureSize() const {
    const CView* parent = GetStackParent();
    if (parent == nullptr)
      return {0, 0};
    const CRectL b = parent->Bounds();
    return {b.right - b.left, b.bottom - b.top};
  }
  virtual bool DoesSnap() { return false; }
  virtual void SnapToStack() {}
  virtual void UpdateStack() {}
  virtual void DeltaStack(long /*dx*/, long /*dy*/) {}
  virtual void StackEmpty() {}
  virtual void StackMove(const CPointL& /*where*/) {}
};

} // namespace Tarvo

#endif
