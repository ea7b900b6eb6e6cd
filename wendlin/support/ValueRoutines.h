//===- wendlin/support/ValueRoutines.h - Shared value and text routines ---===//
//
// The small routines every script-UI class uses on script values: required
// arguments, numbers with their range tests, text, arrays and live objects,
// members by name; the text routines of keyboard mnemonics ("&") and
// resource words; the conversions between script and native units; and the host hook through which the toolkit calls
// a method of a script object.
//
// Conversions throw RuntimeError with the numbers given per routine; the
// routines said never to throw answer "none" instead.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_SUPPORT_VALUEROUTINES_H
#define WENDLIN_SUPPORT_VALUEROUTINES_H

#include <cstdint>

#include "scriptruntime/nbcore/LiveObject.h"
#include "scriptruntime/nbcore/String.h"
#include "scriptruntime/nbcore/Variant.h"

namespace Wendlin {

// Arguments and numbers ----------------------------------------------------------------------

/// A copy of arguments[index]; undefined: 20.
NbCore::Variant requireArgument(const NbCore::Array& arguments, uint32_t index);
/// The value as a double; NaN or infinite: 19 with the value.
double toFiniteNumber(const NbCore::Variant& value);
/// A number, or a text that reads as one; otherwise the validation's 19
/// with the value. Non-finite: 19; nonNegative and below 0: 41.
double toNumber(const NbCore::Variant& value, bool nonNegative);
/// As toNumber; outside minimum..maximum: 41 with the value.
double toNumberInRange(const NbCore::Variant& value, double minimum, double maximum);
/// A number that is whole: not a number: 19 (no argument); not finite: 19
/// with the value; not whole: 41 with the value.
int32_t toInteger(const NbCore::Variant& value);
int32_t toIntegerInRange(const NbCore::Variant& value, int32_t minimum, int32_t maximum);
/// As toInteger, and 0 .. 4294967295 (else 41 with the value).
uint32_t toUnsignedInteger(const NbCore::Variant& value);
/// The value's text (radix 10).
NbCore::String toText(const NbCore::Variant& value);
/// The value's elements when it is an array; false (out untouched)
/// otherwise.
bool toArray(const NbCore::Variant& value, NbCore::Array& out);
/// A live object (with a reference for the caller) for a live-object value,
/// or a new anonymous one holding copies of a plain script object's
/// properties; null for anything else.
NbCore::LiveObject* toLiveObject(const NbCore::Variant& value);
/// The object's member name, read with get; the non-zero code of the name
/// lookup or of the read.
int32_t getMemberByName(NbCore::LiveObject* object, const NbCore::String& name, NbCore::Variant& result);
/// Equality of script values as the toolkit compares them: live objects by
/// their own operator==, arrays entry by entry, all else as Variant does.
bool sameValue(const NbCore::Variant& a, const NbCore::Variant& b);

// Text ---------------------------------------------------------------------------------------

/// The part of text before the first unit of set; text keeps the rest
/// (starting with that unit). Without one, all of text (which stays).
NbCore::String splitAtAny(NbCore::String& text, const NbCore::String& set);
/// Splits "dialog { ... }" into the word before the first white space or
/// "{" and the trimmed rest (true); a separator at 0 or none: head = text,
/// rest untouched, false.
bool splitTypeWord(const NbCore::String& text, NbCore::String& head, NbCore::String& rest);
/// The character after the first "&" that is not part of "&&"; empty when
/// none or the "&" is last.
NbCore::String mnemonicChar(const NbCore::String& text);
/// Drops "(&X)" groups, then every single "&" ("&&" gives "&").
NbCore::String stripMnemonics(const NbCore::String& text);
/// Whether one item of the comma-separated list equals word exactly.
bool containsListWord(const NbCore::String& list, const NbCore::String& word);
/// Whether text ends in suffix (letter case counts).
bool endsWith(const NbCore::String& text, const char* suffix);
/// Upper-case hexadecimal, at least four digits ("001A").
NbCore::String hexId(uintptr_t value);
/// Leading and trailing white space removed.
NbCore::String stripSpace(const NbCore::String& text);

// Units --------------------------------------------------------------------------------------

/// A size or coordinate in 0 .. 4294967295: NaN gives 0, others clamp.
uint32_t clampToUnsigned(double value);
void toScriptPoint(int32_t& x, int32_t& y);
void toScriptSize(uint32_t& width, uint32_t& height);
void toScriptRect(uint32_t& x, uint32_t& y, uint32_t& width, uint32_t& height);
void toScriptRectF(double& left, double& top, double& right, double& bottom);
void toNativePoint(int32_t& x, int32_t& y);
void toNativeSize(uint32_t& width, uint32_t& height);

// The host's method call -----------------------------------------------------------------------

/// Calls method name (UTF-8, null when it cannot be encoded) of self.
using ScriptMethodHook = int32_t (*)(void* context, const NbCore::Variant& self, const char* name,
                                     const NbCore::Array& arguments, NbCore::Variant& result, NbCore::Error* error);
/// Installed by the Wendlin object at start-up; null removes it.
void setScriptMethodHook(ScriptMethodHook hook, void* context);
/// Through the hook; without one pushes 7 with the name onto error and
/// answers 7.
int32_t callScriptMethod(const NbCore::Variant& self, const NbCore::String& name, const NbCore::Array& arguments,
                         NbCore::Variant& result, NbCore::Error* error);

} // namespace Wendlin

#endif
