//===- fuzz/DirinfoText.cpp -----------------------------------------------===//
//
// Fuzzes the readers of a folder's dirinfo text, which comes from folders
// others can write: the manual order (in a plain folder and in an
// assortment), the stack sections, and the text helpers that decode
// attribute values. Escaping and percent encoding read back to the text
// they started from.
//
//===----------------------------------------------------------------------===//
#include <cstdint>
#include <cstdlib>
#include <string>

#include "application/content/ItemKeys.h"
#include "application/content/XmlStack.h"
#include "application/content/XmlText.h"

using namespace KelvraUI;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20))
    return 0;
  const Tarvo::CString text =
      Tarvo::CString::FromUTF8(std::string(reinterpret_cast<const char*>(data), size));
  for (const bool assortment : {false, true}) {
    std::unique_ptr<UserSortOrderMap> order = ReadUserOrder(text, assortment);
    if (order) {
      int32_t position = -1;
      order->Lookup(text, position);
    }
  }
  XmlStack stacks;
  stacks.ReadStacks(text);
  for (int32_t n = 1; n <= stacks.CountStacks(); ++n)
    if (const KelvraStack* stack = stacks.GetRecord(n))
      if (stack->GetFramePeriod() <= 0)
        std::abort();
  int32_t position = 0, stack = 0;
  stacks.FindStackOfKey(text, position, stack);

  PercentDecode(text);
  XmlUnescape(text);
  if (XmlUnescape(XmlEscape(text)).UTF8String() != text.UTF8String())
    std::abort();
  if (PercentDecode(PercentEncode(text, GetPercentEscapeSet())).UTF8String() != text.UTF8String())
    std::abort();
  return 0;
}
