//===- scriptruntime/nbcore/Error.h - A script error ----------------------===//
//
// NbCore::Error is a result code with its messages: 0 means no error. It is
// also what the script library and the script classes throw; the engine
// turns one that reaches a script into a script error whose "number" is the
// code, and a script error that reaches the host into one of these, with
// the file and the line (counted from 0) where it happened.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTRUNTIME_NBCORE_ERROR_H
#define SCRIPTRUNTIME_NBCORE_ERROR_H

#include <cstdint>
#include <vector>

#include "scriptruntime/nbcore/String.h"
#include "scriptruntime/nbcore/Variant.h"

namespace NbCore {

/// Result codes that the library and the classes share.
enum ErrorCode : int32_t {
  kErrNone = 0,
  kErrGeneral = 1,
  kErrInvalid = 2,         // the object no longer stands for anything
  kErrReadOnly = 3,        // a write of a read-only member
  kErrSyntax = 8,
  kErrUser = 14,           // ends a run without a report
  kErrTimeout = 15,        // the run took longer than the engine's time-out
  kErrBadArgument = 19,
  kErrBadArguments = 20,
  kErrObjectExpected = 21,
  kErrNoSuchMember = 24,
  kErrWrongClass = 26,
  kErrNotAFunction = 27,
  kErrReference = 28,
  kErrOutOfMemory = 29,
  kErrRange = 41,
  kErrIO = 48,
  kErrFailed = 54,
  kErrInclude = 55,        // a #include that cannot be read
  kErrHalted = -34,        // the debugger halted the run
};

class Error {
public:
  Error() = default;
  explicit Error(int32_t code, const String& message = String());

  /// The newest entry's code; 0 without any.
  int32_t getCode() const { return fCode; }
  bool isError() const { return fCode != 0; }
  const String& getMessage() const { return fMessage; }

  /// Adds an entry (code, the name of what failed, its text or null). The
  /// entry's code becomes the error's; its text replaces the message when
  /// replace is set or there is none yet.
  void push(int32_t code, const String& name, const String* text, bool replace);
  /// Adds an entry whose text is the code's text with "%1" replaced by the
  /// argument's text (null: no argument, "%1" stays empty). The message
  /// becomes that text.
  void push(int32_t code, const Variant* argument);
  /// The argument of the newest entry that had one; undefined otherwise.
  const Variant& getArgument() const { return fArgument; }
  /// "Error <code>: <message>", or the library's text of the code when the
  /// message is empty.
  void getFullText(String& out) const;
  /// The library's text of a code: a text defined for it, else the
  /// library's own ("" for codes it does not know).
  static String textOfCode(int32_t code);
  /// Gives code a text ("%1" stands for an entry's argument), replacing an
  /// earlier one; undefineError takes it back. Main thread only.
  static void defineError(int32_t code, const String& text);
  static void undefineError(int32_t code);

  // Where it happened
  const String& getSource() const { return fSource; }
  /// Counted from 0; -1 when unknown.
  int32_t getLine() const { return fLine; }
  void setSource(const String& source, int32_t line) {
    fSource = source;
    fLine = line;
  }

  void clear() { *this = Error(); }

private:
  int32_t fCode = 0;
  String fMessage;
  String fName;
  Variant fArgument;
  String fSource;
  int32_t fLine = -1;
};

/// Reports a programming error that the caller survives: the message and
/// the place go to standard error (or to the sink a test installed), and
/// the caller goes on.
void DebugAlert(const char* message, const char* file, int line);
using DebugAlertSink = void (*)(const char* message);
/// Installs the sink of the alerts (null: standard error); answers the one
/// before.
DebugAlertSink SetDebugAlertSink(DebugAlertSink sink);

} // namespace NbCore

#endif
