//===- framework/runtime/CViewBuilder.h - View builders by class name -----===//
//
// STAND-IN until the windowing code exists: the builder registry that the
// layout language asks for a class by the name a layout description gives.
// The framework registers one builder per view class before main
// (FrameworkStatics.cpp); until the view classes exist a builder carries
// only its name and family and makes nothing. The windowing code replaces
// this header with builders that construct their class.
//
// A builder registers itself under its name, replacing an earlier builder
// of the same name, and leaves the registry when destroyed. Registration
// happens during static initialisation and is not locked.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CVIEWBUILDER_H
#define FRAMEWORK_RUNTIME_CVIEWBUILDER_H

namespace Tarvo {

class CViewBuilderBase {
public:
  enum EFamily { kViewBuilder, kPaneBuilder, kWindowBuilder };

  CViewBuilderBase(const char* className, EFamily family);
  virtual ~CViewBuilderBase();
  CViewBuilderBase(const CViewBuilderBase&) = delete;
  CViewBuilderBase& operator=(const CViewBuilderBase&) = delete;

  const char* ClassName() const { return fName; }
  EFamily Family() const { return fFamily; }

  /// The builder registered under name; null when none.
  static CViewBuilderBase* GetBuilder(const char* name);

private:
  const char* fName;
  EFamily fFamily;
};

} // namespace Tarvo

#endif
