//===- platform/res/PlatRes.cpp - A chain of open resource images ----------===//
#include "platform/res/PlatRes.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace plat::res {
namespace {

constexpr uint64_t kTypeListFromMap = 28;
constexpr uint32_t kMaxResourceBytes = 16u << 20;

// Each byte is widened to uint32_t before it is shifted, because a plain int shifted left by 24
// would overflow for a first byte of 0x80 or more.
uint32_t Get32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
void Put32(std::string& s, std::size_t at, uint32_t v) {
  s[at] = char(v >> 24);
  s[at + 1] = char(v >> 16);
  s[at + 2] = char(v >> 8);
  s[at + 3] = char(v);
}
void Put16(std::string& s, std::size_t at, uint16_t v) {
  s[at] = char(v >> 8);
  s[at + 1] = char(v);
}

// entries holds offsets into bytes, not pointers, so an Image can be moved when the vector grows
// or closes a gap and its list still fits.
struct Image {
  int16_t refNum;
  std::string key;
  std::string bytes;
  std::vector<ResourceEntry> entries;
};

// Find and NewRefNum do not take the lock themselves: their callers already hold it, and a
// std::mutex must not be locked twice by one thread.
struct Chain {
  std::mutex lock;
  std::vector<Image> images; // bottom first; the last is the top
  int16_t current = -1;
  int16_t nextRefNum = 2;
  int16_t error = 0;
  bool load = true;

  Image* Find(int16_t refNum) {
    for (auto& image : images)
      if (image.refNum == refNum)
        return &image;
    return nullptr;
  }
  // Hands out 2 to 0x7FFF in turn, starts again at 2, and skips numbers an open image still holds.
  // -1 is never given out, so it can stand for "none".
  int16_t NewRefNum() {
    for (;;) {
      const int16_t n = nextRefNum;
      nextRefNum = nextRefNum >= 0x7FFF ? 2 : int16_t(nextRefNum + 1);
      if (Find(n) == nullptr)
        return n;
    }
  }
};

// The chain is made on the first call and never deleted, so no destructor runs at exit and a late
// call from another static's destructor still finds it.
Chain& TheChain() {
  static Chain* chain = new Chain; // lives for the process
  return *chain;
}

} // namespace

int16_t ParseResourceMap(const void* image, std::size_t size, std::vector<ResourceEntry>& out) {
  out.clear();
  if (size == 0)
    return 0;
  if (image == nullptr || size > kMaxImageBytes || size < 16)
    return kMapReadErr;
  const auto* b = static_cast<const uint8_t*>(image);
  // The 32-bit fields are kept in 64-bit variables so that the sums below cannot wrap round and
  // slip past the comparisons with size.
  const uint64_t dataSection = Get32(b);
  const uint64_t map = Get32(b + 4);
  if (dataSection > size || map > size)
    return kMapReadErr;
  const uint64_t typeList = map + kTypeListFromMap;
  if (typeList + 2 > size)
    return kMapReadErr;
  const uint16_t typesMinusOne = Get16(b + typeList);
  // The stored count is one less than the real one: 0 means one type, 2 means three, and 0xFFFF is
  // taken as none instead of 65536.
  const uint64_t typeCount = typesMinusOne == 0xFFFF ? 0 : uint64_t(typesMinusOne) + 1;
  if (typeCount * 8 > size - (typeList + 2))
    return kMapReadErr;
  try {
    for (uint64_t t = 0; t < typeCount; ++t) {
      const uint8_t* entry = b + typeList + 2 + t * 8;
      const uint32_t type = Get32(entry);
      const uint64_t refCount = uint64_t(Get16(entry + 4)) + 1;
      const uint64_t refList = typeList + Get16(entry + 6);
      if (refList > size || refCount * 12 > size - refList)
        return out.clear(), kMapReadErr;
      for (uint64_t r = 0; r < refCount; ++r) {
        const uint8_t* ref = b + refList + r * 12;
        // The mask drops the attributes byte, which shares this four-byte word with the 24-bit
        // data offset.
        const uint64_t at = dataSection + (Get32(ref + 4) & 0x00FFFFFF);
        if (at > size || size - at < 4)
          return out.clear(), kMapReadErr;
        const uint32_t length = Get32(b + at);
        // The check above has shown that size - at is at least 4, so this subtraction cannot go
        // below zero.
        if (length > kMaxResourceBytes || length > size - at - 4)
          return out.clear(), kMapReadErr;
        out.push_back({type, static_cast<int16_t>(Get16(ref)), static_cast<uint32_t>(at + 4), length});
      }
    }
  } catch (...) {
    // push_back can run out of memory; the half-filled list is dropped so that a caller never sees
    // part of a map.
    out.clear();
    return -108;
  }
  return 0;
}

