//===- application/shell/AboutBox.cpp - The about box ---------------------===//
#include "application/shell/AboutBox.h"

#include "application/shell/ApplicationTexts.h"
#include "framework/controls/CSystemButton.h"
#include "framework/windows/CWindowState.h"
#include "framework/drawing/CFont.h"
#include "framework/drawing/CIcon.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/support/CException.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CObjID.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CTimer.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CPane.h"
#include "platform/app/PlatBundle.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

namespace KelvraUI {

using namespace Tarvo;

namespace {

using AboutRegistry = std::map<std::string, CString>;

AboutRegistry& LegalRegistry() {
  static AboutRegistry* r = new AboutRegistry;
  return *r;
}

AboutRegistry& CreditsRegistry() {
  static AboutRegistry* r = new AboutRegistry;
  return *r;
}

void AddText(AboutRegistry& registry, const CString& name, const CString& text) {
  if (name.IsEmpty())
    return;
  const std::string key = name.UTF8String();
  if (text.IsEmpty())
    registry.erase(key);
  else
    registry.emplace(key, text);
}

constexpr int32_t kFileNotFound = -43;

CString ReadAboutFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw CSystemError(kFileNotFound);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0)
    bytes.erase(0, 3);
  return CString::FromUTF8(bytes);
}

CString AboutPart(const std::string& folder, const char* file, const AboutRegistry& registry) {
  CString text = ReadAboutFile(folder + "/" + file);
  for (const auto& [name, paragraph] : registry) {
    text.Append(CString("\n\n\n\n"));
    text.Append(CString::FromUTF8(name));
    text.Append(CString("\n\n"));
    text.Append(paragraph);
  }
  return text;
}

// Geometry and colours.
constexpr int32_t kBoxWidth = 660, kBoxHeight = 500;
constexpr int32_t kTextLeft = 120, kTextTop = 100, kTextWidth = 475, kTextHeight = 315;
constexpr int32_t kButtonsLeft = 120, kButtonsTop = 433, kButtonsWidth = 518, kButtonsHeight = 27;
constexpr uint32_t kTextColour = 0xFF111111;
constexpr uint32_t kStripColour = 0xFF4D4D4D;
constexpr int32_t kButtonGap = 16;
constexpr int32_t kPushButtonWidth = 70; // the default push button's width without its title

CFont AboutTextFont() {
  CFont font = GetDrawToolsFont(kFont_UIMicro);
  font.SetSize(10);
  font.SetStyle(CFlags<unsigned long>(0));
  font.SetForeground(CColor(kTextColour & 0xFFFFFF));
  return font;
}

/// The height of text wrapped at width in font: greedy word wrap by the
/// port's string widths, one line per paragraph at least.
int32_t AboutWrappedHeight(CSystemPort* port, const CString& text, const CFont& font, int32_t width) {
  CFontMetrics m;
  int32_t lineHeight = 13;
  if (port) {
    port->FontMetrics(font, m);
    lineHeight = std::max(1, m.ascent + m.descent + m.leading + 1);
  }
  const std::string all = text.UTF8String();
  int32_t lines = 0;
  std::stringstream paragraphs(all);
  std::string paragraph;
  while (std::getline(paragraphs, paragraph, '\n')) {
    ++lines;
    if (!port)
      continue;
    std::istringstream words(paragraph);
    std::string word, line;
    while (words >> word) {
      const std::string candidate = line.empty() ? word : line + " " + word;
      if (!line.empty() && port->StringWidth(CString::FromUTF8(candidate), font, CTextFlags(0)) > width) {
        ++lines;
        line = word;
      } else {
        line = candidate;
      }
    }
  }
  return std::max<int32_t>(1, lines) * lineHeight;
}

} // namespace

// Registries ------------------------------------------------------------------------------------

void AddLegalText(const CString& name, const CString& text) { AddText(LegalRegistry(), name, text); }
void AddCreditsText(const CString& name, const CString& text) { AddText(CreditsRegistry(), name, text); }
void RemoveLegalText(const CString& name) { LegalRegistry().erase(name.UTF8String()); }
void RemoveCreditsText(const CString& name) { CreditsRegistry().erase(name.UTF8String()); }

CString BuildAboutText(bool legal, bool credits, const std::string& resourcesFolder) {
  CString legalPart, creditsPart;
  if (legal)
    legalPart = AboutPart(resourcesFolder, "LegalText.utxt", LegalRegistry());
  if (credits)
    creditsPart = AboutPart(resourcesFolder, "CreditsText.utxt", CreditsRegistry());
  CString text = GetVersionString(true);
  text.Append(CString("\n\n"));
  if (credits)
    text.Append(creditsPart);
  if (legal) {
    if (credits)
      text.Append(CString("\n\n\n\n"));
    text.Append(legalPart);
  }
  return text;
}

