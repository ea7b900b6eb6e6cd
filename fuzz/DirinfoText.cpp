//===- fuzz/DirinfoText.cpp -----------------------------------------------===//
//
// Fuzzes the readers of a folder's dirinfo text, which comes from folders
// others can write: the manual order (in a plain folder and in an
// assortment), the stack sections, and the text helpers that decode
// attribute values. Escaping and percent encoding read back to the UTF-8
// text they started from.
//
//===----------------------------------------------------------------------===//
#include <cstdint>
#include <cstdlib>
#include <string>

#include "application/content/ItemKeys.h"
#include "application/content/XmlStack.h"
#include "application/content/XmlText.h"

using namespace KelvraUI;

namespace {
// Strict UTF-8: the round trips below hold for such texts; the framework's
// repair of other bytes may read them differently in another context.
bool IsValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size() || (n == 2 && c < 0xC2))
      return false;
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80)
        return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n;
  }
  return true;
}
} // namespace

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
  if (!IsValidUtf8(text.UTF8String()))
    return 0;
  if (XmlUnescape(XmlEscape(text)).UTF8String() != text.UTF8String())
    std::abort();
  if (PercentDecode(PercentEncode(text, GetPercentEscapeSet())).UTF8String() != text.UTF8String())
    std::abort();
  return 0;
}
