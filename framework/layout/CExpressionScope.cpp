//===- framework/layout/CExpressionScope.cpp - Layout expressions ---------===//
#include "framework/layout/CExpressionScope.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace Tarvo {

// Holds the scope in which a client function is being called, not the parameter scope, which the
// function receives as its argument. CurrentFunctionScope sets it around the call and puts it back
// to null when the call returns or throws.
CExpressionScope* CExpressionScope::sCurrentNamedParameterFunctionScope = nullptr;
// Number variables share this text, so that reading their text gives an empty string and not a
// null pointer.
const char* const CExpressionScope::kEmptyText = "";

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool ExpressionScopeIsDigit(char c) { return c >= '0' && c <= '9'; }

const char* SkipSpace(const char* p) {
  while (IsSpace(*p))
    ++p;
  return p;
}

// Nesting depth of factors across every scope of the evaluation in
// progress, so that client-function parameter scopes count too.
thread_local int sNesting = 0;

// Bounds the recursion of IsFactor, through which parentheses, unary operators and function
// arguments all pass. The destructor keeps the count right when IsRhs throws from deep inside a
// parameter list.
class NestingGuard {
public:
  NestingGuard() { ++sNesting; }
  ~NestingGuard() { --sNesting; }
  // The test comes after the increment, so exactly kMaxNesting factors may be open at once.
  bool TooDeep() const { return sNesting > CExpressionScope::kMaxNesting; }
};

class CurrentFunctionScope {
public:
  explicit CurrentFunctionScope(CExpressionScope* scope) {
    CExpressionScope::sCurrentNamedParameterFunctionScope = scope;
  }
  ~CurrentFunctionScope() { CExpressionScope::sCurrentNamedParameterFunctionScope = nullptr; }
};

// Sums and products are formed in uint32_t, where overflow wraps, since signed overflow is
// undefined in C++. For example 2147483647 + 1 comes back as INT32_MIN, which is also
// kUndefinedLong.
int32_t ExpressionScopeWrap(uint32_t v) { return static_cast<int32_t>(v); }

// An undefined operand makes every relation false, "!=" included. So with x undefined, x != 3
// gives 0, while !(x == 3) gives 1.
int32_t ExpressionScopeCompare(CExpressionScope::RelationOp op, int32_t a, int32_t b) {
  if (a == kUndefinedLong || b == kUndefinedLong)
    return 0;
  switch (op) {
  case CExpressionScope::kLess: return a < b;
  case CExpressionScope::kLessEqual: return a <= b;
  case CExpressionScope::kEqual: return a == b;
  case CExpressionScope::kGreaterEqual: return a >= b;
  case CExpressionScope::kGreater: return a > b;
  case CExpressionScope::kNotEqual: return a != b;
  }
  return 0;
}

YvoExpressionUnitType RelationUnit(CExpressionScope::RelationOp op) {
  switch (op) {
  case CExpressionScope::kLess: return kUnitLess;
  case CExpressionScope::kLessEqual: return kUnitLessEqual;
  case CExpressionScope::kEqual: return kUnitEqual;
  case CExpressionScope::kGreaterEqual: return kUnitGreaterEqual;
  case CExpressionScope::kGreater: return kUnitGreater;
  case CExpressionScope::kNotEqual: return kUnitNotEqual;
  }
  return kUnitRelation;
}

} // namespace

// -- String pool --------------------------------------------------------------

char* CStringScope::AddString(const char* text, unsigned long length) {
  // The size below includes the terminating zero, so a length of UINT32_MAX would wrap to a need
  // of 0 bytes.
  if (length >= UINT32_MAX)
    throw std::bad_alloc();
  uint32_t needed = static_cast<uint32_t>(length) + 1;
  // A copy that does not fit starts a new block, and the rest of the old block stays unused.
  // Existing blocks are never resized or moved, so pointers handed out earlier stay valid for the
  // life of the pool. A text longer than kBlockSize gets a block of exactly its own size.
  if (needed > fRemaining) {
    uint32_t size = std::max(needed, kBlockSize);
    Block block{std::make_unique<char[]>(size), size};
    fCursor = block.bytes.get();
    fRemaining = size;
    fBlocks.push_back(std::move(block));
  }
  char* copy = fCursor;
  // A zero length may come with a null text, which memcpy must not be given.
  if (length != 0)
    std::memcpy(copy, text, length);
  copy[length] = 0;
  fCursor += needed;
  fRemaining -= needed;
  return copy;
}

std::vector<uint32_t> CStringScope::BlockSizes() const {
  std::vector<uint32_t> sizes;
  for (const Block& block : fBlocks)
    sizes.push_back(block.size);
  return sizes;
}

// -- Scopes and variables -----------------------------------------------------

