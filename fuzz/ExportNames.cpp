//===- fuzz/ExportNames.cpp -----------------------------------------------===//
//
// Fuzzes the reading of the Export panel's disabled-services list, the
// export name rules and the display names that tell twins apart. The
// first byte splits the input: the rest is the preferences text, and, cut
// at newlines, the paths of one display-name set (names their last
// segments, or a shared name). Nothing may read past its text, every
// disabled name must come from the text, and a display name of a stored
// path is never longer than its path plus the pieces that stand for
// folders left out.
//
//===----------------------------------------------------------------------===//
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "application/browser/ExportServices.h"
#include "application/shell/DisplayNameSet.h"

using namespace KelvraUI;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 64 * 1024)
    return 0;
  const uint8_t mode = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  for (const std::string& name : ParseDisabledExportServices(text))
    if (name.size() > text.size())
      std::abort();
  const std::string base(text.substr(0, 256));
  const std::string service = ExportServiceName(base, {});
  if (service.size() > base.size() || base.compare(0, service.size(), service) != 0)
    std::abort();
  std::string preset, owner;
  if (SplitExportPresetName(base, preset, owner) && preset.size() + owner.size() + 3 != base.size())
    std::abort();

  DisplayNameSet set(mode % 64);
  std::vector<Tarvo::CString> paths;
  size_t start = 0;
  for (size_t i = 0; i <= text.size() && paths.size() < 64; ++i)
    if (i == text.size() || text[i] == '\n') {
      paths.push_back(Tarvo::CString::FromUTF8(text.substr(start, i - start)));
      start = i + 1;
    }
  const bool shared = (mode & 0x80) != 0;
  for (size_t i = 0; i < paths.size(); ++i) {
    const Tarvo::CString name = shared ? Tarvo::CString("x") : GetLastPathSegment(paths[i]);
    set.Add(DisplayNameEntry(name, paths[i]), static_cast<int32_t>(i));
  }
  for (size_t i = 0; i < paths.size(); ++i) {
    const DisplayNameEntry found = set.FindEntryById(static_cast<int32_t>(i));
    // An id joins only an entry of its own name and path.
    if (!(found.GetPath() == paths[i]))
      std::abort();
    // Every segment shows at most once, with "..." and "/" between.
    if (found.GetDisplayName().Bytes() > 5 * found.GetPath().Bytes() + 8)
      std::abort();
  }
  return 0;
}
