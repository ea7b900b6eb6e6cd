//===- framework/layout/CGenerator.h - Turns view definitions into views --===//
//
// The interface through which an evaluated layout description makes its
// views. The view-building engine implements it; the evaluator calls
// Calculate once per view definition while the text is read (a parent
// before its children) and, after the whole text has been read and laid
// out, Create once per definition, parents before children.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_LAYOUT_CGENERATOR_H
#define FRAMEWORK_LAYOUT_CGENERATOR_H

#include "framework/layout/CExpressionScope.h"

namespace Tarvo {

/// An opaque handle for a view made by a generator; null is no view. The
/// evaluator never looks inside.
struct private_token;

class CGenerator {
public:
  CGenerator() = default;
  CGenerator(const CGenerator&) = delete;
  CGenerator& operator=(const CGenerator&) = delete;
  virtual ~CGenerator() = default;

  /// Measures one definition. paramScope holds its named parameters (and
  /// reaches the enclosing scopes); the generator writes the view's metrics
  /// into ownScope, the definition's own scope.
  virtual void Calculate(const char* className, const CExpressionScope* paramScope,
                         CExpressionScope* ownScope) = 0;
  /// Makes the view of one definition under `parent` (null for the root);
  /// ownScope now also holds the laid-out frame. Returns the new view's
  /// handle, which becomes the parent of the definition's children.
  virtual private_token* Create(const char* className, const CExpressionScope* ownScope,
                                private_token* parent) = 0;

  /// When set, the evaluation returns this in place of the root's handle.
  private_token* ResultView() const { return fResultView; }
  void SetResultView(private_token* view) { fResultView = view; }

  /// The pool of the definitions' own scopes: their names and texts live
  /// as long as the generator.
  CStringScope& Strings() { return fStrings; }

private:
  private_token* fResultView = nullptr;
  CStringScope fStrings;
};

} // namespace Tarvo

#endif