CExpressionScope::CExpressionScope(const CExpressionScope* enclosing, CClientFunctions* functions,
                                   CStringScope* strings, CParseObserver* observer)
    : fStrings(strings != nullptr ? strings : &fOwnStrings),
      fFunctions(functions == nullptr && enclosing != nullptr ? enclosing->fFunctions : functions),
      fObserver(observer), fEnclosing(enclosing) {}

// Frees the variable records alone; their names and texts lie in string pools.
CExpressionScope::~CExpressionScope() {
  for (Variable*& head : fBuckets) {
    while (head != nullptr) {
      Variable* next = head->next;
      delete head;
      head = next;
    }
  }
}

CExpressionScope* CExpressionScope::Make(const CExpressionScope* enclosing,
                                         CClientFunctions* functions, CStringScope* strings,
                                         CParseObserver* observer) {
  return new CExpressionScope(enclosing, functions, strings, observer);
}

// Reads the name as a number in base 63: digits count 0 to 9, capitals 10 to 35, small letters 36
// to 61 and the underscore 62. "a1" gives 36 * 63 + 1 = 2269, which is then reduced to a bucket.
// Long names wrap modulo 2^32, which is harmless because lookups compare the full name.
int CExpressionScope::HashIdentifier(const char* name, unsigned long length) {
  uint32_t h = 0;
  for (unsigned long i = 0; i < length; ++i) {
    char c = name[i];
    h *= 63;
    if (c >= '0' && c <= '9')
      h += static_cast<uint32_t>(c - '0');
    else if (c >= 'A' && c <= 'Z')
      h += static_cast<uint32_t>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'z')
      h += static_cast<uint32_t>(c - 'a' + 36);
    else if (c == '_')
      h += 62;
  }
  return static_cast<int>(h % kBuckets);
}

Variable* CExpressionScope::FindVariable(const char* name, unsigned long length, int bucket) const {
  if (!fHasVariables)
    return nullptr;
  // The name searched for usually points into the description without a terminating zero, so its
  // length is compared first, and that also keeps memcmp inside the stored name.
  for (Variable* v = fBuckets[bucket]; v != nullptr; v = v->next)
    if (std::strlen(v->name) == length && std::memcmp(v->name, name, length) == 0)
      return v;
  return nullptr;
}

// Searches from this scope outwards, so the innermost variable of a name wins. The bucket is
// computed once because the scopes share one hash and one bucket count.
Variable* CExpressionScope::FindAnyVariable(const char* name, unsigned long length) const {
  int bucket = HashIdentifier(name, length);
  for (const CExpressionScope* scope = this; scope != nullptr; scope = scope->fEnclosing)
    if (Variable* v = scope->FindVariable(name, length, bucket))
      return v;
  return nullptr;
}

// The caller must have checked that this scope has no such name, since a second record would hide
// the first. The record is held by a unique_ptr until it is linked, in case the string pool
// throws.
Variable* CExpressionScope::NewVariable(const char* name, unsigned long length, int bucket) {
  auto record = std::make_unique<Variable>();
  record->name = fStrings->AddString(name, length);
  record->text = kEmptyText;
  record->next = fBuckets[bucket];
  fBuckets[bucket] = record.get();
  fHasVariables = true;
  return record.release();
}

// Writes in this scope only: an outer variable of the same name is shadowed, not changed. The text
// pointer is taken over without copying the characters, so they must live at least as long as this
// scope, as those in its own pool or an enclosing scope do.
void CExpressionScope::SetVariable(const char* name, unsigned long length, const Variable* from) {
  int bucket = HashIdentifier(name, length);
  Variable* v = FindVariable(name, length, bucket);
  if (v == nullptr)
    v = NewVariable(name, length, bucket);
  v->value = from->value;
  v->text = from->text;
}

void CExpressionScope::SetVariable(const char* name, int32_t value) {
  Variable from;
  from.value = value;
  from.text = kEmptyText;
  SetVariable(name, std::strlen(name), &from);
}

// The text is copied into the pool, so the caller's buffer may go away. Unlike a quoted text in a
// description, a text of four characters gets no packed number here.
void CExpressionScope::SetVariable(const char* name, const char* text) {
  Variable from;
  from.value = kUndefinedLong;
  from.text = fStrings->AddString(text, std::strlen(text));
  SetVariable(name, std::strlen(name), &from);
}

bool CExpressionScope::DefinedVariable(const char* name) const {
  return FindAnyVariable(name, std::strlen(name)) != nullptr;
}

// Anything but 0 reads as true, and that includes the kUndefinedLong that a text variable holds as
// its number.
bool CExpressionScope::GetVariable(const char* name, bool* out) const {
  if (out == nullptr)
    throw std::logic_error("Warning! (value != NULL)");
  const Variable* v = FindAnyVariable(name, std::strlen(name));
  if (v == nullptr)
    return false;
  *out = v->value != 0;
  return true;
}

