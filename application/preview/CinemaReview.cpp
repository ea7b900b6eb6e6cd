//===- application/preview/CinemaReview.cpp - Review mode ------------------===//
#include "application/preview/CinemaReview.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/WindowCommandServices.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/Draw2DContext.h"
#include "application/preview/CinemaLoupe.h"
#include "framework/runtime/CGesture.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CObjID.h"
#include "framework/runtime/FrameworkIDs.h"
#include "platform/cg/PlatCG.h"

namespace KelvraUI {

namespace {

// Key numbers of the keyboard.
enum : uint32_t {
  // Runs the full-screen review of a set of items: it picks the items, opens a document with its
  // window, and turns keys, gestures and button clicks into calls on one CinemaBrowser.
  // LaunchReviewMode makes the document before the window, and the window's DoOpen makes the
  // browser before the controller that refers to it. Keys and gestures reach the controller
  // through the window, while clicks come back from the browser's click hook. Escape, the exit
  // button and a newly made collection go through the controller's End, which marks the document
  // or window as closing. DoClose then has the controller hand over the remaining items.
  kKeyTab = 48,
  kKeySpace = 49,
  kKeyDelete = 51,
  kKeyEscape = 53,
  kKeyHelp = 114,
  kKeyF1 = 122,
  kKeyForwardDelete = 117,
  kKeyLeft = 123,
  kKeyRight = 124,
  kKeyDown = 125,
  kKeyUp = 126,
  kKeypadDecimal = 65,
};

// Degrees summed over one gesture. Being under 90, it lets the picture turn before the fingers
// have made a full quarter turn.
constexpr float kRotateThreshold = 75.0f;
constexpr float kMagnifyThreshold = 0.01f;

// Entries come in pairs of shortcut and description. A heading has a null description, and a pair
// of nulls ends the table, so entries must be added two at a time and before that last pair.
const char* const kHelpTable[] = {
    "$$$/Kelvra/CinemaShow/Help/SectionGeneral=General", nullptr,
    "$$$/Kelvra/CinemaShow/Help/Shortcut/ESC=Esc", "$$$/Kelvra/CinemaPreview/Help/Desc/ESC=Exit Review Mode",
    "$$$/Kelvra/CinemaPreview/Help/Shortcut/Click=Click", "$$$/Kelvra/CinemaPreview/Help/Desc/Click=Show Loupe",
    "$$$/Kelvra/CinemaPreview/Help/Shortcut/C=C", "$$$/Kelvra/CinemaPreview/Help/Desc/C=Create Collection and Exit",
    "$$$/Kelvra/CinemaPreview/Help/Shortcut/DownArrow=Down Arrow",
    "$$$/Kelvra/CinemaPreview/Help/Desc/DownArrow=Remove from Selection",
    "$$$/Kelvra/CinemaShow/Help/SectionNavigation=Navigation", nullptr,
    "$$$/Kelvra/CinemaShow/Help/Shortcut/LeftArrow=Left Arrow",
    "$$$/Kelvra/CinemaPreview/Help/Desc/LeftArrowDesc=Previous item",
    "$$$/Kelvra/CinemaShow/Help/Shortcut/RightArrow=Right Arrow",
    "$$$/Kelvra/CinemaPreview/Help/Desc/RightArrowDesc=Next item",
    "$$$/Kelvra/CinemaShow/Help/SectionEditing=Editing", nullptr,
    "$$$/Kelvra/CinemaShow/Help/Shortcut/leftbracket=[",
    "$$$/Kelvra/CinemaShow/Help/Desc/leftbracket=Rotate 90^D counterclockwise",
    "$$$/Kelvra/CinemaShow/Help/Shortcut/rightbracket=]",
    "$$$/Kelvra/CinemaShow/Help/Desc/rightbracket=Rotate 90^D clockwise",
    "$$$/Kelvra/CinemaShow/Help/Shortcut/OneToFive=1-5", "$$$/Kelvra/CinemaShow/Help/Desc/RatingDesc=Set rating",
    "$$$/Kelvra/CinemaShow/Help/Shortcut/SixToNine=6-9", "$$$/Kelvra/CinemaShow/Help/Desc/LabelDesc=Toggle label",
    "$$$/Kelvra/CinemaShow/Help/Shortcut/Reject=Delete", "$$$/Kelvra/CinemaShow/Help/Desc/Reject=Reject",
    "$$$/Kelvra/CinemaShow/Help/Shortcut/Zero=0", "$$$/Kelvra/CinemaShow/Help/Desc/alt0Desc=Clear rating",
    "$$$/Kelvra/CinemaShow/Help/Shortcut/Comma=, (comma)", "$$$/Kelvra/CinemaShow/Help/Desc/CommaDesc=Decrease rating",
    "$$$/Kelvra/CinemaShow/Help/Shortcut/Period=. (period)",
    "$$$/Kelvra/CinemaShow/Help/Desc/PeriodDesc=Increase rating",
    "$$$/Kelvra/CinemaShow/Help/Shortcut/Shortcut/R=R", "$$$/Kelvra/CinemaShow/Help/Desc/R=Open in Gloam",
    "$$$/Kelvra/CinemaShow/Help/Shortcut/Shortcut/O=O", "$$$/Kelvra/CinemaShow/Help/Desc/O=Open",
    "$$$/Kelvra/CinemaPreview/Help/Shortcut/Shortcut/OptR=Alt+R",
    "$$$/Kelvra/CinemaPreview/Help/Desc/OptR=Open All in Gloam",
    "$$$/Kelvra/CinemaPreview/Help/Shortcut/Shortcut/OptO=Alt+O", "$$$/Kelvra/CinemaPreview/Help/Desc/OptO=Open All",
    nullptr, nullptr,
};

bool IsLetter(uint32_t character, char lower) {
  // lower must be 'a' to 'z'; the second comparison derives the capital from it: for 'c', 99 - 97
  // + 65 = 67, which is 'C'.
  return character == uint32_t(lower) || character == uint32_t(lower - 'a' + 'A');
}

// The owning document is closed where there is one, so that it does not stay open without its
// window. SetClosing is used instead of a direct delete, as this runs inside a key or click
// handler of that same window.
void EndByClosing(CinemaPreviewWindow* window) {
  if (Tarvo::CExecutable* owner = window->GetOwnerDocument())
    owner->SetClosing(true);
  else
    window->SetClosing(true);
}

} // namespace

const char* const* ReviewHelpTable() { return kHelpTable; }

CinemaNodeList ReviewItems(BrowserNodeAdapter* adapter) {
  CinemaNodeList items;
  if (adapter == nullptr)
    return items;
  // One selected item is treated like none: the review then covers the nodes shown. Two or more
  // selected items are reviewed alone. Either way the result is a copy, so later changes of the
  // selection do not reach it.
  if (adapter->GetSelectionCount() < 2) {
    adapter->GetShownNodes(items, false);
  } else {
    const KelvraCore::NodeList& selection = adapter->GetSelection(true);
    items.assign(selection.begin(), selection.end());
  }
  return items;
}

// The controller ----------------------------------------------------------------------------

CinemaReviewController::CinemaReviewController(CinemaBrowser& browser, BrowserNodeAdapter* adapter,
                                               ShellDocument* sourceDocument)
    : fBrowser(browser), fAdapter(adapter), fSource(sourceDocument) {}

// Ending has two steps: this records whether the result is to be applied and asks the owner to
// close, and Close does the work once the window really closes. Without a callback only the choice
// is recorded.
void CinemaReviewController::End(bool apply) {
  fApplyOnExit = apply;
  if (fEnd != nullptr)
    fEnd();
}

void CinemaReviewController::Close() {
  // A second call must not reveal the nodes again, so everything after this test runs once per
  // controller.
  if (fClosed)
    return;
  fClosed = true;
  // What is left in the browser after the user's removals goes to the adapter. It is read before
  // the browser is suspended.
  if (fApplyOnExit && fAdapter != nullptr)
    fAdapter->RevealNewNodes(fBrowser.Nodes());
  fApplyOnExit = true;
  fBrowser.Suspend();
}

void CinemaReviewController::NewCollection() {
  fApplyOnExit = true;
  BrowserDocument* source = AsBrowserDocument(fSource);
  BrowserWindow* window = source != nullptr ? source->GetWindow() : nullptr;
  // fBusy drops a second request that arrives while MakeCollection is still running, which would
  // otherwise make two collections.
  if (window == nullptr || fBusy)
    return;
  fBusy = true;
  const Tarvo::CString name =
      Tarvo::CString("$$$/Kelvra/CinemaPreview/NewCollectionName=Collection from Review Mode").ConvertZString();
  // This refers to the browser's own list, so the command below is given a copy and does not
  // depend on the browser keeping it unchanged.
  const CinemaNodeList& nodes = fBrowser.Nodes();
  const bool made = window->WindowCommands().MakeCollection(
      *window, KelvraCore::NodeList(nodes.begin(), nodes.end()), name);
  fBusy = false;
  // When no collection was made the review goes on, with its items as they were.
  if (made)
    End(true);
}

bool CinemaReviewController::HandleKey(const Tarvo::CKeyboardMessage& message) {
  if (message.ID() != Tarvo::kMsg_KeyDown.ID())
    return false;
  // A key that Act does not know leaves the message on screen and is returned as unhandled, so the
  // window can offer it to its base class.
  if (!Act(message))
    return false;
  fKeyHandled = true;
  fBrowser.HideMessage();
  return true;
}

// Translates one key press into one action; the first matching test wins, so the order matters.
// Some tests use the key code, for keys without a fixed character, and others the character, which
// follows the keyboard layout. A new shortcut has to be checked against the tests above it and
// against the modifiers they leave out.
bool CinemaReviewController::Act(const Tarvo::CKeyboardMessage& message) {
  const uint32_t code = message.Key().KeyCode();
  const uint32_t c = message.Key().Character();
  const Tarvo::CKeyboardMod& mods = message.Modifiers();
  const bool command = mods.Command(), option = (mods.Flags() & Tarvo::CKeyboardMod::kOption) != 0;
  const bool shift = (mods.Flags() & Tarvo::CKeyboardMod::kShift) != 0;
  const bool plain = (mods.Flags() & (Tarvo::CKeyboardMod::kCommand | Tarvo::CKeyboardMod::kOption |
                                      Tarvo::CKeyboardMod::kControl | Tarvo::CKeyboardMod::kShift)) == 0;

  if (code == kKeyEscape || c == 27) {
    End(true);
    return true;
  }
  if (command && IsLetter(c, 'q'))
    return false; // the application's quit command
  // With Command or Option held, C matches no test here and is left to the window.
  if (!command && !option && IsLetter(c, 'c')) {
    NewCollection();
    return true;
  }
  // Plain Tab steps forward and Tab with Shift steps back. Tab with just Command, Option or
  // Control matches neither test and ends up unhandled.
  if (code == kKeyRight || (code == kKeyTab && plain)) {
    fBrowser.SelectNext();
    return true;
  }
  if (code == kKeyLeft || (code == kKeyTab && shift)) {
    fBrowser.SelectPrevious();
    return true;
  }
  if (code == kKeyDown) {
    fBrowser.RemoveCurrent();
    return true;
  }
  if (code == kKeyUp || (command && IsLetter(c, 'z'))) {
    fBrowser.UndoRemove();
    return true;
  }
  if ((!command && IsLetter(c, 'h')) || code == kKeyF1 || code == kKeyHelp) {
    fBrowser.ToggleHelp();
    return true;
  }
  if (c == ']') {
    fBrowser.RotateCurrent(90);
    return true;
  }
  if (c == '[') {
    fBrowser.RotateCurrent(-90);
    return true;
  }
  if (c >= '6' && c <= '9') {
    // Labels count from 1: '6' gives 1 and '9' gives 4.
    fBrowser.LabelCurrent(int32_t(c - '6') + 1);
    return true;
  }
  // 255 lies outside the ratings 0 to 5 set by the digit keys; the help table lists this key as
  // Reject. The key code is also accepted with Option, the backspace character only without
  // modifiers.
  if ((code == kKeyDelete && (plain || option)) || (c == 8 && plain)) {
    fBrowser.RateCurrent(255);
    return true;
  }
  if (c >= '0' && c <= '5') {
    // '0' passes 0, which the help table describes as clearing the rating, and '5' passes 5.
    fBrowser.RateCurrent(int32_t(c - '0'));
    return true;
  }
  if (c == ',') {
    fBrowser.AdjustCurrentRating(-1);
    return true;
  }
  if (c == '.' || code == kKeypadDecimal) {
    fBrowser.AdjustCurrentRating(1);
    return true;
  }
  if (c == '\'') {
    fBrowser.ToggleCurrentRating();
    return true;
  }
  if (IsLetter(c, 'r')) {
    // Option widens the command from the current item to all of them, as the help table says for
    // Alt+R; the O key below works the same way.
    fBrowser.OpenInRawConverter(option);
    return true;
  }
  // Command+O is left out, so it is returned as unhandled.
  if (IsLetter(c, 'o') && !command) {
    fBrowser.OpenItems(option);
    return true;
  }
  // Space is taken in any case, even if nothing can be played, unlike in the Preview panel, where
  // it then stays unhandled.
  if (code == kKeySpace || c == ' ') {
    if (fBrowser.IsMediaPlaying())
      fBrowser.PauseMedia();
    else
      fBrowser.PlayMedia(false);
    return true;
  }
  return false;
}

// The tests form one chain, so a swipe causes at most one action. The four directions do the same
// as the left, right, down and up arrow keys.
void CinemaReviewController::Swipe(const Tarvo::CSwipeGesture& gesture) {
  fBrowser.HideMessage();
  if (gesture.IsLeft())
    fBrowser.SelectPrevious();
  else if (gesture.IsRight())
    fBrowser.SelectNext();
  else if (gesture.IsDown())
    fBrowser.RemoveCurrent();
  else if (gesture.IsUp())
    fBrowser.UndoRemove();
}

void CinemaReviewController::Rotate(const Tarvo::CRotateGesture& gesture) {
  if (gesture.Ended()) {
    // The end of a gesture discards an unfinished turn, so that it does not count towards the next
    // gesture.
    fRotation = 0;
    return;
  }
  // Small steps add up until they pass the threshold: 30, 30 and 20 degrees make 80, which turns
  // the picture once by 90. The sum then starts again from 0 and the 5 degrees left over are
  // dropped, so a second turn in the same gesture needs more than 75 again.
  fRotation += gesture.Degrees();
  if (fRotation > kRotateThreshold) {
    fBrowser.RotateCurrent(90);
    fRotation = 0;
  } else if (fRotation < -kRotateThreshold) {
    fBrowser.RotateCurrent(-90);
    fRotation = 0;
  }
}

// Spreading opens the loupe on the cell under the pointer, while pinching closes that of the
// current cell, wherever the pointer is. Amounts from -0.01 to 0.01 are ignored, so a slight
// tremor does neither.
void CinemaReviewController::Magnify(const Tarvo::CMagnifyGesture& gesture) {
  const float amount = gesture.Amount();
  if (amount > kMagnifyThreshold) {
    Tarvo::CPointL where = gesture.Where();
    // The gesture reports global coordinates, but CellAt is given a point in the browser's own. It
    // also fills in at, the place used for the loupe.
    fBrowser.GlobalToLocal(where);
    CinemaVector at;
    CinemaBrowserCell* cell = fBrowser.CellAt(where, &at);
    // ShowLoupe must answer true before the loupe is placed, because the next line uses
    // GetLoupe(). A loupe already open is left where it is, and the placing keeps its depth.
    if (cell != nullptr && cell->IsActive() && !cell->IsLoupeShown() && cell->ShowLoupe(true))
      cell->PlaceLoupe({at.x, at.y, cell->GetLoupe()->GetZ()});
  } else if (amount < -kMagnifyThreshold) {
    if (CinemaBrowserCell* cell = fBrowser.CurrentCell(); cell != nullptr && cell->IsLoupeShown())
      cell->HideLoupe(true);
  }
}

namespace {

/// The icon resource's pixels as words 0xAARRGGBB, width a row; false
/// when it is missing or cannot be read.
bool IconWords(const char* name, std::vector<uint32_t>& words, int32_t& width, int32_t& height) {
  // A failure to load or read the icon becomes a false result, so a missing resource costs one
  // button and not the opening of the window. After false, words and the sizes may be partly
  // filled and must not be used.
  try {
    const Draw2DImage icon(name);
    width = icon.GetImage().Width();
    height = icon.GetImage().Height();
    if (width <= 0 || height <= 0)
      return false;
    words.resize(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        words[size_t(y) * size_t(width) + size_t(x)] = icon.GetImage().PixelAt(x, y);
    return true;
  } catch (...) {
    return false;
  }
}

} // namespace

// Document and window -----------------------------------------------------------------------

CinemaPreviewDocument::CinemaPreviewDocument(const ApplicationServices& services,
                                             Tarvo::CExecutable* application,
                                             ShellDocument* sourceDocument, uint8_t option)
    : FullscreenDocument(services, application, sourceDocument,
                         Tarvo::CObjID(Tarvo::CItemID("Kelvra/Document/CinemaPreview")), false, 0,
                         option) {}

CinemaPreviewWindow::CinemaPreviewWindow(CinemaPreviewDocument& owner, BrowserNodeAdapter* adapter,
                                         CinemaNodeList items, const std::array<uint8_t, 4>& options,
                                         std::shared_ptr<CinemaBrowserSource> source)
    : FullscreenWindow(&owner, owner.GetSourceDocument(), 14,
                       Tarvo::CFlags<unsigned long>(Tarvo::kWin_CanTarget | Tarvo::kWin_CanBullseye),
                       Tarvo::CWindowState(), Tarvo::CObjID(Tarvo::CItemID("Kelvra/Window/CinemaPreview")), false,
                       options),
      fAdapter(adapter), fItems(std::move(items)), fSource(std::move(source)) {
  // The document points back to its window from here on; the destructor takes that link away.
  owner.SetWindow(this);
}

CinemaPreviewWindow::~CinemaPreviewWindow() {
  if (auto* document = dynamic_cast<FullscreenDocument*>(GetOwnerDocument()))
    if (document->GetWindow() == this)
      document->SetWindow(nullptr);
}

// Builds the window in a fixed order. The monitor is chosen first because the browser takes its
// size from those bounds, and the controller comes after the browser because it holds a reference
// to it. The carousel is switched on before the items are set, so they arrive in that layout. The
// buttons are placed last.
void CinemaPreviewWindow::DoOpen() {
  const Tarvo::CRectL bounds = ChooseMonitorBounds();
  SetWindowState(Tarvo::CWindowState(Tarvo::kWinState_Normal, bounds));
  BuildWindow();
  fBrowser =
      new CinemaBrowser(GetServices(), *this, Tarvo::CRectL(0, 0, bounds.Width(), bounds.Height()),
                        Tarvo::kView_NoOptions, Tarvo::kBind_Sizeable, Tarvo::CObjID(), fSource);
  fBrowser->SetHelpTexts(
      Tarvo::CString("$$$/Kelvra/CinemaPreview/Help/Title=Tovik Kelvra Review Mode Commands").ConvertZString(),
      Tarvo::CString("$$$/Kelvra/CinemaShow/Help/Subtitle=Press H to show or hide these commands").ConvertZString(),
      ReviewHelpTable());
  fController = std::make_unique<CinemaReviewController>(*fBrowser, fAdapter, GetSourceDocument());
  // The callback only marks the document or window as closing; the controller making the call is
  // still alive when it returns.
  fController->SetEndCallback([this] { EndByClosing(this); });
  FullscreenWindow::DoOpen();
  PlaceOnMonitor();
  HideSystemUI();
  Select();
  fBrowser->AllowCarousel(true);
  fBrowser->SetCarousel(true);
  fBrowser->SetItems(fItems, true, true);
  fBrowser->SetTargeting(true, true, true);
  fBrowser->BecomeBullseye(true);
  fBrowser->SetClickHook([this](const Tarvo::CPointL& where) { return ClickButton(where); });
  LayOutButtons();
}

void CinemaPreviewWindow::AdjustView(const Tarvo::CRectL& delta) {
  FullscreenWindow::AdjustView(delta);
  // The right-hand buttons are measured from the view's width, so they have to be placed again
  // whenever the view is adjusted. Before DoOpen has made the browser, this call does nothing.
  LayOutButtons();
}

void CinemaPreviewWindow::LayOutButtons() {
  if (fBrowser == nullptr)
    return;
  // The position in this list is the button's number in fButtons, so its order must match the
  // kButton constants. Both spacers use the same picture.
  static const char* const kIcons[kButtonCount] = {"review_next_item", "review_prev_item", "review_spacer",
                                                   "review_remove_item", "review_loupe", "review_spacer",
                                                   "review_exit_collection", "review_exit"};
  for (int32_t i = 0; i < kButtonCount; ++i) {
    CinemaImage*& button = fButtons[static_cast<size_t>(i)];
    // Buttons already made are kept, so a new layout only moves them. One whose icon failed is
    // tried again at the next layout.
    if (button != nullptr)
      continue;
    std::vector<uint32_t> words;
    int32_t w = 0, h = 0;
    if (!IconWords(kIcons[i], words, w, h))
      continue;
    button = fBrowser->NewImageFromPixels(reinterpret_cast<const uint8_t*>(words.data()), w, h, true,
                                          kCinemaFrontLayer);
    if (button != nullptr)
      button->SetName(Tarvo::CString(kIcons[i]));
  }
  // Centres in view pixels from the bottom-left corner, all at y = 25.
  const auto width = [this](int32_t which) {
    CinemaImage* b = fButtons[static_cast<size_t>(which)];
    // A button that could not be made counts as 0 wide, so its neighbours close the gap.
    return b != nullptr ? static_cast<float>(b->GetTextureSize().width) : 0.0f;
  };
  const auto place = [this](int32_t which, float x) {
    if (CinemaImage* b = fButtons[static_cast<size_t>(which)])
      b->SetPosition({x, 25, 0});
  };
  // x is a centre and moves by the full width of the button about to be placed, which makes icons
  // of equal width touch. With icons 50 wide the centres are 25, 75, 125 and 175; the right group
  // in a view 1000 wide runs backwards from 975 to 925, 875 and 825.
  float x = 25;
  place(kButtonPrevious, x);
  place(kButtonNext, x += width(kButtonNext));
  place(kButtonLeftSpacer, x += width(kButtonLeftSpacer));
  place(kButtonRemove, x += width(kButtonRemove));
  x = static_cast<float>(fBrowser->GetViewSizeInPixels().width) - 25;
  place(kButtonExit, x);
  place(kButtonExitToCollection, x -= width(kButtonExitToCollection));
  place(kButtonRightSpacer, x -= width(kButtonRightSpacer));
  place(kButtonLoupe, x -= width(kButtonLoupe));
  fBrowser->InvalidateView();
}

bool CinemaPreviewWindow::ClickButton(const Tarvo::CPointL& where) {
  if (fBrowser == nullptr || !fController)
    return false;
  // Only the front layer is searched, where LayOutButtons puts the buttons, so a picture behind
  // them is not hit.
  CinemaImage* hit = fBrowser->HitTestLayer(where, nullptr, kCinemaFrontLayer);
  if (hit == nullptr)
    return false;
  const auto found = std::find(fButtons.begin(), fButtons.end(), hit);
  if (found == fButtons.end())
    return false;
  const auto which = static_cast<int32_t>(found - fButtons.begin());
  // Spacers fill the gaps in the row but are no buttons, so a click on one is reported as not
  // taken.
  if (which == kButtonLeftSpacer || which == kButtonRightSpacer)
    return false;
  // The button drops to three quarters of its opacity and fades back, which shows that the click
  // was taken.
  hit->SetOpacity(0.75f);
  hit->FadeIn(0.4f);
  switch (which) {
  case kButtonPrevious:
    fBrowser->SelectPrevious();
    break;
  case kButtonNext:
    fBrowser->SelectNext();
    break;
  case kButtonRemove:
    fBrowser->RemoveCurrent();
    break;
  case kButtonLoupe:
    // Works as a switch on the current cell; without one the click is still taken, but does
    // nothing.
    if (CinemaBrowserCell* cell = fBrowser->CurrentCell()) {
      if (cell->IsLoupeShown())
        cell->HideLoupe(true);
      else
        cell->ShowLoupe(true);
    }
    break;
  case kButtonExitToCollection:
    fController->NewCollection();
    break;
  case kButtonExit:
    fController->End(true);
    break;
  default:
    break;
  }
  return true;
}

void CinemaPreviewWindow::DoClose() {
  RestoreSystemUI();
  // The controller reads the browser's nodes and suspends it, so it must finish before the base
  // class closes the window. The system's own interface is restored first, whether or not DoOpen
  // got as far as making a controller.
  if (fController)
    fController->Close();
  FullscreenWindow::DoClose();
}

bool CinemaPreviewWindow::HandleKeyboard(const Tarvo::CKeyboardMessage& message) {
  // Keys count as review commands only while this window is active; otherwise, and for keys the
  // controller does not know, the base class decides.
  if (fController && IsActive() && fController->HandleKey(message))
    return true;
  return FullscreenWindow::HandleKeyboard(message);
}

void CinemaPreviewWindow::GestureSwipe(const Tarvo::CSwipeGesture& gesture) {
  if (fController)
    fController->Swipe(gesture);
}

void CinemaPreviewWindow::GestureRotate(const Tarvo::CRotateGesture& gesture) {
  if (fController)
    fController->Rotate(gesture);
}

void CinemaPreviewWindow::GestureMagnify(const Tarvo::CMagnifyGesture& gesture) {
  if (fController)
    fController->Magnify(gesture);
}

// The adapter is kept as a plain pointer and used again when the review closes, so it must outlive
// the window. It may be null: the review then starts empty and reveals nothing at the end.
CinemaPreviewWindow* LaunchReviewMode(ShellDocument* sourceDocument, BrowserNodeAdapter* adapter,
                                      const std::array<uint8_t, 4>& options) {
  auto* document = new CinemaPreviewDocument(ServicesOf(sourceDocument), Tarvo::CApplication::Get(),
                                             sourceDocument, options[0]);
  try {
    // Open, so that leaving the review closes it with its window.
    document->Open();
    // The items are collected once, here, before the window opens. The document takes only the
    // first option, the window all four.
    auto* window = new CinemaPreviewWindow(*document, adapter, ReviewItems(adapter), options);
    window->Open();
    return window;
  } catch (...) {
    // If opening the document or making or opening the window throws, the document is deleted, so
    // no open document is left without a review, and the caller still gets the exception.
    delete document;
    throw;
  }
}

} // namespace KelvraUI
