//===- scriptruntime/nbcore/Error.cpp - A script error --------------------===//

#include "scriptruntime/nbcore/Error.h"

#include <cstdio>
#include <map>
#include <string>

namespace NbCore {

// Turns result codes into readable text and keeps the newest code together with a message that may
// come from an earlier entry. Both push overloads overwrite the code, then settle the message by
// different rules; getFullText joins the two when the text is asked for. Texts given through
// defineError sit in one table shared by the whole process, and textOfCode looks there before its
// own list.
Error::Error(int32_t code, const String& message) : fCode(code), fMessage(message) {}

void Error::push(int32_t code, const String& name, const String* text, bool replace) {
  fCode = code;
  if (!name.empty()) {
    fName = name;
  }
  // Without replace the first message stays: pushing 54 with "a", then 48 with "b", leaves code 48
  // and message "a".
  if (text && (replace || fMessage.empty())) {
    fMessage = *text;
  }
}

namespace {

std::map<int32_t, String>& DefinedTexts() {
  // Built on first use, so a static initializer elsewhere can define a text before main runs.
  static std::map<int32_t, String> texts;
  return texts;
}

} // namespace

void Error::defineError(int32_t code, const String& text) {
  DefinedTexts()[code] = text;
}

void Error::undefineError(int32_t code) {
  DefinedTexts().erase(code);
}

void Error::push(int32_t code, const Variant* argument) {
  fCode = code;
  String text = textOfCode(code);
  const String arg = argument ? argument->toString() : String();
  if (argument) {
    fArgument = *argument;
  }
  const String marker("%1");
  // The search resumes behind the inserted argument, so an argument that itself contains "%1" is
  // not expanded again and the loop ends.
  for (std::size_t at = text.find(marker); at != String::npos; at = text.find(marker, at + arg.length())) {
    text = text.substr(0, at) + arg + text.substr(at + 2);
  }
  fMessage = text;
}

String Error::textOfCode(int32_t code) {
  const auto& defined = DefinedTexts();
  if (auto it = defined.find(code); it != defined.end()) {
    return it->second;
  }
  switch (code) {
  case kErrGeneral: return "General error";
  case kErrInvalid: return "Object is invalid";
  case kErrReadOnly: return "Property is read only";
  case kErrSyntax: return "Syntax error";
  case kErrTimeout: return "Execution time-out";
  case kErrHalted: return "Execution halted";
  case kErrBadArgument: return "Bad argument";
  case kErrBadArguments: return "Bad argument list";
  case kErrObjectExpected: return "Object expected";
  case kErrNoSuchMember: return "Function or method not found";
  case kErrWrongClass: return "Object of the wrong class";
  case kErrNotAFunction: return "Not a function";
  case kErrReference: return "Undefined name";
  case kErrOutOfMemory: return "Out of memory";
  case kErrRange: return "Index out of range";
  case kErrIO: return "File or folder does not exist";
  case kErrFailed: return "Operation failed";
  case kErrInclude: return "Cannot open the include file";
  case 50: return "Not connected";
  case 52: return "Cannot listen or close: %1";
  case 56: return "Cannot connect to %1";
  case 58: return "Time-out";
  case 59: return "Cannot receive";
  default: return "";
  }
}

void Error::getFullText(String& out) const {
  String text = fMessage;
  if (text.empty()) {
    text = textOfCode(fCode);
  }
  // The name serves as a last resort: code 99 named "foo", with no text anywhere, gives "Error 99:
  // foo".
  if (!fName.empty() && text.empty()) {
    text = fName;
  }
  out = String(("Error " + std::to_string(fCode) + ": ").c_str()) + text;
}

namespace {
DebugAlertSink gDebugAlertSink = nullptr;
} // namespace

void DebugAlert(const char* message, const char* file, int line) {
  // An installed sink gets the message alone; file and line are dropped.
  if (gDebugAlertSink != nullptr) {
    gDebugAlertSink(message);
    return;
  }
  std::fprintf(stderr, "Debug alert: %s (%s:%d)\n", message, file != nullptr ? file : "?", line);
}

DebugAlertSink SetDebugAlertSink(DebugAlertSink sink) {
  DebugAlertSink previous = gDebugAlertSink;
  gDebugAlertSink = sink;
  return previous;
}

} // namespace NbCore
