// ReplayMain.cpp - runs a fuzz target's entry point over files and folders
// of kept inputs, outside libFuzzer, in a private folder of the process's own
// (tools/testing/PrivateTestFolder.h). Exits non-zero if a path cannot be read.
//
// The memory limits the fuzzing runs use (tools/dev.sh fuzz) hold here too:
// a single allocation above kMallocLimitMB ends the replay with a report
// naming the input, as libFuzzer's -malloc_limit_mb does, and so does a
// resident peak above kRssLimitMB after an input. A file of a few bytes
// that makes a parser ask for gigabytes is a finding even when the request
// fails or its memory is never touched. Without a sanitizer the limit is
// kept by this file's malloc, calloc, realloc and aligned allocations
// (FFmpeg's come through posix_memalign), in front of the C
// library's; under a sanitizer, whose allocator cannot be fronted so, by
// its max_allocation_size_mb option, which CTest sets, and the resident
// peak goes unchecked (the sanitizer's shadow and quarantine are its own).
#include <sys/resource.h>

#include <cerrno>
#include <cstddef>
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

namespace {

constexpr std::size_t kMallocLimitMB = 256;
constexpr long kRssLimitMB = 256;

/// The input being replayed, for the reports; null between inputs.
const char* volatile gInput = nullptr;

} // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KELVRA_REPLAY_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KELVRA_REPLAY_SANITIZED 1
#endif
#endif

#ifndef KELVRA_REPLAY_SANITIZED
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

/// Ends the replay when one block would pass the limit. Only calls that
/// allocate nothing are used: the report is made inside malloc.
void CheckAllocation(std::size_t size) {
  if (size <= kMallocLimitMB << 20)
    return;
  char line[512];
  const char* input = gInput;
  const int n = std::snprintf(line, sizeof line,
                              "replay: an allocation of %zu bytes exceeds the limit of %zu MB (input %s)\n",
                              size, kMallocLimitMB, input ? input : "(none)");
  if (n > 0)
    std::fwrite(line, 1, std::size_t(n) < sizeof line ? std::size_t(n) : sizeof line - 1, stderr);
  std::abort();
}

} // namespace

extern "C" void* malloc(std::size_t size) {
  CheckAllocation(size);
  return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) {
  if (size != 0 && count > SIZE_MAX / size)
    return nullptr;
  CheckAllocation(count * size);
  return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, std::size_t size) {
  CheckAllocation(size);
  return __libc_realloc(block, size);
}

extern "C" int posix_memalign(void** block, std::size_t alignment, std::size_t size) {
  if (alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment % sizeof(void*) != 0)
    return EINVAL;
  CheckAllocation(size);
  void* made = __libc_memalign(alignment, size);
  if (made == nullptr)
    return ENOMEM;
  *block = made;
  return 0;
}

extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size) {
  CheckAllocation(size);
  return __libc_memalign(alignment, size);
}

extern "C" void* memalign(std::size_t alignment, std::size_t size) {
  CheckAllocation(size);
  return __libc_memalign(alignment, size);
}
#endif

static bool RunFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", p.c_str());
    return false;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  gInput = p.c_str();
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  gInput = nullptr;
#ifndef KELVRA_REPLAY_SANITIZED
  // ru_maxrss is in kilobytes.
  struct rusage usage {};
  if (::getrusage(RUSAGE_SELF, &usage) == 0 && usage.ru_maxrss > kRssLimitMB * 1024) {
    std::fprintf(stderr, "replay: the resident peak of %ld MB exceeds the limit of %ld MB (input %s)\n",
                 usage.ru_maxrss / 1024, kRssLimitMB, p.c_str());
    return false;
  }
#endif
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