// Data is laid down in input order, but references are grouped by type, types in order of first
// appearance. Resources A1, B1, A2 are thus listed by ParseResourceMap as A1, A2, B1, each
// pointing back at its data through offsets.
std::string BuildResourceImage(const std::vector<NewResource>& resources) {
  std::vector<uint32_t> types;
  for (const auto& r : resources)
    if (std::find(types.begin(), types.end(), r.type) == types.end())
      types.push_back(r.type);
  std::string data;
  std::vector<uint32_t> offsets;
  for (const auto& r : resources) {
    offsets.push_back(static_cast<uint32_t>(data.size()));
    std::string len(4, '\0');
    Put32(len, 0, static_cast<uint32_t>(r.data.size()));
    data += len;
    data += r.data;
  }
  // Map: 28 bytes of header, type list, then the reference lists.
  const std::size_t typeListBytes = 2 + types.size() * 8;
  std::string map(28 + typeListBytes + resources.size() * 12, '\0');
  Put16(map, 24, 28);
  Put16(map, 26, static_cast<uint16_t>(map.size()));
  Put16(map, 28, types.empty() ? 0xFFFF : static_cast<uint16_t>(types.size() - 1));
  // With three resources of two types, two of them of the first type, the type list takes 18 bytes
  // and the references start at 46. The first list is stored as 46 - 28 = 18, the second as 70 -
  // 28 = 42.
  std::size_t refAt = 28 + typeListBytes;
  for (std::size_t t = 0; t < types.size(); ++t) {
    const std::size_t entry = 30 + t * 8;
    uint16_t count = 0;
    const std::size_t first = refAt;
    for (std::size_t i = 0; i < resources.size(); ++i) {
      if (resources[i].type != types[t])
        continue;
      Put16(map, refAt, static_cast<uint16_t>(resources[i].id));
      Put16(map, refAt + 2, 0xFFFF);
      Put32(map, refAt + 4, offsets[i] & 0x00FFFFFF);
      refAt += 12;
      ++count;
    }
    Put32(map, entry, types[t]);
    Put16(map, entry + 4, static_cast<uint16_t>(count - 1));
    Put16(map, entry + 6, static_cast<uint16_t>(first - 28));
  }
  std::string image(16, '\0');
  Put32(image, 0, 16);
  Put32(image, 4, static_cast<uint32_t>(16 + data.size()));
  Put32(image, 8, static_cast<uint32_t>(data.size()));
  Put32(image, 12, static_cast<uint32_t>(map.size()));
  // The map begins with a copy of the image header. It is at least 30 bytes long, even without
  // resources, so the 16 bytes fit.
  std::memcpy(map.data(), image.data(), 16);
  return image + data + map;
}

int16_t OpenResImage(const std::string& key, std::string bytes, int16_t& refNum) {
  refNum = -1;
  std::vector<ResourceEntry> entries;
  // The parse works on this call's own copy of the bytes, so it runs before the lock is taken and
  // a large image does not hold up other threads.
  int16_t err = ParseResourceMap(bytes.data(), bytes.size(), entries);
  Chain& c = TheChain();
  std::lock_guard<std::mutex> hold(c.lock);
  if (err == 0) {
    try {
      const int16_t n = c.NewRefNum();
      c.images.push_back(Image{n, key, std::move(bytes), std::move(entries)});
      // Set only after push_back has succeeded: if that throws, the old current image stays
      // current and refNum stays -1.
      c.current = n;
      refNum = n;
    } catch (...) {
      err = -108;
    }
  }
  c.error = err;
  return err;
}

