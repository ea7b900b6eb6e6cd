// FontText.cpp - fuzzes the arguments of "newFont": a font text alone, with
// a size, or with a style and a size (the input's first byte picks the form,
// the rest is split at tabs). Every input either makes a font with a style
// of 0 to 3 and a size of 0 or more, or fails with one of the errors a font
// may fail with; no font outlives its value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "wendlin/tests/TestToolkit.h"

namespace {

NbCore::Variant Text(const std::string& bytes) {
  return NbCore::Variant(NbCore::Encoder::get("UTF-8")->decode(bytes));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) {
    return 0;
  }
  static WendlinTest::Toolkit toolkit;
  static const bool defined = [] {
    toolkit.wendlin->defineApplicationFont(NbCore::String("dialog"), NbCore::String("Times-Bold:13"), nullptr);
    return true;
  }();
  (void)defined;
  const int form = data[0] % 3;
  std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  NbCore::Array arguments;
  for (int i = 0; i <= form; ++i) {
    const std::size_t tab = rest.find('\t');
    const std::string part = rest.substr(0, tab);
    rest = tab == std::string::npos ? std::string() : rest.substr(tab + 1);
    // Sizes and styles as numbers when they read as one.
    char* end = nullptr;
    const double number = std::strtod(part.c_str(), &end);
    if (i > 0 && !part.empty() && end && *end == 0) {
      arguments.append(NbCore::Variant(number));
    } else {
      arguments.append(Text(part));
    }
  }
  uint32_t id = 0;
  int32_t kind = 0;
  toolkit.wendlin->getIDForName(NbCore::String("newFont"), id, kind, 0);
  {
    NbCore::Variant font;
    const int32_t code = toolkit.wendlin->call(id, arguments, font, nullptr);
    if (code == 0) {
      auto* made = font.getLiveObject() ? static_cast<Wendlin::UIFont*>(font.getLiveObject()->getAs(Wendlin::kFontID))
                                        : nullptr;
      if (!made || made->getStyle() < 0 || made->getStyle() > 3 || !(made->getSize() >= 0)) {
        std::abort();
      }
      NbCore::String text;
      made->toString(text);
    } else if (code != 19 && code != 20 && code != 41 && code != 510 && code != 511) {
      std::abort();
    }
  }
  if (Wendlin::UIFont::liveCount() != 1) { // the dialog font
    std::abort();
  }
  return 0;
}