bool CExpressionScope::GetVariable(const char* name, int32_t* out) const {
  if (out == nullptr)
    throw std::logic_error("Warning! (value != NULL)");
  const Variable* v = FindAnyVariable(name, std::strlen(name));
  if (v == nullptr)
    return false;
  *out = v->value;
  return true;
}

// Hands out the stored pointer, not a copy; it must not be used after the pool that holds the text
// is gone.
bool CExpressionScope::GetVariable(const char* name, const char** out) const {
  if (out == nullptr)
    throw std::logic_error("Warning! (value != NULL)");
  const Variable* v = FindAnyVariable(name, std::strlen(name));
  if (v == nullptr)
    return false;
  *out = v->text;
  return true;
}

CYvoVariablePropertyList CExpressionScope::MakeVariableList() const {
  CYvoVariablePropertyList list;
  for (const Variable* head : fBuckets) {
    for (const Variable* v = head; v != nullptr; v = v->next) {
      // A variable can hold both a number and a text, as after an assignment of a four-character
      // quoted text, or neither, as after an undefined expression. Both cases are listed without a
      // value.
      bool hasText = v->text != nullptr && v->text[0] != 0;
      if (v->value == kUndefinedLong && hasText)
        list.AddItem(v->name, Yvo::kString, std::string(), v->text);
      else if (v->value != kUndefinedLong && !hasText)
        list.AddItem(v->name, Yvo::kInteger, std::string(), static_cast<long>(v->value));
      else
        list.AddItem(v->name, Yvo::kNoValue, std::string());
    }
  }
  return list;
}

// Normalizes on the way: a 5 in the source scope arrives as 1. The source is searched with its
// enclosing scopes, but the copy lands in the target scope itself.
bool CExpressionScope::ScopeCopyBool(CExpressionScope* to, const CExpressionScope* from,
                                     const char* name) {
  bool value = false;
  if (!from->GetVariable(name, &value))
    return false;
  to->SetVariable(name, static_cast<int32_t>(value ? 1 : 0));
  return true;
}

// Copies the number only; a plain text variable arrives as kUndefinedLong with an empty text.
bool CExpressionScope::ScopeCopyInt(CExpressionScope* to, const CExpressionScope* from,
                                    const char* name) {
  int32_t value = 0;
  if (!from->GetVariable(name, &value))
    return false;
  to->SetVariable(name, value);
  return true;
}

void CExpressionScope::CallObserverForUnit(YvoExpressionUnitType kind, const char* start,
                                           const char* end) const {
  if (fObserver != nullptr)
    fObserver->Unit(kind, start, end);
}

// -- Lexical recognisers ------------------------------------------------------

bool CExpressionScope::IsIdent(const char** cursor, const char** start, unsigned long* length) {
  const char* p = SkipSpace(*cursor);
  if (!IsLetter(*p) && *p != '_')
    return false;
  const char* begin = p;
  // Digits are accepted from the second character on. The caller gets a pointer into the
  // description and a length, with no copy made.
  while (IsLetter(*p) || ExpressionScopeIsDigit(*p) || *p == '_')
    ++p;
  *start = begin;
  *length = static_cast<unsigned long>(p - begin);
  *cursor = p;
  return true;
}

// Has no sign of its own, as minus is a unary operator. Large numbers wrap modulo 2^32, so
// 4294967295 reads as -1.
bool CExpressionScope::IsOrdinal(const char** cursor, int32_t* value) {
  const char* p = SkipSpace(*cursor);
  if (!ExpressionScopeIsDigit(*p))
    return false;
  uint32_t v = 0;
  while (ExpressionScopeIsDigit(*p))
    v = v * 10u + static_cast<uint32_t>(*p++ - '0');
  *value = ExpressionScopeWrap(v);
  *cursor = p;
  return true;
}

bool CExpressionScope::IsQuotedString(const char** cursor, const char** start,
                                      unsigned long* length) {
  const char* p = SkipSpace(*cursor);
  if (*p != '\'')
    return false;
  // There is no escape character, so a text cannot contain a single quote. Reaching the end of the
  // description before the closing quote is a failure and leaves the cursor where it was.
  const char* begin = ++p;
  while (*p != '\'' && *p != 0)
    ++p;
  if (*p != '\'')
    return false;
  *start = begin;
  *length = static_cast<unsigned long>(p - begin);
  *cursor = p + 1;
  return true;
}

