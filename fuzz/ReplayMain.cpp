// ReplayMain.cpp - runs a fuzz target's entry point over files and folders
// of kept inputs, outside libFuzzer, in a private folder of the process's own
// (tools/testing/PrivateTestFolder.h). Exits non-zero if a path cannot be read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "PrivateTestFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

static bool RunFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", p.c_str());
    return false;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  return true;
}

// Entered before the targets' static initializers run (see
// tools/testing/TestMain.cpp).
__attribute__((constructor(101))) static void EnterFolder() {
  if (kelvra_testing::EnterPrivateTestFolder().empty())
    std::_Exit(1);
}

int main(int argc, char** argv) {
  int count = 0;
  bool ok = true;
  for (int i = 1; i < argc; ++i) {
    fs::path p(argv[i]);
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
      for (const auto& e : fs::recursive_directory_iterator(p)) {
        if (e.is_regular_file() && e.path().filename().string()[0] != '.') {
          ok = RunFile(e.path()) && ok;
          ++count;
        }
      }
    } else if (fs::exists(p, ec)) {
      ok = RunFile(p) && ok;
      ++count;
    }
  }
  // The empty input is always worth one run; like libFuzzer, it comes with a
  // valid pointer, so targets may hand it to calls that refuse null.
  static const uint8_t kNoBytes[1] = {0};
  LLVMFuzzerTestOneInput(kNoBytes, 0);
  std::printf("replayed %d inputs\n", count);
  return ok ? 0 : 1;
}
