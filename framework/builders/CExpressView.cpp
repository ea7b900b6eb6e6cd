//===- framework/builders/CExpressView.cpp - Built views -----------===//
#include "framework/layout/CExpressView.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/drawing/CIcon.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/files/CContainer.h"
#include "framework/files/CResourcePort.h"
#include "framework/layout/CExpressViewScope.h"
#include "framework/layout/CYvoGenerator.h"
#include "framework/layout/YvoSetGlobals.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CViewBuilder.h"
#include "framework/support/CBlock.h"
#include "framework/views/CBuilders.h"
#include "framework/windows/CWindow.h"
#include "framework/windows/CWindowBuilder.h"

namespace Tarvo {

namespace {

// Builds windows and panes from text descriptions and gives builders access to the description's
// variables. The entry points clear the build fields, set those their build needs and end in Make,
// which evaluates the text with a generator that lives for that one call. For each class name,
// DoCalculate measures a pane or creates the window, and DoCreate then builds the pane or finishes
// the window; they share fBuiltWindow, fContext and fParentView, so the order matters. Variables
// are read from the generator's current scope during a build and from the loose scope otherwise.
constexpr uint32_t kYvoResourceType = 0x59564F66; // 'YVOf'

/// The bytes of a block followed by one zero byte.
std::vector<char> TextOf(const CBlock& block) {
  // A block carries a size and need not end in zero, while Make takes a C string. An empty block
  // becomes the empty text; a zero byte inside the block ends the text early.
  const char* bytes = static_cast<const char*>(block.Data());
  std::vector<char> text(bytes, bytes + block.Size());
  text.push_back('\0');
  return text;
}

} // namespace

CExpressView::CExpressView() = default;

// The destructor and moves are defaulted here, where CYvoGenerator and CExpressionScope are
// complete types, as deleting through their unique_ptr members requires.
CExpressView::~CExpressView() = default;
CExpressView::CExpressView(CExpressView&&) noexcept = default;
CExpressView& CExpressView::operator=(CExpressView&&) noexcept = default;

// Forgets the pointers of a build without deleting what they point to. The generator and the loose
// variables are left alone.
void CExpressView::ClearBuild() {
  fOwner = nullptr;
  fParentView = nullptr;
  fTargetWindow = nullptr;
  fBuiltWindow = nullptr;
  fContext = nullptr;
  fClientPointer = nullptr;
}

// Building ------------------------------------------------------------------------------------

CView* CExpressView::Make(const char* text) {
  // A generator left from before goes first, so a null text also leaves the request outside a
  // build.
  fGenerator.reset();
  if (text == nullptr)
    return nullptr;
  fGenerator = std::make_unique<CYvoGenerator>(*this);
  // Ends the build on return and on an exception alike; after it, variable reads go back to the
  // loose scope.
  struct Detach {
    CExpressView& v;
    std::unique_ptr<CExpressViewScope> global;
    // The global scope goes before the generator it names.
    ~Detach() {
      global.reset();
      v.fGenerator.reset();
    }
  } detach{*this, std::unique_ptr<CExpressViewScope>(CExpressViewScope::Make(
                      nullptr, fGenerator.get(), nullptr, nullptr, kUndefinedLong))};
  // Must come before the two calls that set globals: SetGlobal_num32 drops its value while the
  // generator has no global scope.
  fGenerator->SetGlobalScope(detach.global.get());
  YvoSetGlobals(*this);
  CViewBuilderBase::SetBuilderGlobals(*this);
  CView* root = CYvoGenerator::ViewOf(detach.global->EvaluateViewDefinition(text));
  // Read after the evaluation, since DoCalculate may have set fContext to a window it just
  // created. Measuring panes uses this context, so its port is returned to the default drawing
  // state.
  if (fContext != nullptr)
    if (CSystemPort* port = fContext->GetPort())
      port->DefaultDrawState();
  return root;
}

// The temporary vector lives until the end of the full expression, so the text stays valid
// throughout Make.
CView* CExpressView::MakeFromBlock(const CBlock& block) { return Make(TextOf(block).data()); }

CView* CExpressView::MakeFromResourceName(const char* name) {
  CMemoryBlock block;
  // The null test comes first, so the resource lookup never sees a null name. A missing resource
  // also gives null, without starting a build.
  if (name == nullptr ||
      !CResourcePort(GetModuleResourcePort(), true).GetByName(block, kYvoResourceType, name, true))
    return nullptr;
  return MakeFromBlock(block);
}

CView* CExpressView::MakeFromResourceID(short id) {
  CMemoryBlock block;
  if (!CResourcePort(GetModuleResourcePort(), true).GetByID(block, kYvoResourceType, id, true))
    return nullptr;
  return MakeFromBlock(block);
}

CWindow* CExpressView::MakeWindowFromResourceName(const char* name, CExecutable* owner) {
  ClearBuild();
  // Without an owner the running process takes that part; DoCalculate passes fOwner to the
  // window's builder.
  fOwner = owner != nullptr ? owner : CProcess::Get();
  CView* root = nullptr;
  try {
    root = MakeFromResourceName(name);
  } catch (...) {
    // The fields are cleared on failure too, so that this view keeps no pointers into an abandoned
    // build.
    ClearBuild();
    throw;
  }
  ClearBuild();
  if (root == nullptr)
    return nullptr;
  // A description whose root is a pane or another view is no window: that root is deleted and the
  // caller gets null. For a window, its state is applied before its hierarchy is initialised.
  if (auto* window = dynamic_cast<CWindow*>(root)) {
    window->ApplyWindowState();
    window->InitializeHierarchy();
    return window;
  }
  delete root;
  return nullptr;
}

// The window lives only as long as Run and is deleted whether Run returns or throws, so nothing
// may keep a pointer to it. If no window could be built, nothing happens.
void CExpressView::RunWindowFromResourceName(const char* name, CExecutable* owner) {
  CWindow* window = MakeWindowFromResourceName(name, owner);
  if (window == nullptr)
    return;
  try {
    window->Run();
  } catch (...) {
    delete window;
    throw;
  }
  delete window;
}

CPane* CExpressView::MakePaneFromResourceName(const char* name, CView& parent,
                                              void* clientPointer) {
  ClearBuild();
  fParentView = &parent;
  // Panes are measured on the parent's context; DoCalculate skips measuring when it is null.
  fContext = parent.GetContext();
  fBuiltWindow = parent.GetWindow();
  fClientPointer = clientPointer;
  CView* root = nullptr;
  try {
    root = MakeFromResourceName(name);
  } catch (...) {
    ClearBuild();
    throw;
  }
  ClearBuild();
  if (root == nullptr)
    return nullptr;
  auto* pane = dynamic_cast<CPane*>(root);
  if (pane == nullptr) {
    delete root;
    return nullptr;
  }
  // Under a parent that is not yet initialised, the pane is returned uninitialised as well.
  if (parent.IsInitialized())
    pane->InitializeHierarchy();
  return pane;
}

// The evaluation comes as a callable because it must run after the old fields are cleared and the
// target is set. The caller keeps ownership of the window, even when the evaluation throws.
void CExpressView::FillWindow(CWindow& window, const std::function<CView*()>& evaluate) {
  ClearBuild();
  fTargetWindow = &window;
  fOwner = dynamic_cast<CExecutable*>(window.Supervisor());
  CView* root = nullptr;
  try {
    root = evaluate();
  } catch (...) {
    ClearBuild();
    throw;
  }
  ClearBuild();
  // DoCreate returns the target itself for a window class, so equality means the description's
  // root was a window. Otherwise the root, possibly null, is deleted and the window is neither
  // given its state nor initialised.
  if (root == &window) {
    window.ApplyWindowState();
    window.InitializeHierarchy();
  } else {
    delete root;
  }
}

void CExpressView::BuildWindow(const char* text, CWindow& window) {
  FillWindow(window, [&] { return Make(text); });
}

void CExpressView::BuildWindowFromBlock(const CBlock& block, CWindow& window) {
  FillWindow(window, [&] { return MakeFromBlock(block); });
}

void CExpressView::BuildWindowFromResourceID(short id, CWindow& window) {
  FillWindow(window, [&] { return MakeFromResourceID(id); });
}

void CExpressView::BuildWindowFromResourceName(const char* name, CWindow& window) {
  FillWindow(window, [&] { return MakeFromResourceName(name); });
}

void CExpressView::DoCalculate(const char* className) {
  CViewBuilderBase* builder = CViewBuilderBase::GetBuilder(className);
  if (builder == nullptr)
    return;
  if (auto* windows = dynamic_cast<CWindowBuilderBase*>(builder)) {
    // The window already exists, so nothing is created, and an exception from BuildWindow leaves
    // it to the caller.
    if (fTargetWindow != nullptr) {
      windows->Calculate(*this);
      fTargetWindow->BuildWindow();
      fBuiltWindow = fTargetWindow;
      fContext = fTargetWindow;
      return;
    }
    // A description yields at most one window.
    if (fBuiltWindow != nullptr || fContext != nullptr)
      return;
    windows->Calculate(*this);
    CWindow* window = windows->Build(fOwner, *this);
    if (window == nullptr)
      return;
    // Set before BuildWindow, so that anything it asks of this view already finds the new window
    // and context.
    fBuiltWindow = window;
    fContext = window;
    try {
      window->BuildWindow();
    } catch (...) {
      // The fields are reset before the window is deleted, so neither is left dangling as the
      // exception passes on.
      fBuiltWindow = nullptr;
      fContext = nullptr;
      delete window;
      throw;
    }
    return;
  }
  if (auto* panes = dynamic_cast<CPaneBuilderBase*>(builder))
    if (fContext != nullptr)
      panes->Measure(*fContext, *this);
}

CView* CExpressView::DoCreate(const char* className, CView* parent) {
  CViewBuilderBase* builder = CViewBuilderBase::GetBuilder(className);
  if (builder == nullptr)
    return nullptr;
  if (auto* windows = dynamic_cast<CWindowBuilderBase*>(builder)) {
    // The window was created by DoCalculate; without that earlier step there is nothing to finish.
    // The parent argument plays no part for windows.
    if (fBuiltWindow == nullptr)
      return nullptr;
    windows->Finish(*fBuiltWindow, *this);
    return fBuiltWindow;
  }
  if (auto* panes = dynamic_cast<CPaneBuilderBase*>(builder)) {
    // An explicit parent wins; a pane at the root of a description falls back on the view given to
    // MakePaneFromResourceName. In a window build fParentView is null, so a pane without a parent
    // yields null.
    CView* in = parent != nullptr ? parent : fParentView;
    return in != nullptr ? panes->Build(*in, *this) : nullptr;
  }
  return nullptr;
}

// Variables -----------------------------------------------------------------------------------

const CExpressionScope* CExpressView::ReadScope() const {
  if (fGenerator != nullptr)
    return fGenerator->CurrentScope();
  return fLoose.get();
}

// Leaves value and text untouched when it fails, which the Find and Get methods rely on to keep a
// caller's default. On success text may be null, and it points at the variable's own text rather
// than a copy.
bool CExpressView::FindVariable(const char* name, int32_t& value, const char*& text) const {
  const CExpressionScope* scope = ReadScope();
  if (scope == nullptr || name == nullptr)
    return false;
  const Variable* v = scope->FindAnyVariable(name, std::strlen(name));
  if (v == nullptr)
    return false;
  value = v->value;
  text = v->text;
  return true;
}

bool CExpressView::Find_bool(const char* name, bool& out) const {
  int32_t value;
  const char* text;
  if (!FindVariable(name, value, text))
    return false;
  out = value != 0;
  return true;
}

bool CExpressView::Find_num32(const char* name, int32_t& out) const {
  const char* text;
  return FindVariable(name, out, text);
}

bool CExpressView::Find_unum32(const char* name, uint32_t& out) const {
  int32_t value;
  if (!Find_num32(name, value))
    return false;
  // Keeps the 32 bits: a stored -1 reads as 4294967295.
  out = static_cast<uint32_t>(value);
  return true;
}

bool CExpressView::Find_CFlags32(const char* name, CFlags<uint32_t>& out) const {
  uint32_t value;
  if (!Find_unum32(name, value))
    return false;
  out = CFlags<uint32_t>(value);
  return true;
}

bool CExpressView::Find_CString(const char* name, CString& out) const {
  int32_t value;
  const char* text = nullptr;
  // A variable with no text is not converted from its number; it counts as not found. An empty
  // text is found and gives an empty string.
  if (!FindVariable(name, value, text) || text == nullptr)
    return false;
  out = CString::FromUTF8(text);
  return true;
}

bool CExpressView::Find_CIconSet(const char* name, CIconSet& out) const {
  int32_t value;
  const char* text = nullptr;
  if (!FindVariable(name, value, text))
    return false;
  // A name takes precedence over a number. With no text or an empty one, kUndefinedLong clears the
  // set and any other value is taken as an ID.
  if (text != nullptr && *text != '\0')
    out.SetFromName(text);
  else if (value == kUndefinedLong)
    out.Clear();
  else
    out.SetFromID(value);
  return true;
}

bool CExpressView::Find_TObjID(const char* name, CObjID& out) const {
  int32_t value;
  const char* text = nullptr;
  if (!FindVariable(name, value, text))
    return false;
  if (text != nullptr && *text != '\0')
    out = CObjID(text);
  else
    out = value == kUndefinedLong ? CObjID() : CObjID(value);
  return true;
}

bool CExpressView::Find_floatT(const char* name, double& out) const {
  int32_t value;
  const char* text = nullptr;
  if (!FindVariable(name, value, text))
    return false;
  // Text "12.5" gives 12.5 and a plain number 7 gives 7.0. Text that does not start with a number
  // gives 0, as strtod does, and still counts as found.
  if (text != nullptr && *text != '\0')
    out = std::strtod(text, nullptr);
  else
    out = value == kUndefinedLong ? 0.0 : static_cast<double>(value);
  return true;
}

bool CExpressView::Find_CNumber(const char* name, CNumber& out) const {
  double value;
  if (!Find_floatT(name, value))
    return false;
  out = CNumber(value);
  return true;
}

// def is a by-value copy that the lookup overwrites only on success, so a missing variable returns
// the default. The getters below work the same way.
bool CExpressView::Get_bool(const char* name, bool def) const {
  Find_bool(name, def);
  return def;
}
int32_t CExpressView::Get_num32(const char* name, int32_t def) const {
  Find_num32(name, def);
  return def;
}
CString CExpressView::Get_CString(const char* name, const CString& def) const {
  CString out = def;
  Find_CString(name, out);
  return out;
}
CObjID CExpressView::Get_TObjID(const char* name, CObjID def) const {
  Find_TObjID(name, def);
  return def;
}
CFlags<uint32_t> CExpressView::Get_CFlags32(const char* name, CFlags<uint32_t> def) const {
  Find_CFlags32(name, def);
  return def;
}
double CExpressView::Get_floatT(const char* name, double def) const {
  Find_floatT(name, def);
  return def;
}
CNumber CExpressView::Get_CNumber(const char* name, CNumber def) const {
  Find_CNumber(name, def);
  return def;
}
CIconSet CExpressView::Get_CIconSet(const char* name) const {
  CIconSet out;
  Find_CIconSet(name, out);
  return out;
}

void CExpressView::SetGlobal_num32(const char* name, int32_t value) {
  if (fGenerator == nullptr) {
    // Outside a build: the request's loose scope, as SetLong writes.
    if (fLoose == nullptr)
      fLoose = std::make_unique<CExpressionScope>();
    fLoose->SetVariable(name, value);
  } else if (fGenerator->GlobalScope() != nullptr) {
    // Goes to the global scope, not the current one. Before that scope is attached the value is
    // silently dropped.
    fGenerator->GlobalScope()->SetVariable(name, value);
  }
}

void CExpressView::SetGlobal_unum32(const char* name, uint32_t value) {
  SetGlobal_num32(name, static_cast<int32_t>(value));
}

bool CExpressView::Has(const char* name) const {
  int32_t value;
  const char* text;
  return FindVariable(name, value, text);
}

namespace {
// Picks the scope that SetLong and SetString write to: the generator's own scope during a build,
// otherwise the loose scope, made on first use. The result may be null during a build, and the
// callers then skip the write.
CExpressionScope* Writable(CExpressView& view, std::unique_ptr<CExpressionScope>& loose) {
  if (CYvoGenerator* generator = view.Generator())
    return generator->OwnScope();
  if (loose == nullptr)
    loose = std::make_unique<CExpressionScope>();
  return loose.get();
}
} // namespace

void CExpressView::SetLong(const char* name, int32_t value) {
  if (CExpressionScope* scope = Writable(*this, fLoose))
    scope->SetVariable(name, value);
}

void CExpressView::SetString(const char* name, const CString& value) {
  if (CExpressionScope* scope = Writable(*this, fLoose))
    scope->SetVariable(name, value.UTF8String().c_str());
}

// Entry points --------------------------------------------------------------------------------

CWindow* MakeWindowFromResourceName(const char* name, CExecutable* owner) {
  // The view serves this one call; the window it returns belongs to the caller and does not depend
  // on the view's lifetime for its deletion.
  CExpressView view;
  return view.MakeWindowFromResourceName(name, owner);
}

void RunWindowFromResourceName(const char* name, CExecutable* owner) {
  CExpressView view;
  view.RunWindowFromResourceName(name, owner);
}

CPane* MakeYvoPaneFromResourceName(const char* name, CView& parent, void* clientPointer) {
  CExpressView view;
  return view.MakePaneFromResourceName(name, parent, clientPointer);
}

// Null when no process object exists, so callers must be ready for a window without an owner.
CExecutable* GetWindowOwner() {
  CProcess* process = CProcess::Get();
  return process != nullptr ? process->DefaultWindowOwner() : nullptr;
}

CExecutable* GetAppModalOwner() {
  CProcess* process = CProcess::Get();
  return process != nullptr ? process->DefaultAppModalOwner() : nullptr;
}

} // namespace Tarvo
