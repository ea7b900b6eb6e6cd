//===- framework/layout/CYvoGenerator.h - Builders behind the evaluator ---===//
//
// The generator of one build: the evaluator calls Calculate for each view
// definition while the description is read and Create for each after the
// tree has been laid out; the generator hands both to the builder
// registered under the definition's class name, through the request
// (CExpressView) it serves. It exists only while CExpressView::Make runs.
//
// It does not own the scopes it records: the global scope (where the named
// constants live) belongs to Make, the definitions' scopes to the
// evaluator. The current and own scopes are set only during one call.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_LAYOUT_CYVOGENERATOR_H
#define FRAMEWORK_LAYOUT_CYVOGENERATOR_H

#include "framework/layout/CGenerator.h"

namespace Tarvo {

class CExpressView;
class CView;

class CYvoGenerator : public CGenerator {
public:
  explicit CYvoGenerator(CExpressView& view) : fView(view) {}

  /// Copies the variables of the parameter scope and of its enclosing
  /// scopes below the global one into the own scope (outermost first),
  /// reads the metrics from the parameters, lets the builder measure and
  /// writes the metrics into the own scope.
  void Calculate(const char* className, const CExpressionScope* paramScope,
                 CExpressionScope* ownScope) override;
  /// Reads the laid-out metrics from the own scope and creates the view
  /// under parent's view (the request's parent view when null).
  private_token* Create(const char* className, const CExpressionScope* ownScope,
                        private_token* parent) override;

  /// Resets the request's metrics, then reads every field that the
  /// current scope defines.
  void GetMetrics();
  /// Writes every set field of the request's metrics into the own scope.
  void SetMetrics();

  CExpressionScope* GlobalScope() const { return fGlobal; }
  void SetGlobalScope(CExpressionScope* scope) { fGlobal = scope; }
  const CExpressionScope* CurrentScope() const { return fCurrent; }
  void SetCurrentScope(const CExpressionScope* scope) { fCurrent = scope; }
  CExpressionScope* OwnScope() const { return fOwn; }
  void SetOwnScope(CExpressionScope* scope) { fOwn = scope; }

  static private_token* Token(CView* view) { return reinterpret_cast<private_token*>(view); }
  static CView* ViewOf(private_token* token) { return reinterpret_cast<CView*>(token); }

private:
  CExpressView& fView;
  CExpressionScope* fGlobal = nullptr;
  const CExpressionScope* fCurrent = nullptr;
  CExpressionScope* fOwn = nullptr;
};

} // namespace Tarvo

#endif
