//===- core/fileops/TransferPaths.h - Paths of items in transfer ---===//
//
// Small path helpers the copy and move code shares: full paths of
// specifications (byte for byte, as POSIX paths), a resolved specification
// for a path, and the folder, leaf, stem and extension of a path.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_OPERATORS_FILES_TRANSFERPATHS_H
#define CORE_OPERATORS_FILES_TRANSFERPATHS_H

#include <string>

#include "common/ZFileSpec.h"
#include "framework/text/CString.h"

namespace KelvraCore::transfer {

/// The full path without the separator a folder's path ends in.
inline std::string PathOf(const ZFileSpec& spec) {
  Tarvo::CString text;
  spec.GetFullPath(text, true, false, true);
  std::string path = text.UTF8String();
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

inline ZFileSpec SpecAt(const std::string& path) {
  ZFileSpec spec(Tarvo::CString::FromUTF8(path));
  spec.Resolve();
  return spec;
}

/// The containing folder's path ("/" for an item at the root).
inline std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos)
    return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

inline std::string LeafOf(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);
}

/// The leaf's extension without its dot; none for a leaf that starts with
/// its only dot.
inline std::string ExtensionOf(const std::string& path) {
  const std::string leaf = LeafOf(path);
  const std::size_t dot = leaf.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? std::string() : leaf.substr(dot + 1);
}

inline std::string StemOf(const std::string& path) {
  const std::string leaf = LeafOf(path);
  const std::size_t dot = leaf.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? leaf : leaf.substr(0, dot);
}

} // namespace KelvraCore::transfer

#endif
