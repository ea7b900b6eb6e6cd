//===- scripting/tests/ConformancePrelude.h - The conformance runner's script ===//
//
// The functions the conformance tables (scripting/tests/conformance) call:
// expect(actual, expected) and expectCode(fn, code); each failure is kept
// in conformanceFailures as "line: text".
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_TESTS_CONFORMANCEPRELUDE_H
#define SCRIPTING_TESTS_CONFORMANCEPRELUDE_H

namespace KelvraScripting::testing {

inline constexpr char kConformancePrelude[] = R"JS(
var conformanceFailures = [];
function conformanceLine() { return Duktape.act(-4).lineNumber; }
function conformanceText(v) {
  return typeof v === 'string' ? JSON.stringify(v) : String(v);
}
function expect(actual, expected) {
  if (actual !== expected) {
    conformanceFailures.push(conformanceLine() + ': got ' + conformanceText(actual) +
                             ', expected ' + conformanceText(expected));
  }
}
function expectCode(fn, code) {
  var line = conformanceLine();
  try {
    fn();
  } catch (e) {
    if (e.number !== code) {
      conformanceFailures.push(line + ': error number ' + e.number + ' (' + e.message + '), expected ' + code);
    }
    return;
  }
  conformanceFailures.push(line + ': no error, expected ' + code);
}
)JS";

} // namespace KelvraScripting::testing

#endif
