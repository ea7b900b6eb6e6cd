// Media metadata: loading, the adapter path, writing, rotation and the setters.
#include "fetchora/imagelibrary/media/PtMediaMetadata.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QtGlobal>

#include "fetchora/imagelibrary/media/VQPluginSupport.h"
#include "fetchora/imagelibrary/metadata/MDEntry.h"
#include "fetchora/imagelibrary/metadata/MDFileType.h"
#include "fetchora/imagelibrary/metadata/MDInterchange.h"
#include "fetchora/imagelibrary/metadata/MDLibrary.h"
#include "fetchora/imagelibrary/metadata/MDStream.h"
#include "fetchora/ptplatform/public/includes/PtNameBytes.h"
#include "fetchora/support/ZQStream.h"

// Fills a metadata pool from a file or a byte buffer, through the plug-in adapter or the metadata
// library, and takes the XMP for it from the interchange. A load empties the pool, settles the
// file type, reads the values and ends in makeValid, which connects mXMP to the interchange's XMP.
// Setters and rotation then edit through mXMP, and writeToFile tries the adapter before it
// prepares the pool and has the library write it. The pool's cache borrows the stream during a
// load and must let go of it before the stream is closed.
const int32_t OrientToMDRot[8] = {0, 4, 2, 6, 7, 1, 5, 3};

