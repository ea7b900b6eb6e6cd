//===- fuzz/FolderCacheRead.cpp - Legacy folder cache files ---------------===//
//
// Feeds a pair of cache files to the folder cache: the first input byte
// picks a read-only or a writable cache, the next two the index file's
// length; the index file is that many following bytes and the data file
// the rest. The cache is loaded, and every live entry's images (one slot,
// all slots, encoded bytes) and metadata are read back. A writable cache
// also takes a new entry, so invalid files are replaced and old versions
// rewritten.
//
//===----------------------------------------------------------------------===//

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include <boost/shared_ptr.hpp>

#include "core/metadata/Metadata.h"
#include "core/foldercache/FolderCache.h"

namespace {

std::string Folder() {
  static std::string folder = [] {
    char pattern[] = "/tmp/kelvra-fuzz-cache-XXXXXX";
    const char* made = mkdtemp(pattern);
    static std::string kept = made ? made : "";
    std::atexit([] {
      std::error_code ignored;
      if (!kept.empty())
        std::filesystem::remove_all(kept, ignored);
    });
    return made ? kept : std::string("/tmp");
  }();
  return folder;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  const int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0)
    return;
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n <= 0)
      break;
    data += n;
    size -= size_t(n);
  }
  close(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace KelvraCore;
  if (size < 3)
    return 0;
  const bool writable = (data[0] & 1) != 0;
  const size_t indexLength = std::min<size_t>(size - 3, size_t(data[1]) << 8 | data[2]);
  const std::string folder = Folder();
  const std::string index = folder + "/.KelvraCache", dataFile = folder + "/.KelvraCacheT";
  WriteFile(index, data + 3, indexLength);
  WriteFile(dataFile, data + 3 + indexLength, size - 3 - indexLength);

  TFolderCacheRef cache =
      new TFolderCache(Tarvo::CString::FromUTF8(index), Tarvo::CString::FromUTF8(dataFile),
                       Tarvo::CString::FromUTF8(folder), !writable);
  cache->Load();
  const std::vector<TFolderCacheEntryRef> live = cache->LiveList();
  for (const TFolderCacheEntryRef& entry : live) {
    for (int32_t slot = 0; slot < 3; ++slot) {
      entry->GetImage(cache, slot);
      Tarvo::CMemoryBlock bytes;
      entry->ReadImageData(cache, slot, bytes);
    }
    Velmira::PixelsPtr images[3];
    entry->GetImages(cache, images);
    boost::shared_ptr<Metadata> metadata;
    int32_t state = 0;
    entry->GetMetadata(cache, metadata, state);
  }
  if (writable) {
    CacheElementData item(Tarvo::CString("fuzz"));
    cache->StoreEntry(item, true);
    cache->Optimize();
  }
  cache->Close();
  return 0;
}
