// PtImageFile.h - image-file services: thumbnails, display and edit loads, JPEG in memory and on disk, picture facts.
//
// PtImageFile is a class of static operations through which the program gets
// pictures and picture facts from image files. Pixmaps (PtPixmap) are 24-bit,
// blue, green, red, bottom row first; pixel buffers are planar 4 x 8 bits
// (channel 0 is 255, then red, green, blue), or chunky 4 x 8 bits after
// interleaving. Every operation may run on any thread; the colour engine is
// used under colorEngineLock(), plug-in reads under pluginReadLock(), and
// resizes under the resize lock. Operations answer false or an empty text
// and never throw, except that memory exhaustion inside a resize passes
// through resamplePixelBuffer to its caller.
#pragma once

#include "fetchora/imagelibrary/pixels/PtPixelBuffer.h"
#include "fetchora/ptplatform/public/includes/PtSmartPointer.h"

#include <QString>

#include <cstdint>

class PtColorProfile;
class PtMediaMetadata;
class PtMutex;
class PtPixmap;
class QImage;
struct _t_MetadataPool;
struct _t_ZQStmRec;

namespace ImageLibrary {
// The three global locks of the imaging code (PtImagingStatics' table):
// plug-in reads, the colour engine; resizes take g_bottleneckMutex.
PtMutex& pluginReadLock();
PtMutex& colorEngineLock();
} // namespace ImageLibrary

class PtImageFile {
public:
  // The file's embedded thumbnail fitted into width x height (0 becomes 160,
  // written back); false when the file holds no usable one.
  static bool getThumbnailQuick(const QString& path, PtPixmap& pixmap, int& width, int& height);
  // The same through the media metadata, and the capture date as local
  // seconds (0 when the file has none).
  static bool getThumbnailQuickAndDateTime(const QString& path, PtPixmap& pixmap, int& width, int& height,
                                           long long& date);
  // The embedded thumbnail from metadata read beforehand, without the date.
  static bool getThumbnailQuick(PtMediaMetadata& metadata, PtPixmap& pixmap, int& width, int& height);
  // The same from metadata read beforehand.
  static bool getThumbnailQuickAndDateTime(PtMediaMetadata& metadata, PtPixmap& pixmap, int& width, int& height,
                                           long long& date);
  // True when the metadata is valid; the capture date as above.
  static bool getThumbnailDateTime(const QString& path, long long& date);
  // The shown values of the file; nothing is written when its metadata is
  // not valid. Resolution in dots per inch, 0 when absent.
  static void getMetadata(const QString& path, long long& date, float& fNumber, float& exposureTime,
                          QString& exposureTimeText, float& exposureBias, long& isoSpeed, QString& brightness,
                          QString& lens, float& focalLength, int& width, int& height, double& resolution,
                          QString& profileName, QString& whiteBalance, QString& imageUniqueId, QString& author,
                          QString& headline, QString& urgency, QString& title, QString& preservedFileName);
  // The same from metadata read beforehand.
  static void getMetadata(PtMediaMetadata& metadata, long long& date, float& fNumber, float& exposureTime,
                          QString& exposureTimeText, float& exposureBias, long& isoSpeed, QString& brightness,
                          QString& lens, float& focalLength, int& width, int& height, double& resolution,
                          QString& profileName, QString& whiteBalance, QString& imageUniqueId, QString& author,
                          QString& headline, QString& urgency, QString& title, QString& preservedFileName);

  static bool loadImageForDisplay(const QString& path, int width, int height, PtPixmap& pixmap);
  // Full size, planar, upright and in sRGB; metadata follows the pixels.
  static bool loadImageForEdit(const QString& path, PtPixelBuffer& buffer, PtMediaMetadata& metadata);