// Compares characters without looking at what follows, so a keyword also matches the start of a
// longer name; the function recognisers rule that out by requiring "(" next. The terminating zero
// never equals a literal's character, so the comparison stops there.
bool CExpressionScope::MatchString(const char** cursor, const char* literal) {
  const char* p = SkipSpace(*cursor);
  for (; *literal != 0; ++literal, ++p)
    if (*p != *literal)
      return false;
  *cursor = p;
  return true;
}

// "!" is an operator only while the boolean forms are enabled; otherwise it is left unread.
bool CExpressionScope::IsUnaryOperator(const char** cursor, UnaryOp* op) const {
  const char* p = SkipSpace(*cursor);
  if (*p == '+')
    *op = kPlus;
  else if (*p == '-')
    *op = kMinus;
  else if (*p == '!' && fBoolean)
    *op = kNot;
  else
    return false;
  *cursor = p + 1;
  return true;
}

bool CExpressionScope::IsMulOperator(const char** cursor, char* op) {
  const char* p = SkipSpace(*cursor);
  if (*p != '*' && *p != '/' && *p != '%')
    return false;
  *op = *p;
  *cursor = p + 1;
  return true;
}

bool CExpressionScope::IsAddOperator(const char** cursor, char* op) {
  const char* p = SkipSpace(*cursor);
  if (*p != '+' && *p != '-')
    return false;
  *op = *p;
  *cursor = p + 1;
  return true;
}

// The two-character operators are tried first. If "<" came before "<=", it would match and leave
// the "=" to spoil the operand.
bool CExpressionScope::IsRelationOperator(const char** cursor, RelationOp* op) {
  if (MatchString(cursor, "<="))
    *op = kLessEqual;
  else if (MatchString(cursor, "<"))
    *op = kLess;
  else if (MatchString(cursor, ">="))
    *op = kGreaterEqual;
  else if (MatchString(cursor, ">"))
    *op = kGreater;
  else
    return false;
  return true;
}

bool CExpressionScope::IsEqualityOperator(const char** cursor, RelationOp* op) {
  if (MatchString(cursor, "=="))
    *op = kEqual;
  else if (MatchString(cursor, "!="))
    *op = kNotEqual;
  else
    return false;
  return true;
}

// -- Expressions --------------------------------------------------------------

int32_t CExpressionScope::Arithmetic(char op, int32_t a, int32_t b) {
  // Undefined spreads through arithmetic: a sum with one unknown variable is itself undefined,
  // which a layout metric then treats as not set.
  if (a == kUndefinedLong || b == kUndefinedLong)
    return kUndefinedLong;
  uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
  switch (op) {
  case '+': return ExpressionScopeWrap(ua + ub);
  case '-': return ExpressionScopeWrap(ua - ub);
  case '*': return ExpressionScopeWrap(ua * ub);
  case '/':
  case '%':
    // Neither operand is INT32_MIN here, so INT32_MIN / -1 cannot occur.
    if (b == 0)
      return kUndefinedLong;
    return op == '/' ? a / b : a % b;
  }
  return kUndefinedLong;
}

// Tries the forms in a fixed order: unary operator, number, function call, identifier,
// parenthesis. The cursor moves only on success, but value may already have been written when the
// result is false.
bool CExpressionScope::IsFactor(const char** cursor, int32_t* value) {
  NestingGuard guard;
  if (guard.TooDeep())
    return false;
  const char* p = *cursor;
  const char* start = SkipSpace(p);
  UnaryOp op;
  if (IsUnaryOperator(&p, &op)) {
    int32_t operand;
    if (IsFactor(&p, &operand)) {
      // Indexed by the operator, so the entries must stay in the order of the UnaryOp values.
      static const YvoExpressionUnitType kUnits[] = {kUnitUnaryPlus, kUnitUnaryMinus,
                                                     kUnitUnaryNot};
      // Negating kUndefinedLong gives kUndefinedLong again, because INT32_MIN wraps onto itself.
      // "!" does not carry it on: the value is not 0, so the result is 0.
      if (op == kPlus)
        *value = operand;
      else if (op == kMinus)
        *value = ExpressionScopeWrap(0u - static_cast<uint32_t>(operand));
      else
        *value = operand == 0 ? 1 : 0;
      CallObserverForUnit(kUnits[op], start, start + 1);
      CallObserverForUnit(kUnitUnaryFactor, start, p);
      *cursor = p;
      return true;
    }
    p = *cursor;
  }
  if (IsOrdinal(&p, value)) {
    CallObserverForUnit(kUnitNumber, start, p);
    CallObserverForUnit(kUnitValueFactor, start, p);
    *cursor = p;
    return true;
  }
  // Calls must be tried before plain identifiers. Otherwise "min(1, 2)" would be taken as a
  // variable named min, with the parenthesis left unread.
  if (IsIntrinsic(&p, value) || IsNamedParameterFunction(&p, value)) {
    CallObserverForUnit(kUnitValueFactor, start, p);
    *cursor = p;
    return true;
  }
  const char* name;
  unsigned long length;
  if (IsIdent(&p, &name, &length)) {
    // Inside an expression an unknown name is not an error; it just makes the value undefined.
    // Only a name standing alone as a whole right-hand side throws, in IsRhs.
    const Variable* v = FindAnyVariable(name, length);
    *value = v != nullptr ? v->value : kUndefinedLong;
    CallObserverForUnit(kUnitIdentifier, start, p);
    CallObserverForUnit(kUnitIdentFactor, start, p);
    *cursor = p;
    return true;
  }
  if (MatchString(&p, "(")) {
    // Relations and logical operators are reachable only through these parentheses, since
    // arguments and right-hand sides are simple expressions. With boolean forms enabled, "x = (a <
    // b);" is read, while "x = a < b;" is not.
    bool inner = fBoolean ? IsBooleanExpression(&p, value) : IsSimpleExpression(&p, value);
    if (inner && MatchString(&p, ")")) {
      CallObserverForUnit(kUnitParenFactor, start, p);
      *cursor = p;
      return true;
    }
  }
  return false;
}

