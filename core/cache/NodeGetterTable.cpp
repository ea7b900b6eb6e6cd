//===- core/cache/NodeGetterTable.cpp - Node getters for metadata ----===//
//
// The metadata readers lie below the node layer and reach nodes through a
// table of getters; the node layer installs one that calls the node's own
// getters without a callback (from the cache as it is, requesting nothing).
//
//===----------------------------------------------------------------------===//

#include "core/metadata/NodeGetters.h"
#include "core/cache/KelvraNode.h"
#include "core/services/FileOpeners.h"

namespace KelvraCore {

namespace {

// The table's getters take constant nodes; reading without a callback
// changes nothing.
KelvraNode& Node(const KelvraNode& node) { return const_cast<KelvraNode&>(node); }

const NodeGetterTable kNodeGetters = {
    [](const KelvraNode& n, XMP_DateTime& d) { return Node(n).GetBestCreationDate(&d, {}); },
    [](const KelvraNode& n, XMP_DateTime& d) { return Node(n).GetModificationDate(&d, {}); },
    [](const KelvraNode& n, Tarvo::CString& t) { return Node(n).GetBitDepth(&t, {}); },
    [](const KelvraNode& n, Tarvo::CString& t) { return Node(n).GetColorProfile(&t, {}); },
    [](const KelvraNode& n, int32_t& m) { return Node(n).GetColorMode(&m, {}); },
    [](const KelvraNode& n, uint32_t& x, uint32_t& y) { return Node(n).GetResolution(&x, &y, {}); },
    [](const KelvraNode& n, int32_t& w, int32_t& h) { return Node(n).GetDimensions(&w, &h, {}); },
    [](const KelvraNode& n, XMP_DateTime& d) { return Node(n).GetCreationDate(&d, {}); },
    [](const KelvraNode& n) { return n.GetName(); },
    [](const KelvraNode& n) { return Node(n).GetPhysicalFileName(); },
    [](const KelvraNode& n) { return n.IsContainer(); },
    [](const KelvraNode& n) { return Node(n).GetSize({}); },
    [](const KelvraNode& n, Tarvo::CString& t) { return Node(n).GetMimeType(&t, {}); },
    [](const KelvraNode& n, uint16_t& o) {
      int32_t orientation = 1;
      const bool valid = Node(n).GetRotation(&orientation, {});
      o = static_cast<uint16_t>(orientation);
      return valid;
    },
    [](const KelvraNode& n, int32_t& r) {
      r = 0;
      return Node(n).GetRating(&r, {});
    },
    [](const KelvraNode& n, Tarvo::CString& t) { return Node(n).GetLabel(&t, {}); },
    [](const KelvraNode& n, uint32_t bit) {
      const int32_t descriptor = static_cast<int32_t>(bit);
      return static_cast<int>(Node(n).TestDescriptor(descriptor, {}));
    },
    [](const KelvraNode& n, uint32_t bit) {
      return static_cast<int>(Node(n).TestCapability(static_cast<int32_t>(bit), {}));
    },
    [](const KelvraNode& n) {
      Opener* opener = Node(n).GetDefaultOpener();
      return opener != nullptr ? opener->GetDisplayName() : Tarvo::CString();
    },
};

} // namespace

void InstallNodeGetters(bool install) { SetNodeGetterTable(install ? &kNodeGetters : nullptr); }

} // namespace KelvraCore
