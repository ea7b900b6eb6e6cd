// Fuzz target: preference data by any name. The input is a name, a zero
// byte, then the data. The data is saved under the name and loaded back
// (both must agree, and nothing may land outside the preferences folder);
// then the same bytes, put straight into the folder under a fixed name,
// are loaded as another program's file would be.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "framework/files/CContainer.h"
#include "framework/runtime/CProcess.h"
#include "framework/text/CString.h"

namespace {

char gRoot[] = "/tmp/kelvra-fuzz-prefs-XXXXXX";
std::string gFolder; // the preferences folder, inside the root

class PrefsProcess : public Tarvo::CProcess {
public:
  Tarvo::CMenuBar* MakeMainMenuBar() override { return nullptr; }
  bool SelfLocalize() override { return true; }
};

void SetUp() {
  if (::mkdtemp(gRoot) == nullptr)
    std::abort();
  gFolder = std::string(gRoot) + "/config";
  std::filesystem::create_directories(gFolder);
  ::setenv("XDG_CONFIG_HOME", gFolder.c_str(), 1);
  std::atexit([] { std::filesystem::remove_all(gRoot); });
}

/// Every entry under the root but the preferences folder itself.
bool OnlyInsideThePreferencesFolder() {
  for (const auto& entry : std::filesystem::directory_iterator(gRoot))
    if (entry.path() != gFolder)
      return false;
  return true;
}

std::string Contents(Tarvo::CMemoryContainer& data) {
  if (data.GetLength() == 0)
    return std::string();
  return std::string(static_cast<const char*>(data.Block().Data()), data.GetLength());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::once_flag once;
  std::call_once(once, SetUp);
  static PrefsProcess* process = new PrefsProcess;
  const char* bytes = reinterpret_cast<const char*>(data);
  const char* zero = static_cast<const char*>(std::memchr(bytes, 0, size));
  const std::size_t nameLength = zero ? std::size_t(zero - bytes) : size;
  const std::string content = zero ? std::string(zero + 1, size - nameLength - 1) : std::string();
  Tarvo::CString name;
  name.AssignUTF8(data, nameLength);

  Tarvo::CMemoryContainer out(16);
  if (!content.empty())
    out.Put(content.data(), static_cast<unsigned long>(content.size()));
  const bool saved = process->SavePrefsData(Tarvo::CString(), Tarvo::CString(), name, out, false);
  Tarvo::CMemoryContainer in(16);
  const bool loaded = process->LoadPrefsData(Tarvo::CString(), Tarvo::CString(), name, in, false);
  if (in.GetPosition() != 0 || (!loaded && in.GetLength() != 0))
    std::abort();
  if (saved && loaded != !content.empty())
    std::abort();
  if (saved && loaded && Contents(in) != content)
    std::abort();
  if (!OnlyInsideThePreferencesFolder())
    std::abort();

  {
    FILE* f = std::fopen((gFolder + "/Other.prefs").c_str(), "wb");
    if (!f)
      return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  Tarvo::CMemoryContainer other(16);
  const bool read = process->LoadPrefsData(Tarvo::CString(), Tarvo::CString(),
                                           Tarvo::CString("Other.prefs"), other, false);
  if (read != (size != 0) || (read && Contents(other) != std::string(bytes, size)))
    std::abort();

  // Start the next input with an empty folder.
  for (const auto& entry : std::filesystem::directory_iterator(gFolder))
    std::filesystem::remove_all(entry.path());
  return 0;
}
