//===- fuzz/FsCookies.cpp -------------------------------------------------===//
//
// Feeds any text, as cookies come back from the database, to the cookie
// tests of a file-system model of every infoset kind and to the cookie
// splitting and restamping. The model's file lies in a private folder
// removed at exit.
//
//===----------------------------------------------------------------------===//
#include "core/fs/FileSystemExtension.h"
#include "core/fs/FileSystemModel.h"

#include <boost/make_shared.hpp>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

using namespace KelvraCore;
using Tarvo::CString;

static char gFolder[] = "/tmp/kelvra-fuzz-cookies-XXXXXX";
static boost::shared_ptr<FileSystemModel> gFile, gFolderModel;

static void SetUp() {
  char* folder = ::mkdtemp(gFolder);
  if (folder == nullptr)
    std::abort();
  std::atexit([] {
    gFile.reset();
    gFolderModel.reset();
    std::filesystem::remove_all(gFolder);
  });
  ::setenv("HOME", folder, 1);
  RegisterFileSystemExtension();
  const std::string file = std::string(folder) + "/a.jpg";
  std::ofstream(file) << "x";
  gFile = boost::make_shared<FileSystemModel>(ZFileSpec(CString::FromUTF8(file)), URL(), 0);
  gFolderModel =
      boost::make_shared<FileSystemModel>(ZFileSpec(CString::FromUTF8(folder)), URL(), 0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::once_flag once;
  std::call_once(once, SetUp);
  if (size > 4096)
    return 0;
  CString cookie;
  cookie.AssignUTF8(data, size);
  for (auto* model : {gFile.get(), gFolderModel.get()}) {
    for (int32_t kind = 0; kind <= 14; ++kind)
      for (int32_t level : {1, 4}) {
        const int32_t status = model->GetCacheStatus(kind, CString(), CString(), cookie, level);
        if (status != 0 && status != 2 && status != 4)
          std::abort();
      }
    const CString restamped = model->RestampCookie(cookie);
    // A restamped cookie carries this item's stamp, or is the cookie itself.
    if (restamped.UTF8String() != cookie.UTF8String() &&
        restamped.UTF8String().rfind(model->GetStamp().UTF8String() + ":", 0) != 0)
      std::abort();
    model->IsRenditionOutOfDate(true, cookie);
    model->IsRenditionOutOfDate(false, cookie);
  }
  CString fields[4];
  const std::string text = cookie.UTF8String();
  bool ascii = true;
  for (unsigned char c : text)
    ascii = ascii && c < 0x80;
  // Text that is not UTF-8 is mended on its way in; ASCII comes back whole.
  if (FileSystemModel::SplitCookie(cookie, fields) && ascii) {
    const std::string joined = fields[0].UTF8String() + ":" + fields[1].UTF8String() + ":" +
                               fields[2].UTF8String() + ":" + fields[3].UTF8String();
    if (joined != text)
      std::abort();
  }
  return 0;
}
