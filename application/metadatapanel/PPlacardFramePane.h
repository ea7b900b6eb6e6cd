//===- application/metadatapanel/PPlacardFramePane.h - The camera placard ===//
//
// Two small panes at the top of the Metadata panel summarise the one
// selected file the way a camera's display does: the settings placard
// (aperture, shutter speed, exposure compensation, ISO, and icons for the
// metering mode and the white balance) and the file placard beside or
// below it (dimensions, file size, colour profile, resolution, colour
// mode). With several files selected both show "--" everywhere.
//
// A placard follows its node through infoset notices until it is bound to
// another; it never reads more than the node's loaded metadata and asks
// for it when it is missing.
//
// Main thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_METADATAPANEL_PPLACARDFRAMEPANE_H
#define APPLICATION_METADATAPANEL_PPLACARDFRAMEPANE_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "application/panels/LivenessToken.h"
#include "framework/text/CString.h"
#include "framework/views/CPane.h"

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore

namespace KelvraUI {

class PPlacardFramePane : public Tarvo::CPane {
public:
  enum Kind : int32_t { kFilePlacard = 0, kSettingsPlacard = 1 };
  /// Both placards' size.
  static constexpr int32_t kWidth = 120, kHeight = 66;

  PPlacardFramePane(Tarvo::CView& enclosure, const Tarvo::CRectL& frame, Kind kind);
  ~PPlacardFramePane() override;

  void Draw(const Tarvo::CRegion& region) override;
  bool HandleOther(const Tarvo::CMessage& message) override;

  /// Follows the window's first selected item.
  void BindNode();
  void ComputeValues();

  void SetPartner(PPlacardFramePane* settings) { fPartner = settings; }
  bool IsValid() const { return fValid; }
  bool IsNotSingle() const { return fNotSingle; }
  Kind GetKind() const { return fKind; }
  const boost::shared_ptr<KelvraCore::KelvraNode>& GetNode() const { return fNode; }
  /// The texts in drawing order: aperture, exposure time, exposure bias,
  /// ISO (settings) or dimensions, file size, profile, resolution, colour
  /// mode (file); "" stands for "--".
  std::vector<Tarvo::CString> Texts() const;
  const char* MeteringIcon() const { return fMeteringIcon; }
  const char* WhiteBalanceIcon() const { return fWhiteBalanceIcon; }

  /// The metering icon's name for a raw exif MeteringMode and the camera
  /// make's text; null for none.
  static const char* MeteringIconName(const Tarvo::CString& mode, const Tarvo::CString& make);
  /// The white-balance icon's name for a code; null without one.
  static const char* WhiteBalanceIconName(bool hasCode, int32_t code);
  /// A colour profile's name as the placard shows it.
  static Tarvo::CString ProfileText(const Tarvo::CString& profile);

private:
  void DropNode();

  Kind fKind;
  PPlacardFramePane* fPartner = nullptr;
  int32_t fFirstColumnX = 0;
  bool fValid = false;
  bool fNotSingle = false;
  boost::shared_ptr<KelvraCore::KelvraNode> fNode;
  NodeNoticeLink fLink;
  Tarvo::CString fAperture, fExposureTime, fExposureBias, fISO;
  Tarvo::CString fDimensions, fFileSize, fColorProfile, fResolution, fColorMode;
  const char* fMeteringIcon = nullptr;
  const char* fWhiteBalanceIcon = nullptr;
};

} // namespace KelvraUI

#endif
