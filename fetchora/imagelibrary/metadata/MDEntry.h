// Metadata library: the entry points the rest of the program calls.
//
// Reading any supported file into a pool, adjusting a pool after a lossless
// rotation or a flattening, writing a pool back into its file, the embedded
// ICC profile, the XMP packet's container, IPTC and XMP dates, and the
// class through which image-file code reaches the library.
//
// Writing back never risks the file: the new file is written beside it
// under a fresh name, created exclusively with the original's mode and
// extended attributes, synced, read back and compared with the source's
// image data, and only then renamed over the original. Any failure removes
// the new file and leaves the original as it was.
#pragma once

#include <cstdint>
#include <string>

#include "platform/xmp/XMPTypes.h"

struct _t_ZQStmRec;
struct _t_MetadataPool;
struct _t_MetadataItem;
class IPtApplication;

// Reading.
int MDGetMetadataFromFilePath(const char* path, _t_MetadataPool* pool);
int MDGetMetadata(_t_ZQStmRec* stream, _t_MetadataPool* pool, const char* path);

// Changing a pool.
int MDUpdateForRotate(_t_MetadataPool* pool, int rotation);
int MDUpdateForFlatten(_t_MetadataPool* pool);
int UpdateMetadataForModify(_t_MetadataPool* pool);
const char* MDGetSoftwareString();
int MDGetIgnoreExifImageDescriptionFlag();
int MDIsBadCaption(int32_t length, const char* text);

// Writing a pool into its file: 0 or the failing status (the file is then unchanged).
int MDApplyMetadataToFile(_t_MetadataPool* pool, const char* path);
// The path with `text` inserted before the extension of its last component.
std::string MyAppendName(const std::string& path, const char* text);
// Tests only: called with the finished, verified new file's path just
// before it replaces the original; a non-zero result abandons the write.
void MDSetBeforeReplaceHook(int (*hook)(const char* newPath));

// ICC profiles.
int MDGetICCProfileEx(_t_MetadataPool* pool, uint8_t** outBytes, int32_t* outLength, int32_t* outOwned);
int MDDeleteEmbeddedICCProfile(_t_MetadataPool* pool);

// The container of a new XMP packet, by the pool's file type.
int MDAddXMPItem(_t_MetadataPool* pool);

// Dates.
std::string IPTCDateStringToXMPDateString(const char* text);
std::string XMPDateToIPTCDateString(const XMP_DateTime& date);
void convertXMPDateToCurrentTimeZone(XMP_DateTime* date);
void setXMPDateTimeZoneToCurrentTimeZone(XMP_DateTime* date);

class PtMDKitHandler {
public:
  static int32_t MDKit_GetFileTypeFromFilename(const char* name);
  static int32_t MDKit_GetFileCategory(int32_t type);
  static void MDKit_DestroyMetadata(_t_MetadataPool* pool);
  static int MDKit_GetThumbnailEx(_t_MetadataPool* pool, const uint8_t** outBytes, int32_t* outLength,
                                  int32_t* outRotated, int32_t* outWidth, int32_t* outHeight);
  static int MDKit_GetMetadataFromFilePath(const char* path, _t_MetadataPool* pool);
};

namespace VandelithMetaLib {
extern IPtApplication* gPtApp;
void setPtApplication(IPtApplication* app);
// Starts the XMP library and registers the raw converter's namespace.
bool initialise();
} // namespace VandelithMetaLib

// The namespace of the raw converter's settings, prefix "gls".
extern const char kMDGlsNamespace[];
