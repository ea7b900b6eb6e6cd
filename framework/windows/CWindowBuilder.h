//===- framework/windows/CWindowBuilder.h - Builders of windows ------------===//
//
//   CWindowBuilderBase   a builder of the window family: Build makes the
//                        window from a description; Finish gives it the
//                        measured size (where its saved state has none)
//   CWindowBuilder<T>    builds T with its layout constructor
//                        T(CExecutable* owner, CExpressView&)
//
// Registered under the class name when constructed (CViewBuilder.h).
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_WINDOWS_CWINDOWBUILDER_H
#define FRAMEWORK_WINDOWS_CWINDOWBUILDER_H

#include "framework/runtime/CViewBuilder.h"
#include "framework/layout/CExpressView.h"

namespace Tarvo {

class CExecutable;
class CWindow;

class CWindowBuilderBase : public CViewBuilderBase {
public:
  explicit CWindowBuilderBase(const char* className)
      : CViewBuilderBase(className, kWindowBuilder) {}
  void SetGlobals(CExpressView&) override {}
  void Calculate(CExpressView&) override {}
  /// The new window, not yet built.
  virtual CWindow* Build(CExecutable* owner, CExpressView& view) = 0;
  /// The saved state takes the measured size where its own is 0; the
  /// window is sized to the measured width and height.
  virtual void Finish(CWindow& window, CExpressView& view);
};

template <class T> class CWindowBuilder : public CWindowBuilderBase {
public:
  explicit CWindowBuilder(const char* className) : CWindowBuilderBase(className) {}
  CWindow* Build(CExecutable* owner, CExpressView& view) override { return new T(owner, view); }
};

} // namespace Tarvo

#endif
