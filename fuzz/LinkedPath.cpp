//===- fuzz/LinkedPath.cpp ------------------------------------------------===//
//
// Feeds outside text (a path a document recorded for a linked file) to the
// link resolution, beside a document in a private folder that holds one
// linked file. Whatever it answers is the URI of an existing item.
//
//===----------------------------------------------------------------------===//
#include "core/search/LinkedFiles.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/fs/FileSystemExtension.h"
#include "core/cache/KelvraNode.h"
#include "fuzz/FuzzFolder.h"

using namespace KelvraCore;
using Tarvo::CString;

namespace {

struct Fixture {
  Fixture() {
    root = fuzz::MakeScratchFolder("fuzz-linked-");
    if (root.empty())
      std::abort();
    std::filesystem::create_directories(root + "/Project/img");
    std::ofstream(root + "/Project/img/a.tif") << "x";
    std::ofstream(root + "/Project/doc.indd") << "x";
    RegisterFileSystemExtension();
  }
  std::string root;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  const std::string recorded(reinterpret_cast<const char*>(data), size);
  if (recorded.find('\0') != std::string::npos)
    return 0;
  LinkedFilesContainerModel model{CString(), KelvraNodeRef()};
  const CString uri = model.ResolveLinkedPath(CString::FromUTF8(fixture.root + "/Project/doc.indd"),
                                              CString::FromUTF8(recorded));
  if (uri.IsEmpty())
    return 0;
  KelvraNodeRef node;
  try {
    node = KelvraNode::GetNode(uri);
  } catch (...) {
    std::abort();
  }
  if (!node || !node->Exists())
    std::abort();
  return 0;
}
