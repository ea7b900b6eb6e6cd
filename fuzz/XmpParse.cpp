// XmpParse.cpp - fuzzes XMP packet parsing, then serialises what parsed in
// both forms and checks that each reads back to the same tree.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/xmp/XmpIterator.h"
#include "platform/xmp/XmpMeta.h"

using plat::xmp::Failure;
using plat::xmp::Meta;

namespace {

// Input that parses into a tree is serialised twice, and each text is parsed again and compared
// from the root. A parse failure on the input ends the run normally, but one on text written here,
// or a differing tree, aborts with that text on stderr.
void RoundTrip(const Meta& meta, std::uint32_t options) {
  std::string text = meta.serialize(options, 0, "", "", 0);
  Meta again;
  try {
    again.parse(text.data(), static_cast<std::uint32_t>(text.size()), 0);
  } catch (const Failure& f) {
    std::fprintf(stderr, "written packet does not read back (%s):\n%s\n", f.message, text.c_str());
    std::abort();
  }
  if (!plat::xmp::PacketsEqual(meta.root(), again.root())) {
    std::fprintf(stderr, "written packet reads back different:\n%s\n", text.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > plat::xmp::kMaxPacketBytes) return 0;
  Meta meta;
  try {
    meta.parse(reinterpret_cast<const char*>(data), static_cast<std::uint32_t>(size), 0);
  } catch (const Failure&) {
    return 0;
  }
  RoundTrip(meta, 0);
  // Without the packet wrapper, this pass also needs the parser to accept a bare packet.
  RoundTrip(meta, kXMP_UseCompactFormat | kXMP_OmitPacketWrapper);
  plat::xmp::Iteration walk(meta, "", "", 0);
  // The empty body is enough, since stepping the iterator to its end is what is exercised.
  while (walk.next()) {
  }
  return 0;
}
