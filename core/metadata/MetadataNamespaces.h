//===- core/metadata/MetadataNamespaces.h - Namespace URIs of metadata ----===//
//
// The namespace URIs that the metadata readers pass to the XMP library.
// Each is the URI that other programs write for that schema, so packets
// stay interchangeable; most are the ones the XMP core registers from the
// start (platform/xmp/XMPTypes.h). The comments give the prefix the code's
// comments use for each.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_METADATA_METADATANAMESPACES_H
#define CORE_METADATA_METADATANAMESPACES_H

#include "platform/xmp/XMPTypes.h"

namespace KelvraCore {

inline constexpr const char* kNS_XMP = kXMP_NS_XMP;             // xmp (the older "xap" URI)
inline constexpr const char* kNS_DC = kXMP_NS_DC;               // dc
inline constexpr const char* kNS_TIFF = kXMP_NS_TIFF;           // tiff
inline constexpr const char* kNS_EXIF = kXMP_NS_EXIF;           // exif
inline constexpr const char* kNS_XMPDM = kXMP_NS_XMP_DM;        // xmpDM
inline constexpr const char* kNS_Dimensions = kXMP_NS_XMP_Dimensions;  // stDim
inline constexpr const char* kNS_Tessaline = kXMP_NS_Tessaline; // tessaline (the image editor)
inline constexpr const char* kNS_RawSettings = kXMP_NS_CameraRaw;  // gls (raw converter settings)
inline constexpr const char* kNS_XMPRights = kXMP_NS_XMP_Rights;  // xmpRights
inline constexpr const char* kNS_XMPMM = kXMP_NS_XMP_MM;          // xmpMM
inline constexpr const char* kNS_ResourceRef = kXMP_NS_XMP_ResourceRef;  // stRef
inline constexpr const char* kNS_XMPTPg = kXMP_NS_XMP_TPg;        // xmpTPg
inline constexpr const char* kNS_Font = kXMP_NS_XMP_Font;         // stFnt
inline constexpr const char* kNS_Graphics = kXMP_NS_XMP_Graphics; // xmpG
inline constexpr const char* kNS_IPTCCore = kXMP_NS_IPTCCore;     // Iptc4xmpCore
inline constexpr const char* kNS_IPTCExt = kXMP_NS_IPTCExt;       // Iptc4xmpExt (2008-02-29)
inline constexpr const char* kNS_PLUS = kXMP_NS_PLUS;             // plus
/// Hierarchical keyword paths ("hierarchicalSubject"); not registered by
/// the XMP core, which learns its prefix from the packets that use it.
inline constexpr const char* kNS_HierarchicalKeywords = "http://ns.adobe.com/lightroom/1.0/";  // ar

} // namespace KelvraCore

#endif