// Scrolling -------------------------------------------------------------------------------------

void AboutScroll::Restart(int32_t textHeight) {
  fHeight = textHeight;
  fCounter = 0;
  fPosition = 0;
  fFirstTick = true;
  fPeriod = kPause;
}

void AboutScroll::Tick() {
  if (fFirstTick) {
    fFirstTick = false;
    fPeriod = kStep;
  }
  ++fPosition;
  if (++fCounter > fHeight + 150) {
    fPosition = -100;
    fCounter = -150;
  }
}

AboutKey AboutKeyAction(bool isOKOrCancel, bool isSpace, bool autoRepeat) {
  if (autoRepeat)
    return AboutKey::None;
  if (isOKOrCancel)
    return AboutKey::Close;
  return isSpace ? AboutKey::ToggleScrolling : AboutKey::None;
}

// Windows ---------------------------------------------------------------------------------------

CGraphicWindow::CGraphicWindow(CExecutable* owner, long kind, const CWindowState& state, const char* picture)
    : CWindow(owner, kind, CFlags<unsigned long>(0), state, CObjID(), false),
      fPicture(std::make_unique<CIcon>(picture)) {}

namespace {

/// The whole picture; a click on it closes the box.
class PAboutPicture : public CPane {
public:
  PAboutPicture(CView& parent, PAboutBox& box)
      : CPane(parent, CRectL(0, 0, kBoxWidth, kBoxHeight), 0, 0, CObjID()), fBox(box) {}
  void Draw(const CRegion&) override {
    if (CSystemPort* port = GetPort())
      port->Plot(fBox.Picture(), Bounds());
  }
  void Click(const CMouseClick&) override { fBox.SetClosing(true); }

private:
  PAboutBox& fBox;
};

/// The button strip's grey.
class PAboutStrip : public CPane {
public:
  explicit PAboutStrip(CView& parent)
      : CPane(parent, CRectL(0, 0, kButtonsWidth, kButtonsHeight), 0, 0, CObjID()) {}
  void Draw(const CRegion&) override {
    if (CSystemPort* port = GetPort())
      port->FillRect(Bounds(), CBrush(CColor(kStripColour & 0xFFFFFF)));
  }
};

} // namespace

/// The scrolling text over the splash part under its window.
class PAboutTextPane : public CPane {
public:
  PAboutTextPane(CView& parent, PAboutBox& box)
      : CPane(parent, CRectL(0, 0, kTextWidth, kTextHeight), 0, 0, CObjID()), fBox(box),
        fFont(AboutTextFont()) {}

  void SetText(const CString& text) {
    fText = text;
    // The port's text box wraps words but keeps no line feeds: one box
    // per paragraph.
    fParagraphs.clear();
    fHeight = 0;
    std::stringstream lines(text.UTF8String());
    std::string line;
    while (std::getline(lines, line, '\n')) {
      const CString paragraph = CString::FromUTF8(line);
      const int32_t height = AboutWrappedHeight(GetPort(), paragraph, fFont, kTextWidth);
      fParagraphs.emplace_back(paragraph, height);
      fHeight += height;
    }
    fScroll.Restart(fHeight);
    InvalidateView();
  }
  void Draw(const CRegion&) override {
    CSystemPort* port = GetPort();
    if (!port)
      return;
    const CRectL b = Bounds();
    // The part of the splash under the window, then the text moved up by
    // the scroll.
    const CIcon& picture = fBox.Picture();
    if (!picture.IsEmpty())
      port->Plot(picture, CRectL(b.left - kTextLeft, b.top - kTextTop, b.left - kTextLeft + kBoxWidth,
                                 b.top - kTextTop + kBoxHeight));
    int32_t top = b.top - fScroll.Position();
    for (const auto& [paragraph, height] : fParagraphs) {
      if (top + height > b.top && top < b.bottom && !paragraph.IsEmpty())
        port->DrawTextBox(paragraph, CRectL(b.left, top, b.right, top + height), fFont, kAlign_Default,
                          CTextFlags(kTextDraw_Wrap));
      top += height;
    }
  }

  AboutScroll& Scroll() { return fScroll; }
  const CString& Text() const { return fText; }

private:
  PAboutBox& fBox;
  CFont fFont;
  CString fText;
  std::vector<std::pair<CString, int32_t>> fParagraphs;
  int32_t fHeight = 0;
  AboutScroll fScroll;
};

