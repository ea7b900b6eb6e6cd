// ScriptPreprocess.cpp - fuzzes the script preprocessor and its line map.
// The input is split at "\n--\n" into texts: the first is the script, the
// others are the include files "/f/0.jsx", "/f/1.jsx", ... (found in "/f"
// through the include path). Every line of the result must map to a line
// of a file that exists, and a failure must name one; a crash, a sanitizer
// report or a hang is a finding. Seeds are in fuzz/seeds/fuzz-script-preprocess.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "scriptruntime/engine/ScriptPreprocessor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> texts;
  std::size_t at = 0;
  while (texts.size() < 16) {
    const std::size_t cut = input.find("\n--\n", at);
    texts.emplace_back(input.substr(at, cut == std::string_view::npos ? std::string_view::npos : cut - at));
    if (cut == std::string_view::npos) {
      break;
    }
    at = cut + 4;
  }
  std::map<std::string, NbCore::String> files;
  std::map<std::string, int32_t> lineCounts;
  const NbCore::Encoder& utf8 = *NbCore::Encoder::get("UTF-8");
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string name = i == 0 ? "/f/main.jsx" : "/f/" + std::to_string(i - 1) + ".jsx";
    const NbCore::String text = utf8.decode(texts[i]);
    int32_t lines = 1;
    for (char16_t c : text.units()) {
      lines += c == u'\n';
    }
    files[name] = text;
    lineCounts[name] = lines;
  }
  RiReravi::ScriptPreprocessor preprocessor(
      [&](const NbCore::String& path, NbCore::String& text, NbCore::String&) {
        auto it = files.find(path.encode());
        if (it == files.end()) {
          return false;
        }
        text = it->second;
        return true;
      },
      [&](const NbCore::String& path) { return files.count(path.encode()) != 0; });
  preprocessor.setIncludePath({NbCore::String("/f")});
  NbCore::String out;
  RiReravi::LineMap map;
  NbCore::Error error;
  if (!preprocessor.process(files["/f/main.jsx"], NbCore::String("/f/main.jsx"), out, map, error)) {
    if (!lineCounts.count(error.getSource().encode()) || error.getLine() < 0 ||
        error.getLine() >= lineCounts[error.getSource().encode()]) {
      std::abort();
    }
    return 0;
  }
  int32_t lines = 0;
  for (char16_t c : out.units()) {
    lines += c == u'\n';
  }
  for (int32_t line = 0; line < lines; ++line) {
    const RiReravi::LineMap::Origin origin = map.lookup(line);
    auto it = lineCounts.find(origin.file.encode());
    if (it == lineCounts.end() || origin.line < 0 || origin.line >= it->second) {
      std::abort();
    }
  }
  return 0;
}
