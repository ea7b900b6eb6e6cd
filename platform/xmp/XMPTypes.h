//===- platform/xmp/XMPTypes.h --------------------------------------------===//
//
// The records, option bits, error ids and namespace URIs shared by the XMP
// library's entry points and the client templates.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_XMP_XMPTYPES_H
#define PLATFORM_XMP_XMPTYPES_H

#include <cstdint>

// ---------------------------------------------------------------------------
// Records

// The record every library entry fills. The caller makes it on its stack and
// sets only the message to null; a non-null message after the call means the
// call failed, with the error id in int32Result. The field order is kept;
// pointers are native width.
struct XMPCallResult {
  const char* errMessage = nullptr; // static text owned by the library
  void* ptrResult = nullptr;        // new objects
  double floatResult = 0;           // never read by the templates
  std::uint64_t int64Result = 0;    // never read by the templates
  std::uint32_t int32Result = 0;    // yes/no answers, counts, error ids
};

// The exception the client templates throw. It does not copy the message:
// the library's messages are static texts that live as long as the process.
class XMP_Error {
public:
  XMP_Error(std::int32_t id, const char* message) : id_(id), message_(message) {}
  std::int32_t GetID() const { return id_; }
  const char* GetErrMsg() const { return message_ ? message_ : ""; }

private:
  std::int32_t id_;
  const char* message_;
};

// A date and time as XMP writes it (ISO 8601 subset). A value filled with
// zeros has neither date, time nor time zone.
struct XMP_DateTime {
  std::int32_t year = 0;
  std::int32_t month = 0;  // 1..12
  std::int32_t day = 0;    // 1..31
  std::int32_t hour = 0;   // 0..23
  std::int32_t minute = 0; // 0..59
  std::int32_t second = 0; // 0..59
  bool hasDate = false;
  bool hasTime = false;
  bool hasTimeZone = false;
  std::int8_t tzSign = 0; // -1 west of UTC, 0 UTC, +1 east of UTC
  std::int32_t tzHour = 0;
  std::int32_t tzMinute = 0;
  std::int32_t nanoSecond = 0;
};

// Packet facts a file handler reports; callers only ever pass null.
struct XMP_PacketInfo {
  std::int64_t offset = -1;
  std::int32_t length = 0;
  std::int32_t padSize = 0;
  std::uint8_t charForm = 0;
  bool writeable = false;
  bool hasWrapper = false;
};

// Opaque references to library objects.
struct XMPMetaObject;
struct XMPIteratorObject;
struct XMPDocOpsObject;
typedef XMPMetaObject* XMPMetaRef;
typedef XMPIteratorObject* XMPIteratorRef;
typedef XMPDocOpsObject* XMPDocOpsRef;

// The setter through which the library hands text back to a caller's string.
typedef void (*SetClientStringProc)(void* clientString, const char* text, std::uint32_t length);

// Notice procedure callers may register; the library calls it with a text
// when an internal check fails.
typedef void (*XMP_AssertNotifyProc)(void* refCon, const char* message);

// ---------------------------------------------------------------------------
// Error ids

enum : std::int32_t {
  kXMPErr_Unknown = 0,
  kXMPErr_TBD = 1,
  kXMPErr_Unavailable = 2,
  kXMPErr_BadObject = 3,
  kXMPErr_BadParam = 4,
  kXMPErr_BadValue = 5,
  kXMPErr_AssertFailure = 6,
  kXMPErr_EnforceFailure = 7,
  kXMPErr_Unimplemented = 8,
  kXMPErr_InternalFailure = 9,
  kXMPErr_Deprecated = 10,
  kXMPErr_ExternalFailure = 11,
  kXMPErr_UserAbort = 12,
  kXMPErr_StdException = 13,
  kXMPErr_UnknownException = 14,
  kXMPErr_NoMemory = 15,
  kXMPErr_BadSchema = 101,
  kXMPErr_BadXPath = 102,
  kXMPErr_BadOptions = 103,
  kXMPErr_BadIndex = 104,
  kXMPErr_BadIterPosition = 105,
  kXMPErr_BadParse = 106,
  kXMPErr_BadSerialize = 107,
  kXMPErr_FilePermission = 112, // the file or its folder refused access
  kXMPErr_DiskSpace = 113,
  kXMPErr_FileChanged = 114, // another program saved the file while it was written
  kXMPErr_BadXML = 201,
  kXMPErr_BadRDF = 202,
  kXMPErr_BadXMP = 203,
  kXMPErr_EmptyIterator = 204,
  kXMPErr_BadUnicode = 205,
};

// ---------------------------------------------------------------------------
// Option bits

enum : std::uint32_t {
  // Property forms, as GetProperty reports them and SetProperty takes them.
  kXMP_PropValueIsURI = 0x00000002,
  kXMP_PropHasQualifiers = 0x00000010,
  kXMP_PropIsQualifier = 0x00000020,
  kXMP_PropHasLang = 0x00000040,
  kXMP_PropHasType = 0x00000080,
  kXMP_PropValueIsStruct = 0x00000100,
  kXMP_PropValueIsArray = 0x00000200,
  kXMP_PropArrayIsUnordered = kXMP_PropValueIsArray,
  kXMP_PropArrayIsOrdered = 0x00000400,
  kXMP_PropArrayIsAlternate = 0x00000800,
  kXMP_PropArrayIsAltText = 0x00001000,
  kXMP_PropIsAlias = 0x00010000,
  kXMP_PropHasAliases = 0x00020000,
  kXMP_PropIsInternal = 0x00040000,
  kXMP_SchemaNode = 0x80000000,
  kXMP_PropCompositeMask = 0x00001F00,
  kXMP_PropArrayFormMask = 0x00001E00,

