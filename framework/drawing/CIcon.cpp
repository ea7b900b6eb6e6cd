//===- framework/drawing/CIcon.cpp - Shared images and six-state icon sets ===//
#include "framework/drawing/CIcon.h"

#include <cmath>
#include <memory>

#include "framework/drawing/CPNGDecoder.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/files/CContainer.h"
#include "framework/files/CResourcePort.h"
#include "framework/pixmaps/CBlendTable.h"
#include "framework/pixmaps/CPixels.h"
#include "framework/pixmaps/CPixmap.h"
#include "framework/pixmaps/PixelKernels.h"

namespace Tarvo {

// CIconData -------------------------------------------------------------------

CIconData::CIconData(const CIconData& other)
    : fPixmap(other.fPixmap != nullptr ? new CMemoryPixmap(*other.fPixmap) : nullptr) {}

CIconData::~CIconData() { delete fPixmap; }

// CIcon -----------------------------------------------------------------------

CIcon::CIcon() : fData(new CIconData) {}

CIcon::CIcon(const char* name) : CIcon(kIconResourceType, name) {}

CIcon::CIcon(uint32_t type, const char* name) : fData(new CIconData) {
  try {
    SetFromName(type, name);
  } catch (...) {
    // The destructor does not run for an icon whose constructor threw, so the data is freed here.
    delete fData;
    throw;
  }
}

CIcon::CIcon(const CIcon& other) : fData(other.fData) { ++fData->fRefCount; }

CIcon& CIcon::operator=(const CIcon& other) {
  if (other.fData != fData) {
    ++other.fData->fRefCount;
    Release();
    fData = other.fData;
  }
  return *this;
}

CIcon::~CIcon() { Release(); }

void CIcon::Release() {
  if (--fData->fRefCount == 0)
    delete fData;
}

void CIcon::ClearData() {
  if (fData->fRefCount == 1) {
    delete fData->fPixmap;
    // Must be cleared, since the data lives on and its destructor would otherwise delete the
    // pixmap a second time.
    fData->fPixmap = nullptr;
    return;
  }
  // Allocated before the count drops: if new throws, the icon still holds its old data and the
  // count is right.
  auto* fresh = new CIconData;
  --fData->fRefCount;
  fData = fresh;
}

void CIcon::CloneData() {
  if (fData->fRefCount <= 1)
    return;
  auto* copy = new CIconData(*fData);
  --fData->fRefCount;
  fData = copy;
}

// Decodes first and changes the icon last, so data the decoder refuses throws and leaves the icon
// as it was. A null pixmap from the decoder still counts as found and leaves the icon empty.
bool CIcon::Store(bool found, CBlock& block) {
  if (!found)
    return false;
  CBlockContainer container(block);
  CPNGDecoder decoder;
  std::unique_ptr<CMemoryPixmap> pixmap(decoder.ContainerToPixmap(container));
  // Never write into data another icon shares.
  if (fData->fRefCount > 1)
    ClearData();
  delete fData->fPixmap;
  fData->fPixmap = pixmap.release();
  return true;
}

bool CIcon::SetFromName(uint32_t type, const char* name) {
  CMemoryBlock block;
  const bool found = CResourcePort(GetModuleResourcePort(), true).GetByName(block, type, name, true);
  return Store(found, block);
}

bool CIcon::SetFromID(uint32_t type, short id) {
  CMemoryBlock block;
  const bool found = CResourcePort(GetModuleResourcePort(), true).GetByID(block, type, id, true);
  return Store(found, block);
}

// Unlike SetFromName, a missing resource or a decoding error leaves the icon empty, because the
// old image is dropped before the read.
bool CIcon::SetName(uint32_t type, const char* name) {
  ClearData();
  return SetFromName(type, name);
}

bool CIcon::SetID(uint32_t type, short id) {
  ClearData();
  return SetFromID(type, id);
}

CMemoryPixmap* CIcon::Pixmap() const { return fData->fPixmap; }

long CIcon::Width() const { return fData->fPixmap != nullptr ? fData->fPixmap->GetWidth() : 0; }

long CIcon::Height() const { return fData->fPixmap != nullptr ? fData->fPixmap->GetHeight() : 0; }

void CIcon::Dim(double factor) {
  if (fData->fPixmap == nullptr)
    return;
  const int32_t planes = fData->fPixmap->GetPlanes();
  if (planes != 2 && planes != 4)
    return; // no alpha to fade
  // This may replace fData, so the alpha plane has to be fetched after it.
  CloneData();
  const double scaled = std::round(factor * 255.0);
  // Clamped before the cast, since converting a negative or too large double to uint32_t is
  // undefined. A factor of 0.4 gives 102, 1.5 gives 255 and -1 gives 0.
  const uint32_t level = scaled >= 255.0 ? 255u : scaled <= 0.0 ? 0u : static_cast<uint32_t>(scaled);
  CPixels alpha;
  fData->fPixmap->MakePixels(alpha, 0, 0, 0, 0, planes - 1, 1);
  DimPix_8(alpha, CBlendTable::Get(true)->Table(), level);
}

// CIconSet --------------------------------------------------------------------

namespace {

// The order must match the indexes FillGaps and ButtonState use, as entry i is read into
// fIcons[i].
constexpr uint32_t kStateTypes[6] = {kIconSetNormalType,   kIconSetPressedType,
                                     kIconSetRolloverType, kIconSetInactiveType,
                                     kIconSetDisabledType, kIconSetDisactiveType};

} // namespace

CIconSet::CIconSet() : fData(new CIconSetData) {}

CIconSet::CIconSet(const char* name) : fData(new CIconSetData) {
  try {
    SetFromName(name);
  } catch (...) {
    delete fData;
    throw;
  }
}

CIconSet::CIconSet(const CIconSet& other) : fData(other.fData) { ++fData->fRefCount; }

CIconSet& CIconSet::operator=(const CIconSet& other) {
  if (other.fData != fData) {
    ++other.fData->fRefCount;
    Release();
    fData = other.fData;
  }
  return *this;
}

CIconSet::~CIconSet() { Release(); }

void CIconSet::Release() {
  if (--fData->fRefCount == 0)
    delete fData;
}

void CIconSet::ClearData() {
  if (fData->fRefCount == 1) {
    // Icons filled from one another share data. A pixmap goes only with its last holder, so copies
    // handed out by ButtonState keep their image.
    for (CIcon& icon : fData->fIcons)
      icon.Clear();
    return;
  }
  auto* fresh = new CIconSetData;
  --fData->fRefCount;
  fData = fresh;
}

void CIconSet::SetName(const char* name) {
  // Gives this set data of its own, so loading does not change sets that shared the old data, and
  // empties images the new name may not replace.
  ClearData();
  SetFromName(name);
}

void CIconSet::SetID(long id) {
  ClearData();
  SetFromID(id);
}

void CIconSet::SetFromName(const char* name) {
  bool found[6];
  for (int i = 0; i < 6; ++i)
    found[i] = fData->fIcons[i].SetFromName(kStateTypes[i], name);
  FillGaps(found);
}

void CIconSet::SetFromID(long id) {
  bool found[6];
  for (int i = 0; i < 6; ++i)
    found[i] = fData->fIcons[i].SetFromID(kStateTypes[i], static_cast<short>(id));
  FillGaps(found);
}

// The order matters: disabled copies inactive and disabled-inactive copies disabled, so a source
// has to be filled before it is copied. With just a normal image, pressed and rollover share its
// pixels and the last three states share one dimmed copy. Without a normal image, the gaps copied
// from it take whatever that icon holds, which is nothing after ClearData.
void CIconSet::FillGaps(const bool found[6]) {
  CIcon* icons = fData->fIcons;
  if (!found[kButtonPressed])
    icons[kButtonPressed] = icons[kButtonNormal];
  if (!found[kButtonRollover])
    icons[kButtonRollover] = icons[kButtonNormal];
  if (!found[kButtonInactive]) {
    icons[kButtonInactive] = icons[kButtonNormal];
    icons[kButtonInactive].Dim(0.4); // un-shares first: normal stays as it is
  }
  if (!found[kButtonDisabled])
    icons[kButtonDisabled] = icons[kButtonInactive];
  if (!found[kButtonDisabledInactive])
    icons[kButtonDisabledInactive] = icons[kButtonDisabled];
}

CIcon CIconSet::ButtonState(EButtonState state) const {
  const int index = static_cast<int>(state);
  return fData->fIcons[index >= 0 && index < 6 ? index : kButtonNormal];
}

// Drawing ---------------------------------------------------------------------

void CSystemPort::Plot(const CIcon& icon, const CRectL& rect) {
  // The whole pixmap is the source whatever the size of rect; an empty icon, such as one from a
  // missing resource, draws nothing.
  const CMemoryPixmap* pixmap = icon.Pixmap();
  if (pixmap == nullptr || rect.IsEmpty())
    return;
  DrawPixmap(*pixmap, CRectL(0, 0, pixmap->GetWidth(), pixmap->GetHeight()), rect);
}

} // namespace Tarvo
