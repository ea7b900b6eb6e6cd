//===- framework/layout/CExpressView.h - Views built from layout descriptions ===//
//
// CExpressView is the request object of one build from a layout
// description: made on the stack by an entry point, it carries the layout
// metrics of the definition being handled, the generator of the build in
// progress, and the owner, parent view, target window, built window,
// context and client pointer of the build. Builders receive it by
// reference in every call and read the definition's parameters through its
// typed accessors.
//
//   entry points  MakeWindowFromResourceName, RunWindowFromResourceName and
//                 MakeYvoPaneFromResourceName (free functions below) and
//                 their member forms, the BuildWindow family that fills an
//                 existing window, Make and the resource loaders
//   one build     Make parses and evaluates the text in one pass: each
//                 definition is measured by its builder while it is read
//                 (CYvoGenerator::Calculate), the tree is laid out in
//                 columns, rows and stacks, then the views are created,
//                 parents first (CYvoGenerator::Create)
//   accessors     Find_ and Get_ read a variable of the definition's current
//                 scope; without a build (no generator, no current scope)
//                 they read the request's loose scope (SetLong, SetString),
//                 which lets a builder be driven directly
//
// A missing 'YVOf' resource gives null without a message. A faulty
// description throws std::logic_error "Warning! (...)" from the evaluator;
// the global scope and the generator are freed and the request's fields
// cleared on every way out. The request never owns the views and windows
// the builders make, except that the entry points delete a root of the
// wrong kind.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_LAYOUT_CEXPRESSVIEW_H
#define FRAMEWORK_LAYOUT_CEXPRESSVIEW_H

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/layout/YvoTypes.h"
#include "framework/runtime/CFlags.h"
#include "framework/runtime/CNumber.h"
#include "framework/runtime/CObjID.h"
#include "framework/runtime/CRect.h"
#include "framework/text/CString.h"

namespace Tarvo {

class CBlock;
class CContext;
class CExecutable;
class CExpressionScope;
class CIconSet;
class CPane;
class CView;
class CWindow;
class CYvoGenerator;

/// The layout metrics of one definition. An integer field of
/// kUndefinedLong is not set, an enumerated field of 0 is not set. The
/// enumerated fields hold the request's values (placement 1 column, 2 row,
/// 3 stacked; alignment 1 left or top, 2 right or bottom, 3 centre, 4 fill,
/// 5 proportional), not the language's.
struct CYvoMetrics {
  int32_t placement = 0;
  int32_t horizontal = 0;
  int32_t vertical = 0;
  int32_t child_horizontal = 0;
  int32_t child_vertical = 0;
  int32_t width = kUndefinedLong;
  int32_t height = kUndefinedLong;
  int32_t left = kUndefinedLong;
  int32_t top = kUndefinedLong;
  int32_t right = kUndefinedLong;
  int32_t bottom = kUndefinedLong;
  int32_t left_offset = kUndefinedLong;
  int32_t top_offset = kUndefinedLong;
  int32_t margin = kUndefinedLong;
  int32_t margin_width = kUndefinedLong;
  int32_t margin_height = kUndefinedLong;
  int32_t margin_left = kUndefinedLong;
  int32_t margin_top = kUndefinedLong;
  int32_t margin_right = kUndefinedLong;
  int32_t margin_bottom = kUndefinedLong;
  int32_t outset = kUndefinedLong;
  int32_t outset_width = kUndefinedLong;
  int32_t outset_height = kUndefinedLong;
  int32_t left_outset = kUndefinedLong;
  int32_t top_outset = kUndefinedLong;
  int32_t right_outset = kUndefinedLong;
  int32_t bottom_outset = kUndefinedLong;
  int32_t cushion = kUndefinedLong;
  int32_t cushion_x = kUndefinedLong;
  int32_t cushion_y = kUndefinedLong;
  int32_t cushion_left = kUndefinedLong;
  int32_t cushion_top = kUndefinedLong;
  int32_t cushion_right = kUndefinedLong;
  int32_t cushion_bottom = kUndefinedLong;
  int32_t spacing = kUndefinedLong;
  int32_t inset = kUndefinedLong;
  int32_t top_inset = kUndefinedLong;
};

class CExpressView {
public:
  CExpressView();
  /// Deletes a generator that is still attached.
  ~CExpressView();
  CExpressView(const CExpressView&) = delete;
  CExpressView& operator=(const CExpressView&) = delete;
  /// Only between builds: a generator refers to its request.
  CExpressView(CExpressView&&) noexcept;
  CExpressView& operator=(CExpressView&&) noexcept;

  // Building ----------------------------------------------------------------------------------
  /// The root view of the description (of its builder's type), or null for
  /// a null text or a root that made no view.
  CView* Make(const char* text);
  /// The block's bytes as a description; a zero byte is appended.
  CView* MakeFromBlock(const CBlock& block);
  /// Loads a 'YVOf' resource and evaluates it; null when there is none.
  CView* MakeFromResourceName(const char* name);
  CView* MakeFromResourceID(short id);

  CWindow* MakeWindowFromResourceName(const char* name, CExecutable* owner);
  void RunWindowFromResourceName(const char* name, CExecutable* owner);
  CPane* MakePaneFromResourceName(const char* name, CView& parent, void* clientPointer);

  /// Fill an existing window that has no system window yet.
  void BuildWindow(const char* text, CWindow& window);
  void BuildWindowFromBlock(const CBlock& block, CWindow& window);
  void BuildWindowFromResourceID(short id, CWindow& window);
  void BuildWindowFromResourceName(const char* name, CWindow& window);

