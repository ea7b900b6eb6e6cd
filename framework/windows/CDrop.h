//===- framework/windows/CDrop.h - What a view receives from a drag --------===//
//
// STAND-IN until the drop receiver of the layout language exists (it
// replaces this file): the least the desktop's drag routing and the views
// need. A drop carries the platform's drag (its mouse location, modifier
// keys and files) and the action the receiver chooses: 0 none, 1 move,
// 2 copy, 3 link. Drags started by the framework itself come with the
// drag source; until then every drag counts as coming from elsewhere and
// allows every action.
//
// The desktop passes a drop to the views' drag operations as
// `const void*`; a receiver casts it back and may change the action.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_WINDOWS_CDROP_H
#define FRAMEWORK_WINDOWS_CDROP_H

#include <string>
#include <vector>

#include "framework/runtime/CMouseState.h"

namespace plat {
struct Drag;
} // namespace plat

namespace Tarvo {

class CDrop {
public:
  CDrop() = default;
  /// The drag's mouse and modifiers, now.
  explicit CDrop(plat::Drag* drag);
  /// The drag's mouse, the given modifier word.
  CDrop(plat::Drag* drag, unsigned long macModifiers);
  CDrop(const CDrop&) = default;
  virtual ~CDrop() = default;

  long GetDropAction() const { return fAction; }
  virtual void SetDropAction(long action) const { fAction = action; }
  /// Move by default, copy with Option, link with Option and Command.
  virtual void SetDefaultAction(long action) const;
  bool CanMove() const { return true; }
  const CMouseState& MouseState() const { return fState; }
  plat::Drag* DragReference() const { return fDrag; }
  /// The dragged files' paths.
  std::vector<std::string> FilePaths() const;

  static const CDrop& From(const void* drop) { return *static_cast<const CDrop*>(drop); }

private:
  CMouseState fState;
  mutable long fAction = 0;
  plat::Drag* fDrag = nullptr;
};

} // namespace Tarvo

#endif
