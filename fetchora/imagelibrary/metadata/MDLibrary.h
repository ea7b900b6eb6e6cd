// Metadata library: status codes, the pool and item records, and the tree operations.
//
// The metadata library reads everything it knows about one image file into a
// pool (`_t_MetadataPool`): a few summary fields and a tree of items
// (`_t_MetadataItem`), one per property, marker segment, header or container.
// Parsed items point their names into constant tables and their data into
// the pool's file cache; an item owns a string or block only when its flags
// say so. Every block an item owns comes from MDBasicMalloc.
//
// The interface is procedural: functions return 0 on success and a negative
// status (kMD...) on failure, and no exception leaves them. The library takes
// no locks: a pool and its items belong to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

struct MDFileCache;

// Status codes -------------------------------------------------------------------

enum : int {
  kMDNoErr = 0,
  kMDIterEnd = 1,      // end of an iteration
  kMDUnsupported = -1, // unknown mode, type or container kind
  kMDNoMemory = -2,
  kMDBadArgument = -3, // null item, unknown namespace, name or type, value that cannot be encoded
  kMDReadError = -4,
  kMDWriteError = -5,
  kMDBadFile = -6,  // file type not supported or file malformed
  kMDNotFound = -7, // not found, or the file cannot be opened
  kMDRaised = -8,   // an error raised inside the support layer was caught
  kMDCreateError = -10,
  kMDThumbError = -11,
  kMDForeignTiff = -12, // a TIFF-structured file with another extension
};

// Pool summary codes ----------------------------------------------------------------

enum MDColorMode : int32_t {
  kMDColorUnknown = 0,
  kMDColorGray = 1,
  kMDColorRGB = 2,
  kMDColorRGBProfile = 3,
  kMDColorCMYK = 4,
  kMDColorGrayAlpha = 5,
  kMDColorRGBA = 6,
  kMDColorRGBAProfile = 7,
  kMDColorWhiteIsZero = 9,
  kMDColorBlackIsZero = 10,
  kMDColorIndexed = 11,
  kMDColorMask = 12,
  kMDColorYCbCr = 13,
  kMDColorCFA = 14,
  kMDColorLab = 15,
  kMDColorICCLab = 16,
  kMDColorMultichannel = 17,
  kMDColorDuotone = 18,
  kMDColorSRGB = 19,
};

// 1 to 13 are the quality estimate of JPEG-compressed data; 0 any other compression.
enum MDCompression : int32_t {
  kMDCompressDeflate = 14,
  kMDCompressLZW = 15,
  kMDCompressCCITT4 = 16,
  kMDCompressCCITT3 = 17,
  kMDCompressCCITTHuffman = 18,
  kMDCompressRLE = 19,
  kMDCompressNone = 20,
};

// The lossless rotation's transform codes that show the stored image upright;
// 1, 3, 5 and 7 exchange width and height.
enum MDRotateAmount : int32_t {
  kMDRotNone = 0,
  kMDRot90CW = 1,
  kMDRot180 = 2,
  kMDRot90CCW = 3,
  kMDRotMirrorH = 4,
  kMDRotTransverse = 5,
  kMDRotMirrorV = 6,
  kMDRotTranspose = 7,
};

// Item flags.
enum : uint32_t {
  kMDOwnsNamespace = 0x0001,
  kMDOwnsName = 0x0002,
  kMDOwnsTypeName = 0x0004,
  kMDOwnsText = 0x0008,
  kMDOwnsData = 0x0010,
  kMDLastVisible = 0x0020, // searches and the text walk stop after this item's list position
  kMDNoDescend = 0x0040,   // searches and the text walk do not enter the children
  kMDBigEndian = 0x0080,   // data is big-endian
  kMDModified = 0x0100,
  kMDDeleted = 0x0200,  // counts as absent, subtree included
  kMDBinary = 0x0400,   // not a text item
  kMDLongText = 0x0800, // rendered without the usual text limit
  kMDOwnsResName = 0x1000,
  kMDHiddenBlank = 0x2000, // a blank text the reader hides (with kMDDeleted); written back as it was
};

