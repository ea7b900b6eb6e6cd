//===- framework/runtime/CButtonGraphic.h - Button-face styles by name ----===//
//
// STAND-IN until the themed button graphics exist: the registry of
// button-face styles, name to factory. The first registration of a name
// wins. The framework's five styles are registered before main
// (FrameworkStatics.cpp) with factories that make nothing until the
// graphics classes exist; the drawing code replaces this header.
//
// Not locked: registered during static initialisation, read on the main
// thread.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CBUTTONGRAPHIC_H
#define FRAMEWORK_RUNTIME_CBUTTONGRAPHIC_H

namespace Tarvo {

class CButtonGraphic {
public:
  using MakeProc = CButtonGraphic* (*)();

  virtual ~CButtonGraphic() = default;

  /// Records make under name unless name is already registered.
  static void RegisterStyle(const char* name, MakeProc make);
  /// Erases name when the registry exists.
  static void UnregisterStyle(const char* name);
  /// The factory of name; null when none.
  static MakeProc FindStyle(const char* name);
};

// The framework's style names.
extern const char* const gButtonGraphic;
extern const char* const gBevelButtonGraphic;
extern const char* const gToolButtonGraphic;
extern const char* const gDisclosureButtonGraphic;
extern const char* const gEmptyButtonGraphic;

} // namespace Tarvo

#endif
