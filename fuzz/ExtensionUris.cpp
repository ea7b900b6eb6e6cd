//===- fuzz/ExtensionUris.cpp ---------------------------------------------===//
//
// Feeds outside text (URIs from scripts, drops and the database) to the
// registry's lookup and the file-system extension's canonical URIs and
// models. Home and the XDG folders point into a private folder, so the
// well-known folders made on the way land there.
//
//===----------------------------------------------------------------------===//
#include "core/extensions/ExtensionHandler.h"
#include "core/extensions/ExtensionModel.h"
#include "core/extensions/ExtensionRegistry.h"
#include "core/fs/FileSystemExtension.h"

#include <boost/make_shared.hpp>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

using namespace KelvraCore;
using Tarvo::CString;

static char gFolder[] = "/tmp/kelvra-fuzz-uris-XXXXXX";

static void SetUp() {
  char* folder = ::mkdtemp(gFolder);
  if (folder == nullptr)
    std::abort();
  std::atexit([] { std::filesystem::remove_all(gFolder); });
  ::setenv("HOME", folder, 1);
  ::setenv("XDG_CONFIG_HOME", (std::string(folder) + "/config").c_str(), 1);
  RegisterFileSystemExtension();
  for (const char* prefix : {"kelvra:mrf:", "KELVRA:MRF:", "kelvra:", "http"}) {
    auto handler = boost::make_shared<ExtensionHandler>();
    handler->SetName(CString(prefix));
    RegisterExtensionHandler(handler);
    RegisterExtensionPrefix(CString(prefix), handler);
  }
}

static bool StartsWith(const CString& text, const char* prefix) {
  return text.StartsWithASCII(prefix, true);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::once_flag once;
  std::call_once(once, SetUp);
  if (size > 4096)
    return 0;
  CString text;
  text.AssignUTF8(data, size);

  // The empty prefix answers every URI.
  if (!FindExtensionHandler(text))
    std::abort();

  auto extension = FileSystemExtension::Instance();
  const CString uri = extension->GetKelvraUriForPath(text);
  if (uri.NotEmpty() && !StartsWith(uri, "kelvra:"))
    std::abort();

  for (const CString& each : {text, uri}) {
    ExtensionModelRef model = extension->MakeModel(each);
    if (!model)
      continue;
    // Models of well-known locations and items answer their questions
    // without changing anything on disk.
    (void)model->GetParent();
    (void)model->GetPhysicalFileName();
    (void)model->SupportsUserSortOrder();
    if (model->GetHandler() != extension)
      std::abort();
  }
  return 0;
}
