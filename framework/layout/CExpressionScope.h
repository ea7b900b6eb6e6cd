//===- framework/layout/CExpressionScope.h - Layout expressions -----------===//
//
// The expression layer of the layout language: named variables in nested
// scopes and a parser that evaluates while it reads (there is no syntax
// tree). Values are 32-bit signed integers; kUndefinedLong is the
// undefined value, the value of an unknown name, of a text variable and of
// arithmetic with an undefined operand. "*", "+", "-" and unary "-" wrap in
// 32 bits; division and remainder by zero give kUndefinedLong.
//
// Every recogniser takes a cursor into a zero-terminated text. On success
// it returns true and advances the cursor past what it read, leading
// whitespace included; on failure it returns false and leaves the cursor
// where it was. A reference to an unknown variable on a right-hand side
// throws std::logic_error "Warning! (variable != NULL)".
//
// Factors nest at most kMaxNesting deep (parentheses, unary operators and
// function arguments together); a deeper text does not parse.
//
// Names and texts live in a string pool that frees only as a whole; a
// scope may share its enclosing evaluation's pool. Single-threaded.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_LAYOUT_CEXPRESSIONSCOPE_H
#define FRAMEWORK_LAYOUT_CEXPRESSIONSCOPE_H

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/layout/YvoProperty.h"
#include "framework/layout/YvoTypes.h"

namespace Tarvo {

class CExpressionScope;

/// Kinds of the units a parse observer is told of.
enum YvoExpressionUnitType : int32_t {
  kUnitProcedureCall = 3,
  kUnitStep = 4,
  kUnitAlignCenters = 5,
  kUnitSimpleExpression = 9,
  kUnitBooleanExpression = 10,
  kUnitQuotedText = 11,
  kUnitAssignment = 12,
  kUnitRhsReference = 13,
  kUnitRhsText = 14,
  kUnitRhsExpression = 15,
  kUnitPlus = 16,
  kUnitMinus = 17,
  kUnitConjunction = 18,
  kUnitRelation = 19,
  kUnitGreater = 20,
  kUnitGreaterEqual = 21,
  kUnitLess = 22,
  kUnitLessEqual = 23,
  kUnitEquality = 24,
  kUnitEqual = 25,
  kUnitNotEqual = 26,
  kUnitTerm = 27,
  kUnitTimes = 28,
  kUnitDivide = 29,
  kUnitRemainder = 30,
  kUnitUnaryFactor = 31,
  kUnitValueFactor = 32,
  kUnitIdentFactor = 33,
  kUnitParenFactor = 34,
  kUnitUnaryPlus = 35,
  kUnitUnaryMinus = 36,
  kUnitUnaryNot = 37,
  kUnitFunctionCall = 38,
  kUnitClientFunctionCall = 39,
  kUnitNamedParameter = 40,
  kUnitNamedParameterList = 41,
  kUnitDim = 42,
  kUnitMinMax = 43,
  kUnitIn = 44,
  kUnitIdentifier = 45,
  kUnitNumber = 46,
  kUnitLiteral = 47,
  kUnitDescription = 48,
  kUnitStatements = 49,
  kUnitViewStatement = 50,
  kUnitViewDefinition = 51,
  kUnitViewClass = 52,
  kUnitBracedList = 53,
};

/// One named variable: a number (text is the shared empty text), a text
/// (value kUndefinedLong) or a four-character literal (both).
struct Variable {
  Variable* next = nullptr;
  const char* name = nullptr;
  int32_t value = kUndefinedLong;
  const char* text = nullptr;
};

/// A pool of zero-terminated copies, freed only as a whole.
class CStringScope {
public:
  static constexpr uint32_t kBlockSize = 3900;
  CStringScope() = default;
  CStringScope(const CStringScope&) = delete;
  CStringScope& operator=(const CStringScope&) = delete;

  char* AddString(const char* text, unsigned long length);
  /// Sizes of the blocks allocated so far, oldest first.
  std::vector<uint32_t> BlockSizes() const;

private:
  struct Block {
    std::unique_ptr<char[]> bytes;
    uint32_t size;
  };
  std::vector<Block> fBlocks;
  char* fCursor = nullptr;
  uint32_t fRemaining = 0;
};

/// Functions a client adds to the language.
class CClientFunctions {
public:
  virtual ~CClientFunctions() = default;
  virtual int32_t Call(const char* name, CExpressionScope& arguments) = 0;
};

/// Told of every unit the parser recognises.
class CParseObserver {
public:
  virtual ~CParseObserver() = default;
  virtual void Unit(YvoExpressionUnitType kind, const char* start, const char* end) = 0;
  virtual void Unused() {}
  /// Whether references on right-hand sides are resolved (and checked) now.
  virtual bool ResolveReferences() = 0;
};

class CExpressionScope {
public:
  enum UnaryOp { kPlus = 0, kMinus = 1, kNot = 2 };
  enum RelationOp {
    kLess = 0,
    kLessEqual = 1,
    kEqual = 2,
    kGreaterEqual = 3,
    kGreater = 4,
    kNotEqual = 5
  };
  static constexpr int kBuckets = 127;
  static constexpr int kMaxNesting = 256;
  static constexpr int kMaxAlignWidths = 100;

