//===- fuzz/LaunchParameters.cpp ------------------------------------------===//
//
// Fuzzes the tokeniser of launch parameters, which a launched program
// reads from its launcher: the tokens hold no separator and none is
// empty, their bytes appear in the text in order, and the specifier the
// setup takes from them is a specifier (lower case, under 256 bytes).
//
//===----------------------------------------------------------------------===//
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "messaging/core/KelvraTalkThread.h"
#include "messaging/core/PrivateData.h"

using NbObjects::SoString;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, std::strlen(text.c_str())); // as a message body reads
  NbObjects::SoVector<SoString> tokens;
  NbObjects::KelvraTalkUtils::splitTokens(text.c_str(), tokens);
  std::size_t from = 0;
  for (int i = 0; i < tokens.count; ++i) {
    const SoString& t = *tokens[i];
    if (t.length == 0 || std::strpbrk(t.data, " =;\"':"))
      std::abort();
    const std::size_t at = text.find(t.data, from);
    if (at == std::string::npos)
      std::abort();
    from = at + std::size_t(t.length);
  }
  while (SoString* t = tokens.removeAt(tokens.count - 1))
    delete t;
  const SoString own = NbObjects::applyLaunchParameters(SoString("kelvra-4.0"), SoString(text.c_str()));
  if (own.length >= 256)
    std::abort();
  for (int i = 0; i < own.length; ++i)
    if (own.data[i] >= 'A' && own.data[i] <= 'Z')
      std::abort();
  return 0;
}