int16_t FindOpenResImage(const std::string& key) {
  Chain& c = TheChain();
  std::lock_guard<std::mutex> hold(c.lock);
  // Searches from the top, so of several images opened under one key the latest is found. ResError
  // is left alone.
  for (auto it = c.images.rbegin(); it != c.images.rend(); ++it)
    if (it->key == key)
      return it->refNum;
  return -1;
}

void CloseResFile(int16_t refNum) {
  Chain& c = TheChain();
  std::lock_guard<std::mutex> hold(c.lock);
  auto it = std::find_if(c.images.begin(), c.images.end(),
                         [&](const Image& i) { return i.refNum == refNum; });
  if (it == c.images.end()) {
    c.error = kResFNotFound;
    return;
  }
  const bool wasCurrent = c.current == refNum;
  // The position is kept as an index because erase invalidates the iterator. With images 2, 3, 4
  // open, closing a current 4 makes 3 current; closing a current 2, which has nothing below it,
  // makes the top image 4 current.
  const auto below = it - c.images.begin();
  c.images.erase(it);
  if (wasCurrent)
    c.current = below > 0 ? c.images[static_cast<std::size_t>(below - 1)].refNum
                          : (c.images.empty() ? -1 : c.images.back().refNum);
  c.error = 0;
}

void UseResFile(int16_t refNum) {
  Chain& c = TheChain();
  std::lock_guard<std::mutex> hold(c.lock);
  if (c.Find(refNum) == nullptr) {
    c.error = kResFNotFound;
    return;
  }
  c.current = refNum;
  c.error = 0;
}

int16_t CurResFile() {
  Chain& c = TheChain();
  std::lock_guard<std::mutex> hold(c.lock);
  // Asking for the current image also resets the error, so a caller who wants the result of an
  // earlier call must read ResError first.
  c.error = 0;
  return c.current;
}

int16_t GetTopResourceFile(int16_t& refNum) {
  Chain& c = TheChain();
  std::lock_guard<std::mutex> hold(c.lock);
  refNum = c.images.empty() ? -1 : c.images.back().refNum;
  c.error = c.images.empty() ? kResFNotFound : 0;
  return c.error;
}

int16_t ResError() {
  Chain& c = TheChain();
  std::lock_guard<std::mutex> hold(c.lock);
  return c.error;
}

void SetResLoad(bool load) {
  Chain& c = TheChain();
  std::lock_guard<std::mutex> hold(c.lock);
  c.load = load;
}

bool GetResLoad() {
  Chain& c = TheChain();
  std::lock_guard<std::mutex> hold(c.lock);
  return c.load;
}

int16_t Count1Resources(uint32_t type) {
  Chain& c = TheChain();
  std::lock_guard<std::mutex> hold(c.lock);
  Image* image = c.Find(c.current);
  if (image == nullptr) {
    c.error = kResFNotFound;
    return 0;
  }
  c.error = 0;
  const auto n = std::count_if(image->entries.begin(), image->entries.end(),
                               [&](const ResourceEntry& e) { return e.type == type; });
  return static_cast<int16_t>(std::min<long>(n, 0x7FFF));
}

plat::Handle Get1IndResource(uint32_t type, int16_t index) {
  Chain& c = TheChain();
  std::lock_guard<std::mutex> hold(c.lock);
  Image* image = c.Find(c.current);
  if (image == nullptr) {
    c.error = kResFNotFound;
    return nullptr;
  }
  int16_t seen = 0;
  for (const auto& e : image->entries) {
    // The type test comes first and short-circuits, so seen counts matching entries alone: in A,
    // B, A the second A has index 2.
    if (e.type != type || ++seen != index)
      continue;
    // With loading off the resource is still looked up and a missing one still reported; only the
    // size of the handle changes.
    const std::size_t length = c.load ? e.length : 0;
    // The handle gets its own copy of the data, so it stays usable after the image is closed.
    plat::Handle h = plat::NewHandle(length);
    if (h == nullptr) {
      c.error = -108;
      return nullptr;
    }
    if (length)
      std::memcpy(*h, image->bytes.data() + e.offset, length);
    c.error = 0;
    return h;
  }
  c.error = kResNotFound;
  return nullptr;
}

void ReleaseResource(plat::Handle resource) { plat::DisposeHandle(resource); }

} // namespace plat::res