// Multiplication, division and remainder group from the left: 7 / 2 * 2 is 3 * 2 = 6, as division
// truncates.
bool CExpressionScope::IsTerm(const char** cursor, int32_t* value) {
  const char* p = *cursor;
  const char* start = SkipSpace(p);
  int32_t result;
  if (!IsFactor(&p, &result))
    return false;
  for (;;) {
    // The operator and its operand are read on a trial cursor. If no operand follows, the operator
    // stays unread and the term ends before it; the other loops of this kind work the same way.
    const char* q = p;
    char op;
    int32_t operand;
    if (!IsMulOperator(&q, &op) || !IsFactor(&q, &operand))
      break;
    CallObserverForUnit(op == '*'   ? kUnitTimes
                        : op == '/' ? kUnitDivide
                                    : kUnitRemainder,
                        SkipSpace(p), SkipSpace(p) + 1);
    result = Arithmetic(op, result, operand);
    p = q;
  }
  CallObserverForUnit(kUnitTerm, start, p);
  *value = result;
  *cursor = p;
  return true;
}

// Works like IsTerm one level up, also grouping from the left: 10 - 4 - 3 gives 3. Terms are
// complete before they are added, which gives multiplication its precedence.
bool CExpressionScope::IsSimpleExpression(const char** cursor, int32_t* value) {
  const char* p = *cursor;
  const char* start = SkipSpace(p);
  int32_t result;
  if (!IsTerm(&p, &result))
    return false;
  for (;;) {
    const char* q = p;
    char op;
    int32_t operand;
    if (!IsAddOperator(&q, &op) || !IsTerm(&q, &operand))
      break;
    CallObserverForUnit(op == '+' ? kUnitPlus : kUnitMinus, SkipSpace(p), SkipSpace(p) + 1);
    result = Arithmetic(op, result, operand);
    p = q;
  }
  CallObserverForUnit(kUnitSimpleExpression, start, p);
  *value = result;
  *cursor = p;
  return true;
}

// Takes at most one comparison, so a chain such as a == b == c stops before the second operator.
// Without an operator the value passes through unchanged.
bool CExpressionScope::IsEquality(const char** cursor, int32_t* value) {
  const char* p = *cursor;
  const char* start = SkipSpace(p);
  int32_t result;
  if (!IsSimpleExpression(&p, &result))
    return false;
  const char* q = p;
  RelationOp op;
  int32_t operand;
  if (IsEqualityOperator(&q, &op) && IsSimpleExpression(&q, &operand)) {
    CallObserverForUnit(RelationUnit(op), SkipSpace(p), SkipSpace(p) + 2);
    result = ExpressionScopeCompare(op, result, operand);
    p = q;
  }
  CallObserverForUnit(kUnitEquality, start, p);
  *value = result;
  *cursor = p;
  return true;
}

// Equality binds tighter than the ordering relations here, the reverse of C. (1 < 2 == 2) is read
// as 1 < (2 == 2), that is 1 < 1, and gives 0.
bool CExpressionScope::IsRelation(const char** cursor, int32_t* value) {
  const char* p = *cursor;
  const char* start = SkipSpace(p);
  int32_t result;
  if (!IsEquality(&p, &result))
    return false;
  const char* q = p;
  RelationOp op;
  int32_t operand;
  if (IsRelationOperator(&q, &op) && IsEquality(&q, &operand)) {
    CallObserverForUnit(RelationUnit(op), SkipSpace(p), q);
    result = ExpressionScopeCompare(op, result, operand);
    p = q;
  }
  CallObserverForUnit(kUnitRelation, start, p);
  *value = result;
  *cursor = p;
  return true;
}

