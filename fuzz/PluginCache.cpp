// Fuzzes the plug-in cache reader against a fixed file list of three
// files. The first input byte chooses the form: 0, the rest follows the
// marker as it is; otherwise the rest is a sequence of records (a length
// word and as many bytes as there are) that follow the files' own
// specifications, so that the record reader is reached. Lists attached by
// one input are freed before the next.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "formats/pluginhost/RaveloCache.h"
#include "formats/pluginruntime/QZFileSpecs.h"
#include "formats/pluginruntime/RuntimeInternal.h"

using namespace Velmira;

namespace {

std::string gFolder;

void RemoveFolder() {
  for (const char* leaf : {"a", "b", "c"})
    unlink((gFolder + "/" + leaf).c_str());
  rmdir(gFolder.c_str());
}

template <class Fn> void ForEachFile(Fn fn) {
  QZFileList* list = nullptr;
  qz::kRuntimeSuite.GetRuntimeFileList(&list);
  QZFileListIterator* it = nullptr;
  if (qz::kFilesSuite.NewFileListIterator(list, &it) != 0)
    return;
  QZFile* file = nullptr;
  while (qz::kFilesSuite.NextFile(it, &file) == 0 && file)
    fn(file);
  qz::kFilesSuite.DeleteFileListIterator(it);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/kelvra-fuzz-cache-XXXXXX";
  if (!mkdtemp(folder))
    std::abort();
  gFolder = folder;
  for (const char* leaf : {"a", "b", "c"})
    std::ofstream(gFolder + "/" + leaf) << leaf;
  std::atexit(RemoveFolder);
  QZPlatformFileSpecification spec = {};
  if (QZMakeFileSpecification(gFolder.c_str(), &spec) != 0 ||
      QZStartupRuntime(nullptr, &spec, 0) != 0)
    std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 18))
    return 0;
  std::string bytes("PiPLCache2.0");
  if (data[0] == 0) {
    bytes.append(reinterpret_cast<const char*>(data + 1), size - 1);
  } else {
    std::size_t at = 1;
    ForEachFile([&](QZFile* file) {
      QZPlatformFileSpecification spec = {};
      qz::kFilesSuite.GetFileSpecification(file, &spec);
      bytes.append(reinterpret_cast<const char*>(&spec), sizeof spec);
      if (size - at < 4)
        return;
      uint32_t length;
      std::memcpy(&length, data + at, 4);
      bytes.append(reinterpret_cast<const char*>(data + at), 4);
      at += 4;
      const std::size_t n = std::min<std::size_t>(length, size - at);
      bytes.append(reinterpret_cast<const char*>(data + at), n);
      at += n;
    });
  }
  RaveloCache::RestoreQZFileList(std::string_view(bytes));
  ForEachFile([](QZFile* file) {
    QZPropertyList* chain = nullptr;
    qz::kFilesSuite.GetFilePropertyList(file, &chain);
    if (qz::IsRealChain(chain))
      qz::kPropertiesSuite.FreePropertyList(chain);
    file->chain = nullptr;
  });
  return 0;
}
