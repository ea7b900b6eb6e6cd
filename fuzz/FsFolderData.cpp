//===- fuzz/FsFolderData.cpp ----------------------------------------------===//
//
// Feeds any text, as the per-user store of folder data holds it, to the
// reads of a folder's sort order and its labels and ratings. The input is
// the store's "Index.xml"; "@KEY@" in it stands for the folder's own index
// key, so a kept input can name the folder's entry. The store also holds a
// plain data file ("data.xml"), a link out of the store ("link.xml") and a
// folder ("dir.xml"); a file beside the store ("secret.xml") must never be
// read, and what is read is a regular file of the store. Everything lies in
// a private folder removed at exit.
//
//===----------------------------------------------------------------------===//
#include "core/fs/FileSystemExtension.h"
#include "core/fs/FileSystemModel.h"
#include "core/services/KeyValueTable.h"
#include "core/services/KeyValueMapFile.h"
#include "framework/files/CVolEntry.h"

#include <boost/make_shared.hpp>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

using namespace KelvraCore;
using Tarvo::CString;

namespace {

char gRoot[] = "/tmp/kelvra-fuzz-folder-data-XXXXXX";
boost::shared_ptr<FileSystemModel> gFolder;
std::string gStore; // the per-user folders of the sort order
std::string gLabels; // and of the labels and ratings
std::string gKey;   // the folder's index key

const char kSecret[] = "outside the store";
const char kData[] = "<order>data</order>";

struct KeyFinder {
  std::string key;
};

void SetUp() {
  char* root = ::mkdtemp(gRoot);
  if (root == nullptr)
    std::abort();
  std::atexit([] {
    gFolder.reset();
    std::filesystem::remove_all(gRoot);
  });
  const std::string base(root);
  ::setenv("HOME", root, 1);
  ::setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
  std::filesystem::create_directories(base + "/data");
  std::filesystem::create_directories(base + "/folder");
  RegisterFileSystemExtension();
  gFolder = boost::make_shared<FileSystemModel>(ZFileSpec(CString::FromUTF8(base + "/folder")),
                                                URL(), 0);
  // A first write makes both stores and an index with the folder's key.
  if (!gFolder->SetUserSortOrder(CString("first")))
    std::abort();
  std::string found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(base + "/data"))
    if (entry.path().filename() == "Index.xml")
      gStore = entry.path().parent_path().string();
  if (gStore.empty())
    std::abort();
  KeyValueTable table;
  std::ifstream in(gStore + "/Index.xml", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ParseKeyValueMapText(CString::FromUTF8(text), table);
  KeyFinder finder;
  table.ForEach(
      [](const char* key, std::size_t length, const CString&, void* context) {
        static_cast<KeyFinder*>(context)->key.assign(key, length);
        return true;
      },
      &finder);
  gKey = finder.key;
  if (gKey.empty())
    std::abort();
  gLabels = std::filesystem::path(gStore).parent_path().string() + "/LabelsAndRatings";
  for (const std::string& store : {gStore, gLabels}) {
    std::filesystem::create_directories(store);
    for (const auto& entry : std::filesystem::directory_iterator(store))
      std::filesystem::remove_all(entry.path());
    std::ofstream(store + "/data.xml", std::ios::binary) << kData;
    std::filesystem::create_directory(store + "/dir.xml");
    std::ofstream(store + "/../secret.xml", std::ios::binary) << kSecret;
    std::filesystem::create_symlink("../secret.xml", store + "/link.xml");
  }
}

std::string WithKey(std::string text) {
  for (std::size_t at = text.find("@KEY@"); at != std::string::npos; at = text.find("@KEY@", at + gKey.size()))
    text.replace(at, 5, gKey);
  return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::once_flag once;
  std::call_once(once, SetUp);
  if (size > 65536)
    return 0;
  const std::string index = WithKey(std::string(reinterpret_cast<const char*>(data), size));
  for (const std::string& store : {gStore, gLabels})
    std::ofstream(store + "/Index.xml", std::ios::binary | std::ios::trunc) << index;
  CString order, labels;
  const bool sorted = gFolder->GetUserSortOrder(order);
  const bool labelled = gFolder->GetLabelsAndRatingsXml(labels);
  for (const auto& [read, text] : {std::pair<bool, const CString*>{sorted, &order}, {labelled, &labels}}) {
    if (!read && !text->IsEmpty())
      std::abort();
    // Only the store's regular files may be read: its data file, or the
    // index when an entry names it.
    if (read && text->UTF8String() != kData && text->UTF8String() != CString::FromUTF8(index).UTF8String())
      std::abort();
  }
  return 0;
}
