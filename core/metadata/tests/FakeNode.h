// FakeNode.h - FAKE node for the metadata tests: the node model has not
// landed, so this test-only KelvraCore::KelvraNode holds the cached values
// that the quick-metadata getters answer with, and MakeFakeNode installs
// the getter table of NodeGetters.h that reads them. Replace it with real
// nodes when the node model lands.
#ifndef CORE_METADATA_TESTS_FAKENODE_H
#define CORE_METADATA_TESTS_FAKENODE_H

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "core/metadata/NodeGetters.h"

namespace KelvraCore {

class KelvraNode {
public:
  bool quickMetadataLoaded = false; // the QuickMetadata infoset's validity
  XMP_DateTime bestCreationDate;
  bool hasModificationDate = false;
  XMP_DateTime modificationDate;
  Tarvo::CString bitDepth;
  Tarvo::CString colorProfile;
  int32_t colorMode = -1;
  uint32_t xResolution = 0, yResolution = 0;
  int32_t width = 0, height = 0; // as the node reports them (already swapped)
  // Immediate infoset
  bool hasCreationDate = false;
  XMP_DateTime creationDate;
  Tarvo::CString name, physicalFileName;
  bool isContainer = false;
  uint64_t size = 0;
  // ItemContent infoset
  bool mimeTypeLoaded = false;
  Tarvo::CString mimeType;
  // QuickMetadata values answered whatever the infoset's state
  uint16_t rotation = 1;
  int32_t rating = 0;
  Tarvo::CString label;
  // 0 no, 1 yes, 2 not known yet
  int hasCrop = 2, hasRawSettings = 2, canSetXmp = 2;
  Tarvo::CString openerName;
};

} // namespace KelvraCore

namespace fake_node {

inline const KelvraCore::NodeGetterTable& Table() {
  using KelvraCore::KelvraNode;
  static const KelvraCore::NodeGetterTable table = {
      [](const KelvraNode& n, XMP_DateTime& d) {
        d = n.bestCreationDate;
        return n.quickMetadataLoaded;
      },
      [](const KelvraNode& n, XMP_DateTime& d) {
        if (n.hasModificationDate)
          d = n.modificationDate;
        return n.hasModificationDate;
      },
      [](const KelvraNode& n, Tarvo::CString& s) {
        s = n.bitDepth;
        return n.quickMetadataLoaded;
      },
      [](const KelvraNode& n, Tarvo::CString& s) {
        s = n.colorProfile;
        return n.quickMetadataLoaded;
      },
      [](const KelvraNode& n, int32_t& m) {
        m = n.colorMode;
        return n.quickMetadataLoaded;
      },
      [](const KelvraNode& n, uint32_t& x, uint32_t& y) {
        x = n.xResolution;
        y = n.yResolution;
        return n.quickMetadataLoaded;
      },
      [](const KelvraNode& n, int32_t& w, int32_t& h) {
        w = n.width;
        h = n.height;
        return n.quickMetadataLoaded;
      },
      [](const KelvraNode& n, XMP_DateTime& d) {
        if (n.hasCreationDate)
          d = n.creationDate;
        return n.hasCreationDate;
      },
      [](const KelvraNode& n) { return n.name; },
      [](const KelvraNode& n) { return n.physicalFileName; },
      [](const KelvraNode& n) { return n.isContainer; },
      [](const KelvraNode& n) { return n.size; },
      [](const KelvraNode& n, Tarvo::CString& s) {
        s = n.mimeType;
        return n.mimeTypeLoaded;
      },
      [](const KelvraNode& n, uint16_t& o) {
        o = n.rotation;
        return n.quickMetadataLoaded;
      },
      [](const KelvraNode& n, int32_t& r) {
        r = n.rating;
        return n.quickMetadataLoaded;
      },
      [](const KelvraNode& n, Tarvo::CString& s) {
        s = n.label;
        return n.quickMetadataLoaded;
      },
      [](const KelvraNode& n, uint32_t bit) {
        return bit == KelvraCore::kNodeDescriptorHasCrop          ? n.hasCrop
               : bit == KelvraCore::kNodeDescriptorHasRawSettings ? n.hasRawSettings
                                                                  : 0;
      },
      [](const KelvraNode& n, uint32_t bit) {
        return bit == KelvraCore::kNodeCapabilityCanSetXmp ? n.canSetXmp : 0;
      },
      [](const KelvraNode& n) { return n.openerName; },
  };
  return table;
}

/// A new fake node with the fake getters installed.
inline boost::shared_ptr<KelvraCore::KelvraNode> MakeFakeNode() {
  KelvraCore::SetNodeGetterTable(&Table());
  return boost::make_shared<KelvraCore::KelvraNode>();
}

} // namespace fake_node

#endif
