//===- framework/runtime/CMessenger.cpp - Receivers of messages -----------===//
#include "framework/runtime/CMessenger.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CProcessLink.h"
#include "platform/win/PlatWin.h"

namespace Tarvo {

namespace {

// Keeps the set of live messengers and moves the keyboard focus and messages along their links. A
// focus change starts in BecomeBullseye: the messenger's old target surrenders, DirectTarget
// relinks the supervisors from the top down, and SetBullseye then sets the flags and gBullseye and
// runs the hooks. RetireTarget finds a successor up the supervisor chain and goes through
// BecomeBullseye again. Messages enter at Receive, are sorted once by dynamic type and then climb
// the supervisors until a handler answers true. The constructor and destructor keep the registry
// and gBullseye in step with the objects' lifetimes.
CMessenger* gBullseye = nullptr;

/// The live messengers: a set of addresses in one table with open
/// addressing (linear probing), some 11 to 16 bytes a messenger where a
/// tree would take a block of 48 for each, and every pane has a messenger
/// for each of its cells. Insert, Erase and Contains take O(1) on average.
/// The table is rebuilt with its live messengers alone, two slots for
/// each, when its used slots (live and removed) pass three quarters of it
/// and when its live messengers fall below an eighth of it (a closed pane
/// of many cells leaves no table sized for them behind).
class MessengerSet {
public:
  void Insert(const CMessenger* m) {
    // An empty table also takes this path, since 4 > 0, and gets 16 slots. With 12 of 16 used, 13
    // * 4 = 52 > 48 forces a rebuild; if all 12 are live the new table has 26 slots. Rebuild's own
    // calls of Insert fill at most half the table, so they do not rebuild again.
    if ((fUsed + 1) * 4 > fSlots.size() * 3)
      Rebuild(fLive + 1);
    size_t i = Home(m);
    size_t reuse = kNowhere;
    for (;; i = Next(i)) {
      const CMessenger* at = fSlots[i];
      if (at == m)
        return;
      if (at == nullptr)
        break;
      // A removed slot is noted but the probe goes on to an empty one, because m may still be
      // stored further along; stopping here could enter it twice.
      if (at == Removed() && reuse == kNowhere)
        reuse = i;
    }
    if (reuse != kNowhere) {
      // The removed slot is already counted in fUsed, so only fLive grows.
      fSlots[reuse] = m;
    } else {
      fSlots[i] = m;
      ++fUsed;
    }
    ++fLive;
  }

  void Erase(const CMessenger* m) {
    const size_t i = Find(m);
    if (i == kNowhere)
      return;
    // Writing null here would end the probes of messengers stored beyond this slot, and Find would
    // miss them. fUsed stays as it is, since the slot still lengthens probes until a rebuild.
    fSlots[i] = Removed();
    --fLive;
    // With 26 slots, dropping to 3 live messengers gives 24 < 26 and shrinks the table to 16. A
    // table of the smallest size is left alone.
    if (fSlots.size() > kSmallest && fLive * 8 < fSlots.size())
      Rebuild(fLive);
  }

  bool Contains(const CMessenger* m) const { return Find(m) != kNowhere; }

private:
  static constexpr size_t kNowhere = SIZE_MAX;
  static constexpr size_t kSmallest = 16;
  /// Marks a slot whose messenger went: probes pass over it.
  static const CMessenger* Removed() { return reinterpret_cast<const CMessenger*>(uintptr_t{1}); }

  size_t Home(const CMessenger* m) const {
    // Fibonacci hashing of the address without its always-zero low bits,
    // its high bits scaled to the table's size.
    const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(m)) >> 3;
    const uint64_t mixed = key * 0x9E3779B97F4A7C15ull;
    // The high half of the 128-bit product is always below the slot count, whatever that count is,
    // so sizes need not be powers of two. A mixed value of 2^63 with 26 slots gives slot 13.
    return static_cast<size_t>((static_cast<unsigned __int128>(mixed) * fSlots.size()) >> 64);
  }
  size_t Next(size_t i) const { return i + 1 == fSlots.size() ? 0 : i + 1; }

  size_t Find(const CMessenger* m) const {
    // Null and the removed mark are also slot values, so searching for them would report a match
    // in an unused slot.
    if (fSlots.empty() || m == nullptr || m == Removed())
      return kNowhere;
    // The loop ends because Insert keeps at least a quarter of the slots null.
    for (size_t i = Home(m);; i = Next(i)) {
      if (fSlots[i] == m)
        return i;
      if (fSlots[i] == nullptr)
        return kNowhere;
    }
  }

