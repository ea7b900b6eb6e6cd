// Metadata library: the table-driven parse engine, its records, tables and parsers.
//
// A parse starts from a namespace record (`MDNameSpace`) that names the items
// it makes, the parser to run (its kind) and the tag table that names tags.
// Where a tag row names a further namespace, the entry's bytes are parsed
// with it and the result hangs under the entry's item. Parsers take bounds by
// value, share one context per parse, point items into the file cache and
// never raise: unreadable bytes and failed checks end the current list.
//
// Loops and depth: the context remembers every directory, header and stream
// start it parsed, so a structure that points back at one already read ends
// that branch; and no parse nests items deeper than the iterators' 30 levels.
#pragma once

#include <cstdint>

#include "fetchora/imagelibrary/metadata/MDLibrary.h"

struct MDFileCache;
struct MDTagDescriptor;

// Bounds of one parse, file offsets.
struct MDParseBounds {
  uint32_t minimum; // lowest offset any structure may start at
  uint32_t base;    // origin of TIFF-relative offsets
  uint32_t start;
  uint32_t end;
  uint32_t maximum; // highest offset any structure may reach
};

// A constant record per namespace.
struct MDNameSpace {
  const char* name;
  int32_t kind;
  const MDTagDescriptor* table;
  int32_t option;
};

// A decode record: how a value's text is rendered.
struct MDEnumRow {
  uint16_t value;
  const char* text;
  const char* label;
};

struct MDDecodeRec {
  int32_t kind;
  const MDEnumRow* table;
};

// One row of a tag table; tables end with a row whose name is null.
struct MDTagDescriptor {
  uint16_t tag;
  uint16_t flags;
  const char* name;
  uint16_t type;
  uint16_t count;
  const MDDecodeRec* decode;
  const MDNameSpace* sub;
  const char* label;
};

// The longest a parse nests: items below this level are not made.
constexpr int kMDMaxParseLevel = 26;
constexpr int kMDMaxVisited = 512;

// State shared by one parse; InitMDParseContext zeroes it.
struct MDParseContext {
  _t_MetadataPool* pool;
  _t_MetadataItem* currentItem; // the item whose bytes a sub-parser is given
  int32_t byteOrder;            // 0 little-endian, 1 big-endian
  uint32_t pendingJpegOffset;   // embedded JPEG waiting for its length (0 none)
  uint32_t pendingJpegLength;   // length waiting for its JPEG (0 none)
  const char* cameraMake;       // text of the last Make entry
  const char* cameraModel;      // text of the last Model entry
  _t_MetadataItem* pendingJpegStart;
  // Tree level of the items the running parser makes.
  int32_t level;
  // Starts already parsed, as (kind << 32 | offset).
  int32_t visitedCount;
  uint64_t visited[kMDMaxVisited];
};

void InitMDParseContext(MDParseContext* context);

// Records and marks a structure start; false when it was parsed before in
// this parse or the record is full.
bool MDFirstVisit(MDParseContext* context, int kind, uint64_t offset);
bool MDWasVisited(const MDParseContext* context, int kind, uint64_t offset);

// True when minimum <= start <= end <= maximum.
inline bool MDBoundsValid(const MDParseBounds& b) {
  return b.minimum <= b.start && b.start <= b.end && b.end <= b.maximum;
}

// Dispatch by the record's kind; null for invalid bounds or unknown kinds.
_t_MetadataItem* ParseIt(MDFileCache* cache, MDParseBounds bounds, MDParseContext* context,
                         const MDNameSpace* ns);

// Item creation and lookups ------------------------------------------------------------

_t_MetadataItem* CreateMetadataItem(const char* ns, const char* name, uint32_t flags, uint16_t tag,
                                    uint16_t type, int32_t count, uint8_t* data);
void InitMetadataItem(_t_MetadataItem* item);

const MDTagDescriptor* LookupMDTag(uint16_t tag, const MDTagDescriptor* table);
const MDTagDescriptor* LookupMDName(const char* text, const MDTagDescriptor* table);
uint16_t LookupMDType(const char* typeName, const char* const* list);
const MDEnumRow* LookupMDVal(uint16_t value, const MDEnumRow* table);

int32_t GetIFDInt(const _t_MetadataItem* item);
int32_t GetIFDIntN(const _t_MetadataItem* item, int index);

// Names an item from its row (or " %04x" / " %d" of its tag, owned) and
// renders its text; false when the name could not be made.
bool MDNameAndDecode(MDParseContext* context, _t_MetadataItem* item, const MDTagDescriptor* row,
                     const char* unknownFormat);

// Runs a sub-parse for an item's children one tree level down, the context's
// current item set to the item.
_t_MetadataItem* MDSubParse(MDFileCache* cache, const MDParseBounds& bounds,
                            MDParseContext* context, const MDNameSpace* ns, _t_MetadataItem* item);

// Parsers (by kind) --------------------------------------------------------------------------

