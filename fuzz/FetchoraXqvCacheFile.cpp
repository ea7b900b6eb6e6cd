// FetchoraXqvCacheFile.cpp - feeds the object cache's file reader files built from any bytes.
//
// An extent is 262160 bytes, more than a fuzzer writes by itself, so the
// input describes a file instead: a 16-byte file header, the file's size
// (32 bits, at most 8 MiB) and then patches (32-bit offset, 16-bit length,
// bytes) laid over zeros. Whatever the reader accepts must be consistent.
#include "fetchora/engine/xqvcache/XqvCacheFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace XqvCacheFile;

namespace {

constexpr uint32_t kMaxVirtualSize = 8u << 20;

struct Patch {
  uint32_t offset;
  std::vector<uint8_t> bytes;
};

void Check(bool ok) {
  if (!ok)
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 20)
    return 0;
  const uint32_t fileSize = std::min<uint32_t>(Get32(data + 16), kMaxVirtualSize);
  std::vector<Patch> patches;
  patches.push_back({0, std::vector<uint8_t>(data, data + 16)});
  for (size_t p = 20; p + 6 <= size;) {
    const uint32_t offset = Get32(data + p);
    const size_t length = std::min<size_t>(Get16(data + p + 4), size - p - 6);
    patches.push_back({offset % (fileSize + 1), std::vector<uint8_t>(data + p + 6, data + p + 6 + length)});
    p += 6 + length;
  }

  int reads = 0;
  const Reader reader = [&](int64_t offset, int length, unsigned char* out) {
    ++reads;
    Check(offset >= 0 && length >= 0 && offset + length <= int64_t(fileSize));
    std::memset(out, 0, size_t(length));
    for (const Patch& patch : patches) {
      const int64_t begin = std::max<int64_t>(offset, patch.offset);
      const int64_t end = std::min<int64_t>(offset + length, int64_t(patch.offset) + int64_t(patch.bytes.size()));
      if (end > begin)
        std::memcpy(out + (begin - offset), patch.bytes.data() + (begin - patch.offset), size_t(end - begin));
    }
    return true;
  };

  Contents contents;
  if (!Read(fileSize, reader, contents, nullptr))
    return 0;

  // Everything the reader accepted lies inside the file and apart.
  Check(contents.endOfFile == fileSize);
  std::vector<std::pair<int64_t, int64_t>> ranges;
  for (const auto& e : contents.extents) {
    Check(e.offset >= kFileHeaderSize && int64_t(e.offset) + kExtentSize <= fileSize);
    Check(e.firstEntry == uint32_t(e.offset + kExtentHeaderSize));
    ranges.emplace_back(e.offset, int64_t(e.offset) + kExtentSize);
  }
  for (const auto& [offset, header] : contents.entries) {
    Check(header.dataLength <= header.allocated);
    Check(header.dataOffset >= uint32_t(kFileHeaderSize) && int64_t(header.dataOffset) + header.allocated <= fileSize);
    if (header.allocated > 0)
      ranges.emplace_back(header.dataOffset, int64_t(header.dataOffset) + header.allocated);
    unsigned char slot[kEntryHeaderSize];
    header.encode(slot);
    EntryHeader again;
    Check(again.decode(slot) && again.key == header.key && again.secondary == header.secondary);
    Check(offset >= kFileHeaderSize && int64_t(offset) + kEntryHeaderSize <= fileSize);
  }
  for (const auto& [offset, length] : contents.freeSpace) {
    Check(length > 0 && offset >= kFileHeaderSize && int64_t(offset) + length <= fileSize);
    ranges.emplace_back(offset, int64_t(offset) + length);
  }
  std::sort(ranges.begin(), ranges.end());
  for (size_t i = 1; i < ranges.size(); ++i)
    Check(ranges[i].first >= ranges[i - 1].second);
  for (int slot : contents.freeHeaders)
    Check(slot >= kFileHeaderSize && int64_t(slot) + kEntryHeaderSize <= fileSize);
  return 0;
}