namespace {

void ScrollTimerFired(CTimer& timer, const CSystemTime&, const CSystemTime&, void* data) {
  auto* window = static_cast<PAboutTextWindow*>(data);
  window->ScrollTick();
  if (PAboutTextPane* text = window->TextPane())
    timer.SetPeriod(CSystemTime(text->Scroll().Period()));
}

const CObjID& LegalButtonID() {
  static const CObjID id("Kelvra/AboutWindow/LeagalButton");
  return id;
}

const CObjID& CreditsButtonID() {
  static const CObjID id("Kelvra/AboutWindow/CreditsButton");
  return id;
}

CString AboutLocalised(const char* key) {
  CString text(key);
  text.ConvertZString();
  return text;
}

/// The group's attributes: selected, moved, layered and activated as one,
/// hidden on collapse.
constexpr uint32_t kAboutGroupAttributes = 31;

void Check(OSStatus status) {
  if (status != 0)
    throw CSystemError(status);
}

/// Frameless windows of the box's layer, placed by the box. They open
/// hidden: the box shows them once they stand in their places and in its
/// group, since a window manager places a window as it is first shown and
/// reports a move made while it does so late or not at all.
CWindowState ChildState(int32_t width, int32_t height) {
  return CWindowState(kWinState_Normal, CRectL(0, 0, width, height));
}

} // namespace

// The text window ------------------------------------------------------------------------------

PAboutTextWindow::PAboutTextWindow(PAboutBox& box)
    : CWindow(&box, 9, CFlags<unsigned long>(kWin_OpenHidden), ChildState(kTextWidth, kTextHeight), CObjID(), false),
      fBox(box) {}

PAboutTextWindow::~PAboutTextWindow() {
  if (fTimer)
    fTimer->StopTicking();
  Close();
  DestructWindow();
}

void PAboutTextWindow::DoBuild() {
  // A target, so that its keys (Return, Enter, Escape, the space bar) reach
  // it once it opens; it draws its own background.
  SetTargeting(true, true, false);
  fText = new PAboutTextPane(*this, fBox);
  SetText(true, true);
}

const CString& PAboutTextWindow::Text() const {
  static const CString empty;
  return fText ? fText->Text() : empty;
}

void PAboutTextWindow::SetText(bool legal, bool credits) {
  if (!fText)
    return;
  fText->SetText(BuildAboutText(legal, credits, plat::app::MainBundle().resources));
  if (!fTimer)
    fTimer = std::make_unique<CTimer>(CSystemTime(AboutScroll::kPause), &ScrollTimerFired, this);
  fTimer->StopTicking();
  fTimer->SetPeriod(CSystemTime(AboutScroll::kPause));
  fTimer->StartTicking();
}

void PAboutTextWindow::ScrollTick() {
  if (!fText)
    return;
  fText->Scroll().Tick();
  fText->InvalidateView();
}

bool PAboutTextWindow::IsScrolling() const { return fTimer && fTimer->IsTicking(); }

bool PAboutTextWindow::HandleKeyboard(const CKeyboardMessage& msg) {
  switch (AboutKeyAction(msg.IsOK() || msg.IsCancel(), msg.MatchesChar(' '), msg.IsAutoRepeat())) {
  case AboutKey::Close:
    fBox.SetClosing(true);
    return true;
  case AboutKey::ToggleScrolling:
    if (fTimer)
      fTimer->SetTicking(!fTimer->IsTicking());
    return true;
  case AboutKey::None:
    break;
  }
  return msg.IsAutoRepeat() && msg.MatchesChar(' ') ? true : CWindow::HandleKeyboard(msg);
}

bool PAboutTextWindow::HandleCommand(const CCommandMessage& msg) {
  if (msg.ID() == kID_CloseBox.ID()) {
    fBox.SetClosing(true);
    return true;
  }
  return CWindow::HandleCommand(msg);
}

// The button strip -----------------------------------------------------------------------------

PAboutButtonsWindow::PAboutButtonsWindow(PAboutBox& box)
    : CWindow(&box, 9, CFlags<unsigned long>(kWin_OpenHidden), ChildState(kButtonsWidth, kButtonsHeight),
              CObjID(), false),
      fBox(box) {}

PAboutButtonsWindow::~PAboutButtonsWindow() {
  Close();
  DestructWindow();
}

void PAboutButtonsWindow::DoBuild() {
  const CString legalTitle = AboutLocalised("$$$/Kelvra/AboutWindow/Buttons/Legal=Legal Notices");
  const CString creditsTitle = AboutLocalised("$$$/Kelvra/AboutWindow/Buttons/Credits=Credits");
  // Credits at the strip's right edge, Legal Notices to its left; the first
  // child lies on top.
  const int32_t right = kButtonsWidth;
  const int32_t creditsWidth = kPushButtonWidth + static_cast<int32_t>(creditsTitle.Count()) * 6;
  const int32_t legalWidth = kPushButtonWidth + static_cast<int32_t>(legalTitle.Count()) * 6;
  fCredits = new CPushButton(*this, CRectL(right - creditsWidth, 3, right, 24), 0, 0, CreditsButtonID(), false,
                             false);
  fCredits->SetTitle(creditsTitle);
  const int32_t legalRight = right - creditsWidth - kButtonGap;
  fLegal = new CPushButton(*this, CRectL(legalRight - legalWidth, 3, legalRight, 24), 0, 0, LegalButtonID(),
                           false, false);
  fLegal->SetTitle(legalTitle);
  new PAboutStrip(*this);
}

