//===- framework/drawing/CIcon.h - Shared images and six-state icon sets --===//
//
// CIcon is the framework's image value: a reference-counted handle to one
// decoded PNG resource (a planar 8-bit pixmap, CPNGDecoder.h). Copies share
// the pixels; Dim and CloneData give an icon a private copy first, so a
// shared image never changes under another holder.
//
// CIconSet bundles the six images a control shows in its states (normal,
// pressed, rollover, inactive, disabled, disabled in an inactive window),
// read under one resource name as 'PICn', 'PICp', 'PICr', 'PICi', 'PICd'
// and 'PICx'. A state without a resource is derived: pressed and rollover
// show the normal image, inactive the normal image dimmed to 0.4 alpha,
// disabled the inactive image and disabled-inactive the disabled one.
//
// A missing resource is no error (an empty icon, a false answer); PNG data
// the decoder refuses throws its CError. Nothing is cached here: every
// construction by name reads and decodes anew. Main thread only (the
// counts are not atomic).
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_DRAWING_CICON_H
#define FRAMEWORK_DRAWING_CICON_H

#include <cstdint>

#include "framework/runtime/FrameworkStatics.h"

namespace Tarvo {

class CBlock;
class CMemoryPixmap;

/// Resource types of single images and of the six icon-set states.
enum : uint32_t {
  kIconResourceType = 0x504E4766,    // 'PNGf'
  kIconSetNormalType = 0x5049436E,   // 'PICn'
  kIconSetPressedType = 0x50494370,  // 'PICp'
  kIconSetRolloverType = 0x50494372, // 'PICr'
  kIconSetInactiveType = 0x50494369, // 'PICi'
  kIconSetDisabledType = 0x50494364, // 'PICd'
  kIconSetDisactiveType = 0x50494378 // 'PICx'
};

/// The shared part of icons: a count and the owned pixmap (null when empty).
class CIconData {
public:
  CIconData() = default;
  /// A deep copy of the pixmap, count 1.
  CIconData(const CIconData& other);
  CIconData& operator=(const CIconData&) = delete;
  ~CIconData();

  uint32_t fRefCount = 1;
  CMemoryPixmap* fPixmap = nullptr;
};

class CIcon {
public:
  CIcon();
  /// The 'PNGf' resource of that name; empty when there is none.
  explicit CIcon(const char* name);
  CIcon(uint32_t type, const char* name);
  CIcon(const CIcon& other);
  CIcon& operator=(const CIcon& other);
  ~CIcon();

  /// Empties the icon, then reads the resource; false when it is missing.
  bool SetName(uint32_t type, const char* name);
  bool SetID(uint32_t type, short id);
  /// Reads and decodes the resource into this icon (true also when the
  /// decoder gives no pixmap); false and unchanged when it is missing.
  bool SetFromName(uint32_t type, const char* name);
  bool SetFromID(uint32_t type, short id);

  void Clear() { ClearData(); }
  /// Sole owner: drops the pixmap; shared: detaches to new empty data.
  void ClearData();
  /// Shared: replaces the data by a private deep copy.
  void CloneData();

  CMemoryPixmap* Pixmap() const;
  long Width() const;
  long Height() const;
  bool IsEmpty() const { return Pixmap() == nullptr; }
  /// True when both hold the same data.
  bool SharesDataWith(const CIcon& other) const { return fData == other.fData; }

  /// Scales the alpha plane (plane 1 of grey + alpha, plane 3 of RGBA) by
  /// factor through the blend table; images without alpha are unchanged.
  void Dim(double factor);

private:
  void Release();
  bool Store(bool found, CBlock& block);

  CIconData* fData;
};

class CIconSetData {
public:
  CIconSetData() = default;
  CIconSetData(const CIconSetData&) = delete;
  CIconSetData& operator=(const CIconSetData&) = delete;

  uint32_t fRefCount = 1;
  CIcon fIcons[6]; // normal, pressed, rollover, inactive, disabled, disabled-inactive
};

class CIconSet {
public:
  CIconSet();
  /// Reads the set of that name; a decoding error passes on.
  explicit CIconSet(const char* name);
  CIconSet(const CIconSet& other);
  CIconSet& operator=(const CIconSet& other);
  ~CIconSet();

  void SetName(const char* name);
  void SetID(long id);
  void SetFromName(const char* name);
  void SetFromID(long id);
  void Clear() { ClearData(); }
  void ClearData();

  CIcon Normal() const { return fData->fIcons[kButtonNormal]; }
  CIcon Pressed() const { return fData->fIcons[kButtonPressed]; }
  CIcon Disabled() const { return fData->fIcons[kButtonDisabled]; }
  /// The image of the state; normal for any value outside 0 to 5.
  CIcon ButtonState(EButtonState state) const;
  CIcon State(bool enabled, bool active, bool pressed, bool rollover) const {
    return ButtonState(MakeButtonState(enabled, active, pressed, rollover));
  }
  long Width() const { return fData->fIcons[kButtonNormal].Width(); }
  long Height() const { return fData->fIcons[kButtonNormal].Height(); }

private:
  void Release();
  /// found[i]: whether state i's resource existed.
  void FillGaps(const bool found[6]);

  CIconSetData* fData;
};

} // namespace Tarvo

#endif
