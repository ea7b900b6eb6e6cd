//===- fuzz/VolumeScanText.cpp --------------------------------------------===//
//
// Feeds any bytes to the volume source's readers of outside text: as the
// text of /proc/self/mountinfo (whose mount points come from card labels),
// and line by line as a card's file and folder names. A mount it takes lies
// strictly below a root as a clean absolute path and is listed once; a name
// as shown is well-formed UTF-8; a name that goes to UTF-16 comes back whole,
// its stray bytes escaped.
//
//===----------------------------------------------------------------------===//
#include "fetchora/engine/volumescan/VolumeScan.h"
#include "fetchora/ptplatform/public/includes/PtNameBytes.h"
#include "fuzz/WellFormedUTF8.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16))
    return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> roots = {"/media/u", "/run/media/u"};
  const std::vector<std::string> mounts = VolumeScan::MountsBelow(text, roots);
  for (size_t i = 0; i < mounts.size(); ++i) {
    const std::string& m = mounts[i];
    const bool below = std::any_of(roots.begin(), roots.end(), [&](const std::string& r) {
      return m.size() > r.size() + 1 && m.compare(0, r.size(), r) == 0 && m[r.size()] == '/';
    });
    if (!below || !VolumeScan::IsCleanAbsolutePath(m) || std::find(mounts.begin(), mounts.begin() + i, m) != mounts.begin() + i)
      std::abort();
  }
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    const std::string name = text.substr(start, end - start);
    start = end + 1;
    (void)VolumeScan::IsDcfFolderName(name);
    const int32_t kind = VolumeScan::MediaTypeOf(name);
    if (kind != 0 && kind != 1 && kind != 2 && kind != 4)
      std::abort();
    if (!WellFormedUTF8(VolumeScan::Shown(name)))
      std::abort();
    std::u16string units;
    if (name.find('\0') == std::string::npos && VolumeScan::ToUtf16(name, units) &&
        units.find(u'\0') == std::u16string::npos) {
      std::string back;
      if (!VolumeScan::ToUtf8(units.c_str(), back) || back != name)
        std::abort();
    }
    // Any name without NUL crosses to UTF-16 and back by its bytes, shows
    // with one U+FFFD for each stray byte, and is escaped exactly when it
    // is not UTF-8.
    std::u16string escaped;
    if (PtNameBytes::ToUnits(name, escaped) != (name.find('\0') == std::string::npos))
      std::abort();
    if (!escaped.empty() || name.empty()) {
      std::string back;
      if (!PtNameBytes::ToBytes(escaped, back) || back != name)
        std::abort();
      const std::u16string shown = PtNameBytes::Shown(escaped);
      std::u16string plain;
      if (!VolumeScan::ToUtf16(VolumeScan::Shown(name), plain) || plain != shown)
        std::abort();
      if (PtNameBytes::HoldsEscapes(escaped) != (VolumeScan::Shown(name) != name))
        std::abort();
    }
  }
  return 0;
}
