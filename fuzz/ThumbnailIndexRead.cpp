//===- fuzz/ThumbnailIndexRead.cpp - The central "index.dat" --------------===//
//
// Puts the input in place as the central thumbnail folder's "index.dat"
// (below a private $XDG_CACHE_HOME), loads it and saves it again.
//
//===----------------------------------------------------------------------===//

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/foldercache/ThumbnailCacheIndex.h"

// Each input overwrites the index file, then one index object, created on the first call and kept
// for the whole process, loads and saves it. No result is checked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace KelvraCore;
  static TThumbnailCacheIndex* index = [] {
    char pattern[] = "/tmp/kelvra-fuzz-index-XXXXXX";
    if (const char* made = mkdtemp(pattern)) {
      // The exit handler captures nothing, so the path needs static storage. Being constructed
      // before atexit registers the handler, it is destroyed only after the handler has run.
      static std::string kept = made;
      setenv("XDG_CACHE_HOME", made, 1);
      std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(kept, ignored);
      });
    }
    return TThumbnailCacheIndex::Get();
  }();
  Tarvo::CString path;
  if (index->GetFileSpec(Tarvo::CString("index.dat"), path) != 0)
    return 0;
  const std::string file = path.UTF8String();
  // O_TRUNC drops whatever the file held before, so a shorter input is not followed by old bytes.
  const int fd = open(file.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0)
    return 0;
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0)
      break;
    done += size_t(n);
  }
  close(fd);
  index->Load();
  index->Save();
  return 0;
}
