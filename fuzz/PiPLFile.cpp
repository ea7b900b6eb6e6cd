// Fuzz target: the PiPLs of a plug-in file, read as the runtime reads every
// file of the plug-in folders. The input is the file's resource image; it
// is put in the ".kelvra_rsrc" section of a small ELF file in a private
// folder, which then goes through the bundle, the resource map and every
// PiPL resource it holds. The properties found are walked as the runtime
// walks them.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

#include "formats/pluginruntime/QZBundle.h"
#include "formats/pluginruntime/RuntimeInternal.h"
#include "platform/res/PlatRes.h"

using namespace Velmira::qz;

namespace {

char gFolder[] = "/tmp/kelvra-fuzz-pipl-XXXXXX";

void SetUp() {
  if (::mkdtemp(gFolder) == nullptr)
    std::abort();
  std::atexit([] { std::filesystem::remove_all(gFolder); });
}

void Put16(std::string& out, std::size_t at, uint16_t v) {
  for (int i = 0; i < 2; ++i)
    out[at + i] = char(v >> (8 * i));
}
void Put32(std::string& out, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out[at + i] = char(v >> (8 * i));
}
void Put64(std::string& out, std::size_t at, uint64_t v) {
  for (int i = 0; i < 8; ++i)
    out[at + i] = char(v >> (8 * i));
}

/// A little-endian ELF64 file whose sections are the resource image and
/// the section names.
std::string ElfWithResources(const uint8_t* data, size_t size) {
  static const char kNames[] = "\0.kelvra_rsrc\0.shstrtab\0";
  const std::size_t names = 64 + size;
  const std::size_t headers = (names + sizeof kNames + 7) & ~std::size_t(7);
  std::string out(headers + 3 * 64, '\0');
  std::memcpy(&out[0], "\x7F" "ELF", 4);
  out[4] = 2; // 64-bit
  out[5] = 1; // little-endian
  out[6] = 1;
  Put16(out, 16, 3);    // shared object
  Put16(out, 18, 62);   // x86-64
  Put32(out, 20, 1);
  Put64(out, 40, headers);
  Put16(out, 52, 64);
  Put16(out, 58, 64);
  Put16(out, 60, 3);
  Put16(out, 62, 2);
  if (size)
    std::memcpy(&out[64], data, size);
  std::memcpy(&out[names], kNames, sizeof kNames);
  // [1] the resources, [2] the names
  Put32(out, headers + 64, 1);
  Put32(out, headers + 64 + 4, 1); // program bits
  Put64(out, headers + 64 + 24, 64);
  Put64(out, headers + 64 + 32, size);
  Put32(out, headers + 128, 14);
  Put32(out, headers + 128 + 4, 3); // string table
  Put64(out, headers + 128 + 24, names);
  Put64(out, headers + 128 + 32, sizeof kNames);
  return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::once_flag once;
  std::call_once(once, SetUp);
  // Resource images are at most 16 MiB; keep inputs small for speed.
  if (size > (1u << 20))
    return 0;
  const std::string path = std::string(gFolder) + "/plugin.so";
  {
    const std::string file = ElfWithResources(data, size);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
      return 0;
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    ::chmod(path.c_str(), 0644);
  }
  QZBundleRef bundle = BundleCreate(path);
  if (bundle == nullptr)
    std::abort(); // the file passes the bundle rule
  QZFile file{};
  file.bundle = bundle;
  ReadFilePiPLs(&file);
  std::size_t total = 0;
  QZPropertyList* chain = IsRealChain(file.chain) ? file.chain : nullptr;
  for (QZPropertyList* list = chain; list; list = list->next) {
    // One PiPL at a time: a search walks the lists after the one it starts at.
    QZPropertyList* next = list->next;
    list->next = nullptr;
    QZProperty* p = nullptr;
    FindProperty(list, kQZVendorTovik, kQZPropExports, 0, &p);
    if (p)
      ForEachExport(p->data, [&](const std::string& name, int32_t) {
        total += name.size();
        return false;
      });
    FindProperty(list, kQZVendorTovik, kQZPropPluginName, 0, &p);
    if (p)
      total += PropertyString(p->data).size();
    list->next = next;
  }
  FreePropertyList(chain);
  if (total == size_t(-1))
    __builtin_trap();
  // The image stays open while PiPLs were found; the next input is a new
  // file under the same name.
  const int16_t open = plat::res::FindOpenResImage(BundleKey(bundle));
  if (open != -1)
    plat::res::CloseResFile(open);
  BundleRelease(bundle);
  return 0;
}
