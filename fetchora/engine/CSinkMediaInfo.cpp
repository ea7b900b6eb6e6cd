// CSinkMediaInfo.cpp - thumbnail facts, files and poster times of one item for the sink.
#include "fetchora/engine/CSinkMediaInfo.h"

#include "fetchora/engine/PtPreviewMediaInfo.h"
#include "fetchora/imagelibrary/imaging/PtImageFile.h"

#include <QImage>
#include <QString>

namespace {

// The JPEG quality setting of thumbnail files.
constexpr int kThumbnailQuality = 6;

// The pixmap is fetched only once the updated flag is set; a null item simply counts as having no
// thumbnail.
bool FinalThumbnail(PtPreviewMediaInfo* item, PtPixmap& out) {
  return item && item->getThumbnailUpdated() && item->getThumbnailPixmap(out);
}

} // namespace

// A null item is accepted; the queries then answer kQuixErrCountUnknown.
CSinkMediaInfo::CSinkMediaInfo(PtPreviewMediaInfo* item) : mItem(item) {
  if (mItem)
    mItem->IncrRefCount();
}

CSinkMediaInfo::~CSinkMediaInfo() {
  if (mItem)
    mItem->DecrRefCount();
}

int32_t CSinkMediaInfo::GetThumbnailInfo(int& width, int& height, int& depth, long& size) {
  PtPixmap pixmap;
  // On failure the four outputs keep the caller's values.
  if (!FinalThumbnail(mItem, pixmap))
    return kQuixErrCountUnknown;
  width = pixmap.width();
  height = pixmap.height();
  depth = pixmap.getBitsPerPixel();
  size = 0;
  return kQuixOk;
}

int32_t CSinkMediaInfo::GetThumbnailBuffer(char*) { return kQuixErrCountUnknown; }

int32_t CSinkMediaInfo::WriteThumbnailFile(const unsigned short* path, eThumbnailFormat format) {
  PtPixmap pixmap;
  if (!FinalThumbnail(mItem, pixmap))
    return kQuixErrCountUnknown;
  if (format != kThumbnailFormatJPEG)
    return kQuixErrCountUnknown;
  if (!path)
    return kQuixErrFail;
  int n = 0;
  // The scan is bounded in case the terminator is missing. A path of 4096 units stops at n = 4096
  // and passes; one more unit brings n to 4097 and is refused.
  while (n <= kMaxPathUnits && path[n])
    ++n;
  if (n > kMaxPathUnits)
    return kQuixErrFail;
  const QString target = QString::fromUtf16(reinterpret_cast<const char16_t*>(path), n);
  // Takes the text after the last slash: "a/b.jpg" gives "b.jpg", "a/" gives an empty leaf and is
  // refused, and a path without a slash is its own leaf.
  const QString leaf = target.section(QLatin1Char('/'), -1);
  if (leaf.isEmpty() || leaf == QLatin1String(".") || leaf == QLatin1String(".."))
    return kQuixErrFail;
  return PtImageFile::saveToJpeg(pixmap.convertToImage(), target, kThumbnailQuality) ? kQuixOk
                                                                                     : kQuixErrFail;
}

int32_t CSinkMediaInfo::GetVideoPreviewTimeStamp(double& seconds) {
  // A photo gets the same answer as a video whose final thumbnail is still missing, and seconds
  // stays unchanged.
  if (!mItem || !mItem->getThumbnailUpdated() || mItem->getMediaType() != kMediaVideo)
    return kQuixErrCountUnknown;
  seconds = mItem->getPosterFrameTime();
  return kQuixOk;
}