// Value type codes (1 to 12 are TIFF's field types).
enum : uint16_t {
  kMDTypeNone = 0,
  kMDTypeByte = 1,
  kMDTypeAscii = 2,
  kMDTypeShort = 3,
  kMDTypeLong = 4,
  kMDTypeRational = 5,
  kMDTypeSByte = 6,
  kMDTypeUndef = 7,
  kMDTypeSShort = 8,
  kMDTypeSLong = 9,
  kMDTypeSRational = 10,
  kMDTypeFloat = 11,
  kMDTypeDouble = 12,
  kMDTypeOffset = 13,
  kMDTypeUnicode = 14,
  kMDTypeComplex = 15,
};

// Records ---------------------------------------------------------------------------

struct _t_MetadataItem {
  const char* ns;         // namespace name
  const char* name;       // property name; unknown tags start with a blank
  const char* label;      // localised-string key of the display name, or null
  const char* typeName;   // MDTypeName entry
  const char* text;       // display text, never null after creation
  const char* valueLabel; // localised-string key of an enumerated value, or null
  _t_MetadataItem* next;
  _t_MetadataItem* child;
  uint32_t flags;
  uint16_t tag;           // TIFF tag, resource id, IPTC dataset or JPEG marker code
  uint16_t type;          // value type code
  int32_t length;         // bytes of data
  uint8_t* data;          // in the byte order of kMDBigEndian
  uint32_t resNameLength; // saved-path resources (ids 2000-2999) only
  uint8_t* resName;
};

// The caller owns the record; the pool owns its cache and its tree.
struct _t_MetadataPool {
  int32_t width;
  int32_t height;
  int32_t channels;
  int32_t bitsPerChannel;
  int32_t colorMode; // MDColorMode
  int32_t mcuWidth;  // JPEG only, 1 after InitMDPool
  int32_t mcuHeight;
  int32_t hasLayers;
  int32_t hasText;
  int32_t rotation; // MDRotateAmount
  int32_t fileType; // MDSupportedFileType
  int32_t compression;
  MDFileCache* cache;
  _t_MetadataItem* root;
  _t_MetadataItem* xmpItem; // first XMP packet met while reading; not owned
  int32_t xmpOffset;
  int32_t xmpLength;
};

typedef _t_MetadataPool* MDPoolPtr;
typedef _t_MetadataItem* MDItemPtr;

// Tables ----------------------------------------------------------------------------

extern const char* const MDTypeName[17]; // by type code; entry 16 is null
extern const uint8_t MDTypeByteSize[18]; // bytes per element by type code
extern const int32_t OrientToDCTRot[8];  // TIFF orientation 1-8 to rotation code
extern const char MDEmptyText[];         // the shared empty text

// Allocator and byte order -------------------------------------------------------------

// The library's allocator over the support layer's system zone; never raises.
void* MDBasicMalloc(size_t size);
void MDBasicFree(void* block);

uint32_t Endian2P(const uint8_t* bytes, int bigEndian);
uint32_t Endian4P(const uint8_t* bytes, int bigEndian);
void SetEndian2T(uint8_t* bytes, uint32_t value, int bigEndian);
void SetEndian4T(uint8_t* bytes, uint32_t value, int bigEndian);
uint16_t Endian2T(uint16_t value, int bigEndian);
uint32_t Endian4T(uint32_t value, int bigEndian);

// Pool and tree ------------------------------------------------------------------------

_t_MetadataPool* InitMDPool(_t_MetadataPool* pool);
void MDDestroyMetadataTree(_t_MetadataItem* item);
void MDDestroyMetadata(_t_MetadataPool* pool);

// Searches: a null or empty ns, name or value matches anything; the type is
// never compared. Each gives 0 with `out` set, or -7 with `out` null.
int GetMDMatch(_t_MetadataItem* first, const char* ns, const char* name, const char* type,
               const char* value, _t_MetadataItem** out);
