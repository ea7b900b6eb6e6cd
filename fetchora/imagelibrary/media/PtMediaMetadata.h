// Media metadata: the metadata of one media file as one object.
//
// A PtMediaMetadata holds a metadata pool filled by the metadata library,
// or by the plug-in adapter for the formats only the adapter reads, and the
// XMP built from that pool by the interchange. The object's XMP handle and
// the interchange's current XMP are one and the same data, so every edit
// made through the object is seen when the object is written back.
//
// Written back, the object goes through the adapter when the adapter writes
// XMP for the file's type, else through the metadata library's safe write
// (a verified new file renamed over the original).
//
// The object has no lock: it belongs to one thread at a time.
#pragma once

#include <cstdint>

#include <QString>
#include <QStringList>

#include "platform/xmp/XMPClient.h"

class QByteArray;
struct _t_MetadataPool;
struct _t_ZQStmRec;
class MDInterchange;
class PtDate;
class VQADImage;

class PtMediaMetadata {
public:
  // What a load puts into the XMP: every value the file holds, or only what
  // the shown values below read, which is made in a fraction of the time.
  // An object of the shown values is never written back.
  enum Reading { kEverything, kShownValues };

  PtMediaMetadata();
  explicit PtMediaMetadata(const QString& path, Reading reading = kEverything);
  // The metadata of the file at path read from its bytes (all of them, or
  // the first ones, which hold a JPEG's metadata up to its first scan); the
  // file itself is not opened. The bytes are needed only while this runs.
  PtMediaMetadata(const QByteArray& bytes, const QString& path, Reading reading = kEverything);
  ~PtMediaMetadata();
  PtMediaMetadata(const PtMediaMetadata&) = delete;
  PtMediaMetadata& operator=(const PtMediaMetadata&) = delete;

  // Loading ------------------------------------------------------------------

  bool load(const QString& path);
  static bool loadMetadata(const QString& path, PtMediaMetadata* object);
  static bool loadMetadata(_t_ZQStmRec* stream, const QString& path, PtMediaMetadata* object);
  void makeValid();

  bool isValid() const { return mValid; }
  _t_MetadataPool* getMDPool() const { return mPool; }
  const QString& path() const { return mPath; }
  int32_t getWidth() const;
  int32_t getPropWidth() const { return getWidth(); }
  int32_t getHeight() const;
  int32_t getPropHeight() const { return getHeight(); }
  int32_t getOrientation() const;
  // The EXIF orientation the file is shown in, 1 to 8; 1 when it has none.
  int32_t getExifOrientation() const;
  // Sets the EXIF orientation (1 to 8) the file is to be shown in, written
  // back with the rest; false for any other value. The pixels never turn.
  bool setExifOrientation(int32_t value);

  // XMP ----------------------------------------------------------------------

  // Takes an XMP object read by the adapter: the pool's summary fields
  // follow it and it becomes the interchange's XMP.
  void setXMP(const SXMPMeta& xmp);
  const SXMPMeta& xmp() const { return mXMP; }
  QString getXMPPacket() const;

  // Writing ------------------------------------------------------------------

  bool writeToFile(const QString& path);
  void prepareForWrite();
  bool writeWithTessalineAdapter(const QString& path);

  bool updateForRotate(int32_t rotation);
  bool updateXMPForRotate(int32_t rotation);

  // Print Image Matching blocks whose entries hold file offsets.
  bool pimHasOffsets() const;
  void updateForPIMLoss();

  // Setters ------------------------------------------------------------------

  void setCopyright(const QString& text);
  void setPreservedFileName(const QString& name);
  void setAuthor(const QStringList& names);
  // Appends a template packet; a null text does nothing, an unparsable one
  // raises the XMP library's error.
  void appendXMPPacket(const QString& packet);
  // The same for a NUL-terminated UTF-8 packet; null does nothing.
  void appendXMPPacket(const char* packet);

  // Shown values (PtMediaMetadataValues.cpp) -----------------------------------

  bool getDateTime(PtDate& date) const;
  // The same date as seconds since 1970 (PtDate::localTime64's value).
  bool getDateTime(long long& seconds) const;
  bool getResolutionInDPI(double& x, double& y) const;
  float getFStop() const;
  float getExposureTime() const;
  QString getExposureTimeRational() const;
  float getExposureBias() const;
  float getFocalLength() const;
  long getISOSpeed() const;
  QString getBrightnessValue() const;
  QString getLens() const;
  QString getWhiteBalance() const;
  QString getImageUniqueId() const;
  QString getHeadline() const;
  QString getUrgency() const;
  QString getAuthor() const;
  QString getTitle() const;
  QString getPreservedFileName() const;
  // The name of the colour profile: the XMP's, else what poolProfile (the
  // image-file services, which hold the colour engine) reads from the pool,
  // else "Untagged". Without poolProfile the pool is not asked.
  typedef QString (*PoolProfileName)(_t_MetadataPool* pool);
  QString getColorProfileName() const { return getColorProfileName(nullptr); }
  QString getColorProfileName(PoolProfileName poolProfile) const;

  static float XMPRationalToFloat(const char* text);
  static bool getXMPDateTime(const SXMPMeta& xmp, const char* ns, const char* name, XMP_DateTime* date);

private:
  struct Unread {};
  // The shot date (original, digitized, else modified) in local time.
  bool getShotDate(XMP_DateTime& value) const;
  // The pool and the interchange, without XMP.
  PtMediaMetadata(Unread, Reading reading);
  // Whether a shown value reads the property, named as the interchange's
  // tables name it.
  static bool isShownProperty(const char* ns, const char* name);

  bool loadWithTessalineAdapter(const QString& path);
  void setMetadataFromVQADImage(const VQADImage* image);
  void setPoolFromXMP(const SXMPMeta& xmp);
  void swapXMPProps(const char* ns1, const char* name1, const char* ns2, const char* name2);
  // The property's text as UTF-8 bytes; false when absent.
  bool getText(const char* ns, const char* name, std::string& out) const;
  void resetPool();

  QString mPath;
  _t_MetadataPool* mPool;
  bool mValid;
  bool mOwnsPool;
  Reading mReading;
  MDInterchange* mInterchange;
  SXMPMeta mXMP;
};

// Library orientation codes for the EXIF orientations 1 to 8.
extern const int32_t OrientToMDRot[8];
