//===- framework/files/ResourceFork.cpp - Reading one resource from a fork ===//
#include "framework/files/ResourceFork.h"

#include <cstring>
#include <vector>

namespace {

namespace fs = plat::fs;

/// The largest resource this reader hands out; the classic format cannot
/// address more than 16 MB of data, so anything larger is damage.
constexpr uint64_t kMaxResourceBytes = 16u << 20;

// Big-endian, as the fork stores its numbers. The bytes are widened before the shift, so a top
// byte of 0x80 or more does not run into a sign bit. The caller must already hold 4 bytes at p.
uint32_t Get32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

/// Reads exactly count bytes at a position within a source of a known
/// size; false for anything that would pass its end.
template <class Source>
bool ReadExactly(Source& source, uint64_t position, uint64_t count, void* out) {
  // Comparing count with the bytes left avoids the overflow that position + count could cause, and
  // the first test keeps the subtraction from wrapping. With size 100, position 90 and count 20,
  // 20 > 10 is refused.
  if (position > source.size || count > source.size - position)
    return false;
  return count == 0 || source.Read(position, count, out);
}

/// The data offset and length of the resource; false when there is none.
template <class Source>
bool ResourceForkLocate(Source& source, uint32_t type, int16_t id, uint64_t& dataPos, uint32_t& length) {
  uint8_t header[8];
  if (!ReadExactly(source, 0, 8, header))
    return false;
  const uint64_t dataSection = Get32(header);
  const uint64_t map = Get32(header + 4);

  const uint64_t typeList = map + 28;
  uint8_t countBytes[2];
  if (!ReadExactly(source, typeList, 2, countBytes))
    return false;
  // Stored as the count minus one, like refCount below: 0 means one type. A stored 0xFFFF becomes
  // 65536 types or 524288 bytes, so the size is tested before the buffer is made, and no more is
  // allocated than the source could fill.
  const uint64_t typeCount = uint64_t(Get16(countBytes)) + 1;
  std::vector<uint8_t> types;
  const uint64_t typeBytes = typeCount * 8;
  if (typeList + 2 > source.size || typeBytes > source.size - (typeList + 2))
    return false;
  types.resize(static_cast<std::size_t>(typeBytes));
  if (!ReadExactly(source, typeList + 2, typeBytes, types.data()))
    return false;

  const uint8_t* entry = nullptr;
  for (uint64_t i = 0; i < typeCount; ++i)
    if (Get32(&types[i * 8]) == type) {
      entry = &types[i * 8];
      break;
    }
  if (entry == nullptr)
    return false;
  const uint64_t refCount = uint64_t(Get16(entry + 4)) + 1;
  // This offset counts from the type list, not from the start of the map.
  const uint64_t refList = typeList + Get16(entry + 6);
  const uint64_t refBytes = refCount * 12;
  if (refList > source.size || refBytes > source.size - refList)
    return false;
  std::vector<uint8_t> refs(static_cast<std::size_t>(refBytes));
  if (!ReadExactly(source, refList, refBytes, refs.data()))
    return false;

  for (uint64_t i = 0; i < refCount; ++i) {
    const uint8_t* ref = &refs[i * 12];
    if (static_cast<int16_t>(Get16(ref)) != id)
      continue;
    // The top byte of this word is not part of the offset and is masked off: 0x20000100 with a
    // data section at 0x100 gives 0x200.
    dataPos = dataSection + (Get32(ref + 4) & 0x00FFFFFF);
    uint8_t lengthBytes[4];
    if (!ReadExactly(source, dataPos, 4, lengthBytes))
      return false;
    length = Get32(lengthBytes);
    dataPos += 4;
    // The read above proved that the 4 length bytes lie within the source, so the subtraction
    // cannot wrap. A damaged entry ends the search; later references are not tried.
    return length <= kMaxResourceBytes && length <= source.size - dataPos;
  }
  return false;
}

// Borrows an open fork and does not close it. A short read counts as a failure.
struct ForkSource {
  int16_t fork;
  uint64_t size;
  bool Read(uint64_t position, uint64_t count, void* out) {
    uint64_t actual = 0;
    return fs::ReadFork(fork, fs::kFSFromStart, static_cast<int64_t>(position), count, out,
                        &actual) == 0 &&
           actual == count;
  }
};

// Read copies without a bounds test, so it must be reached through ReadExactly.
struct MemorySource {
  const uint8_t* bytes;
  uint64_t size;
  bool Read(uint64_t position, uint64_t count, void* out) {
    std::memcpy(out, bytes + position, static_cast<std::size_t>(count));
    return true;
  }
};

} // namespace

// The fork stays open for the caller, who also takes over the returned handle. Null stands for a
// missing resource and for a failure alike.
extern "C" plat::Handle Read1Resource(int16_t fork, uint32_t type, int16_t id) {
  if (fork == -1)
    return nullptr;
  try {
    ForkSource source{fork, 0};
    if (fs::GetForkSize(fork, source.size) != 0)
      return nullptr;
    uint64_t dataPos = 0;
    uint32_t length = 0;
    if (!ResourceForkLocate(source, type, id, dataPos, length))
      return nullptr;
    plat::Handle h = plat::NewHandle(length);
    if (h == nullptr)
      return nullptr;
    if (length != 0 && !ReadExactly(source, dataPos, length, *h)) {
      plat::DisposeHandle(h);
      return nullptr;
    }
    return h;
  } catch (...) {
    return nullptr; // no memory for the tables
  }
}

extern "C" plat::Handle ReadResource(const fs::Ref* file, uint32_t type, int16_t id) {
  if (file == nullptr)
    return nullptr;
  int16_t fork = -1;
  if (fs::OpenFork(*file, true, fs::kRdPerm, fork) != 0)
    return nullptr;
  // Read1Resource catches its own exceptions, so the close below is reached whatever happens in
  // it.
  plat::Handle h = Read1Resource(fork, type, id);
  fs::CloseFork(fork);
  return h;
}

namespace Tarvo {

bool FindResourceInFork(const void* fork, std::size_t size, uint32_t type, int16_t id,
                        std::string& out) {
  out.clear();
  // A null fork of size 0 is let through: the header read then fails on the size alone, before a
  // byte is touched.
  if (fork == nullptr && size != 0)
    return false;
  MemorySource source{static_cast<const uint8_t*>(fork), size};
  uint64_t dataPos = 0;
  uint32_t length = 0;
  if (!ResourceForkLocate(source, type, id, dataPos, length))
    return false;
  out.assign(static_cast<const char*>(fork) + dataPos, length);
  return true;
}

} // namespace Tarvo
