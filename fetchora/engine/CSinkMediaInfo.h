// CSinkMediaInfo.h - the sink plug-in's view of one downloaded item: its thumbnail file and
// poster-frame time.
#ifndef FETCHORA_ENGINE_CSINKMEDIAINFO_H
#define FETCHORA_ENGINE_CSINKMEDIAINFO_H

#include "fetchora/engine/CBaseImpl.h"

#include <cstdint>

class PtPreviewMediaInfo;

// Made by the download worker for each item it hands to the sink; keeps its
// preview item alive (one item reference) until the sink's last Release,
// also when the item leaves the preview model meanwhile. Answers follow the
// item's current state. Called on the worker thread; item fields are read
// through the item's locked accessors.
class CSinkMediaInfo : public CBaseImpl<ISinkMediaInfo> {
public:
  // Count 1; takes a reference on the item.
  explicit CSinkMediaInfo(PtPreviewMediaInfo* item);
  ~CSinkMediaInfo() override;
  CSinkMediaInfo(const CSinkMediaInfo&) = delete;
  CSinkMediaInfo& operator=(const CSinkMediaInfo&) = delete;

  // The thumbnail's width, height and bits per pixel, size 0; not available
  // before the final thumbnail is in.
  int32_t GetThumbnailInfo(int& width, int& height, int& depth, long& size) override;
  // Never available: thumbnails are offered as files.
  int32_t GetThumbnailBuffer(char* buffer) override;
  // Writes the final thumbnail as a JPEG file (quality 6) to the zero-
  // terminated UTF-16 path, under a temporary name in its folder renamed
  // over it. kQuixErrFail for a null or overlong path, a leaf name that is
  // empty, "." or "..", or a write that fails (what was at the path stays).
  int32_t WriteThumbnailFile(const unsigned short* path, eThumbnailFormat format) override;
  // A video's poster-frame time once its final thumbnail is in.
  int32_t GetVideoPreviewTimeStamp(double& seconds) override;

  PtPreviewMediaInfo* item() const { return mItem; }

  // Longest path WriteThumbnailFile reads, in UTF-16 units.
  static constexpr int kMaxPathUnits = 4096;

private:
  PtPreviewMediaInfo* mItem;
};

#endif
