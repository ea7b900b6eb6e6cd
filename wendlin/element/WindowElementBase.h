//===- wendlin/element/WindowElementBase.h - The base of window elements --===//
//
// STAND-IN for the window element base: only the two operations the element
// base calls on the window that holds an element. Both do nothing here.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_ELEMENT_WINDOWELEMENTBASE_H
#define WENDLIN_ELEMENT_WINDOWELEMENTBASE_H

#include "wendlin/element/ElementBase.h"

namespace Wendlin {

class WindowElementBase : public ElementBase {
public:
  using ElementBase::ElementBase;

  /// Drops what the window keeps about element (default and cancel buttons,
  /// the focus), which is leaving the window.
  virtual void forgetElement(ElementBase* element) { (void)element; }
  /// The native window became active (true) or inactive.
  virtual void windowActivated(bool active) { (void)active; }

protected:
  ~WindowElementBase() override = default;
};

} // namespace Wendlin

#endif
