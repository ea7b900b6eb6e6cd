//===- fuzz/LegacyImport.cpp - Legacy folder-cache entries imported -------===//
//
// Feeds a pair of legacy cache files (first two input bytes: the index
// file's length; the index is that many following bytes, the data file
// the rest) to a read-only folder cache, and imports every live entry into
// two new item elements: one dated as the entry, one with a different
// date that is never writable. The model confirms every cookie, so each
// image and value of the entry is taken.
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

#include "core/cachedb/StoreServices.h"
#include "core/nodes/InfosetDescriptions.h"
#include "core/cache/CacheElement.h"
#include "core/cache/NodeStoreAccess.h"
#include "core/cache/ExtensionLayer.h"
#include "core/cache/InfosetKinds.h"
#include "core/foldercache/FolderCache.h"

namespace {

using namespace KelvraCore;

/// A file-system model, as far as the import asks, of the folder.
class ConfirmingModel : public ExtensionModel {
public:
  explicit ConfirmingModel(const Tarvo::CString& path) : path(path) {}
  ExtensionHandlerRef GetHandler() override { return ExtensionHandlerRef(); }
  int32_t GetCacheStatus(int32_t, const Tarvo::CString&, const Tarvo::CString&,
                         const Tarvo::CString&, int32_t) override {
    return 4;
  }
  Tarvo::CString path;
};

const FileSystemCalls kCalls = {
    nullptr,
    nullptr,
    [](ExtensionModel& model) {
      auto* confirming = dynamic_cast<ConfirmingModel*>(&model);
      return confirming ? confirming->path : Tarvo::CString();
    },
    [](ExtensionModel&, const Tarvo::CString& cookie) { return cookie; },
    nullptr,
    nullptr,
};

class FuzzHandler : public ExtensionHandler {
public:
  FuzzHandler() { SetName(Tarvo::CString("fileSystem")); }
  ExtensionModelRef MakeModel(const Tarvo::CString& path) override {
    return ExtensionModelRef(new ConfirmingModel(path));
  }
};

std::string Folder() {
  static std::string folder = [] {
    char pattern[] = "/tmp/kelvra-fuzz-import-XXXXXX";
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

ExtensionHandlerRef Handler() {
  static ExtensionHandlerRef handler = [] {
    MakeInfosetDescriptions();
    SetStoreUse(kStoreUseNever);
    SetFileSystemCalls(&kCalls);
    ExtensionHandlerRef made(new FuzzHandler());
    RegisterExtensionHandler(made);
    RegisterExtensionPrefix(Tarvo::CString("kelvra:fs:"), made);
    return made;
  }();
  return handler;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2)
    return 0;
  const ExtensionHandlerRef handler = Handler();
  const size_t indexLength = std::min<size_t>(size - 2, size_t(data[0]) << 8 | data[1]);
  const std::string folder = Folder();
  const std::string index = folder + "/.KelvraCache", dataFile = folder + "/.KelvraCacheT";
  WriteFile(index, data + 2, indexLength);
  WriteFile(dataFile, data + 2 + indexLength, size - 2 - indexLength);

  const Tarvo::CString folderPath = Tarvo::CString::FromUTF8(folder);
  TFolderCacheRef cache = new TFolderCache(Tarvo::CString::FromUTF8(index),
                                           Tarvo::CString::FromUTF8(dataFile), folderPath, true);
  cache->Load();
  const std::vector<TFolderCacheEntryRef> live = cache->LiveList();
  for (const TFolderCacheEntryRef& entry : live) {
    for (bool sameDate : {true, false}) {
      const Tarvo::CString path = Tarvo::CString::FromUTF8(folder + "/item.srvd");
      boost::shared_ptr<CacheElement> element = CacheElement::Create(
          handler, Tarvo::CString::FromUTF8("kelvra:fs:file://" + folder + "/item.srvd"),
          ExtensionModelRef(new ConfirmingModel(folderPath)));
      if (!element)
        continue;
      element->SetModificationDate(int64_t(entry->GetModificationDate() + (sameDate ? 0 : 1)));
      element->SetDisplayPath(path);
      if (!sameDate)
        element->AddItemFlags(kItemNeverWritable);
      element->ImportLegacyEntry(cache, entry);
    }
  }
  cache->Close();
  return 0;
}
