// DCT codec constant tables: zigzag order, scale factors, built-in
// quantisation and Huffman tables, progressive scan scripts, block
// transposition tables and the message formats.
#include "fetchora/dct/DCTInternal.h"

// Each prefix ends in a space so that a message from DCTErrStrTab can follow it directly.
const char kDCTPrefixOpen[] = "JPEG open failed because ";
const char kDCTPrefixWrite[] = "JPEG write failed because ";
const char kDCTPrefixConvert[] = "JPEG convert failed because ";

// A message is picked by its position, so inserting or reordering entries renumbers those behind
// it. The array length is fixed by kDCTMessageCount: an extra string will not compile, while a
// missing one leaves a null pointer at the end. Arguments must match the placeholders in number
// and type, long for %ld and unsigned int for %X.
const char* const DCTErrStrTab[kDCTMessageCount] = {
    "Cannot allocate %ld bytes RAM",
    "Unusable value 0x%X in AC HuffTable",
    "Unusable value 0x%X in DC HuffTable",
    "Caption > 32767-byte limit",
    "Invalid sampling",
    "Sum(HSamples * VSamples) > 10 limit",
    "Unusable ColorTransform=%ld",
    "Over-committed Huffman specification",
    "HuffTable exceeds %ld entry limit",
    "Missing EOB Huffcode in scan %ld 8x8 block %ld",
    "Invalid JPEG RST%X marker in scan %ld block %ld",
    "Invalid JPEG marker 0x%2X in scan %ld 8x8 block %ld",
    "Huffcode too big in scan %ld 8x8 block %ld",
    "Source error or end in scan %ld 8x8 block %ld",
    "Missing RST restart marker",
    "Missing marker before compressed image data",
    "Missing end-of-image marker",
    "Missing marker before scan %ld 8x8 block %ld",
    "Precision > 8 bits/color disallowed",
    "Image width is 0",
    "Image height is 0",
    "Number of colors is not [1..4]",
    "QuantTable precision is not 8 bits",
    "QuantTable number is not [0..3]",
    "Quantizer is 0",
    "Input did not begin with a JPEG SOI marker",
    "JPEG Tovik APPE marker invalid",
    "JPEG Tovik APPE marker scan directory length > 32",
    "JPEG Tovik APPE marker creat. appl. ID field not 2 long",
    "JPEG DHT marker invalid table number",
    "JPEG SOS marker invalid number of colors",
    "JPEG SOS marker component ID matches no frame ID",
    "JPEG SOF marker invalid QuantTable number",
    "JPEG SOS marker invalid progressive AC scan colors > 1",
    "JPEG SOS marker invalid Ss Se Ah or Al field",
    "JPEG SOS marker invalid DC HuffTable ID",
    "JPEG SOS marker invalid AC HuffTable ID",
    "JPEG progressive variation disallowed",
    "JPEG DQT marker is invalid after first scan",
    "JPEG SOFn DQT or DHT marker missing before SOS marker",
    "JPEG extra sequential scans disallowed",
    "JPEG spatial/lossless variation disallowed",
    "JPEG arithmetic-coded variations disallowed",
    "JPEG differential variations disallowed",
    "JPEG extension marker 0x%X disallowed",
    "JPEG marker 0x%X is unknown or invalid",
    "JPEG 0x%X marker too short",
    "JPEG 0x%X marker too long",
    "JPEG second SOI or SOFn marker is disallowed",
    "Decode of first JPEG input scan failed",
    "Source is not Progressive or Sequential JPEG",
    "Needed code is not in HuffTable",
    "Image too big for optimized JPEG",
    "Error or end-of-file prevented writing output",
    "Reposition of compressed output stream failed",
    "Optimized == 2 incompatible with Baseline JPEG",
    "JPEG encode close before image raster fully coded",
    "Rotate requires image width N x %ld",
    "Rotate requires image height N x %ld",
    "JPEG write failed because ",
    "Bad JFIF Units specification",
    "JPEG Comment > 65533 bytes",
    "Caption is illegal without Tovik APPE marker",
    "QFactor < 0.0",
    "Invalid JPEG Encoding method",
    "JPEG open failed because ",
    "Required dictionary is omitted",
    "More than 2 unique HuffTables exceeds JPEG Baseline limit",
};

