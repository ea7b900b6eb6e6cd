//===- framework/layout/CExpressViewScope.h - View definitions ------------===//
//
// The view-definition layer of the layout language: statements of the
// expression layer mixed with view definitions
//
//   class-name "(" [named-parameter-list] ")" ( ";" | "{" statements "}" )
//
// of which exactly one stands at the top level of a description, e.g.
// «gap = 4; CWindow(width: 300) { CPane(margin: gap); }». Each definition
// becomes a CViewProxy, measured by the generator as soon as its class
// declaration has been read; when the whole text has been read the single
// top-level proxy is computed, laid out and created through the generator.
//
// Scopes: the scope EvaluateViewDefinition runs on is the global one; every
// braced list gets a new CExpressViewScope enclosed by the scope its
// definition stands in; every class declaration gets a parameter scope
// (a plain CExpressionScope) that only that definition sees.
//
// Errors are thrown as std::logic_error: "Warning! (*definition == 0)"
// when text remains after the last statement that could be read (a syntax
// error, an unbalanced brace, or braces nested deeper than
// kMaxBraceNesting), "Warning! (viewProxyList->size() == 1)" when the top
// level holds no definition or several, and the expression layer's
// "Warning! (variable != NULL)". Every scope and proxy of an evaluation is
// freed before it returns or throws; the generator belongs to the caller.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_LAYOUT_CEXPRESSVIEWSCOPE_H
#define FRAMEWORK_LAYOUT_CEXPRESSVIEWSCOPE_H

#include <cstdint>

#include "framework/layout/CExpressionScope.h"
#include "framework/layout/CGenerator.h"
#include "framework/layout/CViewProxy.h"
#include "framework/layout/YvoHolders.h"

namespace Tarvo {

/// The holder of one proxy; empty at the top level, where a definition has
/// no parent.
using AViewProxy = linear_ptr<CViewProxy>;
/// The holder of one list of proxies.
using AViewProxyList = linear_ptr<owning_list<CViewProxy>>;

class CExpressViewScope : public CExpressionScope {
public:
  /// Braced lists nest at most this deep; a deeper text is left unread.
  static constexpr int kMaxBraceNesting = 256;

  /// A null generator is taken from the enclosing scope, which must then be
  /// a CExpressViewScope ("Warning! (viewParentScope)") that has one
  /// ("Warning! (fGenerator)"). The scope keeps its own string pool; the
  /// generator is not owned.
  CExpressViewScope(const CExpressionScope* enclosing, CGenerator* generator,
                    CClientFunctions* functions, CParseObserver* observer);
  ~CExpressViewScope() override;

  /// Constructs on the heap and runs IExpressViewScope(defineConstants != 0);
  /// the caller owns the result.
  static CExpressViewScope* Make(const CExpressionScope* enclosing, CGenerator* generator,
                                 CClientFunctions* functions, CParseObserver* observer,
                                 int32_t defineConstants);
  /// Enables the boolean and "in" forms and, when asked, defines the
  /// built-in constants ("true", "align_fill", "place_row", ...) here.
  void IExpressViewScope(bool defineConstants);

  /// Reads and evaluates a whole zero-terminated description in this
  /// scope, makes its views and returns the root's handle (or the
  /// generator's result view when set).
  private_token* EvaluateViewDefinition(const char* text);

  CGenerator* Generator() const { return fGenerator; }

  // Recognisers: true and the cursor advanced on success, false and the
  // cursor unchanged on failure. `parent` holds the enclosing definition's
  // proxy, empty at the top level.
  bool IsViewStatementSequence(const char** cursor, AViewProxyList* out,
                               const AViewProxy& parent);
  bool IsViewStatement(const char** cursor, AViewProxy* out, const AViewProxy& parent);
  bool IsViewDefinition(const char** cursor, AViewProxy* out, const AViewProxy& parent);
  bool IsViewClassDecl(const char** cursor, AViewProxy* out, const AViewProxy& parent);
  bool IsViewStatementList(const char** cursor, AViewProxyList* out, const AViewProxy& parent);

private:
  CGenerator* fGenerator;
};

} // namespace Tarvo

#endif