bool PAboutButtonsWindow::HandleCommand(const CCommandMessage& msg) {
  const bool legal = msg.ID() == LegalButtonID();
  if (legal || msg.ID() == CreditsButtonID()) {
    if (fTextWindow != nullptr) {
      fTextWindow->SetText(legal, !legal);
      fTextWindow->BecomeTarget(true);
    }
    return true;
  }
  if (msg.ID() == kID_CloseBox.ID()) {
    fBox.SetClosing(true);
    return true;
  }
  return CWindow::HandleCommand(msg);
}

// The box -------------------------------------------------------------------------------------

PAboutBox::PAboutBox(CExecutable* owner)
    : CGraphicWindow(owner, 9, CWindowState(kMonitor_Main, CPointL(kBoxWidth, kBoxHeight), CPointL(-50, -33)),
                     "Shipping_AboutSplash.png") {}

PAboutBox::~PAboutBox() {
  Close();
  fButtons.reset();
  fTextWindow.reset();
  DestructWindow();
  if (fGroup != nullptr)
    plat::ReleaseWindowGroup(fGroup);
}

void PAboutBox::DoBuild() {
  // The box draws no title, but the desktop names its window by one: the
  // command's text, as the window lists and task bars show it.
  SetTitle(AboutLocalised("$$$/Kelvra/AboutWindow/Title=About Kelvra"));
  SetModal(true);
  SetTargeting(true, true, false);
  new PAboutPicture(*this, *this);
  fTextWindow = std::make_unique<PAboutTextWindow>(*this);
  fTextWindow->BuildWindow();
  fButtons = std::make_unique<PAboutButtonsWindow>(*this);
  fButtons->BuildWindow();
  fButtons->SetTextWindow(fTextWindow.get());
}

void PAboutBox::DoOpen() {
  CGraphicWindow::DoOpen();
  CRectL frame;
  GetGlobalFrame(frame);
  const CRectL text(frame.left + kTextLeft, frame.top + kTextTop, frame.left + kTextLeft + kTextWidth,
                    frame.top + kTextTop + kTextHeight);
  const CRectL strip(frame.left + kButtonsLeft, frame.top + kButtonsTop, frame.left + kButtonsLeft + kButtonsWidth,
                     frame.top + kButtonsTop + kButtonsHeight);
  fTextWindow->SetWindowState(CWindowState(kWinState_Normal, text));
  fButtons->SetWindowState(CWindowState(kWinState_Normal, strip));
  fTextWindow->Open();
  fButtons->Open();
  fTextWindow->Position(text);
  fButtons->Position(strip);
  // One group, below the document windows' group: the text, the strip and
  // the picture, in this order. Made once the two are in place, as the
  // group moves its members together.
  Check(plat::CreateWindowGroup(kAboutGroupAttributes, &fGroup));
  Check(plat::SetWindowGroupName(fGroup, "com.tovik.kelvra.aboutboxgroup"));
  Check(plat::SetWindowGroupParent(fGroup, plat::GetWindowGroupOfClass(plat::kDocumentWindowClass)));
  for (CWindow* window : {static_cast<CWindow*>(fTextWindow.get()), static_cast<CWindow*>(fButtons.get()),
                          static_cast<CWindow*>(this)}) {
    Check(plat::SetWindowGroup(window->GetOSWindow(), fGroup));
    // The two over the picture stay in front of it, and its modality
    // leaves them their clicks.
    if (window != this)
      plat::SetWindowOwner(window->GetOSWindow(), GetOSWindow());
  }
  fTextWindow->Show();
  fButtons->Show();
  fTextWindow->Activate();
  fTextWindow->BecomeTarget(true);
}

void PAboutBox::DoClose() {
  // The strip first, then the text, then the picture.
  fButtons.reset();
  fTextWindow.reset();
  CGraphicWindow::DoClose();
}

bool PAboutBox::HandleKeyboard(const CKeyboardMessage& msg) {
  // The text window's keys, when they come here.
  if (fTextWindow && fTextWindow->HandleKeyboard(msg))
    return true;
  return CGraphicWindow::HandleKeyboard(msg);
}

void ShowAboutBox() {
  // Owned by the application-modal owner, so that what reaches the box and
  // is not its own (a quit from the desktop, say) goes on to the application.
  Tarvo::CProcess* process = Tarvo::CProcess::Get();
  PAboutBox box(process != nullptr ? process->DefaultAppModalOwner() : nullptr);
  box.BuildWindow();
  box.Run();
}

} // namespace KelvraUI
