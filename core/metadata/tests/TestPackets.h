// TestPackets.h - builds small XMP packets for the metadata tests.
#ifndef CORE_METADATA_TESTS_TESTPACKETS_H
#define CORE_METADATA_TESTS_TESTPACKETS_H

#include <string>

#include <boost/make_shared.hpp>

#include "core/metadata/Metadata.h"

namespace test_packets {

/// A packet whose rdf:Description holds `body` (elements or attributes
/// given after `attributes`), with the usual prefixes declared.
inline std::string Packet(const std::string& body, const std::string& attributes = "") {
  return "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
         "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
         "<rdf:Description rdf:about='' "
         "xmlns:xmp='http://ns.adobe.com/xap/1.0/' "
         "xmlns:dc='http://purl.org/dc/elements/1.1/' "
         "xmlns:tiff='http://ns.adobe.com/tiff/1.0/' "
         "xmlns:exif='http://ns.adobe.com/exif/1.0/' "
         "xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/' "
         "xmlns:crs='http://ns.adobe.com/camera-raw-settings/1.0/' "
         "xmlns:lr='http://ns.adobe.com/lightroom/1.0/' "
         "xmlns:xmpDM='http://ns.adobe.com/xmp/1.0/DynamicMedia/' "
         "xmlns:stDim='http://ns.adobe.com/xap/1.0/sType/Dimensions#' " +
         attributes + ">" + body + "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

inline boost::shared_ptr<KelvraCore::Metadata> Make(const std::string& body,
                                                    const std::string& attributes = "") {
  std::string text = Packet(body, attributes);
  return boost::make_shared<KelvraCore::Metadata>(text.data(), text.size());
}

/// An rdf:Bag (or Seq, Alt) element of the items.
inline std::string Array(const std::string& name, std::initializer_list<const char*> items,
                         const char* kind = "Bag") {
  std::string s = "<" + name + "><rdf:" + kind + ">";
  for (const char* item : items)
    s += std::string("<rdf:li>") + item + "</rdf:li>";
  return s + "</rdf:" + kind + "></" + name + ">";
}

inline std::string S(const Tarvo::CString& c) { return c.UTF8String(); }

} // namespace test_packets

#endif
