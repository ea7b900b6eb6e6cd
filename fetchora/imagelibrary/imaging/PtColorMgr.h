// PtColorMgr.h - the colour manager, the owners of engine profiles and transforms, and the colour exception.
//
// The colour manager is a counted singleton: once the colour engine runs it
// holds the main monitor's profile, the working space (sRGB) and the
// optimised working-space-to-monitor transform. It takes no lock of its
// own: its pointer and count are touched at component start-up and
// shut-down, and by the image services under their colour-engine lock
// (ImageLibrary::colorEngineLock).
#pragma once

#include "fetchora/imagelibrary/imaging/YCXEngine.h"
#include "fetchora/ptplatform/public/includes/PtException.h"

#include <QString>

// One counted reference to an engine profile (none when empty).
class PtColorProfile {
public:
  PtColorProfile() = default;
  // A new reference to the same profile.
  PtColorProfile(const PtColorProfile& other);
  PtColorProfile& operator=(const PtColorProfile& other);
  ~PtColorProfile();

  // Drops the held reference and adopts profile's, taking none of its own.
  void assignOwnership(YCXProfile profile);
  YCXProfile get() const { return mProfile; }
  bool isEmpty() const { return mProfile == nullptr; }

private:
  void release();
  YCXProfile mProfile = nullptr;
};

// One counted reference to an engine transform; not copied.
class PtColorTransform {
public:
  PtColorTransform() = default;
  PtColorTransform(const PtColorTransform&) = delete;
  PtColorTransform& operator=(const PtColorTransform&) = delete;
  ~PtColorTransform();

  void assignOwnership(YCXTransform transform);
  YCXTransform get() const { return mTransform; }

private:
  YCXTransform mTransform = nullptr;
};

// A colour-management failure: the thrower's localised text, a blank and
// the engine code in words.
class PtExColor : public PtException {
public:
  PtExColor(const QString& message, YCXError code, const PtExWhere& where, const PtException* cause);
  PtExColor(const PtExColor& other);
  ~PtExColor() override;

  const unsigned short* what() const override;
  PtExColor* cloneMe() const override;

  // The code's text: localised for the codes the engine names, else "YCX:"
  // and the code's four characters, most significant first.
  QString decodeErrorCode() const;
  static QString decodeErrorCode(YCXError code);

  YCXError code() const { return mCode; }

private:
  YCXError mCode;
  QString mMessage;
};

class PtColorMgr {
public:
  // The manager, made and initialised when there is none (an exception from
  // that leaves none and reaches the caller); one more reference.
  static PtColorMgr* getInstance();
  // One reference less; at 0 the manager goes. Nothing without a manager.
  static void releaseInstance();

  // A counted copy of the main monitor's profile.
  PtColorProfile getMainMonitorProfile() const { return mMonitorProfile; }
  YCXTransform getTransform() const { return mTransform.get(); }
  // Whether the monitor's profile is the working space's (sRGB) and the
  // transform leaves every colour of a 16-level sample of the cube as it was.
  bool transformIsIdentity() const { return mIdentity; }
  int referenceCount() const { return mRefCount; }

  static PtColorMgr* _instance;

private:
  PtColorMgr();
  ~PtColorMgr();
  // Fetches both profiles and builds the transform; throws PtExColor.
  void initialize();

  int mRefCount = 0;
  // Released in the reverse of this order: transform, monitor, working space.
  PtColorProfile mWorkingSpaceProfile;
  PtColorProfile mMonitorProfile;
  PtColorTransform mTransform;
  bool mIdentity = false;
};