  /// The two steps the generator takes per definition: measure with the
  /// class's builder, then create its view under parent.
  void DoCalculate(const char* className);
  CView* DoCreate(const char* className, CView* parent);

  // Typed accessors ---------------------------------------------------------------------------
  // Each Find_ answers true and sets out when the variable exists.
  bool Find_bool(const char* name, bool& out) const;
  bool Find_num32(const char* name, int32_t& out) const;
  bool Find_unum32(const char* name, uint32_t& out) const;
  /// The variable's text; a number variable has the empty text.
  bool Find_CString(const char* name, CString& out) const;
  /// A non-empty text names the set; otherwise the integer is its resource
  /// number, and kUndefinedLong clears it.
  bool Find_CIconSet(const char* name, CIconSet& out) const;
  /// A non-empty text is interned as a name; otherwise the integer, with
  /// kUndefinedLong giving the null identifier.
  bool Find_TObjID(const char* name, CObjID& out) const;
  bool Find_CFlags32(const char* name, CFlags<uint32_t>& out) const;
  /// A non-empty text read as a decimal number; otherwise the integer, with
  /// kUndefinedLong giving 0.0.
  bool Find_floatT(const char* name, double& out) const;
  bool Find_CNumber(const char* name, CNumber& out) const;

  bool Get_bool(const char* name, bool def) const;
  int32_t Get_num32(const char* name, int32_t def) const;
  CString Get_CString(const char* name, const CString& def) const;
  CObjID Get_TObjID(const char* name, CObjID def) const;
  CFlags<uint32_t> Get_CFlags32(const char* name, CFlags<uint32_t> def) const;
  double Get_floatT(const char* name, double def) const;
  CNumber Get_CNumber(const char* name, CNumber def) const;
  /// An empty set when the variable is absent.
  CIconSet Get_CIconSet(const char* name) const;

  /// Integer constants of the build's global scope; nothing happens
  /// without a build.
  void SetGlobal_num32(const char* name, int32_t value);
  void SetGlobal_unum32(const char* name, uint32_t value);

  // Metrics -----------------------------------------------------------------------------------
  void SetDefaultMetrics() { fMetrics = CYvoMetrics(); }
  CYvoMetrics& Metrics() { return fMetrics; }
  const CYvoMetrics& Metrics() const { return fMetrics; }
  int32_t& MeasuredWidth() { return fMetrics.width; }
  int32_t& MeasuredHeight() { return fMetrics.height; }

  // The build's fields ------------------------------------------------------------------------
  CYvoGenerator* Generator() const { return fGenerator.get(); }
  CExecutable* Owner() const { return fOwner; }
  CView* ParentView() const { return fParentView; }
  CWindow* TargetWindow() const { return fTargetWindow; }
  CWindow* BuiltWindow() const { return fBuiltWindow; }
  CContext* Context() const { return fContext; }
  void* ClientPointer() const { return fClientPointer; }
  void SetOwner(CExecutable* owner) { fOwner = owner; }
  void SetParentView(CView* parent) { fParentView = parent; }
  void SetContext(CContext* context) { fContext = context; }
  void SetClientPointer(void* client) { fClientPointer = client; }

  // Reading and writing by name ---------------------------------------------------------------
  /// Whether the variable exists.
  bool Has(const char* name) const;
  /// Set a variable of the definition's own scope while it is measured,
  /// or of the loose scope outside a build (a builder driven directly, as
  /// tests and tools do); elsewhere in a build nothing happens.
  void SetLong(const char* name, int32_t value);
  void SetString(const char* name, const CString& value);
  CView* DefaultParent() const { return fParentView; }
  void SetDefaultParent(CView* parent) { fParentView = parent; }

private:
  friend class CYvoGenerator;

  /// The scope the accessors read: the generator's current scope during a
  /// build, else the loose scope; may be null.
  const CExpressionScope* ReadScope() const;
  /// Raw variable: true with its value and text when it exists.
  bool FindVariable(const char* name, int32_t& value, const char*& text) const;
  /// Clears owner, parent view, target window, built window, context and
  /// client pointer.
  void ClearBuild();
  /// The BuildWindow family: evaluate with window as the target, then
  /// apply its state, or delete a root that is another view.
  void FillWindow(CWindow& window, const std::function<CView*()>& evaluate);

  CYvoMetrics fMetrics;
  std::unique_ptr<CYvoGenerator> fGenerator;
  CExecutable* fOwner = nullptr;
  CView* fParentView = nullptr;
  CWindow* fTargetWindow = nullptr;
  CWindow* fBuiltWindow = nullptr;
  CContext* fContext = nullptr;
  void* fClientPointer = nullptr;
  std::unique_ptr<CExpressionScope> fLoose;
};

// Entry points -------------------------------------------------------------------------------

/// The new window of the named description, or null when the resource is
/// missing or its root is not a window; a null owner means the process.
CWindow* MakeWindowFromResourceName(const char* name, CExecutable* owner);
/// Makes the window as above, runs it modally and deletes it.
void RunWindowFromResourceName(const char* name, CExecutable* owner);
/// The new pane of the named description under parent, or null; the client
/// pointer is handed through to the builders.
CPane* MakeYvoPaneFromResourceName(const char* name, CView& parent, void* clientPointer);
/// The process's default owner of windows and of application-modal
/// windows; null without a process.
CExecutable* GetWindowOwner();
CExecutable* GetAppModalOwner();

} // namespace Tarvo

#endif
