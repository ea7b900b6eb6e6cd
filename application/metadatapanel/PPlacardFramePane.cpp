//===- application/metadatapanel/PPlacardFramePane.cpp --------------------===//
#include "application/metadatapanel/PPlacardFramePane.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "application/browser/BrowserWindow.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/Draw2DContext.h"
#include "application/shell/KelvraNodeMessage.h"
#include "application/shell/InterfaceTheme.h"
#include "core/metadata/CameraValues.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/MetadataDisplayStrings.h"
#include "core/nodes/MessageData.h"
#include "core/cache/KelvraNode.h"
#include "framework/drawing/CIcon.h"
#include "platform/xmp/XMPTypes.h"

namespace KelvraUI {
namespace {

using Tarvo::CRectL;
using Tarvo::CString;

// Reads one selected node's metadata into display strings and icon names and paints them as one of
// two small placards. Binding picks the first selected node and registers for its infoset notices;
// computing then fills the strings from that node, so it has to follow binding. Drawing works from
// the stored strings and icon names alone and shows "--" for each one that is empty or null. A
// metadata notice from the bound node either recomputes and redraws or asks for the metadata
// again. The two kinds share one class, and the file placard takes its left column from the
// settings placard it is partnered with.
constexpr uint32_t kTextColor = 0xCC000000;
constexpr uint32_t kDarkTextColor = 0xFFCCCCCC;

// Changes ASCII letters only, whatever the locale, so the bytes of multi-byte UTF-8 characters
// pass through untouched.
std::string PlacardLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return text;
}

/// The placard's images, loaded once per run.
const Tarvo::CIcon& PlacardIcon(const char* name) {
  // The map is never emptied and holds pointers, so a returned reference stays good while later
  // icons are added.
  static std::map<std::string, std::unique_ptr<Tarvo::CIcon>> icons;
  std::unique_ptr<Tarvo::CIcon>& icon = icons[name];
  if (!icon)
    icon = std::make_unique<Tarvo::CIcon>(name);
  return *icon;
}

CString PlacardText(const char* key) {
  CString text(key);
  return text.ConvertZString();
}

} // namespace

// BindNode comes first because ComputeValues reads the fNode and fNotSingle it sets.
PPlacardFramePane::PPlacardFramePane(Tarvo::CView& enclosure, const CRectL& frame, Kind kind)
    : Tarvo::CPane(enclosure, frame, Tarvo::kView_NoOptions, 0,
                   Tarvo::CObjID()),
      fKind(kind), fLink(this) {
  BindNode();
  ComputeValues();
}

PPlacardFramePane::~PPlacardFramePane() { DropNode(); }

// Unregisters while the node is still held, since the reference is needed to reach it. Does
// nothing without a node, so rebinding and destruction can both call it freely.
void PPlacardFramePane::DropNode() {
  if (fNode)
    fNode->RemoveInfosetCallback(fLink.Handle());
  fNode.reset();
}

// Changes only the node and fNotSingle; the texts stay as they were until ComputeValues runs. With
// no adapter or an empty selection the placard ends up with no node and fNotSingle false.
void PPlacardFramePane::BindNode() {
  DropNode();
  fNotSingle = false;
  auto* window = dynamic_cast<BrowserWindow*>(GetWindow());
  BrowserNodeAdapter* adapter = window != nullptr ? window->GetNodeAdapter() : nullptr;
  if (adapter == nullptr || adapter->GetSelectionCount() == 0)
    return;
  // Set before the node is taken: with three files selected the first is still bound, but
  // fNotSingle makes ComputeValues leave every value blank.
  fNotSingle = adapter->GetSelectionCount() != 1;
  const KelvraCore::NodeList& selection = adapter->GetSelection(false);
  if (selection.empty() || !selection.front())
    return;
  fNode = selection.front();
  fNode->AddInfosetCallback(fLink.Handle());
}

