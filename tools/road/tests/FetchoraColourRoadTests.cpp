// FetchoraColourRoadTests.cpp - Fetchora draws its thumbnails for the
// monitor's colour profile that the desktop publishes on the X server.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdlib>

#include "tools/road/RoadTest.h"

using namespace road;

namespace {

// A monitor with sRGB's primaries and white but no gamma: every mid-tone
// drawn for it comes out darker than the sRGB value.
cmsHPROFILE LinearMonitor() {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  cmsToneCurve* curves[3] = {linear, linear, linear};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(linear);
  return profile;
}

std::vector<uint8_t> Bytes(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  return bytes;
}

// What lcms2 makes of an sRGB colour for that monitor (perceptual intent).
Rgb ForMonitor(cmsHPROFILE monitor, Rgb colour) {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHTRANSFORM t = cmsCreateTransform(srgb, TYPE_RGB_8, monitor, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  uint8_t in[3] = {colour.r, colour.g, colour.b}, out[3] = {};
  cmsDoTransform(t, in, out, 1);
  cmsDeleteTransform(t);
  cmsCloseProfile(srgb);
  return Rgb{out[0], out[1], out[2]};
}

class FetchoraColourRoad : public RoadTest {};

// With _ICC_PROFILE on the root window, the card's thumbnail shows its
// colour as converted for that profile, not the sRGB value of the file.
TEST_F(FetchoraColourRoad, ThumbnailsAreDrawnForTheMonitorsProfile) {
  if (!CanMountPrivately()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  const std::string card = root_ + "/card";
  MakeCard(card, 1);
  const Rgb original = SignatureColours()[0];

  cmsHPROFILE monitor = LinearMonitor();
  ASSERT_NE(monitor, nullptr);
  const Rgb expected = ForMonitor(monitor, original);
  display_->SetRootProperty("_ICC_PROFILE", Bytes(monitor));
  cmsCloseProfile(monitor);
  ASSERT_GT(std::abs(int(expected.r) - int(original.r)) + std::abs(int(expected.g) - int(original.g)) +
                std::abs(int(expected.b) - int(original.b)),
            40)
      << "the test profile changes too little to tell";

  Program fetchora(*display_, *home_, {"fetchora"}, LogFile("fetchora"), OnCard(card));
  auto dialog = desk_->WaitWindowNamed("Fetchora$", kLongWait);
  ASSERT_TRUE(dialog) << "the download program showed no window";
  Rect converted;
  EXPECT_TRUE(WaitUntil(
      [&] {
        converted = SolidBox(desk_->Grab().Crop(dialog->frame), expected, 10);
        return converted.width * converted.height >= 200;
      },
      kLongWait))
      << "no thumbnail in the colour the profile gives";
  Picture("thumbnail-for-profile");
  // And none in the file's own colour.
  const Rect unconverted = SolidBox(desk_->Grab().Crop(dialog->frame), original, 10);
  EXPECT_LT(unconverted.width * unconverted.height, 200) << "the thumbnail shows its sRGB colour unconverted";
  ExpectQuiet(fetchora, "fetchora");
}

}  // namespace