  /// A table of two slots for each of live messengers (at least the
  /// smallest), filled with the live ones.
  void Rebuild(size_t live) {
    std::vector<const CMessenger*> old(std::max(kSmallest, live * 2), nullptr);
    // After the swap, old holds the previous slots and the new table is empty, so the counts
    // restart at zero and Insert counts the live messengers again.
    old.swap(fSlots);
    fUsed = fLive = 0;
    for (const CMessenger* m : old)
      if (m != nullptr && m != Removed())
        Insert(m);
  }

  std::vector<const CMessenger*> fSlots;
  size_t fUsed = 0; // live and removed slots
  size_t fLive = 0;
};

// Never destroyed: messengers with static storage may outlive any order
// of destruction at exit.
MessengerSet& Registry() {
  static auto* registry = new MessengerSet();
  return *registry;
}

} // namespace

CMessenger::CMessenger() { Registry().Insert(this); }

// The links are cleared directly and not through SetBullseye or Surrender: the derived part is
// already gone, so its hooks could no longer run. The supervisor is dereferenced here, so it must
// outlive this messenger or have been unlinked before.
CMessenger::~CMessenger() {
  if (gBullseye == this)
    gBullseye = nullptr;
  if (fSupervisor != nullptr && fSupervisor->fTarget == this)
    fSupervisor->fTarget = nullptr;
  if (CProcessLink* process = CProcessLink::Get())
    process->VoidMessenger(this);
  Registry().Erase(this);
}

CMessenger* CMessenger::Bullseye() {
  if (gBullseye != nullptr)
    return gBullseye;
  CProcessLink* process = CProcessLink::Get();
  return process ? process->ProcessMessenger() : nullptr;
}

bool CMessenger::ConfirmBullseyeSurrender(bool force) {
  return gBullseye == nullptr || gBullseye->ConfirmSurrender(force);
}

// The address is only compared, never dereferenced, so m may point to a messenger that has been
// deleted. Null gives false.
bool CMessenger::IsValid(const CMessenger* m) { return Registry().Contains(m); }

// Only the link is cut: m keeps its flags, no hook runs and the focus does not move.
void CMessenger::VoidTarget(CMessenger* m) {
  if (m != nullptr && fTarget == m)
    fTarget = nullptr;
}

// Identity --------------------------------------------------------------------

CMessenger* CMessenger::Locate(CObjID id) { return ID() == id ? this : SubLocate(id); }

CMessenger* CMessenger::SubLocate(CObjID) { return nullptr; }

// Finding a bullseye ---------------------------------------------------------------

CMessenger* CMessenger::GetDefaultBullseye() { return CanBullseye() ? this : nullptr; }

CMessenger* CMessenger::GetTargetBullseye() {
  CMessenger* found = nullptr;
  // The walk continues past a match, so the last one wins: with targets A, B, C below this
  // messenger, where A and B may be the bullseye and C may not, the answer is B.
  for (CMessenger* m = fTarget; m != nullptr; m = m->fTarget)
    if (m->CanBullseye())
      found = m;
  return found ? found : GetDefaultBullseye();
}

CMessenger* CMessenger::GetReceiverBullseye() {
  if (CanBullseye())
    return this;
  return fSupervisor ? fSupervisor->GetReceiverBullseye() : nullptr;
}

CMessenger* CMessenger::GetRetireBullseye() {
  if (CanBullseye())
    return this;
  return fSupervisor ? fSupervisor->GetRetireBullseye() : nullptr;
}

// Moving the focus ---------------------------------------------------------------

bool CMessenger::BecomeTarget(bool force) {
  if (!CanTarget())
    return false;
  if (IsTarget())
    return true;
  // The target flag is not set here; it follows when the messenger found takes the focus and
  // DirectTarget marks the supervisors above it.
  CMessenger* b = GetTargetBullseye();
  return b != nullptr && b->BecomeBullseye(force);
}

bool CMessenger::BecomeBullseye(bool force) {
  // GetTargetBullseye offers candidates whose CanBullseye is true, so the detour through
  // BecomeTarget does not come back to this branch for them.
  if (!CanBullseye())
    return BecomeTarget(force);
  if (IsBullseye())
    return true;
  if (fTarget != nullptr && !fTarget->Surrender(force))
    return false;
  if (fSupervisor != nullptr && !fSupervisor->DirectTarget(this, force))
    return false;
  SetBullseye(true);
  return true;
}

