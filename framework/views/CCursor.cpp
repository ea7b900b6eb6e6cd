//===- framework/views/CCursor.cpp - Cursors and alert sounds -------------===//
#include "framework/views/CCursor.h"

#include <cstring>

#include "framework/files/CResourcePort.h"
#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/CMouseState.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/support/CBlock.h"
#include "framework/support/CException.h"
#include "platform/loop/PlatEvent.h"
#include "platform/win/PlatCursor.h"

namespace Tarvo {

namespace {

// Loads cursor images from resources, keeps one object for each named number, and shows them
// through the platform. A named accessor makes its cursor on first use; Set then picks the theme
// cursor or the loaded image and reports a change of the cursor shown to the mouse code. The wait
// cursor holds only a frame number and shows the eight watch cursors in turn.
constexpr uint32_t kCursorType = plat::FourCharCode("CURS");

// Joins two bytes with the high byte first, whatever the machine's byte order: 0x01, 0x80 gives
// 0x0180.
uint16_t CursorWord(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

/// A named cursor, made on first call; a failed making is tried again.
template <long N> const CSystemCursor& Named() {
  // Each N has its own static pointer. It is assigned only after the constructor succeeds, so a
  // throw leaves it empty and the next call starts over.
  static std::unique_ptr<CSystemCursor> cursor;
  if (!cursor)
    cursor = std::make_unique<CSystemCursor>(N);
  return *cursor;
}

} // namespace

CSystemCursor::CSystemCursor(long number) : fRecord(std::make_unique<plat::Cursor>()), fNumber(number) {
  CMemoryBlock block;
  CResourcePort port(GetResourceRefNum(), false);
  // The 68 bytes are 16 image rows (0-31), 16 mask rows (32-63) and two hot spot words (64 and
  // 66). A shorter resource throws just as a missing one does, which keeps the reads below within
  // the block.
  if (!port.GetByID(block, kCursorType, static_cast<short>(number), true) ||
      block.Size() < 68)
    RSThrowResNull(nullptr);
  const auto* p = static_cast<const unsigned char*>(block.Data());
  for (int i = 0; i < 16; ++i) {
    fRecord->data[i] = CursorWord(p + 2 * i);
    fRecord->mask[i] = CursorWord(p + 32 + 2 * i);
  }
  fRecord->hotSpot = plat::Point{static_cast<int16_t>(CursorWord(p + 64)),
                                 static_cast<int16_t>(CursorWord(p + 66))};
}

// Defined here because the header only declares plat::Cursor, and unique_ptr needs the complete
// type to delete it.
CSystemCursor::~CSystemCursor() = default;

int32_t CSystemCursor::ThemeCursor() const {
  switch (fNumber) {
  case 25000: return plat::kThemeArrowCursor;
  case 25003: return plat::kThemeIBeamCursor;
  case 25005: return plat::kThemeOpenHandCursor;
  case 25006: return plat::kThemeClosedHandCursor;
  case 25007: return plat::kThemePointingHandCursor;
  case 25046: return plat::kThemeContextualMenuArrowCursor;
  default: return -1;
  }
}

void CSystemCursor::Set() const {
  const int32_t theme = ThemeCursor();
  // A cursor set outside the walk of a still pointer (a wait's watch) is
  // put right by the next walk: a change of the cursor shown is a change of
  // the scene.
  static int32_t shownTheme = -1;
  // Shared by all system cursors. A theme cursor is known by its theme value with a null record,
  // an image cursor by -1 and its record's address, so two different images still count as a
  // change. The address is only compared, never read through.
  static const plat::Cursor* shownRecord = nullptr;
  const plat::Cursor* record = theme >= 0 ? nullptr : fRecord.get();
  if (theme != shownTheme || record != shownRecord) {
    shownTheme = theme;
    shownRecord = record;
    CMouse::SceneChanged();
  }
  if (theme >= 0)
    plat::SetThemeCursor(theme);
  else
    plat::SetCursor(*fRecord);
}

void CWaitCursor::Set() const {
  // Steps before showing: fFrame starts at 7, so the first Set gives (7 + 1) % 8 = 0, the first
  // watch. After Reset, which shows frame 0 itself, the next Set shows frame 1.
  fFrame = (fFrame + 1) % 8;
  SetCursor(fFrame);
}

void CWaitCursor::Reset() {
  fFrame = 0;
  SetCursor(0);
}

void CWaitCursor::SetCursor(unsigned long frame) {
  switch (frame) {
  case 1: Watches2Cursor().Set(); break;
  case 2: Watches3Cursor().Set(); break;
  case 3: Watches4Cursor().Set(); break;
  case 4: Watches5Cursor().Set(); break;
  case 5: Watches6Cursor().Set(); break;
  case 6: Watches7Cursor().Set(); break;
  case 7: Watches8Cursor().Set(); break;
  default: Watches1Cursor().Set(); break;
  }
}

// Even a number shown as a theme cursor loads its resource when made, so this can throw although
// Set would not use the image.
const CSystemCursor& ArrowCursor() { return Named<25000>(); }
const CSystemCursor& IBeamCursor() { return Named<25002>(); }
const CSystemCursor& CrossCursor() { return Named<25004>(); }
const CSystemCursor& HandCursor() { return Named<25005>(); }
const CSystemCursor& ClosedHandCursor() { return Named<25006>(); }
const CSystemCursor& PointHandCursor() { return Named<25007>(); }
const CSystemCursor& PlusMagCursor() { return Named<25008>(); }
const CSystemCursor& MinusMagCursor() { return Named<25009>(); }
const CSystemCursor& WaitCursor() { return Named<25012>(); }
const CSystemCursor& BarLtoRCursor() { return Named<25021>(); }
const CSystemCursor& BarTtoBCursor() { return Named<25022>(); }
const CSystemCursor& OpenTtoBCursor() { return Named<25024>(); }
// The watch numbers run in frame order: frame n shows 25038 + n, so frame 3 is 25041,
// Watches4Cursor.
const CSystemCursor& Watches1Cursor() { return Named<25038>(); }
const CSystemCursor& Watches2Cursor() { return Named<25039>(); }
const CSystemCursor& Watches3Cursor() { return Named<25040>(); }
const CSystemCursor& Watches4Cursor() { return Named<25041>(); }
const CSystemCursor& Watches5Cursor() { return Named<25042>(); }
const CSystemCursor& Watches6Cursor() { return Named<25043>(); }
const CSystemCursor& Watches7Cursor() { return Named<25044>(); }
const CSystemCursor& Watches8Cursor() { return Named<25045>(); }
const CSystemCursor& ContextualCursor() { return Named<25046>(); }
const CSystemCursor& ScrubCursor() { return Named<25066>(); }
const CSystemCursor& InvisibleCursor() { return Named<25067>(); }

CWaitCursor& AnimatedWaitCursor() {
  // All callers share this object's frame, so a nested operation carries on the cycle where the
  // outer one left it. Making it loads nothing; each watch is loaded when its frame is first
  // shown.
  static CWaitCursor cursor;
  return cursor;
}

void Beep() {
  // An installed presenter takes the sound over completely; the platform's beep is used only when
  // there is none.
  if (CAlertPresenter* presenter = CAlertPresenter::Installed())
    presenter->Beep();
  else
    plat::SysBeep(15);
}

void BadDesktopClickSound() { Beep(); }

} // namespace Tarvo
