//===- framework/windows/CPopup.cpp - Transient pop-up windows -------------===//
#include "framework/windows/CPopup.h"

#include <vector>

#include "framework/runtime/CProcess.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CTip.h"
#include "framework/views/CTracker.h"
#include "framework/windows/CToolbar.h"
#include "framework/windows/CWindowBuilder.h"

namespace Tarvo {

namespace {

// Built on first use, when the first pop-up opens or someone asks about the stack. The links sit
// in the CLink<CPopup> base of each pop-up, so the list owns nothing and a pop-up must be taken
// off before it is destroyed.
CLinkList<CPopup>& OpenPopups() {
  static CLinkList<CPopup> list;
  return list;
}

} // namespace

// The owner view's tip list is the one list a view deletes with itself, so
// the link to the pop-ups made for the view rides on it under a kind that
// no view asks for; it holds no text and never becomes current.
class CPopup::COwnerLink : public CTip {
public:
  static constexpr uint32_t kKind = 0x706F7075; // 'popu'

  explicit COwnerLink(CView& view) : CTip(view, CString(), kKind) {}
  ~COwnerLink() override {
    // Each pop-up forgets the link before it closes.
    std::vector<CPopup*> popups;
    popups.swap(fPopups);
    for (CPopup* popup : popups)
      popup->OwnerGone();
  }

