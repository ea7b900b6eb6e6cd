//===- platform/res/PlatElf.h - One named section of an ELF64 file ---------===//
//
// Reads the bytes of one named section from a 64-bit ELF file (shared
// object or executable) by parsing its header, section headers and section
// name table, without mapping or running any of its code. This is how the
// resources of a plug-in or of the program are found: they are kept as a
// section of the binary in place of a resource fork.
//
// Every offset, count and length is checked against the file's size before
// it is used. Sections larger than kMaxSectionBytes, sections without file
// bytes (SHT_NOBITS), names that run off the name table and damaged headers
// all answer an error; nothing throws.
//
// Answers: 0 with the bytes; 1 when the file is a sound ELF64 file without
// that section; -1 for a file that is not a sound ELF64 file or is too
// large a section; an errno value (positive, > 1) when the file cannot be
// read.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_RES_PLATELF_H
#define PLATFORM_RES_PLATELF_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat::res {

constexpr uint64_t kMaxSectionBytes = 16u << 20;

enum ElfResult : int {
  kElfFound = 0,
  kElfNoSection = 1,
  kElfDamaged = -1,
};

/// The section's bytes in out from an ELF64 image in memory.
int FindElfSection(const void* image, std::size_t size, const char* name, std::string& out);
/// The same from the file at path (read with pread, never mapped).
int ReadElfSection(const std::string& path, const char* name, std::string& out);

} // namespace plat::res

#endif