// Maps a zigzag position to row * 8 + column: position 2 gives 8, which is row 1, column 0. The 16
// extra entries all give 63, so a position that a zero run has pushed past the end, up to 79,
// still lands inside a 64-entry block.
const uint8_t kDCTNaturalOrder[64 + 16] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13,
    6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31,
    39, 46, 53, 60, 61, 54, 47, 55, 62, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63,
};

// 2^18 c(u) c(v) in natural order; entry (6, 5) is one lower than its mirror.
const int32_t DCTEQScale[64] = {262144, 363604, 342508, 308249, 262144, 205965, 141871, 72325, 363604, 504333, 475072, 427553, 363604, 285682, 196781, 100318, 342508, 475072, 447508, 402746, 342508, 269107, 185364, 94498, 308249, 427553, 402746, 362462, 308249, 242189, 166823, 85046, 262144, 363604, 342508, 308249, 262144, 205965, 141871, 72325, 205965, 285682, 269107, 242189, 205965, 161826, 111468, 56826, 141871, 196781, 185364, 166823, 141871, 111467, 76780, 39142, 72325, 100318, 94498, 85046, 72325, 56826, 39142, 19955};

// 2^15 / (c(u) c(v)) in zigzag order.
const int32_t DCTDQScale[64] = {32768, 23624, 23624, 25080, 17032, 25080, 27867, 18081, 18081, 27867, 32768, 20091, 19195, 20091, 32768, 41706, 23624, 21328, 21328, 23624, 41706, 60547, 30068, 25080, 23699, 25080, 30068, 60547, 118768, 43652, 31920, 27867, 27867, 31920, 43652, 118768, 85627, 46341, 35468, 32768, 35468, 46341, 85627, 90901, 51491, 41706, 41706, 51491, 90901, 101004, 60547, 53081, 60547, 101004, 118768, 77062, 77062, 118768, 151163, 111877, 151163, 219455, 219455, 430476};

// Inverse of the first 64 entries of kDCTNaturalOrder: natural index 8 gives zigzag position 2,
// and kDCTNaturalOrder[2] gives 8 again. A change to one table needs the matching change in the
// other.
const uint8_t kDCTZigzagOrder[64] = {0, 1, 5, 6, 14, 15, 27, 28, 2, 4, 7, 13, 16, 26, 29, 42, 3, 8, 12, 17, 25, 30, 41, 43, 9, 11, 18, 24, 31, 40, 44, 53, 10, 19, 23, 32, 39, 45, 52, 54, 20, 22, 33, 38, 46, 51, 55, 60, 21, 34, 37, 47, 50, 56, 59, 61, 35, 36, 48, 49, 57, 58, 62, 63};

const uint8_t DCTMin8BitQuant[64] = {9, 8, 8, 8, 7, 8, 8, 7, 7, 8, 9, 7, 7, 7, 9, 8, 8, 7, 7, 8, 8, 8,
                                     7, 8, 7, 8, 7, 8, 8, 7, 7, 8, 8, 7, 7, 8, 7, 7, 7, 9, 7, 7, 7, 7,
                                     7, 8, 8, 7, 7, 7, 8, 7, 8, 7, 8, 7, 7, 8, 7, 7, 7, 7, 7, 7};

// Built-in quantisation tables (zigzag order) --------------------------------------------