  // Finds the link by its C++ type, not by kKind, and makes one when the view has none. Two
  // pop-ups made for one view therefore share a single link, whose fPopups holds both.
  static COwnerLink& Of(CView& view) {
    for (CTip* tip = view.Tips(); tip != nullptr; tip = tip->Next())
      if (auto* link = dynamic_cast<COwnerLink*>(tip))
        return *link;
    auto* link = new COwnerLink(view);
    view.PrependTip(link);
    return *link;
  }
  void Add(CPopup* popup) { fPopups.push_back(popup); }
  void Remove(CPopup* popup) { std::erase(fPopups, popup); }

private:
  std::vector<CPopup*> fPopups;
};

CViewBuilderBase* CPopup::GetBuilder() {
  static CWindowBuilder<CPopup> builder("CPopup");
  return &builder;
}

CPopup::CPopup(CExecutable* owner, CExpressView& view) : CWindow(owner, kWin_Popup, view) {}

CPopup::CPopup(CView& owner, CFlags<unsigned long> features, const CWindowState& state, CObjID id)
    : CWindow(owner.GetExecutable(), kWin_Popup, features, state, id, false), fOwnerView(&owner) {
  SetSupervisor(&owner);
  fOwnerLink = &COwnerLink::Of(owner);
  fOwnerLink->Add(this);
}

// A closed pop-up has already left the stack through DoClose, hence the test before Remove. A null
// fOwnerLink means that the pop-up came from a layout, or that OwnerGone cleared it while the link
// was being destroyed.
CPopup::~CPopup() {
  DestructWindow();
  if (IsListed())
    OpenPopups().Remove(this);
  if (fOwnerLink != nullptr)
    fOwnerLink->Remove(this);
}

// The supervisor is cleared before Close so that the kMsg_PopupClosed sent by DoClose does not go
// to the view that is being destroyed. Close stays last because it may delete this pop-up.
void CPopup::OwnerGone() {
  fOwnerLink = nullptr;
  fOwnerView = nullptr;
  SetSupervisor(nullptr);
  if (IsOpen())
    Close();
}

bool CPopup::IsListed() const {
  for (CPopup* p = OpenPopups().First(); p != nullptr; p = p->CLink<CPopup>::Next())
    if (p == this)
      return true;
  return false;
}

void CPopup::Draw(const CRegion& region) {
  CWindow::Draw(region);
  CToolbar::DrawOutFrame(*this);
}

void CPopup::Click(const CMouseClick& click) {
  CViewTracker tracker(*this, 0, nullptr);
  tracker.TrackView(click, nullptr);
}

// Only a visible, active and enabled pop-up takes these keys; otherwise they go on to CWindow like
// the rest. Returning true consumes the key.
bool CPopup::HandleKeyboard(const CKeyboardMessage& msg) {
  if (IsVisible() && IsActive() && IsAble() && (msg.IsOK() || msg.IsCancel())) {
    SetClosing(true);
    return true;
  }
  return CWindow::HandleKeyboard(msg);
}

void CPopup::OpenDisplay() {
  ConfirmOnScreen(false);
  CWindow::OpenDisplay();
}

// Appending makes this pop-up Last(), the one TopPopup returns. The test keeps a pop-up that is
// already on the stack from being linked in twice.
void CPopup::DoOpen() {
  CWindow::DoOpen();
  if (!IsListed())
    OpenPopups().Append(this);
}

// The pop-up leaves the stack before CWindow::DoClose, so code that runs during the close no
// longer finds it as the top one. The message goes out only if it was still listed: one that
// CloseDownTo had to remove by force sends none when it closes later.
void CPopup::DoClose() {
  const bool listed = IsListed();
  if (listed)
    OpenPopups().Remove(this);
  CWindow::DoClose();
  if (listed)
    SendCommand(CCommandMessage(this, kMsg_PopupClosed));
}

void CPopup::Popup(const CPointL& where, double xFraction, double yFraction, RoundFn round) {
  if (IsOpen())
    return;
  const CPointL size = PopupSize();
  // With where (300, 200), a size of 100 by 100 and fractions 0.5 and 0, left is 300 - 50 = 250
  // and top is 200, so the frame is (250, 200, 350, 300).
  const int32_t left = where.x - static_cast<int32_t>(round(size.x * xFraction));
  const int32_t top = where.y - static_cast<int32_t>(round(size.y * yFraction));
  const CRectL frame(left, top, left + size.x, top + size.y);
  if (CProcess* process = CProcess::Get(); process != nullptr && !process->IsFrontProcess()) {
    process->MakeFrontProcess(false);
    // Let the switch's events through before the pop-up shows.
    while (process->Execute(CFlags<unsigned long>(7)))
      ;
  }
  SetWindowState(CWindowState(kWinState_Normal, frame));
  Open();
  UpdateAll();
}

bool CPopup::PopupClick(const CMouseClick& click) {
  CView* view = PopupView();
  if (view == nullptr)
    return false;
  // A view that could take the bullseye but fails to get it never sees the click.
  if (view->CanBullseye() && !view->IsBullseye() && !view->BecomeBullseye(false))
    return false;
  CPointL where = click.Where();
  view->GlobalToLocal(where);
  const CMouseClick local(where, click.Modifiers(), click.Time(), click.Button(), click.ID());
  const CSystemTime down = click.Time();
  view->Orient();
  view->ClipContent();
  // The view's click may close this pop-up (and others): nothing of the
  // window is touched afterwards.
  view->Click(local);
  // Measured from the press to the return of Click. For a view that tracks the mouse until the
  // release, that is how long the button was held.
  return CSystemTime::Now() - down > CSystemTime::DoubleClick();
}

bool CPopup::PopupWithClick(const CMouseClick& click, const CPointL& where, double xFraction,
                            double yFraction, RoundFn round) {
  Popup(where, xFraction, yFraction, round);
  return PopupClick(click);
}

// The open pop-ups -------------------------------------------------------------

bool CPopup::PopupsAreOpen() { return !OpenPopups().IsEmpty(); }

CPopup* CPopup::TopPopup() { return OpenPopups().Last(); }

// With A, B and C open, oldest first, and popup B, this closes C, and B as well when inclusive. A
// popup that is not on the stack, null included, gives no stopping point, so all three close.
bool CPopup::CloseDownTo(CPopup* popup, bool inclusive, bool update) {
  CLinkList<CPopup>& list = OpenPopups();
  bool listed = false;
  for (CPopup* p = list.First(); p != nullptr && !listed; p = p->CLink<CPopup>::Next())
    listed = p == popup;
  bool closed = false;
  // Newest first, looking at the list afresh after each close: a closing
  // pop-up may close or delete others.
  while (CPopup* top = list.Last()) {
    if (listed && top == popup && !inclusive)
      break;
    top->Close();
    // Only the pointer value is compared, because Close may have deleted top. Without the removal,
    // a pop-up that refuses to close would stay last and the loop would never end.
    if (list.Last() == top)
      list.Remove(top); // a pop-up that would not close leaves the stack all the same
    closed = true;
    if (listed && top == popup)
      break;
  }
  if (closed && update)
    CWindow::UpdateAllWindows();
  return closed;
}

bool CPopup::CloseAllPopups(bool update) { return CloseDownTo(nullptr, true, update); }

bool CPopup::ClosePopupsAbove(CPopup* popup, bool update) {
  return CloseDownTo(popup, false, update);
}

bool CPopup::ClosePopupsTo(CPopup* popup, bool update) { return CloseDownTo(popup, true, update); }

bool CPopup::IsPopupOwner(const CView* view) {
  // Pop-ups from a layout have a null fOwnerView, so a null view would otherwise match them.
  if (view == nullptr)
    return false;
  for (CPopup* p = OpenPopups().First(); p != nullptr; p = p->CLink<CPopup>::Next())
    if (p->fOwnerView == view)
      return true;
  return false;
}

bool CPopup::PassWindowClick(CWindow* window, const CPointL& where) {
  CPopup* top = TopPopup();
  if (top == nullptr || top == window)
    return true;
  // Only the top pop-up closes here, and the click is swallowed; those below it stay open.
  if (!top->AllowClicksBehind()) {
    ClosePopupsTo(top, true);
    return false;
  }
  if (window == nullptr) {
    CloseAllPopups(true);
    return true;
  }
  // A click on a view that owns an open pop-up closes nothing here and goes through to that view.
  // Any other click closes what lies above the clicked pop-up; for an ordinary window the cast
  // gives null, which closes the whole stack.
  CView* view = CView::ViewFromPoint(where);
  if (view == nullptr || !IsPopupOwner(view))
    ClosePopupsAbove(dynamic_cast<CPopup*>(window), true);
  return true;
}

} // namespace Tarvo