namespace {

// The bytes of the file a path names: its characters as UTF-8 and each
// escaped byte of a name that is not UTF-8 (PtNameBytes.h) as itself.
// Empty for a text that names no file faithfully (a lone surrogate that
// escapes no byte), which no stream then opens.
QByteArray Encoded(const QString& path) {
  std::string bytes;
  if (!PtNameBytes::ToBytes(std::u16string_view(reinterpret_cast<const char16_t*>(path.utf16()),
                                                static_cast<std::size_t>(path.size())),
                            bytes))
    return QByteArray();
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The pointer leads into the string's own buffer, so it is good only while that string lives
// unchanged.
const char16_t* MediaMetadataUtf16(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

// False means the property is absent. A value that is no integer raises an XMP error instead, so
// callers need a try around it.
bool ReadInt(const SXMPMeta& xmp, const char* ns, const char* name, int* value) {
  return xmp.GetProperty_Int(ns, name, value, nullptr);
}

// The adapter image, released through the module on every path.
struct ImageRelease {
  VQADImage* image;
  VQADReleaseVQADImageProc release;
  ~ImageRelease() {
    if (image != nullptr && release != nullptr)
      release(image);
  }
};

} // namespace

// Construction ---------------------------------------------------------------------

PtMediaMetadata::PtMediaMetadata(Unread, Reading reading)
    : mPool(static_cast<_t_MetadataPool*>(std::calloc(1, sizeof(_t_MetadataPool)))), mValid(false),
      mOwnsPool(true), mReading(reading), mInterchange(nullptr) {
  // The pool has to start zeroed, because load destroys its content through resetPool even when
  // nothing was loaded before.
  if (mPool == nullptr)
    throw std::bad_alloc();
  mInterchange = new MDInterchange(mPool);
  // The filter is set before any load, so that the XMP built afterwards is already limited to the
  // shown properties.
  if (reading == kShownValues)
    mInterchange->translateOnly(&isShownProperty);
}

// An object without a file gets its XMP handle at once, so the setters have something to edit;
// mValid stays false.
PtMediaMetadata::PtMediaMetadata() : PtMediaMetadata(Unread{}, kEverything) { mXMP = mInterchange->getXMP(); }

// The load points the handle at a new object at once, so the empty pool's
// XMP is not built first.
PtMediaMetadata::PtMediaMetadata(const QString& path, Reading reading) : PtMediaMetadata(Unread{}, reading) {
  // The result is dropped here; callers learn from isValid whether the load worked.
  load(path);
}

PtMediaMetadata::PtMediaMetadata(const QByteArray& bytes, const QString& path, Reading reading)
    : PtMediaMetadata(Unread{}, reading) {
  // Set here because the static loadMetadata does not touch mPath. With empty bytes the object
  // keeps the path but is not valid.
  mPath = path;
  if (bytes.isEmpty())
    return;
  _t_ZQStmRec* stream = CharVecZQStmOpen(const_cast<char*>(bytes.constData()), long(bytes.size()), true);
  if (stream == nullptr)
    return;
  loadMetadata(stream, path, this);
  // The cache must not keep pointing at the stream that is closed next.
  if (mPool->cache != nullptr)
    mPool->cache->stream = nullptr;
  MDCloseStream(0, stream);
}

PtMediaMetadata::~PtMediaMetadata() {
  try {
    // The interchange goes first, as it was built on the pool freed below. Nothing may be thrown
    // out of a destructor, hence the catch around it all.
    delete mInterchange;
    if (mOwnsPool) {
      MDDestroyMetadata(mPool);
      std::free(mPool);
    }
  } catch (...) {
  }
}

// Empties the pool in place. The interchange was given this address when it was made, so the
// struct is cleared and never replaced.
void PtMediaMetadata::resetPool() {
  MDDestroyMetadata(mPool);
  std::memset(mPool, 0, sizeof(*mPool));
}

// Loading -----------------------------------------------------------------------------

bool PtMediaMetadata::load(const QString& path) {
  resetPool();
  mValid = false;
  // Lets go of the former file's XMP, so that after a failed load xmp() does not still show it.
  mXMP = SXMPMeta();
  mPath = path;
  loadMetadata(path, this);
  return mValid;
}

bool PtMediaMetadata::loadMetadata(const QString& path, PtMediaMetadata* object) {
  // The open call fills this word and the close call takes it back together with the stream.
  int32_t word = 0;
  _t_ZQStmRec* stream = nullptr;
  const QByteArray encoded = Encoded(path);
  if (encoded.isEmpty() || MDOpenStreamFromFilePath(encoded.constData(), &word, &stream) != 0 || stream == nullptr)
    return false;
  const bool result = loadMetadata(stream, path, object);
  // The items point into chunks the cache has read; it reads no more from
  // the stream that is closed now.
  if (object->mPool->cache != nullptr)
    object->mPool->cache->stream = nullptr;
  MDCloseStream(word, stream);
  return result;
}

bool PtMediaMetadata::loadMetadata(_t_ZQStmRec* stream, const QString& path, PtMediaMetadata* object) {
  _t_MetadataPool* pool = object->mPool;
  // This only zeroes the struct and frees nothing, so the pool must hold no items on entry; load
  // calls resetPool first for that reason.
  std::memset(pool, 0, sizeof(*pool));
  const QByteArray encoded = Encoded(path);
  // Kept apart from pool->fileType, which the adapter attempt below may overwrite.
  const int32_t nameType = MDUtilGetFileTypeFromFilename(encoded.constData());
  pool->fileType = nameType;

  const QString extension = QFileInfo(path).completeSuffix().toLower();
  // BMP and GIF never go to the adapter, whatever extensions it supports. Any other type it
  // supports is tried there before the library.
  if (pool->fileType != kMDFileBMP && pool->fileType != kMDFileGIF &&
      VQASupportsExtension(extension.toUtf8().constData())) {
    pool->fileType = kMDFilePlugin;
    if (!object->loadWithTessalineAdapter(path))
      pool->fileType = 0;
  }
  // A TIFF the adapter could not load gets its type back, so the library can still read it. Other
  // types stay 0 after a failed adapter load.
  if (nameType == kMDFileTIFF && pool->fileType == 0)
    pool->fileType = kMDFileTIFF;

  bool ok = true;
  // Files of other categories are not read at all: the pool then holds just their type, and they
  // can still end up valid.
  if (pool->fileType != kMDFilePlugin && MDUtilGetFileCategory(pool->fileType) == kMDCategoryImage)
    ok = MDGetMetadata(stream, pool, encoded.constData()) == 0;

  if (pool->fileType == 0)
    ok = false;
  else if (ok && pool->fileType < 16) {
    // For types below 16 the type now in the pool must agree with the one the name gives. Two
    // pairs may differ: a pool type of VQD under a VUV name, and WMV under a WMA name.
    const int32_t again = MDUtilGetFileTypeFromFilename(encoded.constData());
    if (again != pool->fileType && !(pool->fileType == kMDFileVQD && again == kMDFileVUV) &&
        !(pool->fileType == kMDFileWMV && again == kMDFileWMA))
      ok = false;
  }
  if (!ok)
    return false;
  object->makeValid();
  return true;
}

// Has to run once the pool is filled, since the XMP fetched here is built from it. From then on an
// edit through mXMP is also an edit of the interchange's XMP.
void PtMediaMetadata::makeValid() {
  mXMP = mInterchange->getXMP();
  mValid = true;
}

int32_t PtMediaMetadata::getWidth() const { return mPool->width; }
int32_t PtMediaMetadata::getHeight() const { return mPool->height; }
int32_t PtMediaMetadata::getOrientation() const { return mPool->rotation; }

// The XMP value wins if it is within 1 to 8. Otherwise the pool's rotation is looked up backwards
// in OrientToMDRot: rotation 6 stands at index 3 and gives 4.
int32_t PtMediaMetadata::getExifOrientation() const {
  int value = 0;
  try {
    if (ReadInt(mXMP, kXMP_NS_TIFF, "Orientation", &value) && value >= 1 && value <= 8)
      return value;
  } catch (...) {
  }
  // Index 0 is left out because its answer, 1, is also the answer when nothing matches.
  for (int32_t i = 1; i < 8; ++i)
    if (OrientToMDRot[i] == mPool->rotation)
      return i + 1;
  return 1;
}

bool PtMediaMetadata::setExifOrientation(int32_t value) {
  if (value < 1 || value > 8)
    return false;
  // The XMP is changed first. If that throws, the pool's rotation is still the old one and the two
  // stay in step.
  try {
    mXMP.SetProperty(kXMP_NS_TIFF, "Orientation", std::to_string(value));
  } catch (...) {
    return false;
  }
  // The table counts from 0 and EXIF from 1: value 6 reads index 5 and stores rotation 1.
  mPool->rotation = OrientToMDRot[value - 1];
  return true;
}

// The adapter ---------------------------------------------------------------------------

bool PtMediaMetadata::loadWithTessalineAdapter(const QString& path) {
  const QString extension = QFileInfo(path).completeSuffix().toLower();
  VQADReader* reader = VQPluginSupport::findReader(extension);
  if (reader == nullptr)
    return false;

  // The packet alone is asked for first; the image is read only when that gives no usable XMP.
  auto readXMP = VQPluginSupport::proc<VQADReadXMPProc>("VQPlugin_VQADReadXMP");
  auto releaseXMP = VQPluginSupport::proc<VQADReleaseXMPDataProc>("VQPlugin_VQADReleaseXMPData");
  char* packet = nullptr;
  if (readXMP != nullptr && readXMP(reader, MediaMetadataUtf16(path), &packet) && packet != nullptr) {
    // A flag instead of a direct return, so that the packet goes back to the module first. A
    // packet that is empty or does not parse leads on to the image read.
    bool applied = false;
    const size_t length = std::strlen(packet);
    if (length > 0) {
      try {
        SXMPMeta xmp;
        xmp.ParseFromBuffer(packet, static_cast<unsigned>(length));
        setXMP(xmp);
        applied = true;
      } catch (const XMP_Error&) {
      }
    }
    if (releaseXMP != nullptr)
      releaseXMP(packet);
    if (applied)
      return true;
  }

  auto read = VQPluginSupport::proc<VQADFFReadProc>("VQPlugin_VQADFFRead");
  if (read == nullptr)
    return false;
  VQADImage* image = nullptr;
  const QByteArray encoded = Encoded(path);
  const bool readOk = read(reader, encoded.constData(), MediaMetadataUtf16(path), &image) != 0;
  // The guard stands before the checks, so an image handed over along with a failed result is
  // released too.
  ImageRelease guard{image, VQPluginSupport::proc<VQADReleaseVQADImageProc>("VQPlugin_VQADReleaseVQADImage")};
  if (!readOk || image == nullptr || image->width() <= 0 || image->height() <= 0)
    return false;
  // The text comes from the image, so it is parsed before the guard releases the image on return.
  const char* text = image->xmpPacket();
  if (text != nullptr && *text != '\0') {
    try {
      SXMPMeta xmp;
      xmp.ParseFromBuffer(text, static_cast<unsigned>(std::strlen(text)));
      setXMP(xmp);
      return true;
    } catch (const XMP_Error&) {
    }
  }
  // Reached only without usable XMP: the size, channels and resolution of the image itself then
  // have to do.
  setMetadataFromVQADImage(image);
  return true;
}

void PtMediaMetadata::setMetadataFromVQADImage(const VQADImage* image) {
  const int32_t width = image->width();
  const int32_t height = image->height();
  mPool->width = width;
  mPool->height = height;
  mPool->channels = image->channels();
  mPool->bitsPerChannel = 8;
  // Two channels or none match no case, so the colour mode stays as it was, which is 0 after a
  // load has cleared the pool.
  if (mPool->channels >= 4)
    mPool->colorMode = kMDColorRGBA;
  else if (mPool->channels == 3)
    mPool->colorMode = kMDColorRGB;
  else if (mPool->channels == 1)
    mPool->colorMode = kMDColorGray;

  // The fallback of 150/1 is used only when a resolution is missing and a side is 0.
  int64_t xNum = 150, yNum = 150, den = 1;
  const float hRes = image->horizontalResolution();
  const float vRes = image->verticalResolution();
  // Both axes must have a resolution, or neither is used. Fractions are cut off: 299.9 becomes
  // 299.
  if (hRes != 0.0f && vRes != 0.0f) {
    xNum = static_cast<int64_t>(hRes);
    yNum = static_cast<int64_t>(vRes);
  } else if (width != 0 && height != 0) {
    const int64_t longSide = std::max(width, height);
    const int64_t shortSide = std::min(width, height);
    // Without a resolution one is worked out from the shape, with the long side taken as 11, 11.69
    // or 14 inches. An image of 2200 x 1700 has a ratio of 0.7727 and gets 2200/11, which is 200
    // dots per inch. A ratio outside the three ranges also uses 11.
    const float r = static_cast<float>(static_cast<double>(shortSide) / static_cast<double>(longSide));
    if (r >= 0.76473f && r <= 0.78073f) {
      xNum = longSide;
      den = 11;
    } else if (r >= 0.70007f && r <= 0.71407f) {
      // Multiplying by 100 lets 11.69 be written with whole numbers: a long side of 3508 gives
      // 350800/1169, about 300.
      xNum = longSide * 100;
      den = 1169;
    } else if (r >= 0.60114f && r <= 0.61314f) {
      xNum = longSide;
      den = 14;
    } else {
      xNum = longSide;
      den = 11;
    }
    yNum = xNum;
  }
  char text[64];
  // TIFF's unit 2 is the inch, which the figures worked out above assume.
  PutMDProp(mPool, "tiff", "ResolutionUnit", "short", "2", 1);
  std::snprintf(text, sizeof text, "%d/%d", static_cast<int>(xNum), static_cast<int>(den));
  PutMDProp(mPool, "tiff", "XResolution", "ratl", text, 1);
  std::snprintf(text, sizeof text, "%d/%d", static_cast<int>(yNum), static_cast<int>(den));
  PutMDProp(mPool, "tiff", "YResolution", "ratl", text, 1);
}

// XMP -------------------------------------------------------------------------------------

void PtMediaMetadata::setPoolFromXMP(const SXMPMeta& xmp) {
  // A property that is absent leaves the pool's field alone. A malformed number throws out of
  // here, and the fields set before it keep their new values.
  int value = 0;
  // The EXIF size is asked for only when the TIFF one is absent.
  if (ReadInt(xmp, kXMP_NS_TIFF, "ImageWidth", &value) || ReadInt(xmp, kXMP_NS_EXIF, "PixelXDimension", &value))
    mPool->width = value;
  if (ReadInt(xmp, kXMP_NS_TIFF, "ImageLength", &value) || ReadInt(xmp, kXMP_NS_EXIF, "PixelYDimension", &value))
    mPool->height = value;
  if (ReadInt(xmp, kXMP_NS_TIFF, "SamplesPerPixel", &value))
    mPool->channels = value;
  std::string text;
  // XMP arrays count from 1, and the first sample's depth stands for all channels.
  if (xmp.GetArrayItem(kXMP_NS_TIFF, "BitsPerSample", 1, &text, nullptr))
    mPool->bitsPerChannel = std::atoi(text.c_str());

  // The channel count set here replaces the one from SamplesPerPixel. In TIFF 0 and 1 are grey, 2
  // is RGB, 3 is a palette, treated here as RGB, and 6 is YCbCr. Another value, such as 5, changes
  // nothing, and ColorSpace is then not asked either.
  if (ReadInt(xmp, kXMP_NS_TIFF, "PhotometricInterpretation", &value) ||
      ReadInt(xmp, kXMP_NS_Tessaline, "ColorMode", &value)) {
    if (value == 0 || value == 1) {
      mPool->colorMode = kMDColorGray;
      mPool->channels = 1;
    } else if (value == 2 || value == 3) {
      mPool->colorMode = kMDColorRGB;
      mPool->channels = 3;
    } else if (value == 6) {
      mPool->colorMode = kMDColorYCbCr;
      mPool->channels = 3;
    }
  } else if (xmp.DoesPropertyExist(kXMP_NS_EXIF, "ColorSpace")) {
    int space = 0;
    try {
      if (!ReadInt(xmp, kXMP_NS_EXIF, "ColorSpace", &space))
        space = 0;
    } catch (const XMP_Error&) {
      // The text is not a plain integer, so its leading digits are used; with none the result is
      // 0, which means RGB and not sRGB.
      xmp.GetProperty(kXMP_NS_EXIF, "ColorSpace", &text, nullptr);
      space = std::atoi(text.c_str());
    }
    mPool->colorMode = space == 1 ? kMDColorSRGB : kMDColorRGB;
    mPool->channels = 3;
    mPool->bitsPerChannel = 8;
  }
  if (ReadInt(xmp, kXMP_NS_TIFF, "Orientation", &value) && value >= 1 && value <= 8)
    mPool->rotation = OrientToMDRot[value - 1];
}

void PtMediaMetadata::setXMP(const SXMPMeta& xmp) {
  // The summary fields are a convenience: a bad value among them must not keep the XMP itself from
  // being taken over.
  try {
    setPoolFromXMP(xmp);
  } catch (...) {
  }
  mInterchange->setXMP(xmp);
  // Fetched again after the change, so that mXMP and the interchange still share one set of data.
  mXMP = mInterchange->getXMP();
}

QString PtMediaMetadata::getXMPPacket() const {
  std::string packet;
  mXMP.SerializeToBuffer(&packet, 0, 0);
  return QString::fromUtf8(packet.data(), static_cast<qsizetype>(packet.size()));
}

// Writing --------------------------------------------------------------------------------

bool PtMediaMetadata::writeToFile(const QString& path) {
  if (mReading != kEverything)
    return false; // it would drop what it did not read
  try {
    // False means that the adapter does not write this type or that its write failed; both go on
    // to the library. The adapter's packet is made before prepareForWrite, so it lacks the new
    // software name and date.
    if (writeWithTessalineAdapter(path))
      return true;
    const QByteArray encoded = Encoded(path);
    if (encoded.isEmpty())
      return false;
    prepareForWrite();
    const int status = MDApplyMetadataToFile(mPool, encoded.constData());
    if (status != 0)
      qWarning("Fetchora: the metadata was not written into %s (error %d): the file is left as it was",
               encoded.constData(), status);
    return status == 0;
  } catch (...) {
    return false;
  }
}

void PtMediaMetadata::prepareForWrite() {
  // Each step has its own try, so that a failure in one does not keep the others, or the write,
  // from going ahead.
  try {
    if (pimHasOffsets())
      updateForPIMLoss();
  } catch (...) {
  }
  // An empty software name would blank the camera's own.
  try {
    if (MDGetSoftwareString()[0] != 0)
      mXMP.SetProperty(kXMP_NS_TIFF, "Software", MDGetSoftwareString());
  } catch (...) {
  }
  try {
    const QDateTime now = QDateTime::currentDateTime();
    XMP_DateTime date;
    date.year = now.date().year();
    date.month = now.date().month();
    date.day = now.date().day();
    date.hour = now.time().hour();
    date.minute = now.time().minute();
    date.second = now.time().second();
    date.nanoSecond = 0;
    date.hasDate = true;
    date.hasTime = true;
    // The fields above are local clock time already, so the zone is only attached and the hour is
    // not shifted.
    setXMPDateTimeZoneToCurrentTimeZone(&date);
    mXMP.SetProperty_Date(kXMP_NS_TIFF, "DateTime", date);
  } catch (...) {
  }
  // Comes last, so that the edits above are in the XMP when the pool is made ready for the
  // library.
  mInterchange->prepareMetadataPoolForWrite();
}

bool PtMediaMetadata::writeWithTessalineAdapter(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  // The text after the last dot counts: "a.b.JPG" gives "jpg". A name without a dot never reaches
  // the adapter.
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0)
    return false;
  VQADReader* reader = VQPluginSupport::findReader(name.mid(dot + 1).toLower());
  if (reader == nullptr)
    return false;
  auto doesWrite = VQPluginSupport::proc<VQADDoesWriteXMPProc>("VQPlugin_VQADDoesWriteXMP");
  if (doesWrite == nullptr || !doesWrite(reader))
    return false;
  auto write = VQPluginSupport::proc<VQADWriteXMPProc>("VQPlugin_VQADWriteXMP");
  if (write == nullptr)
    return false;
  // The temporary byte array lives until the end of this statement, so its pointer is good for the
  // whole call.
  return write(reader, MediaMetadataUtf16(path), getXMPPacket().toUtf8().constData());
}

// Print Image Matching ------------------------------------------------------------------------

namespace {

// Reads the block as a count at byte 14, followed from byte 16 by 6-byte entries that each start
// with a tag. Anything too short or without the "PrintIM" mark has no offsets.
bool PimItemHasOffsets(const _t_MetadataItem* item) {
  if (item->data == nullptr || item->length <= 15 || std::memcmp(item->data, "PrintIM", 7) != 0)
    return false;
  const int bigEndian = (item->flags & kMDBigEndian) != 0 ? 1 : 0;
  const int64_t count = Endian2P(item->data + 14, bigEndian);
  // All the entries must fit in the item before one is read: a count of 2 needs 16 + 12 = 28
  // bytes.
  if (16 + 6 * count > item->length)
    return false;
  for (int64_t i = 0; i < count; ++i) {
    const uint32_t tag = Endian2P(item->data + 16 + 6 * i, bigEndian);
    if (tag == 3 || tag == 11 || tag == 14)
      return true;
  }
  return false;
}

} // namespace

bool PtMediaMetadata::pimHasOffsets() const {
  _t_MetadataItem* item = nullptr;
  // These lookups return 0 for success, so any other status means there is no block.
  if (GetMDProp(mPool, nullptr, "PrintIM", nullptr, nullptr, &item) != 0 || item == nullptr)
    return false;
  // Any block with offsets counts, not only the first one found.
  while (item != nullptr) {
    if (PimItemHasOffsets(item))
      return true;
    _t_MetadataItem* next = nullptr;
    if (GetMDNextMatch(item, nullptr, "PrintIM", nullptr, nullptr, &next) != 0)
      break;
    item = next;
  }
  return false;
}

// Chooses by EXIF version: below 2.2 the blocks are removed, from 2.2 on they stay and
// CustomRendered is set to 1. Either change is made in the pool and in the XMP. Without an
// ExifVersion item nothing happens.
void PtMediaMetadata::updateForPIMLoss() {
  _t_MetadataItem* version = nullptr;
  if (GetMDProp(mPool, "exif", "ExifVersion", nullptr, nullptr, &version) != 0 || version == nullptr)
    return;
  // The version is four characters without a closing NUL, so the fifth byte supplies it.
  char text[5] = {0, 0, 0, 0, 0};
  if (version->data != nullptr && version->length > 0)
    std::memcpy(text, version->data, static_cast<size_t>(std::min<int32_t>(version->length, 4)));
  // Comparing as text works because the digits have a fixed width: "0210" sorts below "0220",
  // "0221" does not. An item without data leaves the text empty, which also sorts below.
  if (std::strncmp(text, "0220", 4) < 0) {
    // One call need not remove every block, so it repeats until the library reports a non-zero
    // status.
    while (DeleteMDProp(mPool, nullptr, "PrintIM", nullptr, nullptr) == 0) {
    }
    try {
      mXMP.DeleteProperty(kXMP_NS_TIFF, "PrintIM");
    } catch (...) {
    }
  } else {
    PutMDProp(mPool, "exif", "CustomRendered", "short", "1", 3); // EXIF's type for the tag
    try {
      mXMP.SetProperty(kXMP_NS_EXIF, "CustomRendered", "1");
    } catch (...) {
    }
  }
}

// Rotation ------------------------------------------------------------------------------------

bool PtMediaMetadata::updateForRotate(int32_t rotation) {
  if (MDUpdateForRotate(mPool, rotation) != 0)
    return false;
  // The pool has been turned by now. A false result here can simply mean that the interchange has
  // no packet.
  return updateXMPForRotate(rotation);
}

void PtMediaMetadata::swapXMPProps(const char* ns1, const char* name1, const char* ns2, const char* name2) {
  // Both values are read before either is written; if one is missing, neither changes.
  std::string a, b;
  if (!mXMP.GetProperty(ns1, name1, &a, nullptr) || !mXMP.GetProperty(ns2, name2, &b, nullptr))
    return;
  mXMP.SetProperty(ns1, name1, b);
  mXMP.SetProperty(ns2, name2, a);
}

bool PtMediaMetadata::updateXMPForRotate(int32_t rotation) {
  if (!mInterchange->hasPacket())
    return false;
  try {
    if (mXMP.DoesPropertyExist(kXMP_NS_TIFF, "Orientation"))
      mXMP.SetProperty(kXMP_NS_TIFF, "Orientation", "1");
    // The odd codes are the ones OrientToMDRot gives for EXIF 5 to 8, where width and height trade
    // places. A 4000 x 3000 image with rotation 1 becomes 3000 x 4000.
    if (rotation == 1 || rotation == 3 || rotation == 5 || rotation == 7) {
      swapXMPProps(kXMP_NS_TIFF, "ImageWidth", kXMP_NS_TIFF, "ImageLength");
      swapXMPProps(kXMP_NS_TIFF, "XResolution", kXMP_NS_TIFF, "YResolution");
      swapXMPProps(kXMP_NS_EXIF, "PixelXDimension", kXMP_NS_EXIF, "PixelYDimension");
      swapXMPProps(kXMP_NS_EXIF, "FocalPlaneXResolution", kXMP_NS_EXIF, "FocalPlaneYResolution");
    }
  } catch (...) {
  }
  // An error in the edits above is swallowed and still counts as success.
  return true;
}

// Setters -------------------------------------------------------------------------------------

void PtMediaMetadata::setCopyright(const QString& text) {
  try {
    mXMP.SetLocalizedText(kXMP_NS_DC, "rights", "", "x-default", text.toUtf8().constData());
  } catch (const XMP_Error&) {
  }
}

void PtMediaMetadata::setPreservedFileName(const QString& name) {
  try {
    mXMP.SetProperty(kXMP_NS_XMP_MM, "PreservedFileName", name.toUtf8().constData());
  } catch (const XMP_Error&) {
  }
}

void PtMediaMetadata::setAuthor(const QStringList& names) {
  try {
    // Adds to the present authors and does not replace them: "A; B" is split at the semicolons,
    // the new names follow, and the whole list is written again. With "C" added the array holds A,
    // B and C.
    const QString current = getAuthor();
    QStringList list;
    if (!current.isEmpty())
      list = current.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    list += names;
    // The array is rebuilt from nothing, as appending to the old one would double its names. If no
    // names are left, the property stays deleted.
    mXMP.DeleteProperty(kXMP_NS_DC, "creator");
    if (list.isEmpty())
      return;
    mXMP.SetProperty(kXMP_NS_DC, "creator", nullptr, kXMP_PropArrayIsOrdered);
    for (const QString& name : list)
      mXMP.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, name.trimmed().toUtf8().constData());
  } catch (const XMP_Error&) {
  }
}