// Both sides are always read and evaluated, because the text has to be consumed either way; a
// client function on the right is called even when the left side is 0.
bool CExpressionScope::IsConjunction(const char** cursor, int32_t* value) {
  const char* p = *cursor;
  const char* start = SkipSpace(p);
  int32_t result;
  if (!IsRelation(&p, &result))
    return false;
  for (;;) {
    const char* q = p;
    int32_t operand;
    if (!MatchString(&q, "&&") || !IsRelation(&q, &operand))
      break;
    // An undefined operand counts as false. A lone relation never gets here and keeps its value,
    // even an undefined or other non-boolean one.
    bool both = result != kUndefinedLong && operand != kUndefinedLong;
    result = both && result != 0 && operand != 0 ? 1 : 0;
    p = q;
  }
  CallObserverForUnit(kUnitConjunction, start, p);
  *value = result;
  *cursor = p;
  return true;
}

bool CExpressionScope::IsBooleanExpression(const char** cursor, int32_t* value) {
  const char* p = *cursor;
  const char* start = SkipSpace(p);
  int32_t result;
  if (!IsConjunction(&p, &result))
    return false;
  for (;;) {
    const char* q = p;
    int32_t operand;
    if (!MatchString(&q, "||") || !IsConjunction(&q, &operand))
      break;
    // Undefined on either side makes the result 0, even when the other side is true: (x || 1) with
    // x unknown gives 0.
    bool both = result != kUndefinedLong && operand != kUndefinedLong;
    result = both && (result != 0 || operand != 0) ? 1 : 0;
    p = q;
  }
  CallObserverForUnit(kUnitBooleanExpression, start, p);
  *value = result;
  *cursor = p;
  return true;
}

bool CExpressionScope::IsIntrinsic(const char** cursor, int32_t* value) {
  const char* p = *cursor;
  const char* start = SkipSpace(p);
  if (IsLimitFunction(&p, value) || IsDimFunction(&p, value) || IsInFunction(&p, value)) {
    CallObserverForUnit(kUnitFunctionCall, start, p);
    *cursor = p;
    return true;
  }
  return false;
}

// Takes two or more arguments; a single one is refused by the count below. When "min" does not
// match, the cursor is reset before "max" is tried.
bool CExpressionScope::IsLimitFunction(const char** cursor, int32_t* value) {
  const char* p = *cursor;
  const char* start = SkipSpace(p);
  bool isMin;
  if (MatchString(&p, "min") && MatchString(&p, "("))
    isMin = true;
  else if (p = *cursor; MatchString(&p, "max") && MatchString(&p, "("))
    isMin = false;
  else
    return false;
  int32_t result, operand;
  if (!IsSimpleExpression(&p, &result))
    return false;
  int count = 1;
  while (MatchString(&p, ",")) {
    if (!IsSimpleExpression(&p, &operand))
      return false;
    // These are plain comparisons, and kUndefinedLong is the smallest integer. An undefined
    // argument therefore wins in min and is ignored in max as long as another argument is defined.
    result = isMin ? std::min(result, operand) : std::max(result, operand);
    ++count;
  }
  if (count < 2 || !MatchString(&p, ")"))
    return false;
  CallObserverForUnit(kUnitMinMax, start, p);
  *value = result;
  *cursor = p;
  return true;
}

// The positive difference: dim(10, 4) gives 6 and dim(4, 10) gives 0. An undefined first argument
// gives 0, while an undefined second one with a defined first gives undefined.
bool CExpressionScope::IsDimFunction(const char** cursor, int32_t* value) {
  const char* p = *cursor;
  const char* start = SkipSpace(p);
  int32_t a, b;
  if (!MatchString(&p, "dim") || !MatchString(&p, "(") || !IsSimpleExpression(&p, &a) ||
      !MatchString(&p, ",") || !IsSimpleExpression(&p, &b) || !MatchString(&p, ")"))
    return false;
  *value = b < a ? Arithmetic('-', a, b) : 0;
  CallObserverForUnit(kUnitDim, start, p);
  *cursor = p;
  return true;
}

// Tells whether the first argument is among the others, using one bit per value. in(3, 1, 3, 5)
// builds the set 0x2A, finds bit 3 in it and gives 1.
bool CExpressionScope::IsInFunction(const char** cursor, int32_t* value) {
  if (!fIn)
    return false;
  const char* p = *cursor;
  const char* start = SkipSpace(p);
  int32_t x, v;
  if (!MatchString(&p, "in") || !MatchString(&p, "(") || !IsSimpleExpression(&p, &x))
    return false;
  uint32_t set = 0;
  while (MatchString(&p, ",")) {
    if (!IsSimpleExpression(&p, &v))
      return false;
    // Values outside 0 to 31 have no bit and are dropped, which also keeps the shift within the
    // width of the word; a first argument outside that range gives 0.
    if (v >= 0 && v <= 31)
      set |= 1u << v;
  }
  if (!MatchString(&p, ")"))
    return false;
  *value = x >= 0 && x <= 31 && (set & (1u << x)) != 0 ? 1 : 0;
  CallObserverForUnit(kUnitIn, start, p);
  *cursor = p;
  return true;
}

