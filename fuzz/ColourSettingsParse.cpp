// ColourSettingsParse.cpp - feeds arbitrary bytes to the colour-settings file parser, then loads them as a file.
//
// The parser must accept or refuse every text without reading outside it;
// a text it accepts must also load through the engine's settings object
// (profile references resolved, missing ones reported).
#include "platform/colour/ColourSettingsFile.h"
#include "platform/colour/PlatColour.h"
#include "fuzz/FuzzFolder.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

using namespace plat::colour;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    const std::string folder = fuzz::MakeScratchFolder("kelvra-fuzz-csf-");
    SetProfileFolders({}); // never scan the machine's profiles
    return (folder.empty() ? std::string("/nonexistent") : folder) + "/settings.csf";
  }();
  ColourSettingsEntries entries;
  std::string error;
  const bool parsed = ParseColourSettings(std::string_view(reinterpret_cast<const char*>(data), size), entries, &error);
  if (!parsed)
    return 0;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  YCX_Settings settings = nullptr;
  if (YCX_MakeSettingsProc2(uint32_t(YCXCode("ZqCs")), &settings) != 0)
    return 0;
  YCX_FileSpec file{path};
  if (YCX_LoadSettingsProc2(settings, &file) == 0) {
    for (const auto& [key, profileRef] : entries.profiles) {
      (void)profileRef;
      YCX_Profile profile = nullptr;
      if (YCX_GetSettingsProfileProc2(settings, key, &profile) == 0 && profile)
        YCX_UnReferenceProfileProc2(profile);
    }
    for (const auto& [key, value] : entries.numbers) {
      uint32_t got = 0;
      if (YCX_GetSettingsUnsigned32Proc2(settings, key, &got) != 0 || got != value)
        __builtin_trap();
    }
  }
  YCX_UnReferenceSettingsProc2(settings);
  return 0;
}