// Leaves fValid false when there is no node or the node is a container. Several selected files
// count as valid, with all values blank.
void PPlacardFramePane::ComputeValues() {
  fValid = false;
  if (!fNode || fNode->IsContainer())
    return;
  // Clearing comes before the fNotSingle exit, because the empty strings and null icons are what
  // Draw turns into "--".
  for (CString* text : {&fAperture, &fExposureTime, &fExposureBias, &fISO, &fDimensions,
                        &fFileSize, &fColorProfile, &fResolution, &fColorMode})
    text->Clear();
  fMeteringIcon = nullptr;
  fWhiteBalanceIcon = nullptr;
  if (fNotSingle) {
    fValid = true;
    return;
  }
  boost::shared_ptr<KelvraCore::Metadata> metadata;
  fNode->GetMetadata(&metadata, true, KelvraCore::CallbackRef(), 2, 4);
  using KelvraCore::GetMetadataDisplayStringForKey;
  // These lookups run even if no metadata came back; the colour mode and both icons are worked out
  // only when it did.
  fAperture = GetMetadataDisplayStringForKey(fNode, metadata, "AperturePure");
  fExposureTime = GetMetadataDisplayStringForKey(fNode, metadata, "ExposureTimePure");
  fExposureBias = GetMetadataDisplayStringForKey(fNode, metadata, "ExposureBias");
  fDimensions = GetMetadataDisplayStringForKey(fNode, metadata, "FileDimensions");
  fFileSize = GetMetadataDisplayStringForKey(fNode, metadata, "FileSize");
  fColorProfile = GetMetadataDisplayStringForKey(fNode, metadata, "FileColorProfile");
  fResolution = GetMetadataDisplayStringForKey(fNode, metadata, "FileResolution");
  fISO = KelvraCore::GetMetadataDisplayString(fNode, metadata, kXMP_NS_EXIF, "ISOSpeedRatings", 0);
  if (metadata) {
    fColorMode = KelvraCore::GetColorModeDisplayString(fNode, metadata);
    const CString mode = metadata->GetProperty(kXMP_NS_EXIF, "MeteringMode");
    // Without a metering mode the icon stays null and the placard shows "--" in its place.
    if (!mode.IsEmpty())
      fMeteringIcon = MeteringIconName(
          mode, KelvraCore::GetMetadataDisplayString(fNode, metadata, kXMP_NS_TIFF, "Make", 0));
    KelvraCore::WhiteBalanceCode code = 0;
    const bool hasCode = KelvraCore::GetWhiteBalanceCode(metadata, code);
    fWhiteBalanceIcon = WhiteBalanceIconName(hasCode, code);
  }
  fValid = true;
}

// Makers use the same code for different patterns, so the make is searched, ignoring case, for
// three names. Mode "2" with make "Canon" gives the average icon, but with "NIKON CORPORATION" the
// centre-weighted one. Codes not listed, such as "7", give null. The results are string literals,
// so nobody has to free them.
const char* PPlacardFramePane::MeteringIconName(const CString& mode, const CString& make) {
  const std::string lower = PlacardLower(make.UTF8String());
  const bool canon = lower.find("canon") != std::string::npos;
  const bool olympus = lower.find("olympus") != std::string::npos;
  const bool nikon = lower.find("nikon") != std::string::npos;
  const std::string code = mode.UTF8String();
  if (code == "1")
    return canon || olympus || nikon ? nullptr : "PMetaPlacardAverage";
  if (code == "2")
    return canon ? "PMetaPlacardAverage" : "PMetaPlacardCenterWeighted";
  if (code == "3")
    return "PMetaPlacardSpot";
  if (code == "4")
    return nikon || olympus ? nullptr : "PMetaPlacardMultiSpot";
  // Canon is tested before Olympus; any other make, Nikon included, gets the multi-segment icon.
  if (code == "5")
    return canon ? "PMetaPlacardEvaluate" : olympus ? "PMetaPlacardESP" : "PMetaPlacardMultiSegment";
  if (code == "6")
    return nikon || olympus ? nullptr : "PMetaPlacardPartial";
  if (code == "0" || code == "255")
    return "PMetaPlacardUnknown";
  return nullptr;
}

