//===- fuzz/FsHiddenFile.cpp ----------------------------------------------===//
//
// Feeds any bytes to the ".hidden" reader: parsed directly, and written
// as a folder's ".hidden" file (in a private folder removed at exit) that
// is then read back through the kept lists.
//
//===----------------------------------------------------------------------===//
#include "core/fs/HiddenFileList.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

using namespace KelvraCore;

static char gFolder[] = "/tmp/kelvra-fuzz-hidden-XXXXXX";

static void SetUp() {
  if (::mkdtemp(gFolder) == nullptr)
    std::abort();
  std::atexit([] { std::filesystem::remove_all(gFolder); });
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::once_flag once;
  std::call_once(once, SetUp);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  auto names = ParseHiddenFile(bytes);
  for (const std::string& name : *names)
    if (name.empty() || name.find('\n') != std::string::npos)
      std::abort();
  {
    std::ofstream out(std::string(gFolder) + "/.hidden", std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  const std::size_t end = bytes.find('\n');
  const std::string first = bytes.substr(0, end);
  std::string lower = first;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  if (!first.empty() && names->count(lower) == 0)
    std::abort();
  // The file's list as kept (by its modification time and size) and as a
  // listing holds it agree.
  const bool listed = IsNameInHiddenFile(gFolder, first);
  HiddenListingScope scope(gFolder);
  if (IsNameInHiddenFile(gFolder, first) != listed)
    std::abort();
  return 0;
}