bool CMessenger::DirectTarget(CMessenger* child, bool force) {
  if (!CanTarget())
    return false;
  // The supervisors are linked first, so the chain is built from the top. Say R has target A, and
  // B below C below R takes the focus: R makes A surrender and targets C, then C targets B, and
  // finally B becomes the bullseye.
  if (fSupervisor != nullptr && !fSupervisor->DirectTarget(this, force))
    return false;
  if (fTarget != nullptr && fTarget != child && !fTarget->Surrender(force))
    return false;
  fTarget = child;
  // This messenger may have been the bullseye itself; it gives that up but stays a target, as a
  // link in the chain to child.
  SetBullseye(false);
  SetTarget(true);
  return true;
}

bool CMessenger::Surrender(bool force) {
  if (!IsTarget())
    return true;
  // ConfirmSurrender is asked even when force is set; force merely overrides a refusal. Questions
  // run from the top down, while the flags are cleared from the bottom up, after the target below
  // has surrendered.
  if (!ConfirmSurrender(force) && !force)
    return false;
  if (fTarget != nullptr && !fTarget->Surrender(force))
    return false;
  // fTarget is kept, so a later BecomeTarget on this messenger finds its way back down to where
  // the focus was.
  SetTarget(false);
  return true;
}

bool CMessenger::ConfirmSurrender(bool) { return true; }

bool CMessenger::RetireTarget(bool force) {
  if (!IsTarget())
    return true;
  if (fSupervisor != nullptr) {
    // The search starts at the supervisor, so this messenger is not its own successor. The process
    // is tried only when the chain offers nobody; a successor that fails to take the focus ends
    // the attempt.
    CMessenger* r = fSupervisor->GetRetireBullseye();
    if (r == nullptr || r == this)
      r = fSupervisor->GetReceiverBullseye();
    if (r != nullptr)
      return r->BecomeBullseye(force);
  }
  CProcessLink* process = CProcessLink::Get();
  CMessenger* top = process ? process->ProcessMessenger() : nullptr;
  return top != nullptr && top->BecomeBullseye(force);
}

bool CMessenger::RetireBullseye(bool force) { return !IsBullseye() || RetireTarget(force); }

bool CMessenger::BecomeBullseyeWithSelect(bool force) {
  if (!BecomeBullseye(force))
    return false;
  BullseyeSelect();
  return true;
}

// Flags and hooks ------------------------------------------------------------------

void CMessenger::SetCanTarget(bool can) {
  if (can) {
    if (fState & kCanTarget)
      return;
    fState |= kCanTarget;
    Target_Enable();
    // The bullseye hooks need both flags. Setting kCanBullseye first runs no hook, and setting
    // kCanTarget afterwards runs Target_Enable and then Bullseye_Enable; disabling runs them in
    // reverse.
    if (fState & kCanBullseye)
      Bullseye_Enable();
  } else {
    if (!(fState & kCanTarget))
      return;
    // The flag goes first, so CanTarget and CanBullseye already answer false while RetireTarget
    // looks for a successor. The retirement is forced, so a refusal in ConfirmSurrender does not
    // stop it.
    fState &= ~kCanTarget;
    RetireTarget(true);
    if (fState & kCanBullseye)
      Bullseye_Disable();
    Target_Disable();
  }
}

void CMessenger::SetCanBullseye(bool can) {
  if (can) {
    if (fState & kCanBullseye)
      return;
    fState |= kCanBullseye;
    if (fState & kCanTarget)
      Bullseye_Enable();
  } else {
    if (!(fState & kCanBullseye))
      return;
    fState &= ~kCanBullseye;
    // This moves the focus only when the messenger is itself the bullseye; one that merely leads
    // to the bullseye stays a target.
    RetireBullseye(true);
    if (fState & kCanTarget)
      Bullseye_Disable();
  }
}

void CMessenger::SetTarget(bool on) {
  if (on) {
    if (fState & kIsTarget)
      return;
    fState |= kIsTarget;
    Target_Activate();
  } else {
    // A bullseye is always a target too, so that state ends first and Bullseye_Deactivate runs
    // before Target_Deactivate.
    SetBullseye(false);
    if (fState & kIsTarget) {
      fState &= ~kIsTarget;
      Target_Deactivate();
    }
  }
}

void CMessenger::SetBullseye(bool on) {
  if (on) {
    // The bullseye is the end of the target chain, so it has no target. The flags and gBullseye
    // are set before ActivateBullseye, so its hooks see the new state. A previous bullseye
    // elsewhere is not told here; BecomeBullseye makes it surrender beforehand.
    fTarget = nullptr;
    SetTarget(true);
    gBullseye = this;
    if (!(fState & kIsBullseye)) {
      fState |= kIsBullseye;
      ActivateBullseye();
    }
  } else {
    if (gBullseye == this)
      gBullseye = nullptr;
    if (fState & kIsBullseye) {
      fState &= ~kIsBullseye;
      DeactivateBullseye();
    }
  }
}

