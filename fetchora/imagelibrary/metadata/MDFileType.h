// Metadata library: supported file types by name and by content, and small utilities.
#pragma once

#include <cstdint>

struct _t_ZQStmRec;

enum MDSupportedFileType : int32_t {
  kMDFileUnknown = 0,
  kMDFileAVI = 1,
  kMDFileBMP = 2,
  kMDFileGIF = 3,
  kMDFileJPEG = 4,
  kMDFileMOV = 5,
  kMDFileMP3 = 6,
  kMDFileMPEG = 7,
  kMDFileVUV = 8,
  kMDFilePDF = 9,
  kMDFilePNG = 10,
  kMDFileVQD = 11,
  kMDFileTIFF = 12,
  kMDFileWAV = 13,
  kMDFileWMA = 14,
  kMDFileWMV = 15,
  kMDFilePlugin = 16, // read through the image editor's file-format plug-ins
  kMDFile3GP = 17,
  kMDFileReserved18 = 18,
  kMDFileMP4 = 19,
  kMDFile3G2 = 20,
  kMDFileSMIL = 21,
};

enum MDSupportedFileCategory : int32_t {
  kMDCategoryNone = 0,
  kMDCategoryImage = 1,
  kMDCategoryAudio = 2,
  kMDCategoryVideo = 3,
  kMDCategoryPresentation = 4,
};

constexpr int kMDSupportedExtensionCount = 25;
extern const char* const MDSupportedFileExtensions[kMDSupportedExtensionCount];
extern const int32_t MDSupportedFileTypes[kMDSupportedExtensionCount];
extern const int32_t MDSupportedFileCategories[22];

int32_t MDUtilGetFileTypeFromFilename(const char* name);
// Classifies at least 12 readable bytes.
int32_t MDUtilGetFileTypeFromContent(const uint8_t* bytes);
int32_t MDUtilGetFileCategory(int32_t type);
// Probes 16 bytes at the stream's position and seeks back; 0 when it cannot.
int32_t MDGetFileType(_t_ZQStmRec* stream);
// 0, or -12 for a TIFF-structured file whose extension and Finder type are
// not TIFF's. The Finder type is the first four bytes of the extended
// attribute the platform layer keeps Finder information in.
int MDCheckFileExtension(int32_t type, const char* path);
int32_t MDGetFileSize(_t_ZQStmRec* stream);
// "YYYY:MM:DD hh:mm:ss" of the local time into a buffer of at least 20 bytes.
char* MDGetDateTime(char* buffer);
char* CopyOf(const char* text);
char* CopyOfAddNul(const uint8_t* bytes, int64_t length);
int stricmp(const char* a, const char* b);