// Negative and positive codes share icons: -3, 1 and 9 all give the sun. A code outside the list,
// 0 included, falls to the user icon, while a missing code gives null.
const char* PPlacardFramePane::WhiteBalanceIconName(bool hasCode, int32_t code) {
  if (!hasCode)
    return nullptr;
  switch (code) {
  case -1:
    return "PMetaPlacardAsShot";
  case -2:
    return "PMetaPlacardAWB";
  case -3:
  case 1:
  case 9:
    return "PMetaPlacardSun";
  case -4:
  case 10:
    return "PMetaPlacardCloud";
  case -5:
  case 11:
    return "PMetaPlacardShade";
  case -6:
  case 3:
    return "PMetaPlacardTung";
  case -7:
  case 2:
    return "PMetaPlacardFlor";
  case -8:
  case 4:
    return "PMetaPlacardFlash";
  default:
    return "PMetaPlacardUser";
  }
}

CString PPlacardFramePane::ProfileText(const CString& profile) {
  const std::string lower = PlacardLower(profile.UTF8String());
  // Matches the start of the name only, so "sRGB IEC61966-2.1" is shortened to "sRGB". Names
  // matching neither prefix come back unchanged, and an empty one stays empty.
  if (lower.rfind("srgb", 0) == 0)
    return PlacardText("$$$/Kelvra/ColorProfile/sRGB=sRGB");
  if (lower.rfind("tovik rgb", 0) == 0)
    return PlacardText("$$$/Kelvra/ColorProfile/TovikRGB=Tovik RGB");
  return profile;
}

std::vector<CString> PPlacardFramePane::Texts() const {
  if (fKind == kSettingsPlacard)
    return {fAperture, fExposureTime, fExposureBias, fISO};
  return {fDimensions, fFileSize, ProfileText(fColorProfile), fResolution, fColorMode};
}

bool PPlacardFramePane::HandleOther(const Tarvo::CMessage& message) {
  if (const auto* notice = dynamic_cast<const KelvraNodeMessage*>(&message)) {
    auto data = boost::dynamic_pointer_cast<KelvraCore::CacheMessageData>(notice->Notice());
    // Notices about another node or another infoset are ignored.
    if (data && fNode && data->GetSourceNode() == fNode &&
        data->GetInfosetKind() == KelvraCore::kMetadataInfoset) {
      if (data->GetChangeKind() == KelvraCore::kChangeUpdated) {
        ComputeValues();
        RedrawView(false);
      } else if (data->GetChangeKind() == KelvraCore::kChangeBecameBad) {
        // The values on show are left alone here; they change when a later updated notice arrives.
        fNode->RequestInfoset(KelvraCore::kMetadataInfoset, KelvraCore::kPriorityLow, KelvraCore::kLevelUnlimited);
      }
    }
  }
  return true;
}

