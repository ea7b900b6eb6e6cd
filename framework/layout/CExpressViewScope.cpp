//===- framework/layout/CExpressViewScope.cpp - View definitions ----------===//
#include "framework/layout/CExpressViewScope.h"

#include <cstring>
#include <memory>
#include <stdexcept>

namespace Tarvo {

namespace {

// This is the same six-character test as in the expression layer. It also stops at the terminating
// zero, so it cannot run past the end of the description.
const char* ExpressViewSkipSpace(const char* p) {
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
    ++p;
  return p;
}

// Depth of braced lists being read, across the scopes of an evaluation.
thread_local int sBraceNesting = 0;

// Counts one open braced list for as long as it lives. The destructor lowers the count on a throw
// as well, so a failed evaluation does not leave the thread's next one with a smaller allowance.
class BraceGuard {
public:
  BraceGuard() { ++sBraceNesting; }
  ~BraceGuard() { --sBraceNesting; }
  BraceGuard(const BraceGuard&) = delete;
  BraceGuard& operator=(const BraceGuard&) = delete;
  // With a limit of 256, the 256th open list is still read and the 257th is refused. The refusal
  // leaves text behind, which EvaluateViewDefinition then reports as a syntax error.
  bool TooDeep() const { return sBraceNesting > CExpressViewScope::kMaxBraceNesting; }
};

// Called from the constructor's initializer list, so a throw here means no scope comes into being.
// A null enclosing scope fails the cast and gives the same message as a scope of another class.
CGenerator* GeneratorFor(const CExpressionScope* enclosing, CGenerator* generator) {
  if (generator != nullptr)
    return generator;
  auto* parent = dynamic_cast<const CExpressViewScope*>(enclosing);
  if (parent == nullptr)
    throw std::logic_error("Warning! (viewParentScope)");
  if (parent->Generator() == nullptr)
    throw std::logic_error("Warning! (fGenerator)");
  return parent->Generator();
}

struct BuiltinConstant {
  const char* name;
  int32_t value;
};

// Left and top share one value, as do right and bottom, so a single code serves both the
// horizontal and the vertical alignment.
constexpr BuiltinConstant kBuiltinConstants[] = {
    {"true", 1},
    {"false", 0},
    {"align_fill", CViewProxy::kAlignFill},
    {"align_center", CViewProxy::kAlignCenter},
    {"align_proportional", CViewProxy::kAlignProportional},
    {"align_left", CViewProxy::kAlignStart},
    {"align_top", CViewProxy::kAlignStart},
    {"align_right", CViewProxy::kAlignEnd},
    {"align_bottom", CViewProxy::kAlignEnd},
    {"frame_none", 0},
    {"frame_bevel", 1},
    {"frame_rectangle", 2},
    {"place_column", CViewProxy::kPlaceColumn},
    {"place_row", CViewProxy::kPlaceRow},
    {"place_offscreen", CViewProxy::kPlaceOffscreen},
};

} // namespace

CExpressViewScope::CExpressViewScope(const CExpressionScope* enclosing, CGenerator* generator,
                                     CClientFunctions* functions, CParseObserver* observer)
    : CExpressionScope(enclosing, functions, nullptr, observer),
      fGenerator(GeneratorFor(enclosing, generator)) {}

CExpressViewScope::~CExpressViewScope() = default;

CExpressViewScope* CExpressViewScope::Make(const CExpressionScope* enclosing,
                                           CGenerator* generator, CClientFunctions* functions,
                                           CParseObserver* observer, int32_t defineConstants) {
  // The holder frees the scope if the initialization throws; ownership passes to the caller in the
  // last step.
  std::unique_ptr<CExpressViewScope> scope(
      new CExpressViewScope(enclosing, generator, functions, observer));
  scope->IExpressViewScope(defineConstants != 0);
  return scope.release();
}

// The constants become ordinary variables of this scope. Braced lists and parameter scopes reach
// them through the enclosing chain, so defining them once at the outermost scope is enough, and an
// assignment of the same name replaces or shadows them.
void CExpressViewScope::IExpressViewScope(bool defineConstants) {
  IExpressionScope();
  SetBooleanEnabled(true);
  SetInEnabled(true);
  if (defineConstants)
    for (const BuiltinConstant& constant : kBuiltinConstants)
      SetVariable(constant.name, constant.value);
}

// The statement reader stops quietly at the first thing it cannot read, so leftover text is the
// sign of a syntax error and has to be tested before the number of definitions.
private_token* CExpressViewScope::EvaluateViewDefinition(const char* text) {
  const char* cursor = text;
  AViewProxyList proxies;
  IsViewStatementSequence(&cursor, &proxies, AViewProxy());
  cursor = ExpressViewSkipSpace(cursor);
  CallObserverForUnit(kUnitDescription, text, cursor);
  if (*cursor != 0)
    throw std::logic_error("Warning! (*definition == 0)");
  if (!proxies || proxies->size() != 1)
    throw std::logic_error("Warning! (viewProxyList->size() == 1)");
  return CViewProxy::MakeView(fGenerator, proxies->front());
}

// Never fails: it reads as many statements as it can and leaves the cursor after the last one. The
// caller judges the stop by what it expects there, the end of the text or a closing brace.
bool CExpressViewScope::IsViewStatementSequence(const char** cursor, AViewProxyList* out,
                                                const AViewProxy& parent) {
  const char* p = *cursor;
  const char* start = ExpressViewSkipSpace(p);
  AViewProxyList proxies(new owning_list<CViewProxy>);
  for (;;) {
    AViewProxy proxy;
    if (!IsViewStatement(&p, &proxy, parent))
      break;
    // Assignments and procedure calls succeed without a proxy, so an empty holder is a normal
    // result and is left out of the list.
    if (proxy)
      proxies->push_back(std::move(proxy));
  }
  // An empty sequence is an empty unit where the text stood.
  CallObserverForUnit(kUnitStatements, p == *cursor ? p : start, p);
  *out = std::move(proxies);
  *cursor = p;
  return true;
}

bool CExpressViewScope::IsViewStatement(const char** cursor, AViewProxy* out,
                                        const AViewProxy& parent) {
  // These two advance the cursor themselves and take effect in this scope at once, which is why a
  // variable must be assigned before the definition that uses it.
  if (IsProcedureCall(cursor) || IsAssignment(cursor))
    return true;
  const char* start = ExpressViewSkipSpace(*cursor);
  const char* p = *cursor;
  AViewProxy proxy;
  if (!IsViewDefinition(&p, &proxy, parent))
    return false;
  CallObserverForUnit(kUnitViewStatement, start, p);
  *out = std::move(proxy);
  *cursor = p;
  return true;
}

bool CExpressViewScope::IsViewDefinition(const char** cursor, AViewProxy* out,
                                         const AViewProxy& parent) {
  const char* p = *cursor;
  const char* start = ExpressViewSkipSpace(p);
  AViewProxy proxy;
  // The proxy is made before the body is read, because the children need it as their parent and
  // take their default alignments from it.
  if (!IsViewClassDecl(&p, &proxy, parent))
    return false;
  if (!MatchString(&p, ";")) {
    AViewProxyList children;
    if (!IsViewStatementList(&p, &children, proxy))
      return false;
    proxy->SetChildList(children.get());
  }
  CallObserverForUnit(kUnitViewDefinition, start, p);
  *out = std::move(proxy);
  *cursor = p;
  return true;
}

bool CExpressViewScope::IsViewClassDecl(const char** cursor, AViewProxy* out,
                                        const AViewProxy& parent) {
  const char* p = *cursor;
  const char* start = ExpressViewSkipSpace(p);
  // Points into the description and is not zero-terminated; it is usable only together with its
  // length until it is copied below.
  const char* name;
  unsigned long length;
  if (!IsIdent(&p, &name, &length) || !MatchString(&p, "("))
    return false;
  // Enclosed by this scope, so parameter expressions can read the surrounding variables, while the
  // parameters themselves stay invisible to the statements that follow.
  linear_ptr<CExpressionScope> parameters(
      new CExpressionScope(this, nullptr, nullptr, Observer()));
  // The result is ignored on purpose: an empty list is legal, and a malformed one shows up as a
  // missing closing parenthesis.
  parameters->IsNamedParameterList(&p);
  if (!MatchString(&p, ")"))
    return false;
  linear_array className(new char[length + 1]);
  std::memcpy(className.get(), name, length);
  className[length] = 0;
  // A definition at the top level has no parent to inherit from and passes 0, the value for an
  // alignment that is not set.
  int32_t defaultHorizontal = parent ? parent->ChildHorizontalDefault() : 0;
  int32_t defaultVertical = parent ? parent->ChildVerticalDefault() : 0;
  AViewProxy proxy(CViewProxy::Make(fGenerator, className.get(), parameters.get(), parent.get(),
                                    defaultHorizontal, defaultVertical));
  CallObserverForUnit(kUnitViewClass, start, p);
  *out = std::move(proxy);
  *cursor = p;
  return true;
}

bool CExpressViewScope::IsViewStatementList(const char** cursor, AViewProxyList* out,
                                            const AViewProxy& parent) {
  BraceGuard depth;
  if (depth.TooDeep())
    return false;
  const char* p = *cursor;
  const char* start = ExpressViewSkipSpace(p);
  if (!MatchString(&p, "{"))
    return false;
  // Assignments between the braces land in this new scope. In «gap = 4; CWindow() { gap = 8;
  // CPane(margin: gap); }» the pane gets 8, and gap is still 4 after the closing brace. The null
  // function table makes the base constructor take the enclosing scope's.
  linear_ptr<CExpressViewScope> list(
      new CExpressViewScope(this, fGenerator, nullptr, Observer()));
  AViewProxyList proxies;
  list->IsViewStatementSequence(&p, &proxies, parent);
  if (!MatchString(&p, "}"))
    return false;
  CallObserverForUnit(kUnitBracedList, start, p);
  *out = std::move(proxies);
  *cursor = p;
  return true;
}

} // namespace Tarvo
