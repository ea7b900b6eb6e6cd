//===- platform/xmp/XmpIterator.h -----------------------------------------===//
//
// Iteration over an XMP packet or one of its subtrees.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_XMP_XMPITERATOR_H
#define PLATFORM_XMP_XMPITERATOR_H

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xmp/XMPTypes.h"

namespace plat::xmp {

class Meta;

// The nodes an iteration visits, taken when it starts: later changes to the
// packet do not disturb it. The order is depth first, each node before its
// qualifiers and its qualifiers before its children; schema nodes come first
// in a whole-packet or whole-schema iteration.
class Iteration {
public:
  struct Entry {
    std::string ns;
    std::string path;
    std::string value;
    std::uint32_t options;
  };

  // An empty `ns` visits the whole packet; an empty `propName` one schema;
  // both given, one property and its subtree. Options: kXMP_IterJustChildren,
  // kXMP_IterJustLeafNodes, kXMP_IterJustLeafName, kXMP_IterOmitQualifiers.
  Iteration(const Meta& meta, std::string_view ns, std::string_view propName,
            std::uint32_t options);

  // The next entry, or null when none is left.
  const Entry* next() { return next_ < entries_.size() ? &entries_[next_++] : nullptr; }

private:
  std::vector<Entry> entries_;
  std::size_t next_ = 0;
};

} // namespace plat::xmp

struct XMPIteratorObject {
  XMPIteratorObject(const plat::xmp::Meta& meta, std::string_view ns, std::string_view name,
                    std::uint32_t options)
      : iteration(meta, ns, name, options) {}
  std::atomic<std::int32_t> refCount{1};
  plat::xmp::Iteration iteration;
};

#endif // PLATFORM_XMP_XMPITERATOR_H
