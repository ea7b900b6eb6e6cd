//===- framework/views/CBuilders.h - Builders of views, panes and windows --===//
//
//   CViewBuilder<CView>, CViewBuilder<CContext>   build nothing
//   CPaneBuilderBase     Measure (Calculate only) and Build(parent, view)
//   CPaneBuilder<CPane>  Measure adds the cushions to a set width and
//                        height; Build makes a pane with its layout
//                        constructor
//   CPaneBuilder<T>      derives from the builder of T's base and builds T
//
// The layout engine drives them: a measure pass (Measure when a context
// exists) and a create pass (Build with the given or the default parent).
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_VIEWS_CBUILDERS_H
#define FRAMEWORK_VIEWS_CBUILDERS_H

#include <memory>

#include "framework/runtime/CViewBuilder.h"
#include "framework/views/CContext.h"
#include "framework/layout/CExpressView.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/views/CPane.h"

namespace Tarvo {

template <class T> class CViewBuilder;

template <> class CViewBuilder<CView> : public CViewBuilderBase {
public:
  explicit CViewBuilder(const char* className, EFamily family = kViewBuilder)
      : CViewBuilderBase(className, family) {}
  void SetGlobals(CExpressView&) override {}
  void Calculate(CExpressView&) override {}
};

template <> class CViewBuilder<CContext> : public CViewBuilder<CView> {
public:
  explicit CViewBuilder(const char* className) : CViewBuilder<CView>(className) {}
};

class CPaneBuilderBase : public CViewBuilder<CView> {
public:
  explicit CPaneBuilderBase(const char* className) : CViewBuilder<CView>(className, kPaneBuilder) {}
  virtual void Measure(CContext&, CExpressView& view) { Calculate(view); }
  /// The new pane, owned by its parent.
  virtual CPane* Build(CView& parent, CExpressView& view) = 0;
};

template <class T> class CPaneBuilder;

template <> class CPaneBuilder<CPane> : public CPaneBuilderBase {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilderBase(className) {}
  void Measure(CContext& context, CExpressView& view) override {
    if (view.MeasuredWidth() != kUndefinedLong)
      view.MeasuredWidth() += YvoCushionLeft(view) + YvoCushionRight(view);
    if (view.MeasuredHeight() != kUndefinedLong)
      view.MeasuredHeight() += YvoCushionTop(view) + YvoCushionBottom(view);
    CPaneBuilderBase::Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override {
    // The new pane belongs to its parent as soon as it is constructed; a
    // throwing constructor frees the memory itself.
    return new CPane(parent, view);
  }
};

} // namespace Tarvo

#endif