bool CExpressionScope::IsNamedParameterFunction(const char** cursor, int32_t* value) {
  if (fFunctions == nullptr)
    return false;
  const char* p = *cursor;
  const char* start = SkipSpace(p);
  const char* name;
  unsigned long length;
  if (!IsIdent(&p, &name, &length) || !MatchString(&p, "("))
    return false;
  // A scope of its own keeps the parameters out of the caller's variables, while their expressions
  // can still read them. It lives only until this function returns, so the client function must
  // not keep a reference to it.
  CExpressionScope parameters(this, nullptr, nullptr, fObserver);
  parameters.IsNamedParameterList(&p);
  if (!MatchString(&p, ")"))
    return false;
  // The identifier points into the description without a terminating zero, so the call needs a
  // copy.
  std::string functionName(name, length);
  {
    // Set only after the parameters have been read. A client function nested in them has then
    // already run and cleared the field, so this call still sees its own scope.
    CurrentFunctionScope current(this);
    *value = fFunctions->Call(functionName.c_str(), parameters);
  }
  CallObserverForUnit(kUnitClientFunctionCall, start, p);
  *cursor = p;
  return true;
}

// -- Statements ---------------------------------------------------------------

bool CExpressionScope::IsRhs(const char** cursor, Variable* out, const char* terminators) {
  const char* p = *cursor;
  const char* start = SkipSpace(p);
  const char* name;
  unsigned long length;
  if (IsIdent(&p, &name, &length)) {
    const char* after = SkipSpace(p);
    // A name counts as a reference only when a terminator follows: in «b = a;» it takes over a's
    // number and text, while in «b = a + 1;» it falls through to the expression, which carries
    // numbers only. The test for zero is needed because strchr also finds the terminating zero of
    // its list.
    if (*after != 0 && std::strchr(terminators, *after) != nullptr) {
      // An observer may switch off resolving, so that a text can be scanned without its variables
      // being known; out is then left as the caller initialized it.
      if (fObserver == nullptr || fObserver->ResolveReferences()) {
        const Variable* v = FindAnyVariable(name, length);
        if (v == nullptr)
          throw std::logic_error("Warning! (variable != NULL)");
        out->value = v->value;
        out->text = v->text;
      }
      CallObserverForUnit(kUnitRhsReference, start, p);
      *cursor = p;
      return true;
    }
    p = *cursor;
  }
  const char* text;
  if (IsQuotedString(&p, &text, &length)) {
    // A quoted text of exactly four characters also gets a number, its bytes packed with the first
    // one highest: 'abcd' becomes 0x61626364. The bytes are read as unsigned so that values above
    // 127 are not sign-extended into the higher bytes.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    out->value = length == 4 ? ExpressionScopeWrap(uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 |
                                    uint32_t{bytes[2]} << 8 | uint32_t{bytes[3]})
                             : kUndefinedLong;
    out->text = fStrings->AddString(text, length);
    CallObserverForUnit(kUnitQuotedText, start, p);
    CallObserverForUnit(kUnitRhsText, start, p);
    *cursor = p;
    return true;
  }
  int32_t value;
  if (IsSimpleExpression(&p, &value)) {
    out->value = value;
    out->text = kEmptyText;
    CallObserverForUnit(kUnitRhsExpression, start, p);
    *cursor = p;
    return true;
  }
  return false;
}

bool CExpressionScope::IsNamedParameter(const char** cursor) {
  const char* p = *cursor;
  const char* start = SkipSpace(p);
  const char* name;
  unsigned long length;
  Variable value;
  if (!IsIdent(&p, &name, &length) || !MatchString(&p, ":") || !IsRhs(&p, &value, ",)"))
    return false;
  // The parameter is stored before the next one is read, so a later parameter can use an earlier
  // one: (width: 10, height: width * 2) gives a height of 20.
  SetVariable(name, length, &value);
  CallObserverForUnit(kUnitNamedParameter, start, p);
  *cursor = p;
  return true;
}

bool CExpressionScope::IsNamedParameterList(const char** cursor) {
  const char* p = *cursor;
  const char* start = SkipSpace(p);
  if (!IsNamedParameter(&p))
    return false;
  // A comma that no parameter follows stays unread, so the caller's search for ")" fails on it.
  for (;;) {
    const char* q = p;
    if (!MatchString(&q, ",") || !IsNamedParameter(&q))
      break;
    p = q;
  }
  CallObserverForUnit(kUnitNamedParameterList, start, p);
  *cursor = p;
  return true;
}