namespace {
// Entry k quantises the coefficient at kDCTNaturalOrder[k]. Entry 10, here 21, belongs to natural
// index 32, which is row 4, column 0. Entries must stay nonzero, since a quantiser is a divisor,
// and being bytes they fit the 8-bit precision of a JPEG quantisation table.
const uint8_t qluma1[64] = {16, 11, 11, 11, 11, 11, 16, 11, 11, 16, 21, 14, 14, 14, 21, 26,
                            19, 17, 17, 19, 26, 31, 24, 25, 25, 25, 24, 31, 36, 31, 35, 34,
                            34, 35, 31, 36, 34, 47, 52, 52, 52, 47, 34, 63, 68, 68, 68, 68,
                            63, 88, 92, 92, 92, 88, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103};
const uint8_t qluma2[64] = {16, 11, 11, 17, 11, 17, 23, 19, 19, 23, 30, 27, 29, 27, 30, 36,
                            33, 33, 33, 33, 36, 46, 38, 40, 40, 40, 38, 46, 56, 48, 51, 51,
                            51, 51, 48, 56, 59, 68, 68, 68, 68, 68, 59, 76, 82, 82, 82, 82,
                            76, 96, 103, 103, 103, 96, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103};
const uint8_t qluma3[64] = {16, 11, 11, 20, 11, 20, 36, 26, 26, 36, 46, 37, 39, 37, 46, 55,
                            48, 50, 50, 48, 55, 63, 57, 65, 68, 65, 57, 63, 70, 69, 75, 75,
                            75, 75, 69, 70, 71, 84, 88, 92, 88, 84, 71, 96, 103, 103, 103, 103,
                            96, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103};
const uint8_t qluma4[64] = {16, 11, 11, 36, 13, 36, 47, 30, 30, 47, 55, 47, 39, 47, 55, 63,
                            57, 53, 53, 57, 63, 72, 65, 65, 65, 65, 65, 72, 80, 74, 75, 75,
                            75, 75, 74, 80, 82, 91, 93, 93, 93, 91, 82, 103, 103, 103, 103, 103,
                            103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103};
const uint8_t qkroma0[64] = {17, 13, 13, 16, 13, 16, 19, 16, 16, 19, 22, 19, 21, 19, 22, 29,
                             26, 26, 26, 26, 29, 34, 28, 30, 32, 30, 28, 34, 36, 33, 35, 37,
                             37, 35, 33, 36, 37, 37, 37, 37, 37, 37, 37, 45, 45, 45, 45, 45,
                             45, 53, 53, 53, 53, 53, 62, 62, 62, 62, 69, 69, 69, 76, 76, 76};
const uint8_t qkroma1[64] = {17, 14, 14, 18, 15, 18, 24, 20, 20, 24, 32, 29, 30, 29, 32, 39,
                             35, 35, 35, 35, 39, 52, 40, 42, 42, 42, 40, 52, 64, 52, 53, 53,
                             53, 53, 52, 64, 60, 70, 70, 70, 70, 70, 60, 78, 84, 84, 84, 84,
                             78, 96, 103, 103, 103, 96, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103};
const uint8_t qkroma3[64] = {17,  14,  14,  21,  18,  21,  48,  36,  36,  48,  88,  70,  58,  70,  88,  103,
                             88,  88,  88,  88,  103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103,
                             103, 103, 103, 103, 103, 128, 128, 128, 128, 128, 103, 144, 144, 144, 144, 144,
                             144, 144, 144, 144, 144, 144, 144, 144, 144, 144, 144, 144, 144, 144, 144, 144};
const uint8_t qkroma4[64] = {17,  22,  22,  48,  30,  48,  88,  48,  48,  88,  103, 88,  88,  88,  103, 103,
                             103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 128, 128,
                             128, 128, 103, 103, 103, 144, 144, 144, 144, 144, 103, 144, 144, 144, 144, 144,
                             144, 144, 144, 144, 144, 144, 144, 144, 144, 144, 144, 144, 144, 144, 144, 144};
const uint8_t qkroma5[64] = {17,  27,  27,  64,  32,  64,  103, 64,  64,  103, 103, 103, 103, 103, 103, 103,
                             103, 103, 103, 103, 103, 103, 103, 128, 128, 128, 103, 103, 103, 103, 144, 144,
                             144, 144, 103, 103, 103, 144, 144, 144, 144, 144, 103, 144, 144, 144, 144, 144,
                             144, 144, 144, 144, 144, 144, 144, 144, 144, 144, 144, 144, 144, 144, 144, 144};
}  // namespace

// Indices 0 and 1 share one luma table, so those two settings differ only in chroma. An index must
// lie in 0..4.
const uint8_t* const kDCTLumaQ[5] = {qluma1, qluma1, qluma2, qluma3, qluma4};
// The numbers in the table names do not follow the index from 2 on: index 2 selects qkroma3, 3
// selects qkroma4 and 4 selects qkroma5.
const uint8_t* const kDCTKromaQ[5] = {qkroma0, qkroma1, qkroma3, qkroma4, qkroma5};

const uint8_t DCTLumaTh0[64] = {255, 120, 120, 112, 110, 112, 95, 68, 68, 95, 66, 47, 47, 47, 66, 39,
                                28,  28,  28,  28,  39,  34,  23, 23, 23, 23, 23, 34, 17, 12, 12, 12,
                                12,  12,  12,  17,  12,  12,  12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
                                12,  12,  12,  12,  12,  12,  12, 12, 12, 12, 12, 12, 12, 12, 12, 12};
