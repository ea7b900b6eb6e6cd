//===- platform/res/PlatElf.cpp - One named section of an ELF64 file -------===//
#include "platform/res/PlatElf.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace plat::res {
namespace {

constexpr uint64_t kHeaderBytes = 64;
constexpr uint64_t kSectionHeaderBytes = 64;
/// No sane object has more sections than this; a larger count is damage.
constexpr uint64_t kMaxSections = 1u << 16;
constexpr uint32_t kShtNobits = 8;
constexpr uint16_t kShnXindex = 0xFFFF;

template <class T> T Get(const uint8_t* p, bool little) {
  T v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i)
    v |= T(p[little ? i : sizeof(T) - 1 - i]) << (8 * i);
  return v;
}

struct MemorySource {
  const uint8_t* bytes;
  uint64_t size;
  bool Read(uint64_t pos, uint64_t count, void* out) {
    if (pos > size || count > size - pos)
      return false;
    if (count)
      std::memcpy(out, bytes + pos, count);
    return true;
  }
};

struct FileSource {
  int fd;
  uint64_t size;
  int error = 0;
  bool Read(uint64_t pos, uint64_t count, void* out) {
    if (pos > size || count > size - pos)
      return false;
    auto* p = static_cast<uint8_t*>(out);
    while (count > 0) {
      const ssize_t n = ::pread(fd, p, count, static_cast<off_t>(pos));
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0) {
        error = n < 0 ? errno : EIO;
        return false;
      }
      p += n;
      pos += static_cast<uint64_t>(n);
      count -= static_cast<uint64_t>(n);
    }
    return true;
  }
};

struct Section {
  uint32_t name;
  uint32_t type;
  uint64_t offset;
  uint64_t size;
  uint32_t link;
};

template <class Source> bool ReadSection(Source& src, uint64_t at, bool little, Section& s) {
  uint8_t h[kSectionHeaderBytes];
  if (!src.Read(at, sizeof h, h))
    return false;
  s.name = Get<uint32_t>(h, little);
  s.type = Get<uint32_t>(h + 4, little);
  s.offset = Get<uint64_t>(h + 24, little);
  s.size = Get<uint64_t>(h + 32, little);
  s.link = Get<uint32_t>(h + 40, little);
  return true;
}

template <class Source> int Find(Source& src, const char* name, std::string& out) {
  out.clear();
  uint8_t h[kHeaderBytes];
  if (!src.Read(0, sizeof h, h))
    return kElfDamaged;
  if (std::memcmp(h, "\x7F" "ELF", 4) != 0 || h[4] != 2 /* 64-bit */ || (h[5] != 1 && h[5] != 2))
    return kElfDamaged;
  const bool little = h[5] == 1;
  const uint64_t shoff = Get<uint64_t>(h + 40, little);
  const uint16_t shentsize = Get<uint16_t>(h + 58, little);
  uint64_t shnum = Get<uint16_t>(h + 60, little);
  uint64_t shstrndx = Get<uint16_t>(h + 62, little);
  if (shoff == 0)
    return kElfNoSection;
  if (shentsize < kSectionHeaderBytes)
    return kElfDamaged;
  if (shnum == 0 || shstrndx == kShnXindex) {
    Section first;
    if (!ReadSection(src, shoff, little, first))
      return kElfDamaged;
    if (shnum == 0)
      shnum = first.size;
    if (shstrndx == kShnXindex)
      shstrndx = first.link;
  }
  if (shnum == 0 || shnum > kMaxSections || shstrndx >= shnum)
    return kElfDamaged;
  if (shoff > src.size || shnum * shentsize > src.size - shoff)
    return kElfDamaged;

  Section strtab;
  if (!ReadSection(src, shoff + shstrndx * shentsize, little, strtab) || strtab.type == kShtNobits)
    return kElfDamaged;
  if (strtab.offset > src.size || strtab.size > src.size - strtab.offset ||
      strtab.size > kMaxSectionBytes)
    return kElfDamaged;
  std::vector<char> names(static_cast<std::size_t>(strtab.size));
  if (!src.Read(strtab.offset, strtab.size, names.data()))
    return kElfDamaged;

  const std::size_t wanted = std::strlen(name);
  for (uint64_t i = 0; i < shnum; ++i) {
    Section s;
    if (!ReadSection(src, shoff + i * shentsize, little, s))
      return kElfDamaged;
    if (s.name >= names.size() || names.size() - s.name < wanted + 1)
      continue;
    if (std::memcmp(&names[s.name], name, wanted + 1) != 0)
      continue;
    if (s.type == kShtNobits || s.size > kMaxSectionBytes || s.offset > src.size ||
        s.size > src.size - s.offset)
      return kElfDamaged;
    out.resize(static_cast<std::size_t>(s.size));
    if (!src.Read(s.offset, s.size, out.data())) {
      out.clear();
      return kElfDamaged;
    }
    return kElfFound;
  }
  return kElfNoSection;
}

} // namespace

int FindElfSection(const void* image, std::size_t size, const char* name, std::string& out) {
  out.clear();
  if (name == nullptr || (image == nullptr && size != 0))
    return kElfDamaged;
  MemorySource src{static_cast<const uint8_t*>(image), size};
  try {
    return Find(src, name, out);
  } catch (...) {
    out.clear();
    return kElfDamaged; // no memory for the name table
  }
}

int ReadElfSection(const std::string& path, const char* name, std::string& out) {
  out.clear();
  if (name == nullptr)
    return kElfDamaged;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return errno > 1 ? errno : EIO;
  struct stat st;
  int result;
  if (::fstat(fd, &st) != 0) {
    result = errno > 1 ? errno : EIO;
  } else if (!S_ISREG(st.st_mode)) {
    result = kElfDamaged;
  } else {
    FileSource src{fd, static_cast<uint64_t>(st.st_size)};
    try {
      result = Find(src, name, out);
    } catch (...) {
      out.clear();
      result = kElfDamaged;
    }
    if (result == kElfDamaged && src.error > 1)
      result = src.error;
  }
  ::close(fd);
  return result;
}

} // namespace plat::res
