// FrameworkDictionary.cpp - feeds any bytes to the framework's dictionary
// parser, its escape conversion and localised-key lookup.
#include <cstddef>
#include <cstdint>

#include "framework/files/CContainer.h"
#include "framework/support/CBlock.h"
#include "framework/text/CString.h"
#include "framework/files/CStringTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Tarvo;
  CStringTable* table = CStringTable::Get(true);
  // The table would otherwise grow with every input.
  table->RemoveAll();

  CMemoryBlock block(0, 64);
  if (size != 0)
    block.Assign(data, 0, size);
  table->AddDictionary(block, size != 0 && (data[0] & 1) != 0);

  // The input as text reaches the escapes, a key and its numbered
  // parameters, and the keys the dictionary may have just defined.
  CString text;
  text.AssignUTF8(data, size);
  CString escaped(text);
  escaped.ConvertEscapeSequences();
  CString key("$$$");
  key.Append(text);
  key.ConvertZString();
  key.ReplaceHatParam(0, text).ReplaceHatParam(1, CString("$$$/A/B=^0"));
  for (const char* k : {"$$$/A/B", "$$$/A/B=default^N", "$$$=", "$$$/"}) {
    CString s(k);
    s.ConvertZString();
  }
  return 0;
}