  // A baseline JPEG of the image at the q-factor of quality index quality +
  // 1, written to a temporary file beside path and renamed over it; a failed
  // write leaves what was there. False for a null image.
  static bool saveToJpeg(const QImage& image, const QString& path, int quality);
  static bool saveJPEGToBuffer(const PtPixmap& pixmap, PtSmartPointer<XqvBuffer>& buffer);
  static bool savePixelsToStmAsJpeg(const PtPixmap& pixmap, _t_ZQStmRec* stream, int quality);
  // Grey JPEGs fill all three colours; CMYK ones are converted to sRGB.
  static bool loadJPEGFromBuffer(const PtSmartPointer<XqvBuffer>& buffer, PtPixmap& pixmap);
  // For the calling thread, while on: the small pictures it decodes take
  // their pixels from blocks of a few megabytes (the first ones smaller),
  // each backed with memory at once and given back when the last picture in
  // it is gone. For a thread that makes
  // a card's thumbnails by the thousand: fresh memory a page at a time costs
  // more than decoding them.
  static void setPicturesInBlocks(bool on);

  static bool pixelBufferFromPixmap(const PtPixmap& pixmap, PtPixelBuffer& buffer);
  static bool pixmapFromPixelBuffer(const PtPixelBuffer& buffer, int width, int height, PtPixmap& pixmap);

  // The plug-in library's extensions in lower case: a null text without the
  // library, an empty one without its entry.
  static QString getDynamicExtensions();
  // The extensions of the plug-in library's raw-file reader, lower case.
  static QString getTGLSupportedExtensions();
  // The colour profile's description, or the untagged name of the record's
  // pixel format.
  static QString getProfileName(_t_MetadataPool* record);

  static void computeNewDimensions(int sourceWidth, int sourceHeight, int boxWidth, int boxHeight, int& width,
                                   int& height);
};

// The source fitted into the box keeping its proportions (each side at least
// 1); a box of 0 x 0 or less keeps the source size.
void computeNewDimensions(int sourceWidth, int sourceHeight, int boxWidth, int boxHeight, int& width, int& height);
// A planar source fitted into width x height into destination, kept planar or
// interleaved into a chunky 4 x 8-bit buffer; false for a chunky source or a
// failed buffer.
bool resamplePixelBuffer(const PtPixelBuffer& source, int width, int height, bool keepPlanar,
                         PtPixelBuffer& destination);
// Fits, interleaves and converts from the profile (sRGB when none) to the main
// monitor's, then fills the pixmap.
bool resamplePixelBufferToPixmap(const PtPixelBuffer& buffer, const PtColorProfile* profile, int width, int height,
                                 PtPixmap& pixmap);
// A 24-bit pixmap of a chunky 4 x 8-bit buffer.
bool fillPixmapFromPixelBuffer(const PtPixelBuffer& buffer, PtPixmap& pixmap);
// The record's embedded profile (embedded true), else by colour model: 2 the
// calibrated CMYK, 4 "LD50", others "sRGB". Takes the colour-engine lock;
// false when the engine gives none.
bool getProfile(_t_MetadataPool* record, int32_t model, PtColorProfile& profile, bool& embedded);

// Turns an open image file into a planar 4-channel 8-bit buffer fitted into
// width x height (0 and 0: full size), upright and in sRGB, and brings the
// metadata in line with the pixels. The output is replaced only on success.
bool loadPixelsFromImageStm(_t_ZQStmRec* stream, const QString& path, PtPixelBuffer& output,
                            PtMediaMetadata& metadata, int width, int height);

// The loader's steps, apart for tests. The reduction in eighths for an image
// and a requested box: 1 at 8 times the box or more both ways, 2 at 4 times,
// 4 at twice, else 8.
int32_t PtLoadReduction(int64_t imageWidth, int64_t imageHeight, int64_t width, int64_t height);
// In place: each pair of rows (rowLength bytes, stride apart) becomes its
// rounded byte mean, an unpaired last row is kept; the new row count.
int32_t PtHalveRows(uint8_t* rows, int64_t stride, int64_t rowLength, int32_t count);
// In place along each row: pairs of pixels of `pixel` bytes averaged, an
// unpaired last pixel kept; the new width.
int32_t PtHalveColumns(uint8_t* rows, int64_t stride, int32_t count, int32_t width, int32_t pixel);