int GetMDSameOrNextMatch(_t_MetadataItem* item, const char* ns, const char* name, const char* type,
                         const char* value, _t_MetadataItem** out);
int GetMDNextMatch(_t_MetadataItem* item, const char* ns, const char* name, const char* type,
                   const char* value, _t_MetadataItem** out);
int GetMDDownMatch(_t_MetadataItem* item, const char* ns, const char* name, const char* type,
                   const char* value, _t_MetadataItem** out);
int GetMDExactMatch(_t_MetadataItem* item, const char* ns, const char* name, const char* type,
                    const char* value, _t_MetadataItem** out);
int GetMDProp(_t_MetadataPool* pool, const char* ns, const char* name, const char* type,
              const char* value, _t_MetadataItem** out);

// Display text to a new data block: decimal integers separated by blanks,
// rationals as n/d. Empty text gives length 0 and 8 zeroed bytes.
int ValueEncode(const char* text, int typeCode, int bigEndian, int32_t* outLength,
                uint8_t** outData, int withTerminator);

int SetMDProp(_t_MetadataItem* item, const char* ns, const char* name, const char* type,
              const char* value);
int SetMDPropUns(_t_MetadataItem* item, int32_t length, uint8_t* data);
int AddMDProp(_t_MetadataPool* pool, const char* ns, const char* name, const char* type,
              const char* value, _t_MetadataItem** out);
// Modes: 1 add, 2 replace (-7 when missing), 3 replace or add, 4 add when missing.
int PutMDProp(_t_MetadataPool* pool, const char* ns, const char* name, const char* type,
              const char* value, int mode);
int DeleteMDProp(_t_MetadataPool* pool, const char* ns, const char* name, const char* type,
                 const char* value);
void SwapMDProps(_t_MetadataItem* a, _t_MetadataItem* b);
void PutMDItemPropUnsChar(_t_MetadataItem* item, uint8_t* data, int32_t length,
                          uint32_t extraFlags);
void PutMDItemPropUnsInt(_t_MetadataItem* item, uint32_t value, uint32_t extraFlags);

int CreateMDNameSpace(_t_MetadataPool* pool, const char* ns, _t_MetadataItem** container);
int CreateMDBareJpegMarker(_t_MetadataPool* pool, const char* ns, const char* markerName,
                           const char* type, const char* identifier, _t_MetadataItem** out);

// Iteration ----------------------------------------------------------------------------

struct MDPropIter;

// Pre-order over every live item; 0 an item, 1 the end, -8 a tree deeper than 30.
MDPropIter* InitMDPropIter(_t_MetadataPool* pool);
int MDPropIterNext(MDPropIter* iter, _t_MetadataItem** out, int options);
void DestroyMDPropIter(MDPropIter* iter);

// The text items only, honouring kMDNoDescend and kMDLastVisible.
MDPropIter* InitMDTextIter(_t_MetadataPool* pool);
int MDTextIterNext(MDPropIter* iter, _t_MetadataItem** out);
int MDTextIterNext2(MDPropIter* iter, _t_MetadataItem** out);
void DestroyMDTextIter(MDPropIter* iter);

// Sizes and summaries --------------------------------------------------------------------

int MDCountList(const _t_MetadataItem* first);
_t_MetadataItem* MDPropDirty(_t_MetadataItem* item);
const char* GetMDType(int code);
int32_t GetPoolSize(_t_MetadataPool* pool);
// Hides blank texts from readers: deleted, and marked as the file's own.
void MDDeleteNullStrings(_t_MetadataPool* pool);
// Shows the hidden blank texts again for a write (each one that no live
// item of its directory has replaced), or hides them again after it.
void MDShowHiddenBlanks(_t_MetadataPool* pool, bool show);
int32_t MDGetOrientation(_t_MetadataPool* pool);
