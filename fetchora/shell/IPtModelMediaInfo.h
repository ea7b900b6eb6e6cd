// IPtModelMediaInfo.h - the interface of one media item that the grid, the imaging front end and the engine read.
#ifndef FETCHORA_SHELL_IPTMODELMEDIAINFO_H
#define FETCHORA_SHELL_IPTMODELMEDIAINFO_H

#include "fetchora/shellbase/PtShellTypes.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>

class PtPixmap;

// Reference counting of media items: QueryInterface, IncrRefCount and
// DecrRefCount in that order.
class IQeBase {
public:
  virtual bool QueryInterface(unsigned char* id, void** out) = 0;
  virtual int IncrRefCount() = 0;
  virtual int DecrRefCount() = 0;

protected:
  ~IQeBase() = default;
};

class IQeModelMediaInfo : public IQeBase {
public:
  virtual bool isEmpty() const = 0;
  // 64-bit date and time; 0 when there is none.
  virtual long long getMediaDateTime() const = 0;

protected:
  ~IQeModelMediaInfo() = default;
};

// One media item, identified by its model's media id. Operations with a body
// here are the defaults most items keep.
class IPtModelMediaInfo : public IQeModelMediaInfo {
public:
  virtual unsigned int getMediaId() const = 0;
  virtual ModelMediaType getMediaType() const = 0;
  virtual int getMediaDateType() const = 0;
  virtual const QString& getCurrentPath() const = 0;
  virtual const QString& getCurrentFileName() const = 0;
  // (-1, -1) while unknown.
  virtual QSize getMediaPixelSize() const = 0;
  virtual bool getHasAudioAnnotation() const = 0;
  virtual bool isMediaOffline() const = 0;
  virtual int getMediaMatchType() const = 0;
  // Tag ids ending in 0, or null.
  virtual const unsigned long* getTagInfoArray() const = 0;
  virtual bool getThumbnailPixmap(PtPixmap&) const { return false; }
  virtual void setThumbnailPixmap(const PtPixmap&) {}
  virtual bool mediaHasTag(const unsigned long& tag) const = 0;
  virtual bool getIsPixmapRequested() { return false; }
  virtual void setIsPixmapRequested(bool) {}
  virtual int getRotationAngle() { return 0; }
  virtual bool getIsDuplicate() { return false; }
  // Bytes, cut to 32 bits; getFileSize64 gives sizes of 4 GiB and more.
  virtual unsigned int getFileSize() const { return 0; }
  virtual void setPosterFrameTime(double) {}
  virtual bool getVideoSetAsPosterFrameEnabled() { return true; }
  virtual bool getVideoPlayPauseEnabled() { return true; }
  virtual bool getVideoScrubbingEnabled() { return true; }
  // The whole size in bytes; the grid cells show this one.
  virtual uint64_t getFileSize64() const { return getFileSize(); }

protected:
  ~IPtModelMediaInfo() = default;
};

// Implements IQeBase over the interface I: the count starts at 1 and the
// release that reaches 0 deletes the object through its virtual destructor.
// QueryInterface answers no identifier and leaves out alone.
template <class I>
class CQeBaseImpl : public I {
public:
  CQeBaseImpl() : mRefCount(1) {}
  virtual ~CQeBaseImpl() = default;

  bool QueryInterface(unsigned char*, void**) override { return false; }
  int IncrRefCount() override { return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }
  int DecrRefCount() override
  {
    const int now = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (now == 0)
      delete this;
    return now;
  }
  int getRefCount() const { return mRefCount.load(std::memory_order_relaxed); }

private:
  std::atomic<int> mRefCount;
};

#endif
