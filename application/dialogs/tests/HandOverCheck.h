//===- application/dialogs/tests/HandOverCheck.h - Running a hand-over script ===//
//
// Runs a hand-over script in a script engine whose messaging object, File
// and image editor are fakes: sending evaluates the message body, which
// opens the files. The answer lists what the editor was asked to open, one
// line per file: the path and the settings, each URI-component-encoded and
// separated by a tab; "ERROR" when a script did not run. Shared by the
// tests and the fuzz target.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_TESTS_HANDOVERCHECK_H
#define APPLICATION_DIALOGS_TESTS_HANDOVERCHECK_H

#include <cstdio>
#include <string>
#include <string_view>

#include "scriptruntime/engine/Engine.h"
#include "scriptruntime/nbcore/String.h"

namespace KelvraUI::testing {

inline constexpr char kHandOverFakes[] =
    "var opened = [];"
    "function KelvraTalk() {}"
    "KelvraTalk.bringToFront = function (name) {};"
    "KelvraTalk.prototype.send = function () { eval(this.body); };"
    "var DialogModes = { ERROR: 1 };"
    "var app = { displayDialogs: 0, bringToFront: function () {},"
    "  executeAction: function (id, d) { opened.push(encodeURIComponent(d.path) + '\\t' +"
    "    (d.settings === undefined ? '-' : encodeURIComponent(d.settings))); } };"
    "function File(p) { return p; }"
    "function stringIDToTypeID(s) { return s; }"
    "function charIDToTypeID(s) { return s; }"
    "function ActionDescriptor() {}"
    "ActionDescriptor.prototype.putPath = function (k, v) { this.path = v; };"
    "ActionDescriptor.prototype.putBoolean = function (k, v) {};"
    "ActionDescriptor.prototype.putEnumerated = function (k, t, v) {};"
    "ActionDescriptor.prototype.putString = function (k, v) { this.settings = v; };"
    "ActionDescriptor.prototype.putObject = function (k, c, d) { this.settings = d.settings; };";

/// What the editor opened, as described above.
inline std::string RunHandOver(const std::string& script) {
  RiReravi::Engine* engine = RiReravi::Engine::createEngine(0x10000);
  engine->setTimeout(60000);
  NbCore::Variant result;
  std::string answer = "ERROR";
  const std::string text =
      std::string(kHandOverFakes) + script + "\nvar out = ''; for (var i = 0; i < opened.length; i++) out += opened[i] + '\\n'; out;";
  const NbCore::Encoder& utf8 = *NbCore::Encoder::get("UTF-8");
  if (engine->evaluate(utf8.decode(std::string_view(text.c_str())), &result, 0, 0, 0, nullptr, 0))
    answer = utf8.encode(result.toString());
  result.doErase();
  engine->release();
  return answer;
}

/// encodeURIComponent of UTF-8 text.
inline std::string URIComponent(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        std::string("-_.!~*'()").find(static_cast<char>(c)) != std::string::npos) {
      out += static_cast<char>(c);
    } else {
      char buffer[4];
      std::snprintf(buffer, sizeof buffer, "%%%02X", c);
      out += buffer;
    }
  }
  return out;
}

/// The line RunHandOver gives for one file: its path with double quotes
/// as "%22" and its settings as the local script holds them.
inline std::string OpenedLine(const std::string& path, const std::string* settings) {
  std::string named;
  for (char c : path)
    named += c == '"' ? std::string("%22") : std::string(1, c);
  std::string line = URIComponent(named) + "\t";
  if (settings == nullptr)
    return line + "-\n";
  std::string blob = "<xmlblob>";
  for (char c : *settings)
    if (c != '\n')
      blob += c == '"' ? '\'' : c;
  return line + URIComponent(blob + "</xmlblob>") + "\n";
}

} // namespace KelvraUI::testing

#endif
