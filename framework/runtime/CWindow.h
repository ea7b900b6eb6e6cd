//===- framework/runtime/CWindow.h - What the application asks of a window -===//
//
// STAND-IN until the windowing code exists (it replaces this with the real
// window class): the four operations the application and its documents
// call on a document's window.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CWINDOW_H
#define FRAMEWORK_RUNTIME_CWINDOW_H

#include "framework/runtime/CMessenger.h"

namespace Tarvo {

class CWindow {
public:
  virtual ~CWindow() = default;

  /// Brings the window to the front and activates it.
  virtual void Select() = 0;
  virtual bool IsCollapsed() const = 0;
  /// Un-collapses the window.
  virtual void Normalize() = 0;
  /// The system window; null when none.
  virtual WindowRef GetOSWindow() const = 0;
};

} // namespace Tarvo

#endif
