// ImageEditorHandOver.cpp - fuzzes the image editor's hand-over script: the
// input, split at NUL bytes, gives file paths and (when its first byte is
// odd) one settings packet per path; inputs that are not UTF-8 are passed
// over. The script is run in a script engine with a fake editor, which must
// be asked to open exactly those paths with exactly those settings. A
// script that does not run, a wrong path or packet, a crash or a sanitizer
// report is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "application/dialogs/ImageEditorHandOver.h"
#include "application/dialogs/tests/HandOverCheck.h"

namespace {

bool IsUTF8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
    if (n == 9 || i + n >= text.size())
      return false;
    unsigned long code = n == 0 ? c : c & (0x3F >> n);
    for (size_t k = 1; k <= n; ++k) {
      const unsigned char d = static_cast<unsigned char>(text[i + k]);
      if ((d >> 6) != 2)
        return false;
      code = (code << 6) | (d & 0x3F);
    }
    if ((n == 1 && code < 0x80) || (n == 2 && code < 0x800) || (n == 3 && code < 0x10000) ||
        code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096)
    return 0;
  const bool withSettings = (data[0] & 1) != 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (!IsUTF8(input))
    return 0;
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t at = input.find('\0'); ; at = input.find('\0', start)) {
    fields.push_back(input.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos)
      break;
    start = at + 1;
  }
  std::vector<std::string> paths, settings;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (withSettings && i % 2 == 1)
      settings.push_back(fields[i]);
    else
      paths.push_back(fields[i]);
  }
  settings.resize(withSettings ? paths.size() : 0);
  const std::string script = KelvraUI::BuildImageEditorScript(paths, withSettings ? &settings : nullptr);
  std::string expected;
  for (size_t i = 0; i < paths.size(); ++i)
    expected += KelvraUI::testing::OpenedLine(paths[i], withSettings ? &settings[i] : nullptr);
  if (KelvraUI::testing::RunHandOver(script) != expected)
    std::abort();
  return 0;
}