const uint8_t DCTKromaTh0[64] = {255, 59, 59, 52, 38, 52, 34, 24, 24, 34, 20, 14, 14, 14, 20, 20,
                                 14,  14, 14, 14, 20, 17, 12, 12, 12, 12, 12, 17, 17, 12, 12, 12,
                                 12,  12, 12, 17, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
                                 12,  12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12};

// Built-in Huffman tables ----------------------------------------------------------------

const uint8_t DCTDefDCHTables[8][28] = {
    {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
    {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11},
    {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
    {0, 0, 7, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 4, 5, 3, 2, 6, 1, 0, 7, 8, 9, 10, 11},
    {0, 2, 2, 3, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
    {0, 0, 6, 2, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 8, 6, 5, 4, 9, 3, 10, 2, 1, 0, 11},
    {0, 0, 6, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 5, 4, 3, 7, 2, 8, 1, 9, 0, 10, 11},
};

namespace {

// Each symbol holds a zero run in its high four bits and a coefficient size in its low four; 0x00
// ends the block and 0xF0 stands for sixteen zeros. With sizes 1 to 6 and runs 0 to 15 there are
// 16 * 6 + 2 = 98 symbols, exactly the sum of row 0 of kACBits.
const uint8_t kAtsL0Values[98] = {
    0x01, 0x00, 0x02, 0x11, 0x03, 0x21, 0x12, 0x31, 0x04, 0x41, 0x51, 0x22, 0x13, 0x61, 0x71, 0x32, 0x81,
    0x91, 0xB1, 0x42, 0xA1, 0x05, 0xD1, 0xC1, 0x14, 0xF0, 0x52, 0x23, 0x72, 0x33, 0x62, 0xE1, 0x82, 0xF1,
    0x43, 0x34, 0x92, 0xA2, 0xB2, 0x15, 0xD2, 0x53, 0x24, 0x73, 0xC2, 0x63, 0x06, 0x83, 0x93, 0xE2, 0xF2,
    0xA3, 0x44, 0x54, 0x64, 0x25, 0x35, 0x45, 0x16, 0x26, 0x74, 0x36, 0x55, 0x65, 0xB3, 0x84, 0xC3, 0xD3,
    0x75, 0xE3, 0xF3, 0x46, 0x94, 0xA4, 0x85, 0xB4, 0x95, 0xC4, 0xD4, 0xE4, 0xF4, 0xA5, 0xB5, 0xC5, 0xD5,
    0xE5, 0xF5, 0x56, 0x66, 0x76, 0x86, 0x96, 0xA6, 0xB6, 0xC6, 0xD6, 0xE6, 0xF6,
};

// Typical frequency orders of the AC symbols (the example tables of the JPEG
// standard); the built-in tables other than atsL0 list their symbols in
// these orders, limited to the sizes each table covers.
const uint8_t kLumaOrder[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71,
    0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72,
    0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37,
    0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59,
    0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3,
    0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3,
    0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2,
    0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa,
};
// Holds 16 * 10 + 2 = 162 symbols, as the luma order does, but ranks them differently: the
// end-of-block symbol 0x00 comes first here and fourth there. Position decides code length, since
// earlier symbols receive the shorter codes.
const uint8_t kKromaOrder[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13, 0x22,
    0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1,
    0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36,
    0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58,
    0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
    0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a,
    0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba,
    0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda,
    0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa,
};

// Row i, column l - 1 counts the codes of length l in table i. The row sums must equal the number
// of symbols the constructor selects: 98 for rows 0 and 1, 114 for rows 2 and 3, and 162 for rows
// 4 to 9. Changing a count without rebalancing the row would pair codes with symbols that were
// never set.
const uint8_t kACBits[10][16] = {
    {0, 2, 2, 1, 3, 2, 3, 4, 7, 6, 3, 3, 6, 2, 1, 53},   {0, 2, 2, 0, 5, 1, 6, 6, 1, 3, 1, 3, 5, 2, 2, 59},
    {0, 1, 4, 1, 3, 2, 4, 2, 5, 7, 6, 8, 5, 3, 12, 51},  {0, 2, 2, 1, 2, 4, 4, 3, 4, 5, 6, 7, 7, 6, 2, 59},
    {0, 2, 1, 3, 3, 2, 4, 2, 6, 7, 3, 4, 2, 6, 2, 115},  {0, 2, 2, 1, 2, 3, 5, 5, 4, 5, 6, 4, 8, 3, 3, 109},
    {0, 2, 1, 2, 5, 2, 3, 4, 6, 6, 5, 5, 1, 3, 6, 111},  {0, 1, 3, 2, 3, 4, 7, 6, 3, 4, 3, 6, 7, 7, 1, 105},
    {0, 2, 1, 3, 4, 1, 3, 3, 2, 3, 3, 3, 2, 6, 9, 117},  {0, 2, 1, 3, 2, 4, 4, 3, 5, 4, 4, 4, 6, 6, 5, 109},
};

// Expands the compact counts and symbol orders into ten full Huffman specifications. Even indices
// take the luma order and odd ones the chroma order, apart from table 0, which brings its own
// list.
struct DefaultACTables {
  DCTHuffSpec t[10];
  DefaultACTables() {
    for (int i = 0; i < 10; ++i) {
      DCTHuffSpec& s = t[i];
      // Code lengths run from 1 to 16 and index bits directly, so slot 0 has no meaning and is
      // cleared.
      s.bits[0] = 0;
      int total = 0;
      // The inner assignment stores the count for length l, and the same value is then added to
      // the total.
      for (int l = 1; l <= 16; ++l) total += s.bits[l] = kACBits[i][l - 1];
      s.count = total;
      // Tables come in pairs by the largest coefficient size they can code: 0 and 1 stop at 6, 2
      // and 3 at 7, and the rest at 10. A coefficient of size 8 therefore has no code in tables 0
      // to 3.
      int level = i / 2;
      int maxSize = level == 0 ? 6 : level == 1 ? 7 : 10;
      if (i == 0) {
        for (int k = 0; k < 98; ++k) s.values[k] = kAtsL0Values[k];
        continue;
      }
      const uint8_t* order = (i & 1) ? kKromaOrder : kLumaOrder;
      int n = 0;
      // Filtering keeps the relative order, so frequent symbols still come first and get the short
      // codes. 0x00 and 0xF0 have size 0 and pass every limit. For i = 3 the limit of 7 keeps 16 *
      // 7 + 2 = 114 symbols, which matches s.count; entries of values beyond that are not written.
      for (int k = 0; k < 162; ++k) {
        int size = order[k] & 15;
        if (size <= maxSize) s.values[n++] = order[k];
      }
    }
  }
};
// Filled by a constructor that runs during static initialisation. C++ leaves the order between
// source files open, so an initialiser of a global elsewhere must not rely on DCTDefACTable.
const DefaultACTables kDefaultAC;

// Progressive scan scripts ----------------------------------------------------------------

constexpr DCTScriptEntry DC(int first, int n, int ah = 0, int al = 0, int logged = 0) {
  // A band of 0 to 0 makes this a DC scan, which may interleave n components starting at first.
  // The entry stores n before first, the reverse of the parameter order.
  return DCTScriptEntry{0, 0, uint8_t(ah), uint8_t(al), uint8_t(n), uint8_t(first), uint8_t(logged), 0};
}
// Describes one scan of zigzag positions ss to se for a single component, because progressive JPEG
// does not allow an AC scan to interleave components. ah is the bit position reached by the
// previous scan of the band, 0 on a first pass, and al the position this scan reaches. The casts
// are needed because braces reject narrowing from int.
constexpr DCTScriptEntry AC(int ss, int se, int comp, int slot, int ah = 0, int al = 0, int logged = 0) {
  return DCTScriptEntry{uint8_t(ss), uint8_t(se), uint8_t(ah), uint8_t(al), 1, uint8_t(comp), uint8_t(logged),
                        uint8_t(slot)};
}

// Option 1 splits the AC terms into 1 to 5 and 6 to 63 and sends both at full precision, so no
// refinement scans follow. Within each script the bands of a component must cover 1 to 63 without
// a gap, or coefficients would be lost.
const DCTScriptEntry kScript1Grey[] = {DC(0, 1, 0, 0, 1), AC(1, 5, 0, 0, 0, 0, 1), AC(6, 63, 0, 1, 0, 0, 1)};
// Both chroma components precede component 0 in each band. They share slot 0 with it for the low
// band but use slot 2 for the high band, where component 0 has slot 1.
const DCTScriptEntry kScript1Color3[] = {DC(0, 3),          AC(1, 5, 1, 0),  AC(1, 5, 2, 0, 0, 0, 1),
                                         AC(1, 5, 0, 0, 0, 0, 1), AC(6, 63, 1, 2), AC(6, 63, 2, 2),
                                         AC(6, 63, 0, 1, 0, 0, 1)};
// Component 3 is treated like component 0: it uses the same slots in both bands and comes after
// it.
const DCTScriptEntry kScript1Color4[] = {DC(0, 4),        AC(1, 5, 1, 0),  AC(1, 5, 2, 0, 0, 0, 1),
                                         AC(1, 5, 0, 0),  AC(1, 5, 3, 0, 0, 0, 1), AC(6, 63, 1, 2),
                                         AC(6, 63, 2, 2), AC(6, 63, 0, 1), AC(6, 63, 3, 1, 0, 0, 1)};
// Option 2 holds back the lowest AC bit. Both bands are first sent with al = 1, then one scan over
// 1 to 63 goes from ah = 1 to al = 0. A magnitude of 5 is sent as 2 and then completed by the bit
// 1.
const DCTScriptEntry kScript2Grey[] = {DC(0, 1), AC(1, 5, 0, 0, 0, 1, 1), AC(6, 63, 0, 1, 0, 1, 1),
                                       AC(1, 63, 0, 2, 1, 0, 1)};
// A refinement scan may span both bands at once because each has already reached bit 1 for that
// component. The three refinements share slot 3, apart from the slots of the first passes.
const DCTScriptEntry kScript2Color3[] = {
    DC(0, 3),        AC(1, 5, 1, 0, 0, 1), AC(1, 5, 2, 0, 0, 1),     AC(1, 5, 0, 0, 0, 1, 1),
    AC(6, 63, 1, 2, 0, 1), AC(6, 63, 2, 2, 0, 1), AC(6, 63, 0, 1, 0, 1, 1), AC(1, 63, 1, 3, 1, 0),
    AC(1, 63, 2, 3, 1, 0), AC(1, 63, 0, 3, 1, 0, 1)};
// Thirteen scans: one for DC, then four components in each of the low band, the high band and the
// refinement. Every AC refinement has to come after both first passes of its component.
const DCTScriptEntry kScript2Color4[] = {
    DC(0, 4),              AC(1, 5, 1, 0, 0, 1),  AC(1, 5, 2, 0, 0, 1),  AC(1, 5, 0, 0, 0, 1),
    AC(1, 5, 3, 0, 0, 1, 1), AC(6, 63, 1, 2, 0, 1), AC(6, 63, 2, 2, 0, 1), AC(6, 63, 0, 1, 0, 1),
    AC(6, 63, 3, 1, 0, 1, 1), AC(1, 63, 1, 3, 1, 0), AC(1, 63, 2, 3, 1, 0), AC(1, 63, 0, 3, 1, 0),
    AC(1, 63, 3, 3, 1, 0, 1)};
// Option 3 holds back one DC bit and two AC bits. An AC magnitude of 13, binary 1101, goes out as
// 3, then the bit 0, then the bit 1. Each ah repeats the al of the scan before it for the same
// coefficients, and each refinement adds exactly one bit.
const DCTScriptEntry kScript3Grey[] = {DC(0, 1, 0, 1),          AC(1, 5, 0, 0, 0, 2, 1), AC(6, 63, 0, 1, 0, 2, 1),
                                       AC(1, 63, 0, 2, 2, 1),    DC(0, 1, 1, 0, 1),       AC(1, 63, 0, 2, 1, 0, 1)};
// The low band puts component 0 ahead of chroma, whereas the high band puts it last. The DC
// refinement stands between the two rounds of AC refinement, so all components reach bit 1 before
// any AC term is completed.
const DCTScriptEntry kScript3Color3[] = {
    DC(0, 3, 0, 1),        AC(1, 5, 0, 0, 0, 2),  AC(1, 5, 1, 0, 0, 2),  AC(1, 5, 2, 0, 0, 2, 1),
    AC(6, 63, 1, 2, 0, 2), AC(6, 63, 2, 2, 0, 2), AC(6, 63, 0, 1, 0, 2, 1), AC(1, 63, 0, 3, 2, 1),
    AC(1, 63, 1, 3, 2, 1), AC(1, 63, 2, 3, 2, 1), DC(0, 3, 1, 0, 1),     AC(1, 63, 0, 3, 1, 0),
    AC(1, 63, 1, 3, 1, 0), AC(1, 63, 2, 3, 1, 0, 1)};
// Components 0 and 3 lead the low band and both refinement rounds. The total is 1 + 4 + 4 + 4 + 1
// + 4 = 18 scans.
const DCTScriptEntry kScript3Color4[] = {
    DC(0, 4, 0, 1),        AC(1, 5, 0, 0, 0, 2),  AC(1, 5, 3, 0, 0, 2),  AC(1, 5, 1, 0, 0, 2),
    AC(1, 5, 2, 0, 0, 2, 1), AC(6, 63, 1, 2, 0, 2), AC(6, 63, 2, 2, 0, 2), AC(6, 63, 0, 1, 0, 2),
    AC(6, 63, 3, 1, 0, 2, 1), AC(1, 63, 0, 3, 2, 1), AC(1, 63, 3, 3, 2, 1), AC(1, 63, 1, 3, 2, 1),
    AC(1, 63, 2, 3, 2, 1), DC(0, 4, 1, 0, 1),     AC(1, 63, 0, 3, 1, 0), AC(1, 63, 3, 3, 1, 0),
    AC(1, 63, 1, 3, 1, 0), AC(1, 63, 2, 3, 1, 0, 1)};
// Option 4 uses four AC bands at full precision. Their limits fall on antidiagonals of the block:
// 1 to 2 is the first, 3 to 5 the second, 6 to 14 the next two and 15 to 63 the remainder. Each
// band has its own slot.
const DCTScriptEntry kScript4Grey[] = {DC(0, 1), AC(1, 2, 0, 0, 0, 0, 1), AC(3, 5, 0, 1, 0, 0, 1),
                                       AC(6, 14, 0, 2, 0, 0, 1), AC(15, 63, 0, 3, 0, 0, 1)};
// Every band goes out for all three components before the next band starts, so detail grows evenly
// across colours. The components of a band share its slot.
const DCTScriptEntry kScript4Color3[] = {DC(0, 3),
                                         AC(1, 2, 1, 0),   AC(1, 2, 2, 0),   AC(1, 2, 0, 0, 0, 0, 1),
                                         AC(3, 5, 1, 1),   AC(3, 5, 2, 1),   AC(3, 5, 0, 1, 0, 0, 1),
                                         AC(6, 14, 1, 2),  AC(6, 14, 2, 2),  AC(6, 14, 0, 2, 0, 0, 1),
                                         AC(15, 63, 1, 3), AC(15, 63, 2, 3), AC(15, 63, 0, 3, 0, 0, 1)};
// Seventeen scans: one for DC and four for each of the four bands, with component 3 closing every
// band. As in the other scripts, the last entry has logged set.
const DCTScriptEntry kScript4Color4[] = {
    DC(0, 4),        AC(1, 2, 1, 0),   AC(1, 2, 2, 0),   AC(1, 2, 0, 0),   AC(1, 2, 3, 0, 0, 0, 1),
    AC(3, 5, 1, 1),  AC(3, 5, 2, 1),   AC(3, 5, 0, 1),   AC(3, 5, 3, 1, 0, 0, 1),
    AC(6, 14, 1, 2), AC(6, 14, 2, 2),  AC(6, 14, 0, 2),  AC(6, 14, 3, 2, 0, 0, 1),
    AC(15, 63, 1, 3), AC(15, 63, 2, 3), AC(15, 63, 0, 3), AC(15, 63, 3, 3, 0, 0, 1)};

// Deduces the length from the array type, so the counts in DCTProgScript follow when a script
// gains or loses a scan. Passing a plain pointer does not compile.
template <size_t N>
constexpr int Count(const DCTScriptEntry (&)[N]) {
  return static_cast<int>(N);
}

}  // namespace

// The index must be 0 to 9 and is not checked. The reference points into a static object, so the
// caller neither frees it nor needs to copy it.
const DCTHuffSpec& DCTDefACTable(int index) { return kDefaultAC.t[index]; }

// Returns a static script and stores its length in count, which must not be null. Option 3 with
// four colours selects the third row and yields 18 scans. Any option outside 1 to 4, or a colour
// count other than 1, 3 or 4, gives null and a count of 0, because the count is cleared before the
// tests.
const DCTScriptEntry* DCTProgScript(int option, int colors, int* count) {
  struct Row {
    const DCTScriptEntry* grey;
    int greyCount;
    const DCTScriptEntry* c3;
    int c3Count;
    const DCTScriptEntry* c4;
    int c4Count;
  };
  // Row order is the option number less one, so a new option needs both a row here and a wider
  // range test below.
  static const Row rows[4] = {
      {kScript1Grey, Count(kScript1Grey), kScript1Color3, Count(kScript1Color3), kScript1Color4, Count(kScript1Color4)},
      {kScript2Grey, Count(kScript2Grey), kScript2Color3, Count(kScript2Color3), kScript2Color4, Count(kScript2Color4)},
      {kScript3Grey, Count(kScript3Grey), kScript3Color3, Count(kScript3Color3), kScript3Color4, Count(kScript3Color4)},
      {kScript4Grey, Count(kScript4Grey), kScript4Color3, Count(kScript4Color3), kScript4Color4, Count(kScript4Color4)},
  };
  *count = 0;
  if (option < 1 || option > 4) return nullptr;
  const Row& r = rows[option - 1];
  switch (colors) {
    case 1: *count = r.greyCount; return r.grey;
    case 3: *count = r.c3Count; return r.c3;
    case 4: *count = r.c4Count; return r.c4;
    // Two-component images end up here, since no script exists for them.
    default: return nullptr;
  }
}

// Block transposition ---------------------------------------------------------------------

const uint8_t TransXYSubr[28][2] = {{1, 2},   {3, 5},   {6, 9},   {7, 8},   {10, 14}, {11, 13}, {15, 20},
                                    {16, 19}, {17, 18}, {21, 27}, {22, 26}, {23, 25}, {28, 35}, {29, 34},
                                    {30, 33}, {31, 32}, {36, 42}, {37, 41}, {38, 40}, {43, 48}, {44, 47},
                                    {45, 46}, {49, 53}, {50, 52}, {54, 57}, {55, 56}, {58, 60}, {61, 62}};

// Zigzag positions in odd columns: position 8 is natural index 17, row 2, column 1. Like OddYSubr
// this must list exactly 32 positions, because Negate loops to a fixed 32, and a repeated entry
// would restore the sign it had just flipped.
const uint8_t OddXSubr[32] = {1, 4, 6, 8, 11, 13, 15, 17, 19, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42, 43, 45, 47, 49, 51, 53, 54, 56, 58, 60, 61, 63};
// Zigzag positions in odd rows, the mirror image of OddXSubr under the pairs of TransXYSubr: 1
// there corresponds to 2 here, and 8 to 7. Sixteen positions, such as 4 and 63, are odd both ways
// and appear in both lists.
const uint8_t OddYSubr[32] = {2, 4, 7, 9, 11, 13, 16, 18, 20, 22, 24, 26, 29, 31, 33, 35, 36, 38, 40, 42, 44, 46, 48, 49, 51, 53, 55, 57, 58, 60, 62, 63};

// Distance from a zigzag position to the end of its antidiagonal: position 28 has 7, which leads
// to 35, while 35 itself has 0. Transpose adds it to obtain an upper bound for the last nonzero
// position after the swap.
const uint8_t LastNonZeroAdjust[64] = {0, 1, 0, 2, 1, 0, 3, 2, 1, 0, 4, 3, 2, 1, 0, 5, 4, 3, 2, 1, 0, 6,
                                       5, 4, 3, 2, 1, 0, 7, 6, 5, 4, 3, 2, 1, 0, 6, 5, 4, 3, 2, 1, 0, 5,
                                       4, 3, 2, 1, 0, 4, 3, 2, 1, 0, 3, 2, 1, 0, 2, 1, 0, 1, 0, 0};
// Largest natural row / column among zigzag positions 0..k.
const uint8_t kDCTRowBound[64] = {0, 0, 1, 2, 2, 2, 2, 2, 2, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
// If k is the last nonzero position, every column beyond entry k holds only zeros. For k = 15 this
// table gives 5 and kDCTRowBound gives 4, so columns 6 and 7 and rows 5 to 7 are empty. Values
// never decrease, because a larger k only adds positions.
const uint8_t kDCTColBound[64] = {0, 1, 1, 1, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
