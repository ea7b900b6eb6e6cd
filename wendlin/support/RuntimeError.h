//===- wendlin/support/RuntimeError.h - The script-UI error ---------------===//
//
// Wendlin::RuntimeError is the one exception of the script-UI toolkit: an
// NbCore::Error with one entry, a number and optionally the offending value
// as its argument (which replaces "%1" in the number's text). It is thrown by
// value; the member dispatchers (get, put, call) catch it with
// guardDispatch, which hands a copy to the caller's error object and answers
// the number.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_SUPPORT_RUNTIMEERROR_H
#define WENDLIN_SUPPORT_RUNTIMEERROR_H

#include <cstdint>
#include <new>

#include "scriptruntime/nbcore/Error.h"
#include "scriptruntime/nbcore/LiveObject.h"

namespace Wendlin {

/// Error numbers of the toolkit; the positive ones below 500 are NbCore's.
enum ErrorNumber : int32_t {
  kErrGeneral = 1,          // with a message text as the argument
  kErrNotAvailable = 2,     // member or value not available
  kErrNoMethodHook = 7,     // argument: the method name
  kErrBadValue = 19,        // argument: the value
  kErrMissingArgument = 20,
  kErrNotAnObject = 21,
  kErrCannotCopy = 22,
  kErrUnknownMethod = 24,
  kErrNotAllowed = 32,      // not allowed in the current state
  kErrOutOfRange = 41,      // argument: the value
  kErrReadOnlyMember = 46,
  kErrWrongKind = 47,
  kErrListChanged = 78,
  kErrNotInitialized = 501,   // the Wendlin object has not started
  kErrUnknownElementType = 502,
  kErrInvalidImageData = 509,
  kErrInvalidFontName = 510,  // argument: the family
  kErrInvalidFontStyle = 511, // argument: the style
  kErrCannotSetProperty = 515, // argument: the member name
  kErrTypeRegistered = 516,   // argument: the type name
  kErrNoMemory = -28,
  kErrNoObject = -33,       // a widget, interface or component is missing
  kErrNotSupported = -36,   // the widget or object does not do this
};

class RuntimeError : public NbCore::Error {
public:
  explicit RuntimeError(int32_t code) { push(code, nullptr); }
  /// A general failure (1) carries its message text as the argument; its
  /// library text has no place for one, so the text is the message.
  RuntimeError(int32_t code, const NbCore::Variant& value) {
    if (code == kErrGeneral && value.getType() == NbCore::Variant::kString) {
      push(code, NbCore::String(), &value.getString(), true);
    } else {
      push(code, &value);
    }
  }
  explicit RuntimeError(const NbCore::Error& other) : NbCore::Error(other) {}
};

/// Runs body (which answers a code) for member id of self; a RuntimeError
/// thrown inside becomes its number, with a copy given to error. The result
/// passes through self's setError.
template <typename Body>
int32_t guardDispatch(NbCore::LiveBase& self, uint32_t id, NbCore::Error* error, Body&& body) {
  try {
    return self.setError(body(), id, error, false);
  } catch (const RuntimeError& e) {
    if (error) {
      *error = e;
    }
    return self.setError(e.getCode(), id, error, false);
  } catch (const std::bad_alloc&) {
    return self.setError(kErrNoMemory, id, error, false);
  }
}

} // namespace Wendlin

#endif
