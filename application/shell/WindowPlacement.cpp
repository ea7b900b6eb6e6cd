//===- application/shell/WindowPlacement.cpp - Bounds, target, login ------===//
//
// Where windows were (dialogs under their own keys, the browser window and
// its compact form under fixed ones, the browser window's with the bounds
// of the monitors it was kept on), the folder path the last browser window
// showed, and the program's place among the user's login items.
//
//===----------------------------------------------------------------------===//
#include <cmath>

#include "application/shell/LoginItems.h"
#include "application/shell/PPreferences.h"
#include "core/cache/KelvraNode.h"
#include "framework/drawing/CRegion.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "platform/app/PlatBundle.h"

namespace KelvraUI {

using Tarvo::CRectL;
using Tarvo::CString;

namespace {

constexpr char kDesktopURI[] = "kelvra:special:desktop";
constexpr char kScriptPrefix[] = "kelvra:script:";
constexpr char kLoginItemName[] = "com.tovik.Kelvra";

} // namespace

// Window bounds -------------------------------------------------------------------------------

bool PPreferences::SaveWindowBounds(const CString& key, const Tarvo::CWindow& window) {
  CRectL bounds;
  window.GetDesktopBounds(bounds);
  return SetRect(key, bounds);
}

bool PPreferences::RestoreWindowBounds(const CString& key, Tarvo::CWindow& window, bool autoPosition,
                                       bool resize) {
  CRectL stored;
  if (!GetRect(key, stored)) {
    if (!autoPosition)
      return false;
    window.AutoPosition(2);
    return true;
  }
  // Whole on the monitors: nothing of it is left outside their region.
  Tarvo::CRegion monitors;
  if (Tarvo::CDesktop* desktop = Tarvo::CDesktop::Get(true))
    desktop->GetMonitorsRegion(monitors);
  Tarvo::CRegion outside;
  outside.SetRectangle(stored);
  const bool onMonitors =
      !stored.IsEmpty() && !Tarvo::CRegion::DifferenceF(outside, monitors, outside);
  if (onMonitors) {
    if (resize)
      window.Position(stored);
    else
      window.Move(Tarvo::CPointL(stored.left, stored.top));
  } else {
    window.ConfirmOnScreen(resize);
  }
  return true;
}

namespace {

/// The bounds of the monitors now, in the program's coordinates (which a
/// scale factor changes); empty when unknown.
CRectL MonitorsNow() {
  CRectL monitors(0, 0, 0, 0);
  if (Tarvo::CDesktop* desktop = Tarvo::CDesktop::Get(true)) {
    desktop->UpdateMonitors();
    desktop->GetMonitorsBounds(monitors);
  }
  return monitors;
}

int32_t Scaled(int32_t value, int32_t from, int32_t to, int32_t fromOrigin, int32_t toOrigin) {
  const double share = (static_cast<double>(value) - fromOrigin) / from;
  return toOrigin + static_cast<int32_t>(std::lround(share * to));
}

} // namespace

CRectL PPreferences::GetBrowserBounds(bool& maximized) {
  maximized = false;
  GetBool(CString("maximized"), maximized);
  CRectL bounds(60, 80, 800, 600);
  if (!GetRect(CString("bounds"), bounds))
    return bounds;
  // Bounds kept on monitors of another size (another screen, or the same
  // one at another scale) take the same share of the monitors now.
  CRectL saved(0, 0, 0, 0);
  const CRectL now = MonitorsNow();
  if (GetRect(CString("boundsScreen"), saved) && saved.Width() > 0 && saved.Height() > 0 &&
      now.Width() > 0 && now.Height() > 0 &&
      (saved.Width() != now.Width() || saved.Height() != now.Height())) {
    bounds = CRectL(Scaled(bounds.left, saved.Width(), now.Width(), saved.left, now.left),
                    Scaled(bounds.top, saved.Height(), now.Height(), saved.top, now.top),
                    Scaled(bounds.right, saved.Width(), now.Width(), saved.left, now.left),
                    Scaled(bounds.bottom, saved.Height(), now.Height(), saved.top, now.top));
  }
  return bounds;
}

void PPreferences::SetBrowserBounds(const CRectL& bounds, bool maximized) {
  SetRect(CString("bounds"), bounds);
  SetBool(CString("maximized"), maximized);
  if (const CRectL now = MonitorsNow(); now.Width() > 0 && now.Height() > 0)
    SetRect(CString("boundsScreen"), now);
}

CRectL PPreferences::GetCompactBounds() {
  CRectL bounds(0, 0, 0, 0);
  GetRect(CString("compactBounds"), bounds);
  return bounds;
}

void PPreferences::SetCompactBounds(const CRectL& bounds) { SetRect(CString("compactBounds"), bounds); }

// Target path ---------------------------------------------------------------------------------

void PPreferences::SetTargetPath(const KelvraCore::NodeList& nodes) {
  std::vector<CString> uris;
  for (const KelvraCore::KelvraNodeRef& node : nodes)
    if (node)
      uris.push_back(node->IsDesktopNode() ? CString(kDesktopURI) : node->GetURI());
  SetStringArray(CString("target"), uris);
}

KelvraCore::NodeList PPreferences::GetTargetPath() {
  KelvraCore::NodeList nodes;
  std::vector<CString> uris;
  if (!GetStringArray(CString("target"), uris))
    return nodes;
  for (const CString& uri : uris) {
    KelvraCore::KelvraNodeRef node = KelvraCore::KelvraNode::GetNode(uri);
    if (!node)
      node = KelvraCore::KelvraNode::GetNode(CString::FromUTF8(kScriptPrefix + uri.UTF8String()));
    if (!node) {
      nodes.clear();
      if (KelvraCore::KelvraNodeRef home = KelvraCore::KelvraNode::GetHomeNode())
        nodes.push_back(home);
      return nodes;
    }
    nodes.push_back(node);
  }
  return nodes;
}

// Start at login ------------------------------------------------------------------------------

void PPreferences::SetStartAtLogin(bool on, bool write) {
  if (write)
    SetBool(CString("StartAtLogin"), on);
  SetLoginItem(on);
}

namespace {
/// Whether an item starts this program: its file name is ours, wherever it
/// was installed.
bool IsOurs(const LoginItemInfo& item) {
  const std::string ours = plat::app::MainBundle().executableFile;
  if (ours.empty())
    return false;
  const auto leaf = [](const std::string& path) { return path.substr(path.find_last_of('/') + 1); };
  return leaf(item.path) == leaf(ours);
}
} // namespace

bool IsLoginItem() {
  std::vector<LoginItemInfo> items;
  LIAECopyLoginItems(items);
  for (const LoginItemInfo& item : items)
    if (IsOurs(item))
      return true;
  return false;
}

void SetLoginItem(bool on) {
  if (on) {
    LIAEAddRefAtEnd(plat::app::MainBundle().executableFile, true, kLoginItemName);
    return;
  }
  // Positions move down as items go: look again after each removal.
  for (bool removed = true; removed;) {
    removed = false;
    std::vector<LoginItemInfo> items;
    LIAECopyLoginItems(items);
    for (size_t i = 0; i < items.size(); ++i)
      if (IsOurs(items[i])) {
        removed = LIAERemove(static_cast<int64_t>(i)) == 0;
        break;
      }
  }
}

} // namespace KelvraUI
