//===- fuzz/MountInfoLine.cpp ---------------------------------------------===//
//
// Feeds any bytes, line by line, to the mountinfo line reader. A line it
// takes must have an absolute mount point and a file-system type, and
// written again with the kernel's escapes it must read back the same.
//
//===----------------------------------------------------------------------===//
#include "platform/fs/PlatMounts.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string Escape(const std::string& field) {
  std::string out;
  for (unsigned char c : field) {
    // The backslash has to be escaped as well: a field holding the literal text \040 would
    // otherwise read back as a space.
    if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
      // Room for a backslash, three octal digits and the terminator; a space, 32, becomes \040.
      char code[5];
      std::snprintf(code, sizeof code, "\\%03o", c);
      out += code;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16))
    return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  // With <= the empty text after a final newline is parsed too: "a\n" gives "a" and then "", after
  // which start is 3 and the loop ends. Empty input still gives one empty line.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    plat::fs::MountInfoLine m;
    if (!plat::fs::ParseMountInfoLine(line, m))
      continue;
    if (m.mountPoint.empty() || m.mountPoint[0] != '/' || m.fsType.empty())
      std::abort();
    // These two are written back below without Escape, so a space inside either would split it and
    // shift the fields after it.
    if (m.fsType.find(' ') != std::string::npos || m.options.find(' ') != std::string::npos)
      std::abort();
    // Nothing is written between the options and the lone dash, so a line that had optional fields
    // there is rebuilt without them.
    const std::string again = std::to_string(m.id) + " " + std::to_string(m.parentId) + " " +
                              std::to_string(m.major) + ":" + std::to_string(m.minor) + " " +
                              Escape(m.root) + " " + Escape(m.mountPoint) + " " + m.options +
                              " - " + m.fsType + " " + Escape(m.source) + " " + m.superOptions;
    plat::fs::MountInfoLine back;
    // readOnly has no text of its own in the rebuilt line, so it must follow again from the fields
    // that were written.
    if (!plat::fs::ParseMountInfoLine(again, back) || back.id != m.id ||
        back.parentId != m.parentId || back.major != m.major || back.minor != m.minor ||
        back.root != m.root || back.mountPoint != m.mountPoint || back.options != m.options ||
        back.fsType != m.fsType || back.source != m.source ||
        back.superOptions != m.superOptions || back.readOnly != m.readOnly)
      std::abort();
  }
  return 0;
}
