//===- framework/runtime/CViewBuilder.h - View builders by class name -----===//
//
// Every view class that a layout description can name owns one builder,
// registered under the class name in one process-wide registry (1021
// buckets, names compared byte for byte). The layout engine looks the
// builder up by name and asks it to measure and create the view.
//
// A builder registers itself on construction, replacing an earlier builder
// of the same name (the later registration wins), and leaves the registry
// when destroyed. The registry does not own the builders. Registration
// happens during static initialisation or on a class's first GetBuilder();
// main thread only.
//
// Families: plain view builders ("CView", "CContext") build nothing; pane
// builders measure and build panes (framework/views/CBuilders.h); window
// builders build windows.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CVIEWBUILDER_H
#define FRAMEWORK_RUNTIME_CVIEWBUILDER_H

namespace Tarvo {

class CExpressView;

class CViewBuilderBase {
public:
  enum EFamily { kViewBuilder, kPaneBuilder, kWindowBuilder };

  explicit CViewBuilderBase(const char* className, EFamily family = kViewBuilder);
  virtual ~CViewBuilderBase();
  CViewBuilderBase(const CViewBuilderBase&) = delete;
  CViewBuilderBase& operator=(const CViewBuilderBase&) = delete;

  const char* ClassName() const { return fName; }
  EFamily Family() const { return fFamily; }

  /// Defines the class's named constants for the layout language.
  virtual void SetGlobals(CExpressView&) {}
  virtual void Calculate(CExpressView&) {}

  /// The builder registered under name; null when none.
  static CViewBuilderBase* GetBuilder(const char* name);
  /// SetGlobals on every registered builder.
  static void SetBuilderGlobals(CExpressView& view);

  /// The registry's bucket count.
  static constexpr unsigned long kBuckets = 1021;

private:
  const char* fName;
  EFamily fFamily;
};

} // namespace Tarvo

#endif