  /// The scope calling a client function, null otherwise.
  static CExpressionScope* sCurrentNamedParameterFunctionScope;
  /// The text of every number variable.
  static const char* const kEmptyText;

  CExpressionScope(const CExpressionScope* enclosing = nullptr,
                   CClientFunctions* functions = nullptr, CStringScope* strings = nullptr,
                   CParseObserver* observer = nullptr);
  CExpressionScope(const CExpressionScope&) = delete;
  CExpressionScope& operator=(const CExpressionScope&) = delete;
  virtual ~CExpressionScope();

  static CExpressionScope* Make(const CExpressionScope* enclosing, CClientFunctions* functions,
                                CStringScope* strings, CParseObserver* observer);
  void IExpressionScope() {}

  // Variables
  void SetVariable(const char* name, int32_t value);
  void SetVariable(const char* name, const char* text);
  void SetVariable(const char* name, unsigned long length, const Variable* from);
  Variable* FindVariable(const char* name, unsigned long length, int bucket) const;
  Variable* FindAnyVariable(const char* name, unsigned long length) const;
  bool DefinedVariable(const char* name) const;
  bool GetVariable(const char* name, bool* out) const;
  bool GetVariable(const char* name, int32_t* out) const;
  bool GetVariable(const char* name, const char** out) const;
  CYvoVariablePropertyList MakeVariableList() const;
  static bool ScopeCopyBool(CExpressionScope* to, const CExpressionScope* from, const char* name);
  static bool ScopeCopyInt(CExpressionScope* to, const CExpressionScope* from, const char* name);
  static int HashIdentifier(const char* name, unsigned long length);

  const CExpressionScope* Enclosing() const { return fEnclosing; }
  CStringScope& Strings() { return *fStrings; }
  CParseObserver* Observer() const { return fObserver; }
  CClientFunctions* Functions() const { return fFunctions; }
  void SetBooleanEnabled(bool on) { fBoolean = on; }
  void SetInEnabled(bool on) { fIn = on; }

  // Lexical recognisers
  static bool IsIdent(const char** cursor, const char** start, unsigned long* length);
  static bool IsOrdinal(const char** cursor, int32_t* value);
  static bool IsQuotedString(const char** cursor, const char** start, unsigned long* length);
  static bool MatchString(const char** cursor, const char* literal);
  bool IsUnaryOperator(const char** cursor, UnaryOp* op) const;
  static bool IsMulOperator(const char** cursor, char* op);
  static bool IsAddOperator(const char** cursor, char* op);
  static bool IsRelationOperator(const char** cursor, RelationOp* op);
  static bool IsEqualityOperator(const char** cursor, RelationOp* op);

  // Expressions
  bool IsFactor(const char** cursor, int32_t* value);
  bool IsTerm(const char** cursor, int32_t* value);
  bool IsSimpleExpression(const char** cursor, int32_t* value);
  bool IsEquality(const char** cursor, int32_t* value);
  bool IsRelation(const char** cursor, int32_t* value);
  bool IsConjunction(const char** cursor, int32_t* value);
  bool IsBooleanExpression(const char** cursor, int32_t* value);
  bool IsIntrinsic(const char** cursor, int32_t* value);
  bool IsLimitFunction(const char** cursor, int32_t* value);
  bool IsDimFunction(const char** cursor, int32_t* value);
  bool IsInFunction(const char** cursor, int32_t* value);
  bool IsNamedParameterFunction(const char** cursor, int32_t* value);

  // Statements
  bool IsRhs(const char** cursor, Variable* out, const char* terminators);
  bool IsNamedParameter(const char** cursor);
  bool IsNamedParameterList(const char** cursor);
  bool IsAssignment(const char** cursor);
  bool IsStepAssign(const char** cursor);
  bool IsAlignCenters(const char** cursor);
  bool IsProcedureCall(const char** cursor);

  void CallObserverForUnit(YvoExpressionUnitType kind, const char* start, const char* end) const;

  /// Wrapping and undefined-aware arithmetic of the language.
  static int32_t Arithmetic(char op, int32_t a, int32_t b);

private:
  Variable* NewVariable(const char* name, unsigned long length, int bucket);

  CStringScope fOwnStrings;
  CStringScope* fStrings;
  CClientFunctions* fFunctions;
  CParseObserver* fObserver;
  bool fBoolean = true;
  bool fIn = true;
  const CExpressionScope* fEnclosing;
  bool fHasVariables = false;
  Variable* fBuckets[kBuckets] = {};
};

} // namespace Tarvo

#endif
