//===- fuzz/DiagnosticsLine.cpp -------------------------------------------===//
//
// Fuzzes the parser of diagnostics lines, which reads the reports other
// programs answer to "INFO" pings: reading a text line by line must move
// forward and stay inside it, every line it accepts has a path and a
// label, and a line written from the fields it read reads the same again.
// The indented report of the same text must end with its footer.
//
//===----------------------------------------------------------------------===//
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "messaging/core/Diagnostics.h"
#include "messaging/core/PrivateData.h"

using NbObjects::SoString;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  for (char& c : text)
    if (c == 0)
      c = '\n'; // the report is a C string
  const char* at = text.c_str();
  const char* end = at + text.size();
  SoString path, label, value;
  bool children = false;
  while (const char* next = NbObjects::KelvraTalkUtils::parseDiagnosticsLine(at, path, label, value, children)) {
    if (next <= at || next > end || path.length == 0 || label.length == 0)
      std::abort();
    if (!std::strchr(path.data, ';') && !std::strchr(label.data, ';') && !std::strchr(value.data, ';')) {
      SoString again;
      NbObjects::diagnostics::Line(again, path, children, label.data, value);
      SoString p2, l2, v2;
      bool c2 = !children;
      if (!NbObjects::KelvraTalkUtils::parseDiagnosticsLine(again.data, p2, l2, v2, c2) || !(p2 == path) ||
          !(l2 == label) || !(v2 == value) || c2 != children)
        std::abort();
    }
    at = next;
  }
  const SoString report = NbObjects::prettyDiagnostics(SoString(text.c_str()));
  static const char kFooter[] = "----------------------\n";
  if (report.length < int(sizeof kFooter - 1) ||
      std::strcmp(report.data + report.length - (sizeof kFooter - 1), kFooter) != 0)
    std::abort();
  return 0;
}