_t_MetadataItem* JpegParseIt(MDFileCache*, MDParseBounds, MDParseContext*, const MDNameSpace*);
_t_MetadataItem* TiffParseIt(MDFileCache*, MDParseBounds, MDParseContext*, const MDNameSpace*);
_t_MetadataItem* IfdParseIt(MDFileCache*, MDParseBounds, MDParseContext*, const MDNameSpace*);
_t_MetadataItem* JMExifParseIt(MDFileCache*, MDParseBounds, MDParseContext*, const MDNameSpace*);
_t_MetadataItem* UpdateChContext(MDFileCache*, MDParseBounds, MDParseContext*, const MDNameSpace*);
_t_MetadataItem* Maker1ParseIt(MDFileCache*, MDParseBounds, MDParseContext*, const MDNameSpace*);
_t_MetadataItem* Maker3ParseIt(MDFileCache*, MDParseBounds, MDParseContext*, const MDNameSpace*);
_t_MetadataItem* JMVqParseIt(MDFileCache*, MDParseBounds, MDParseContext*, const MDNameSpace*);
_t_MetadataItem* JMFpxrParseIt(MDFileCache*, MDParseBounds, MDParseContext*, const MDNameSpace*);
_t_MetadataItem* JMXmpParseIt(MDFileCache*, MDParseBounds, MDParseContext*, const MDNameSpace*);
_t_MetadataItem* VqParseIt(MDFileCache*, MDParseBounds, MDParseContext*, const MDNameSpace*);
_t_MetadataItem* VqThumbParseIt(MDFileCache*, MDParseBounds, MDParseContext*, const MDNameSpace*);
_t_MetadataItem* IptcParseIt(MDFileCache*, MDParseBounds, MDParseContext*, const MDNameSpace*);
_t_MetadataItem* FpxrParseIt(MDFileCache*, MDParseBounds, MDParseContext*, const MDNameSpace*);
_t_MetadataItem* XmpParseIt(MDFileCache*, MDParseBounds, MDParseContext*, const MDNameSpace*);
_t_MetadataItem* JMJfifParseIt(MDFileCache*, MDParseBounds, MDParseContext*, const MDNameSpace*);
_t_MetadataItem* JpegLenParseIt(MDFileCache*, MDParseBounds, MDParseContext*, const MDNameSpace*);
_t_MetadataItem* JMIccParseIt(MDFileCache*, MDParseBounds, MDParseContext*, const MDNameSpace*);
_t_MetadataItem* JMEppimParseIt(MDFileCache*, MDParseBounds, MDParseContext*, const MDNameSpace*);

// JPEG helpers.
struct MDJpegMarker {
  uint16_t marker;
  uint16_t length;  // the length field, 0 for markers without one
  uint8_t* pointer; // the marker's first byte
};

struct MDJpegMarkerName {
  uint16_t marker;
  const char* name;
  int32_t kind;
  int32_t hasLength;
};

MDJpegMarker* GetJpegMarker(uint32_t position, MDFileCache* cache, MDJpegMarker* marker);
const char* GetJpegMarkerString(const MDJpegMarker* marker);
const MDJpegMarkerName* LookupJpegMarkerNames(uint16_t marker, const MDJpegMarkerName* table);
const MDTagDescriptor* LookupJpegAppTag(uint16_t marker, const char* identifier,
                                        const MDTagDescriptor* table);
int JpegMarkerPadding(const char* identifier);
_t_MetadataItem* JpegParseIt2(MDFileCache* cache, uint32_t position, MDParseBounds bounds,
                              MDParseContext* context, const MDNameSpace* ns);
void JpegThumbTagPairProcess(MDFileCache* cache, MDParseContext* context);
int GetEstimateFromQuant(int first, int last);
int GetJpegCompressionEstimate(int length, const uint8_t* dqt, int mcuWidth, int mcuHeight);

// TIFF helpers.
_t_MetadataItem* IFDList(uint32_t firstOffset, MDFileCache* cache, MDParseBounds bounds,
                         MDParseContext* context, const MDNameSpace* ns);
int PlausibleIFD(const uint8_t* bytes, int64_t available, int bigEndian);
int PlausibleTIFF(const uint8_t* bytes, int64_t available);
void MakerIFDHeuristic(const uint8_t* note, int64_t length, int* headerLength, int* flags);
uint32_t ScanMinIfdOffset(const uint8_t* entries, int count, int bigEndian);
int CountAscii(const uint8_t* bytes, int count);
int CalculateGoodness(MDFileCache* cache, MDParseBounds bounds, MDParseContext* context,
                      const uint8_t* entries, int count, uint32_t shift);
uint32_t CheckIFDOffsets(MDFileCache* cache, MDParseBounds bounds, MDParseContext* context,
                         uint32_t offset);

// Namespace records -----------------------------------------------------------------------