void CMessenger::ActivateBullseye() {
  WindowRef w = OSWindowFocus();
  // The system focus is set only when it is on another window, and before the hook runs. Without a
  // window it stays where it is.
  if (w != nullptr && w != plat::GetUserFocusWindow())
    plat::SetUserFocusWindow(w);
  Bullseye_Activate();
  ReportChangedBullseye();
}

void CMessenger::DeactivateBullseye() { Bullseye_Deactivate(); }

void CMessenger::ReportChangedBullseye() {
  Keyboard_Activate();
  Bullseye_Changed();
  if (fSupervisor != nullptr)
    fSupervisor->ReportChangedBullseye();
}

// Windows -----------------------------------------------------------------------

WindowRef CMessenger::OSWindowTarget() {
  return fSupervisor ? fSupervisor->OSWindowTarget() : nullptr;
}
WindowRef CMessenger::OSWindowFocus() { return OSWindowTarget(); }
WindowRef CMessenger::OSWindowOwner() {
  return fSupervisor ? fSupervisor->OSWindowOwner() : nullptr;
}
// Asking the supervisor directly skips the messenger's own override of OSWindowTarget, so a
// messenger that has a window gets the one around it.
WindowRef CMessenger::EnclosingOSWindowTarget() {
  return fSupervisor ? fSupervisor->OSWindowTarget() : nullptr;
}
WindowRef CMessenger::EnclosingOSWindowOwner() {
  return fSupervisor ? fSupervisor->OSWindowOwner() : nullptr;
}
CExecutable* CMessenger::DefaultWindowOwner() {
  return fSupervisor ? fSupervisor->DefaultWindowOwner() : nullptr;
}

// Menus ---------------------------------------------------------------------------

void CMessenger::PropagateMenuPrepare(CMenu* menu, bool flag) {
  // Supervisors prepare the menu after this messenger, so their changes come last.
  PrepareMenu(menu, flag);
  if (fSupervisor != nullptr)
    fSupervisor->PropagateMenuPrepare(menu, flag);
}

// Messages --------------------------------------------------------------------------

bool CMessenger::Send(const CMessage& msg) { return fSupervisor && fSupervisor->Receive(msg); }

bool CMessenger::Receive(const CMessage& msg) {
  if (auto* m = dynamic_cast<const CMenuMessage*>(&msg))
    return ReceiveMenu(*m);
  if (auto* m = dynamic_cast<const CKeyboardMessage*>(&msg))
    return ReceiveKeyboard(*m);
  if (auto* m = dynamic_cast<const CCommandMessage*>(&msg))
    return ReceiveCommand(*m);
  if (auto* m = dynamic_cast<const CValueMessage*>(&msg))
    return ReceiveValue(*m);
  if (auto* m = dynamic_cast<const CAppleEventMessage*>(&msg))
    return ReceiveApple(*m);
  // Kinds without a route of their own end here, such as CScrollMessage.
  return ReceiveOther(msg);
}

// A true answer from the handler stops the climb. The supervisor is called through the same kind's
// Receive method, so the type is not tested again at each level, and an override of the general
// Receive is not consulted on the way up.
#define TARVO_ROUTE(Kind, Type)                                                                    \
  bool CMessenger::Send##Kind(const Type& msg) {                                                   \
    return fSupervisor && fSupervisor->Receive##Kind(msg);                                         \
  }                                                                                                \
  bool CMessenger::Receive##Kind(const Type& msg) {                                                \
    return Handle##Kind(msg) || (fSupervisor && fSupervisor->Receive##Kind(msg));                  \
  }                                                                                                \
  bool CMessenger::Handle##Kind(const Type&) { return false; }

TARVO_ROUTE(Command, CCommandMessage)
TARVO_ROUTE(Value, CValueMessage)
TARVO_ROUTE(Keyboard, CKeyboardMessage)
TARVO_ROUTE(Menu, CMenuMessage)
TARVO_ROUTE(Other, CMessage)

#undef TARVO_ROUTE

bool CMessenger::ReceiveApple(const CAppleEventMessage& msg) {
  // Written out because Apple events have no Send method, which the macro would define.
  return HandleApple(msg) || (fSupervisor && fSupervisor->ReceiveApple(msg));
}

bool CMessenger::HandleApple(const CAppleEventMessage&) { return false; }

} // namespace Tarvo