// The right-hand side is evaluated before the name is stored, and the name is stored only once the
// semicolon has been seen. Inside braces «x = x + 1;» therefore reads the outer x and creates a
// new one in the inner scope.
bool CExpressionScope::IsAssignment(const char** cursor) {
  const char* p = *cursor;
  const char* start = SkipSpace(p);
  const char* name;
  unsigned long length;
  Variable value;
  if (!IsIdent(&p, &name, &length) || !MatchString(&p, "=") || !IsRhs(&p, &value, ";") ||
      !MatchString(&p, ";"))
    return false;
  SetVariable(name, length, &value);
  CallObserverForUnit(kUnitAssignment, start, p);
  *cursor = p;
  return true;
}

// Gives a run of variables evenly spaced values: step(10, 5, &a, &b); sets a to 10 and b to 15.
bool CExpressionScope::IsStepAssign(const char** cursor) {
  const char* p = *cursor;
  const char* start = SkipSpace(p);
  int32_t value, increment;
  if (!MatchString(&p, "step") || !MatchString(&p, "(") || !IsSimpleExpression(&p, &value) ||
      !MatchString(&p, ",") || !IsSimpleExpression(&p, &increment))
    return false;
  int count = 0;
  while (MatchString(&p, ",")) {
    const char* name;
    unsigned long length;
    if (!MatchString(&p, "&") || !IsIdent(&p, &name, &length))
      return false;
    Variable v;
    v.value = value;
    v.text = kEmptyText;
    SetVariable(name, length, &v);
    // Added as unsigned numbers, so a long run wraps and does not overflow.
    value = ExpressionScopeWrap(static_cast<uint32_t>(value) + static_cast<uint32_t>(increment));
    ++count;
  }
  if (count == 0 || !MatchString(&p, ")") || !MatchString(&p, ";"))
    return false;
  CallObserverForUnit(kUnitStep, start, p);
  *cursor = p;
  return true;
}

// Computes the offsets that centre items of different widths on one line. align_centers(10, 20,
// 30, &a, &b); has a widest item of 30, so a becomes (30 - 20) / 2 + 10 = 15 and b becomes 10.
bool CExpressionScope::IsAlignCenters(const char** cursor) {
  const char* p = *cursor;
  const char* start = SkipSpace(p);
  int32_t base, width;
  if (!MatchString(&p, "align_centers") || !MatchString(&p, "(") || !IsSimpleExpression(&p, &base))
    return false;
  std::vector<int32_t> widths;
  // The widths end at the first comma that no expression follows. The "&" before a variable name
  // cannot start an expression, so it separates the two lists.
  for (;;) {
    const char* q = p;
    if (!MatchString(&q, ",") || !IsSimpleExpression(&q, &width))
      break;
    if (widths.size() == kMaxAlignWidths)
      return false; // more widths than a statement takes
    widths.push_back(width);
    p = q;
  }
  if (widths.empty())
    return false;
  // Held in 64 bits, because the difference between the widest and a very negative width can
  // exceed the 32-bit range.
  int64_t widest = 0;
  for (int32_t w : widths)
    widest = std::max<int64_t>(widest, w);
  size_t assigned = 0;
  while (MatchString(&p, ",")) {
    const char* name;
    unsigned long length;
    // Variables pair with widths by position, and one more variable than widths is refused here,
    // before widths is indexed. Too few are refused after the loop.
    if (assigned == widths.size() || !MatchString(&p, "&") || !IsIdent(&p, &name, &length))
      return false;
    int64_t offset = (widest - widths[assigned]) / 2;
    Variable v;
    v.value = ExpressionScopeWrap(static_cast<uint32_t>(offset) + static_cast<uint32_t>(base));
    v.text = kEmptyText;
    SetVariable(name, length, &v);
    ++assigned;
  }
  if (assigned != widths.size() || !MatchString(&p, ")") || !MatchString(&p, ";"))
    return false;
  CallObserverForUnit(kUnitAlignCenters, start, p);
  *cursor = p;
  return true;
}

// Passes the caller's cursor straight on, which is sound because both recognisers move it only
// when the whole statement, semicolon included, has been read.
bool CExpressionScope::IsProcedureCall(const char** cursor) {
  const char* start = SkipSpace(*cursor);
  if (IsStepAssign(cursor) || IsAlignCenters(cursor)) {
    CallObserverForUnit(kUnitProcedureCall, start, *cursor);
    return true;
  }
  return false;
}

} // namespace Tarvo