extern const MDNameSpace MDTIFFFileNameSpace, MDJPEGFileNameSpace, MDJPEGNameSpace,
    MDJPEGInterLenNameSpace, MDSUBIFDNameSpace, MDTIFFNameSpace, MDEXIFNameSpace, MDGPSNameSpace,
    MDINTEROPNameSpace, MDJPEGAppJfifNameSpace, MDJPEGAppExifNameSpace, MDJPEGAppVqNameSpace,
    MDJPEGAppFpxrNameSpace, MDJPEGAppXMPNameSpace, MDJPEGAppIccNameSpace, MDJPEGAppEppimNameSpace,
    MDVQNameSpace, MDTessalineThumbNameSpace, MDIptcNameSpace, MDFpxrNameSpace, MDXmpNameSpace,
    MDMAKERNOTENameSpace, MDMAKERNOTENikonNameSpace, MDMAKERNOTECanonNameSpace,
    MDMAKERNOTEFujiNameSpace, MDMAKERNOTEOlympusNameSpace, MDMAKERNOTESigmaNameSpace,
    MDMAKERNOTEFoveonNameSpace, MDMAKERNOTEMinoltaNameSpace, MDMAKERNOTEPentaxNameSpace,
    MDMAKERNOTEGenericNameSpace, MDMAKERNOTENikonE5000NameSpace, MDMAKERNOTENikonE990NameSpace,
    MDMAKERNOTENikonE700NameSpace, MDMAKERNOTENikonD1XNameSpace, MDMAKERNOTENikonD100NameSpace,
    MDMAKERNOTENikonD1XSubNameSpace, MDMAKERNOTENikonAnyNameSpace, MDMAKERNOTECanonPSS300NameSpace,
    MDMAKERNOTECanonAnyNameSpace, MDMAKERNOTEFujiAnyNameSpace, MDMAKERNOTEOlympusAnyNameSpace,
    MDMAKERNOTEFoveonX10NameSpace, MDMAKERNOTESigmaSD9NameSpace, MDMAKERNOTEMinoltaDimage7NameSpace,
    MDMAKERNOTEPentaxOptioSNameSpace, MDMAKERNOTEGenericAnyNameSpace, MDUpdateMakeNameSpace,
    MDUpdateModelNameSpace;

// Tag tables --------------------------------------------------------------------------------

extern const MDTagDescriptor TiffMDTagTable[], ExifPTagTable[], GpsPTagTable[], InteropPTagTable[],
    JpegMDTagTable[], JpegAppPTagTable[], VqPTagTable[], VqdPTagTable[], Iptc2PTagTable[],
    JfifPTagTable[], IccPTagTable[], XmpPTagTable[], MakerNotePTagTable[],
    MakerNoteNikonPTagTable[], MakerNoteCanonPTagTable[], MakerNoteFujiPTagTable[],
    MakerNoteOlympusPTagTable[], MakerNoteSigmaPTagTable[], MakerNoteFoveonPTagTable[],
    MakerNoteMinoltaPTagTable[], MakerNotePentaxPTagTable[], MakerNoteGenericPTagTable[],
    MakerNoteNikonE5000PTagTable[], MakerNoteNikonE990PTagTable[], MakerNoteNikonE700PTagTable[],
    MakerNoteNikonD1XPTagTable[], MakerNoteNikonD100PTagTable[], MakerNoteNikonAnyPTagTable[],
    MakerNoteCanonAnyPTagTable[], MakerNoteFujiAnyPTagTable[], MakerNoteOlympusAnyPTagTable[],
    MakerNoteSigmaSD9PTagTable[], MakerNoteMinoltaDimage7PTagTable[],
    MakerNotePentaxOptioSPTagTable[], MakerNoteGenericAnyPTagTable[];

extern const MDJpegMarkerName JpegMarkerNamesTable[];

// The pool's namespace map and creation templates.
struct MDNameSpaceTag {
  const char* ns;
  const MDTagDescriptor* table;
};

struct MDNameSpaceCreate {
  const char* ns;
  const char* parentNs;
  const char* parentName;
  int32_t kind;
};

extern const MDNameSpaceTag MDNameSpaceTagMap[];
extern const MDNameSpaceCreate MDNameSpaceCreateTiff[], MDNameSpaceCreateJpeg[],
    MDNameSpaceCreateVqd[];
const MDNameSpaceTag* LookupMDNs(const char* ns, const MDNameSpaceTag* table);
const MDNameSpaceCreate* LookupMDCreate(const char* ns, const MDNameSpaceCreate* table);

// The identifier of XMP packets in JPEG APP1 segments.
extern const char kMDXmpJpegIdentifier[];
// The identifier of the image-resource segment (APP13) that other programs
// read, and the one our older files carry (read, and renamed when written).
inline constexpr char kMDResourceJpegIdentifier[] = "Photoshop 3.0";
inline constexpr char kMDOldResourceJpegIdentifier[] = "Tessaline 3.0";
// The signature of each block in an image-resource segment, and the one of
// our older files.
inline constexpr char kMDResourceSignature[] = "8BIM";
inline constexpr char kMDOldResourceSignature[] = "HWKN";

// The IPTC envelope record (record 1) is kept as items of this namespace
// beside the application record's, tagged by their dataset numbers.
inline constexpr char kMDIptcEnvelopeNs[] = "iptcenv";
inline constexpr uint8_t kMDIptcCodedCharacterSet = 90;
// Whether the pool's IPTC texts are UTF-8, as its coded character set says
// (ESC % G); otherwise they are in the local code page.
bool MDIptcIsUTF8(_t_MetadataPool* pool);
