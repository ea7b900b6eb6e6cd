//===- formats/pluginruntime/QZFileSpecs.cpp - 70-byte file specifications ===//
#include "formats/pluginruntime/QZFileSpecs.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

namespace Velmira::qz {
namespace {

namespace pfs = plat::fs;

// Converts between paths, file references and fixed-size specifications, and remembers in one
// process-wide table what a specification alone cannot tell. SpecFromRef fills the table under its
// lock while it builds a record, and RefFromSpec reads it under the same lock. A specification
// therefore resolves only once SpecFromRef has entered its folder, or its exact bytes, in this
// process. QZMakeFileSpecification starts from a path and ends in SpecFromRef, which makes that
// entry.
struct Table {
  std::mutex lock;
  std::map<std::pair<int16_t, int32_t>, std::string> folders;
  /// Items whose names did not fit: the whole 70 bytes as the key.
  std::map<std::string, std::string> cutNames;
};

// Allocated once and never destroyed, so the table can still be used while other static objects
// are torn down at exit.
Table& TheTable() {
  static Table* table = new Table;
  return *table;
}

std::string SpecBytes(const QZPlatformFileSpecification& spec) {
  return std::string(reinterpret_cast<const char*>(&spec), sizeof spec);
}

// Cuts at a UTF-8 character boundary and zeroes the unused tail, which keeps SpecBytes keys
// comparable. With 64 bytes whose last character takes bytes 62 and 63, n starts at 63, sees a
// continuation byte there and drops to 62.
void PutName(const std::string& name, unsigned char (&field)[64]) {
  std::size_t n = std::min<std::size_t>(name.size(), 63);
  while (n > 0 && n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
    --n;
  std::fill(std::begin(field), std::end(field), 0);
  field[0] = static_cast<unsigned char>(n);
  std::memcpy(field + 1, name.data(), n);
}

} // namespace

std::string SpecName(const QZPlatformFileSpecification& spec) {
  // The length byte can hold up to 255, so it is capped to the 63 bytes that follow it.
  const std::size_t n = std::min<std::size_t>(spec.name[0], 63);
  return std::string(reinterpret_cast<const char*>(spec.name + 1), n);
}

int16_t SpecFromRef(const pfs::Ref& ref, QZPlatformFileSpecification& spec) {
  spec = QZPlatformFileSpecification();
  pfs::CatalogInfo info;
  std::string name;
  pfs::Ref parent;
  if (int16_t err = pfs::GetCatalogInfo(
          ref, pfs::kCatInfoVolume | pfs::kCatInfoParentDirID | pfs::kCatInfoNodeID | pfs::kCatInfoNodeFlags,
          &info, &name, &parent))
    return err;
  spec.vRefNum = info.volume;
  spec.parID = static_cast<int32_t>(info.parentDirID);
  PutName(name, spec.name);
  // The specification is packed: copy its fields before binding them.
  const int16_t volume = info.volume;
  const int32_t parentID = static_cast<int32_t>(info.parentDirID);
  Table& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  try {
    if (!parent.IsNull())
      t.folders[{volume, parentID}] = parent.path;
    if (info.nodeFlags & pfs::kNodeIsDirectory)
      t.folders[{volume, static_cast<int32_t>(info.nodeID)}] = ref.path;
    // A stored length that differs from the full name means PutName cut it, and folder plus name
    // would no longer find the item.
    if (std::size_t(spec.name[0]) != name.size())
      t.cutNames[SpecBytes(spec)] = ref.path;
  } catch (...) {
    return -108;
  }
  return 0;
}

int16_t RefFromSpec(const QZPlatformFileSpecification& spec, pfs::Ref& ref) {
  ref = pfs::Ref();
  std::string folder, cut;
  {
    // Paths are copied out in this block so that the file system calls below run without the lock.
    Table& t = TheTable();
    std::lock_guard<std::mutex> hold(t.lock);
    const int16_t volume = spec.vRefNum;
    const int32_t parentID = spec.parID;
    auto it = t.folders.find({volume, parentID});
    if (it != t.folders.end())
      folder = it->second;
    auto c = t.cutNames.find(SpecBytes(spec));
    if (c != t.cutNames.end())
      cut = c->second;
  }
  if (!cut.empty()) {
    // The leaf stays unfollowed: make the folder's reference, then the child's.
    const std::size_t slash = cut.rfind('/');
    pfs::Ref parent;
    if (int16_t err = pfs::MakeRef(slash == 0 ? "/" : cut.substr(0, slash).c_str(), parent, nullptr))
      return err;
    return pfs::MakeChildRef(parent, pfs::NameFromLeaf(cut.substr(slash + 1)), ref);
  }
  if (folder.empty())
    return pfs::kDirNFErr;
  pfs::Ref parent;
  bool isFolder = false;
  // Here a missing item is the folder itself, so "file not found" becomes "folder not found".
  if (int16_t err = pfs::MakeRef(folder.c_str(), parent, &isFolder))
    return err == pfs::kFnfErr ? int16_t(pfs::kDirNFErr) : err;
  if (!isFolder)
    return pfs::kDirNFErr;
  if (spec.name[0] == 0) {
    ref = parent;
    return 0;
  }
  return pfs::MakeChildRef(parent, SpecName(spec), ref);
}

} // namespace Velmira::qz

int16_t QZMakeFileSpecification(const char* path, QZPlatformFileSpecification* spec) {
  if (path == nullptr || spec == nullptr || *path == 0)
    return plat::fs::kParamErr;
  *spec = QZPlatformFileSpecification();
  std::string p(path);
  // "/usr/lib/" becomes "/usr/lib" and splits into "/usr" and "lib"; a lone "/" is kept.
  while (p.size() > 1 && p.back() == '/')
    p.pop_back();
  const std::size_t slash = p.rfind('/');
  plat::fs::Ref ref;
  int16_t err;
  if (slash == std::string::npos || p == "/") {
    err = plat::fs::MakeRef(p.c_str(), ref, nullptr);
  } else {
    plat::fs::Ref parent;
    err = plat::fs::MakeRef(slash == 0 ? "/" : p.substr(0, slash).c_str(), parent, nullptr);
    if (err == 0)
      err = plat::fs::MakeChildRef(parent, plat::fs::NameFromLeaf(p.substr(slash + 1)), ref);
  }
  if (err)
    return err;
  return Velmira::qz::SpecFromRef(ref, *spec);
}
