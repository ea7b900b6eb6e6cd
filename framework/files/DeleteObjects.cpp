//===- framework/files/DeleteObjects.cpp ----------------------------------===//
//
// Deleting a file or a folder tree.
//
//===----------------------------------------------------------------------===//
#include "framework/files/DeleteObjects.h"

#include <vector>

#include "platform/fs/PlatItems.h"

namespace {

namespace fs = plat::fs;

constexpr int16_t kDeleteObjectsNoErr = 0;
constexpr int16_t kParamErr = -50;
constexpr int16_t kNoMoreItems = -1417;

/// Unlocks a locked item; the answer is ignored, as the delete that
/// follows reports what matters.
void Unlock(const fs::Ref& ref) {
  bool locked = false;
  if (fs::GetLocked(ref, locked) == kDeleteObjectsNoErr && locked)
    fs::SetLocked(ref, false);
}

int16_t DeleteContents(const fs::Ref* folder) {
  if (folder == nullptr)
    return kParamErr;
  fs::FolderIterator iterator;
  int16_t result = iterator.Open(*folder);
  if (result != kDeleteObjectsNoErr)
    return result;
  std::vector<fs::DirEntry> batch;
  while (result == kDeleteObjectsNoErr) {
    batch.clear();
    result = iterator.Next(1, batch);
    if (result != kDeleteObjectsNoErr || batch.size() != 1)
      break;
    const fs::DirEntry& entry = batch.front();
    // isFolder comes from the item itself, never from what a link leads
    // to, so the walk stays inside the tree.
    if (entry.isFolder) {
      Unlock(entry.ref);
      result = DeleteContents(&entry.ref);
    }
    if (result == kDeleteObjectsNoErr) {
      Unlock(entry.ref);
      result = fs::DeleteObject(entry.ref);
    }
  }
  if (result == kNoMoreItems)
    result = kDeleteObjectsNoErr;
  iterator.Close();
  return result;
}

} // namespace

extern "C" int16_t FSDeleteObjects(const fs::Ref* item) {
  if (item == nullptr)
    return kParamErr;
  fs::CatalogInfo info;
  int16_t result = fs::GetCatalogInfo(*item, fs::kCatInfoNodeFlags, &info, nullptr, nullptr);
  if (result != kDeleteObjectsNoErr)
    return result;
  const bool folder = (info.nodeFlags & fs::kNodeIsDirectory) != 0 && !fs::IsSymbolicLink(*item);
  if (folder) {
    Unlock(*item);
    result = DeleteContents(item);
    if (result != kDeleteObjectsNoErr)
      return result;
  }
  Unlock(*item);
  return fs::DeleteObject(*item);
}
