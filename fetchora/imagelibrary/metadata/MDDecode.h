// Metadata library: text encoding detection and the display texts of parsed values.
//
// Every parsed item gets a text: texts are checked for UTF-8 and otherwise
// sniffed among UTF-8, ISO Latin-1, JIS, EUC and Shift-JIS and converted;
// numbers become blank-separated decimal lists; values whose tag row names a
// decode record become names (enumerations) or photographic notation. The
// item keeps its raw bytes. Buffers are sized for the longest result, and no
// decoder raises: a failed allocation leaves the text as it was.
#pragma once

#include <cstdint>

#include "fetchora/imagelibrary/metadata/MDParse.h"

// Decode records.
extern const MDDecodeRec PhotometricInterpretationDecode, CompressionDecode, ResolutionUnitDecode,
    FillOrderDecode, OrientationDecode, PlanarConfigurationDecode, YCbCrPositioningDecode,
    ComponentsConfigurationDecode, MeteringModeDecode, LightSourceDecode, FlashDecode,
    ExposureProgramDecode, ColorSpaceDecode, SensingMethodDecode, FileSourceDecode, SceneTypeDecode,
    CustomRenderedDecode, ExposureModeDecode, WhiteBalanceDecode, SceneCaptureTypeDecode,
    GainControlDecode, ContrastDecode, SaturationDecode, SharpnessDecode,
    SubjectDistanceRangeDecode, GPSDifferentialDecode, ICCProfileDecode, VqVersionDecode,
    VqJPEGQualDecode, ApexDecode, NikonDecode, CanonDecode, GpsDecode, CommentDecode;

extern const MDEnumRow MDFlashTable[], MDOrientationTable[], MDComponentsConfigurationTable[];

// Shift-JIS to UTF-16 tables; U+0022 marks cells that map to no character.
extern const uint16_t SJIS1ToUnicode[256];
extern const uint16_t SJIS2aToUnicode[7936]; // (lead << 8 | trail) - 0x8100, leads 81-9F
extern const uint16_t SJIS2bToUnicode[4112]; // (lead << 8 | trail) - 0xE000, leads E0-EF

void MDStandardDecode(MDParseContext* context, _t_MetadataItem* item);
void MDNonStandardDecode(MDParseContext* context, _t_MetadataItem* item, const MDDecodeRec* decode);

int IsValidUTF8WithNul(const uint8_t* text, int64_t length);
// Encoding codes: 1/2 UTF-8 with and without a terminator, 3/4 ISO Latin-1,
// 5 JIS, 6 EUC, 7/8 Shift-JIS; 0 unknown.
int WhatTFIsThis(const uint8_t* text, int64_t length);

int64_t CountNotUTF8WithNul(const uint8_t* text, int64_t length, int tail);
int64_t CountNotIsoLatinWithNul(const uint8_t* text, int64_t length, int tail);
int64_t CountNotJIS(const uint8_t* text, int64_t length);
int64_t CountNotEUC(const uint8_t* text, int64_t length);
int64_t CountNotSJIS(const uint8_t* text, int64_t length, int tail);
int64_t CountNotUni7BitAscii(int bigEndian, const uint8_t* text, int64_t length);
int64_t CountNotUnicode21(int bigEndian, const uint8_t* text, int64_t length);

// New zero-terminated texts from the library's allocator, or null.
char* UTF8ToUTF8(const uint8_t* text, int64_t length);
char* JISToUTF8(const uint8_t* text, int64_t length);
char* EUCToUTF8(const uint8_t* text, int64_t length);
char* ISOLATIN1ToUTF8(const uint8_t* text, int64_t length);
char* SJISToUTF8(const uint8_t* text, int64_t length);
// Byte order 0 little-endian, 1 big-endian, 2 detect.
char* UnicodeToUTF8(int byteOrder, const uint8_t* text, int64_t length);

void ReduceGCD(int32_t* numerator, int32_t* denominator);
void ReduceGCDu(uint32_t* numerator, uint32_t* denominator);
int AsciiLookup(char* buffer, uint32_t value, const MDEnumRow* table);
const char* zStringValue(uint32_t value, const MDEnumRow* table);

// 0 when the bytes are an ICC profile with a usable description tag, else
// -7; `text` is set to null (no description text is handed back).
int MDGetICCProfileDesc(const uint8_t* profile, int64_t length, char** text);