void PPlacardFramePane::Draw(const Tarvo::CRegion& region) {
  Tarvo::CPane::Draw(region);
  if (GetPort() == nullptr)
    return;
  Draw2DContext context(*GetPort());
  CRectL b;
  GetBounds(b);
  // The offsets fit a pane 120 wide. With b.left at 0, mid is 60, the first column starts at 30 -
  // 14 = 16 and the second at 60 + 7 = 67.
  const long mid = b.left + b.Width() / 2;
  TextStyle style = GetPanelSmallTextStyle();
  const bool dark = GetUIBrightnessLevel() < 0.47f;
  style.color = kTextColor;
  auto text = [&](const CString& value, const CRectL& rect) {
    context.DrawStyledText(value.IsEmpty() ? CString("--") : value, rect, style);
  };
  // A null name draws "--" in the icon's rectangle, so a missing icon looks like a missing text.
  auto icon = [&](const char* name, const CRectL& rect) {
    if (name == nullptr)
      text(CString(), rect);
    else
      context.DrawIcon(PlacardIcon(name), rect, 1.0f);
  };
  if (fKind == kSettingsPlacard) {
    context.DrawIcon(PlacardIcon("PMetaPlacardBackground"), b, 1.0f);
    const long x0 = b.left + b.Width() / 4 - 14;
    // Kept relative to the pane's left edge so that the file placard, at its own position, can
    // line up its first column with this one.
    fFirstColumnX = x0 - b.left;
    context.DrawIcon(PlacardIcon("PMetaPlacardFstop"), CRectL(x0 - 5, b.top + 2, x0 + 15, b.top + 20),
                     1.0f);
    text(fAperture, CRectL(x0 + 15, b.top + 2, mid + 3, b.top + 20));
    icon(fMeteringIcon, CRectL(x0, b.top + 22, b.left + b.Width() / 4 + 8, b.top + 40));
    icon(fWhiteBalanceIcon, CRectL(x0, b.top + 42, b.left + b.Width() / 4 + 8, b.top + 60));
    const long x1 = mid + 7;
    const std::string shutter = fExposureTime.UTF8String();
    // A fraction is drawn in two pieces: for "1/250" a "1/" one size smaller starts at x1, and
    // "250" follows 11 pixels right and 2 lower. Other values, such as "2.5", are drawn whole.
    if (shutter.rfind("1/", 0) == 0) {
      TextStyle small = style;
      small.font.SetSize(small.font.GetSize() - 1);
      context.DrawStyledText(CString("1/"), CRectL(x1, b.top + 4, b.right, b.top + 22), small);
      context.DrawStyledText(CString::FromUTF8(shutter.substr(2)),
                             CRectL(x1 + 11, b.top + 6, b.right, b.top + 24), style);
    } else {
      text(fExposureTime, CRectL(x1, b.top + 5, b.right, b.top + 23));
    }
    text(fExposureBias, CRectL(x1, b.top + 25, b.right, b.top + 43));
    context.DrawIcon(PlacardIcon("PMetaPlacardISO"), CRectL(mid + 2, b.top + 43, mid + 24, b.top + 61),
                     1.0f);
    text(fISO, CRectL(mid + 21, b.top + 45, b.right, b.top + 63));
    return;
  }
  // The box takes the interface's own grey. A brightness of 0.5 gives 127.5 + 0.5, cut to 128, so
  // the colour is 0xFF808080; the clamp keeps the result within one byte.
  const uint32_t grey =
      static_cast<uint32_t>(std::clamp(GetUIBrightnessLevel(), 0.0f, 1.0f) * 255.0f + 0.5f);
  BoxStyle box;
  box.topColor = box.bottomColor = 0xFF000000u | grey << 16 | grey << 8 | grey;
  box.flags = 17;
  box.borderWidth = 1;
  box.borderColor = dark ? 0xFF333333u : 0xCC333333u;
  box.radius = 8;
  box.extra = 8;
  context.DrawBox(b, box);
  // Only the file placard switches to light text, because its box darkens with the interface; the
  // settings placard has already returned, having drawn on its background image.
  if (dark)
    style.color = kDarkTextColor;
  // Without a partner the column falls back to 16, the same offset a settings placard 120 wide
  // works out.
  const long x0 = b.left + (fPartner != nullptr ? fPartner->fFirstColumnX : 16);
  text(fDimensions, CRectL(x0, b.top + 5, b.left + 120, b.top + 23));
  text(fFileSize, CRectL(x0, b.top + 25, mid + 3, b.top + 43));
  text(ProfileText(fColorProfile), CRectL(x0, b.top + 45, mid + 3, b.top + 63));
  text(fResolution, CRectL(mid + 7, b.top + 25, b.right, b.top + 43));
  text(fColorMode, CRectL(mid + 7, b.top + 45, b.right, b.top + 63));
}

} // namespace KelvraUI