  // Set options.
  kXMP_InsertBeforeItem = 0x00004000,
  kXMP_InsertAfterItem = 0x00008000,
  kXMP_DeleteExisting = 0x20000000,

  // Parse options.
  kXMP_RequireXMPMeta = 0x0001,
  kXMP_ParseMoreBuffers = 0x0002,
  kXMP_StrictAliasing = 0x0004,

  // Serialise options.
  kXMP_OmitPacketWrapper = 0x0010,
  kXMP_ReadOnlyPacket = 0x0020,
  kXMP_UseCompactFormat = 0x0040,
  kXMP_IncludeThumbnailPad = 0x0100,
  kXMP_ExactPacketLength = 0x0200,
  kXMP_OmitAllFormatting = 0x0800,
  kXMP_OmitXMPMetaElement = 0x1000,
  kXMP_EncodingMask = 0x0007,
  kXMP_EncodeUTF8 = 0x0000,

  // Iteration options.
  kXMP_IterJustChildren = 0x0100,
  kXMP_IterJustLeafNodes = 0x0200,
  kXMP_IterJustLeafName = 0x0400,
  kXMP_IterOmitQualifiers = 0x1000,

  // Utility options.
  kXMPUtil_DoAllProperties = 0x0001,
  kXMPUtil_ReplaceOldValues = 0x0002,
  kXMPUtil_DeleteEmptyValues = 0x0004,
  kXMPUtil_IncludeAliases = 0x0800,
  kXMPUtil_AllowCommas = 0x10000000,
};

// Array index meaning "the last item".
constexpr std::int32_t kXMP_ArrayLastItem = -1;

// ---------------------------------------------------------------------------
// Namespace URIs registered from the start, under the prefixes in comments.
// These are the URIs other programs write, so files stay interchangeable.

#define kXMP_NS_XMP "http://ns.adobe.com/xap/1.0/"                                   // xmp
#define kXMP_NS_XMP_Rights "http://ns.adobe.com/xap/1.0/rights/"                     // xmpRights
#define kXMP_NS_XMP_MM "http://ns.adobe.com/xap/1.0/mm/"                             // xmpMM
#define kXMP_NS_XMP_BJ "http://ns.adobe.com/xap/1.0/bj/"                             // xmpBJ
#define kXMP_NS_XMP_TPg "http://ns.adobe.com/xap/1.0/t/pg/"                          // xmpTPg
#define kXMP_NS_XMP_Graphics "http://ns.adobe.com/xap/1.0/g/"                        // xmpG
#define kXMP_NS_XMP_Image "http://ns.adobe.com/xap/1.0/g/img/"                       // xmpGImg
#define kXMP_NS_XMP_Font "http://ns.adobe.com/xap/1.0/sType/Font#"                   // stFnt
#define kXMP_NS_XMP_Dimensions "http://ns.adobe.com/xap/1.0/sType/Dimensions#"       // stDim
#define kXMP_NS_XMP_ResourceEvent "http://ns.adobe.com/xap/1.0/sType/ResourceEvent#" // stEvt
#define kXMP_NS_XMP_ResourceRef "http://ns.adobe.com/xap/1.0/sType/ResourceRef#"     // stRef
#define kXMP_NS_XMP_ST_Version "http://ns.adobe.com/xap/1.0/sType/Version#"          // stVer
#define kXMP_NS_XMP_ST_Job "http://ns.adobe.com/xap/1.0/sType/Job#"                  // stJob
#define kXMP_NS_XMP_DM "http://ns.adobe.com/xmp/1.0/DynamicMedia/"                   // xmpDM
#define kXMP_NS_DC "http://purl.org/dc/elements/1.1/"                                // dc
#define kXMP_NS_PDF "http://ns.adobe.com/pdf/1.3/"                                   // pdf
#define kXMP_NS_Tessaline "http://ns.adobe.com/photoshop/1.0/"                       // tessaline
#define kXMP_NS_TIFF "http://ns.adobe.com/tiff/1.0/"                                 // tiff
#define kXMP_NS_EXIF "http://ns.adobe.com/exif/1.0/"                                 // exif
#define kXMP_NS_EXIF_Aux "http://ns.adobe.com/exif/1.0/aux/"                         // aux
#define kXMP_NS_CameraRaw "http://ns.adobe.com/camera-raw-settings/1.0/"             // crs
#define kXMP_NS_PNG "http://ns.adobe.com/png/1.0/"                                   // png
#define kXMP_NS_IPTCCore "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/"               // Iptc4xmpCore
#define kXMP_NS_IPTCExt "http://iptc.org/std/Iptc4xmpExt/2008-02-29/"                // Iptc4xmpExt
#define kXMP_NS_PLUS "http://ns.useplus.org/ldf/xmp/1.0/"                            // plus
#define kXMP_NS_RDF "http://www.w3.org/1999/02/22-rdf-syntax-ns#"                    // rdf
#define kXMP_NS_XML "http://www.w3.org/XML/1998/namespace"                           // xml
#define kXMP_NS_XMPMeta "adobe:ns:meta/"                                             // x

#endif // PLATFORM_XMP_XMPTYPES_H
