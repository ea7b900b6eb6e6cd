//===- application/shell/AboutBox.h - The about box -----------------------===//
//
// The product's picture with a scrolling text over it (version, credits,
// legal notices) and two buttons, Legal Notices and Credits, that switch
// the text. Application-modal; a click on the picture, Return, Enter or
// Escape closes it; the space bar pauses and resumes the scrolling (a held
// key toggles once).
//
// The text stands still for 5 s, then moves up a pixel every 0.05 s; once
// it has gone by (its height plus 150 pixels) it starts again 100 pixels
// below the top.
//
// Three windows kept together in one window group that moves, layers and
// activates as one: the picture window (PAboutBox, modal), the text window
// over it at (120, 100), 475 x 315, and the button strip at (120, 433),
// 518 x 27. As the group shares its activation, a click on the text or the
// strip is taken as a click on the selected window.
//
// Scripts add named paragraphs to the credits and the legal notices.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_ABOUTBOX_H
#define APPLICATION_SHELL_ABOUTBOX_H

#include "framework/text/CString.h"
#include "framework/windows/CWindow.h"
#include "platform/win/PlatWin.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Tarvo {
class CPushButton;
class CTimer;
} // namespace Tarvo

namespace KelvraUI {

void ShowAboutBox();

/// An empty name does nothing; an empty text removes the name; an existing
/// name keeps its first text.
void AddLegalText(const Tarvo::CString& name, const Tarvo::CString& text);
void AddCreditsText(const Tarvo::CString& name, const Tarvo::CString& text);
void RemoveLegalText(const Tarvo::CString& name);
void RemoveCreditsText(const Tarvo::CString& name);

/// The text shown: the version, two line feeds, then the credits part
/// (CreditsText.utxt and the registered credits), then, when both are
/// asked, four line feeds and the legal part (LegalText.utxt and the
/// registered notices). Throws Tarvo's file error when a file is missing.
Tarvo::CString BuildAboutText(bool legal, bool credits, const std::string& resourcesFolder);

/// The scrolling of the text: where it stands and when the next step is.
class AboutScroll {
public:
  static constexpr double kPause = 5.0;
  static constexpr double kStep = 0.05;

  /// Starts again at the top, standing still for kPause.
  void Restart(int32_t textHeight);
  /// One tick of the timer.
  void Tick();
  /// The next period of the timer.
  double Period() const { return fPeriod; }
  /// Pixels the text is moved up (negative: down).
  int32_t Position() const { return fPosition; }
  int32_t Counter() const { return fCounter; }

private:
  int32_t fCounter = 0;
  int32_t fHeight = 0;
  int32_t fPosition = 0;
  bool fFirstTick = true;
  double fPeriod = kPause;
};

/// What a key does in the about box.
enum class AboutKey { None, Close, ToggleScrolling };
AboutKey AboutKeyAction(bool isOKOrCancel, bool isSpace, bool autoRepeat);

/// A window that shows one picture.
class CGraphicWindow : public Tarvo::CWindow {
public:
  CGraphicWindow(Tarvo::CExecutable* owner, long kind, const Tarvo::CWindowState& state, const char* picture);
  const Tarvo::CIcon& Picture() const { return *fPicture; }

protected:
  std::unique_ptr<Tarvo::CIcon> fPicture;
};

class PAboutBox;
class PAboutTextPane;

/// The scrolling text over the part of the picture under it; the keyboard
/// target while the box is open.
class PAboutTextWindow : public Tarvo::CWindow {
public:
  explicit PAboutTextWindow(PAboutBox& box);
  ~PAboutTextWindow() override;

  void DoBuild() override;
  bool HandleKeyboard(const Tarvo::CKeyboardMessage& msg) override;
  /// The close box closes the whole box.
  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;

  /// Sets the text with the parts asked for and restarts the scrolling.
  void SetText(bool legal, bool credits);
  const Tarvo::CString& Text() const;
  PAboutTextPane* TextPane() const { return fText; }
  /// One tick of the scroll timer (also for tests).
  void ScrollTick();
  bool IsScrolling() const;

private:
  PAboutBox& fBox;
  PAboutTextPane* fText = nullptr;
  std::unique_ptr<Tarvo::CTimer> fTimer;
};

/// The grey strip with Legal Notices and Credits, which switch the text.
class PAboutButtonsWindow : public Tarvo::CWindow {
public:
  explicit PAboutButtonsWindow(PAboutBox& box);
  ~PAboutButtonsWindow() override;

  void DoBuild() override;
  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;
  /// The window whose text the buttons switch (not owned).
  void SetTextWindow(PAboutTextWindow* text) { fTextWindow = text; }
  Tarvo::CPushButton* LegalButton() const { return fLegal; }
  Tarvo::CPushButton* CreditsButton() const { return fCredits; }

private:
  PAboutBox& fBox;
  PAboutTextWindow* fTextWindow = nullptr;
  Tarvo::CPushButton* fCredits = nullptr;
  Tarvo::CPushButton* fLegal = nullptr;
};

/// The picture window: owns the other two and the group; a click on the
/// picture closes the box.
class PAboutBox : public CGraphicWindow {
public:
  explicit PAboutBox(Tarvo::CExecutable* owner);
  ~PAboutBox() override;

  /// Builds the three windows and puts them in their group; throws the
  /// platform's status when the group cannot be made.
  void DoBuild() override;
  void DoOpen() override;
  void DoClose() override;
  bool HandleKeyboard(const Tarvo::CKeyboardMessage& msg) override;

  PAboutTextWindow* TextWindow() const { return fTextWindow.get(); }
  PAboutButtonsWindow* ButtonsWindow() const { return fButtons.get(); }
  /// Null until built.
  plat::WindowGroupRef Group() const { return fGroup; }

private:
  std::unique_ptr<PAboutTextWindow> fTextWindow;
  std::unique_ptr<PAboutButtonsWindow> fButtons;
  plat::WindowGroupRef fGroup = nullptr;
};

} // namespace KelvraUI

#endif
