//===- fuzz/WorkspaceXml.cpp ----------------------------------------------===//
//
// Fuzzes the reader of workspace files, which come from users, extensions
// and scripts: any text parses without stopping the program, and what it
// read writes out as a file that reads back to as many records (unless it
// was migrated).
//
//===----------------------------------------------------------------------===//
#include <cstdint>
#include <cstdlib>
#include <string>

#include "application/browser/XmlWorkspace.h"

using namespace KelvraUI;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > XmlWorkspace::kMaxFileBytes)
    return 0;
  const Tarvo::CString text =
      Tarvo::CString::FromUTF8(std::string(reinterpret_cast<const char*>(data), size));
  XmlWorkspace read(Tarvo::CString("fuzzed"));
  read.ParseXml(text);
  for (const WorkspaceSettings& record : read.Records())
    for (const auto& column : record.hubsets)
      if (column && column->hubCount > column->hubs.size())
        std::abort();
  // A migrated name is percent-decoded and may hold bytes no XML text can.
  if (read.IsMigrated())
    return 0;
  XmlWorkspace again(Tarvo::CString("again"));
  again.ParseXml(read.WriteXml());
  if (again.Records().size() != read.Records().size())
    std::abort();
  return 0;
}