void PtMediaMetadata::appendXMPPacket(const QString& packet) {
  // A null string is skipped, but an empty one that is not null still goes to the parser.
  if (packet.isNull())
    return;
  appendXMPPacket(packet.toUtf8().constData());
}

void PtMediaMetadata::appendXMPPacket(const char* packet) {
  if (packet == nullptr)
    return;
  // Parsed into an object of its own, so a packet that throws leaves mXMP untouched.
  SXMPMeta added;
  added.ParseFromBuffer(packet, static_cast<unsigned>(std::strlen(packet)));
  SXMPUtils::RemoveProperties(&added, kMDGlsNamespace, nullptr, kXMPUtil_DoAllProperties);
  // These describe one particular file, such as its size, resolution, orientation, rating and
  // history, so a template must not pass them on.
  static const struct {
    const char* ns;
    const char* name;
  } kDropped[] = {
      {kXMP_NS_XMP, "Label"},           {kXMP_NS_XMP, "Rating"},
      {kXMP_NS_Tessaline, "History"},   {kXMP_NS_EXIF, "ImageUniqueID"},
      {kXMP_NS_TIFF, "Orientation"},    {kXMP_NS_TIFF, "ImageWidth"},
      {kXMP_NS_TIFF, "ImageLength"},    {kXMP_NS_EXIF, "PixelXDimension"},
      {kXMP_NS_EXIF, "PixelYDimension"}, {kXMP_NS_TIFF, "BitsPerSample"},
      {kXMP_NS_TIFF, "XResolution"},    {kXMP_NS_TIFF, "YResolution"},
      {kXMP_NS_TIFF, "ResolutionUnit"},
  };
  for (const auto& d : kDropped)
    added.DeleteProperty(d.ns, d.name);
  // Without the replace flag a simple value the file already has is kept. An empty value in the
  // packet deletes the file's property.
  SXMPUtils::AppendProperties(added, &mXMP, kXMPUtil_DeleteEmptyValues);
}
