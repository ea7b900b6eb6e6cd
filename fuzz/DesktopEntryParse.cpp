//===- fuzz/DesktopEntryParse.cpp -----------------------------------------===//
//
// Fuzzes the desktop-entry reader and the Exec line expansion: an accepted
// line always names a program.
//
//===----------------------------------------------------------------------===//
#include "platform/app/PlatDesktop.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16))
    return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  plat::app::DesktopEntry entry;
  plat::app::ParseDesktopEntry(text, "de_DE.UTF-8@euro", entry);
  const std::vector<std::string> docs = {"/tmp/a b/\"c\" $(d) %f.jpg", "/e\n\tf"};
  std::vector<std::string> argv;
  unsigned codes = 0;
  if (plat::app::ExpandExec(entry.exec, docs, entry, "/x.desktop", argv, &codes) &&
      (argv.empty() || argv.front().empty()))
    std::abort();
  // The whole text as an Exec line too.
  plat::app::ExpandExec(text, docs, entry, "/x.desktop", argv);
  return 0;
}
