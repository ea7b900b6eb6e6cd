//===- tools/road/RoadKelvra.cpp - Kelvra as a person uses it -------------===//

#include "tools/road/RoadKelvra.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include "tools/road/RoadText.h"

using namespace std::chrono_literals;

namespace road {
namespace {

// The browser window's name ends with the program's.
const char* const kBrowserName = "Kelvra$";
// The menu bar along the top of a document window.
constexpr int kMenuBarHeight = 22;
// A menu item's text is drawn black when the item is enabled and grey
// (149, 149, 149) when not: an enabled item's text has at least so many
// pixels within so much of black in every channel.
constexpr int kEnabledInk = 80;
constexpr int kEnabledInkPixels = 8;
// How long Quit waits for Kelvra's window to have the keyboard focus.
constexpr std::chrono::seconds kFocusWait{10};
// The focus that sends keys to the window under the pointer.
constexpr unsigned long kPointerRootFocus = 1;
// The middle of the name field of the toolkit's file dialog, above its Files
// of type row at the bottom.
constexpr int kFileDialogFieldAboveBottom = 54;

std::set<unsigned long> Ids(const std::vector<Window>& ws) {
  std::set<unsigned long> ids;
  for (const auto& w : ws) ids.insert(w.id);
  return ids;
}

// A window of PID that is not among BEFORE, once it shows.
std::optional<Window> WaitNewWindow(const Desk& desk, pid_t pid, const std::set<unsigned long>& before,
                                    std::chrono::milliseconds timeout) {
  std::optional<Window> found;
  WaitUntil(
      [&] {
        for (auto& w : desk.WindowsOf(pid))
          if (!before.count(w.id)) {
            found = w;
            return true;
          }
        return false;
      },
      timeout, std::chrono::milliseconds(100));
  return found;
}

// Clicks the text of WINDOW's picture that reads best as TEXT.
bool ClickText(const Desk& desk, const Window& window, const std::string& text, std::string* why) {
  const Image pic = desk.Grab(window.frame);
  const std::vector<Rect> boxes = TextBoxes(pic);
  const int best = BestReading(pic, boxes, text);
  if (best < 0) {
    if (why) *why = "nothing in the window \"" + window.name + "\" reads \"" + text + "\"";
    return false;
  }
  const Rect& r = boxes[size_t(best)];
  desk.Click(window.frame.x + r.x + r.width / 2, window.frame.y + r.y + r.height / 2);
  return true;
}

// A window as a failure names it: its name, place and kind.
std::string Described(const Desk& desk, const Window& w) {
  std::string out = "\"" + w.name + "\" " + w.frame.Describe();
  if (desk.Popup(w)) out += " (a popup)";
  if (desk.KeysGoTo(w)) out += " (has the keys)";
  return out;
}

std::string Seconds(std::chrono::milliseconds t) {
  std::ostringstream out;
  out << double(t.count()) / 1000 << " s";
  return out.str();
}

// Waits until WINDOW, just shown, is drawn: still for QUIET within TIMEOUT.
// When it is not, says so in WHY (WHAT names it) or, without WHY, fails
// the test: a step that went on would read or click a half-drawn window.
bool WaitDrawn(const Desk& desk, const Window& window, const std::string& what, std::chrono::milliseconds quiet,
               std::chrono::milliseconds timeout, std::string* why) {
  bool still = false;
  WaitStill(desk.Screen().FrameBuffer(), window.frame, quiet, timeout, &still);
  if (still) return true;
  const std::string said = what + " showed as " + Described(desk, window) + " but was not still for " +
                           Seconds(quiet) + " within " + Seconds(timeout) + ": it was not drawn";
  if (why)
    *why = said;
  else
    ADD_FAILURE() << said;
  return false;
}

}  // namespace

bool WaitKeysGoTo(const Desk& desk, const Window& window, std::string* why) {
  if (WaitUntil([&] { return desk.KeysGoTo(window); }, kShortWait, std::chrono::milliseconds(50))) return true;
  if (why)
    *why = "the keys never went to \"" + window.name + "\" in " + Seconds(kShortWait) + " (they go to window " +
           std::to_string(desk.FocusWindow()) + ")";
  return false;
}

bool ClickWindowText(const Desk& desk, const Window& window, const std::string& text, std::string* why) {
  return ClickText(desk, window, text, why);
}

bool TypePathInFileDialog(const Desk& desk, const Window& dialog, const std::string& path, std::string* why) {
  // Keys pressed before the dialog has the focus go to the window that had
  // it, which the dialog blocks: the field would get the path without its
  // first characters.
  if (!WaitKeysGoTo(desk, dialog, why)) return false;
  desk.Click(dialog.frame.x + dialog.frame.width / 2, dialog.frame.Bottom() - kFileDialogFieldAboveBottom);
  desk.Key("ctrl+a");
  desk.Type(path);
  desk.Key("Return");
  return true;
}

Kelvra::Kelvra(const Desk& desk, const Home& home, const std::string& folder, const std::string& log,
               std::vector<std::string> wrapper, std::vector<std::string> command)
    : desk_(desk) {
  const bool firstStart = !std::filesystem::exists(home.config + "/com.tovik.Kelvra.plist") &&
                          !std::filesystem::exists(SupportFolder(home) + "/skip_first_launch_dialog.txt");
  std::vector<std::string> argv{"kelvra"};
  if (!folder.empty()) argv.push_back(folder);
  if (!command.empty()) argv = std::move(command);
  program_ = std::make_unique<Program>(desk.Screen(), home, argv, log, std::move(wrapper));
  const pid_t pid = program_->Pid();
  auto browser = desk.WaitWindowOf(pid, kBrowserName, kLongWait);
  if (!browser)
    throw std::runtime_error("road: Kelvra showed no browser window; its output:\n" + program_->Log() +
                             "\nwhat it is doing:\n" + Stacks(pid));
  browser_ = *browser;
  // The first start asks whether to start at login, a moment after the
  // window shows.
  if (firstStart) {
    const bool answered = WaitUntil(
        [&] {
          for (auto& w : desk.WindowsOf(pid)) {
            if (w.id == browser_.id) continue;
            if (road::ClickText(desk, w, "No", nullptr)) return true;
          }
          return false;
        },
        kShortWait, std::chrono::milliseconds(300));
    if (!answered) throw std::runtime_error("road: Kelvra's first start asked nothing; its output:\n" + program_->Log());
    WaitGone(pid);
  }
}

bool Kelvra::WaitGone(pid_t pid) {
  const bool gone = WaitUntil(
      [&] {
        for (auto& w : desk_.WindowsOf(pid))
          if (w.id != browser_.id) return false;
        return true;
      },
      kShortWait, std::chrono::milliseconds(200));
  if (!gone) {
    std::string left;
    for (auto& w : desk_.WindowsOf(pid))
      if (w.id != browser_.id) left += " " + Described(desk_, w) + ";";
    ADD_FAILURE() << "Kelvra's windows besides the browser did not go in " << Seconds(kShortWait)
                  << "; still up:" << left;
  }
  return gone;
}

bool Kelvra::ClickText(const Window& window, const std::string& text, std::string* why) {
  return road::ClickText(desk_, window, text, why);
}

std::optional<Rect> Kelvra::FindParagraph(const Window& window, const std::string& text) {
  const Image pic = desk_.Grab(window.frame);
  const std::vector<Rect> lines = WrappedReading(pic, TextBoxes(pic), text);
  if (lines.empty()) return std::nullopt;
  int left = lines[0].x, top = lines[0].y, right = lines[0].Right(), bottom = lines[0].Bottom();
  for (const Rect& r : lines)
    left = std::min(left, r.x), top = std::min(top, r.y), right = std::max(right, r.Right()),
    bottom = std::max(bottom, r.Bottom());
  return Rect{window.frame.x + left, window.frame.y + top, right - left, bottom - top};
}

std::optional<Rect> Kelvra::FindText(const Window& window, const std::string& text) {
  const Image pic = desk_.Grab(window.frame);
  const std::vector<Rect> boxes = TextBoxes(pic);
  const int best = BestReading(pic, boxes, text);
  if (best < 0) return std::nullopt;
  Rect r = boxes[size_t(best)];
  r.x += window.frame.x;
  r.y += window.frame.y;
  return r;
}

std::vector<Window> Kelvra::OtherWindows() {
  std::vector<Window> out;
  for (auto& w : desk_.WindowsOf(Prog().Pid()))
    if (w.id != browser_.id) out.push_back(w);
  return out;
}

std::optional<Window> Kelvra::WaitOtherWindow(std::chrono::milliseconds timeout) {
  std::optional<Window> found;
  WaitUntil(
      [&] {
        auto ws = OtherWindows();
        if (ws.empty()) return false;
        found = ws.front();
        return true;
      },
      timeout, std::chrono::milliseconds(150));
  // Drawn a moment after it maps.
  if (found && !WaitDrawn(desk_, *found, "a window of Kelvra's", 200ms, timeout, nullptr)) return std::nullopt;
  return found;
}

std::optional<Window> Kelvra::WaitWindow(const Awaited& awaited, std::string* why, std::chrono::milliseconds timeout) {
  const std::regex name(awaited.name);
  const auto is = [&](const Window& w) {
    return (awaited.besides == nullptr || w.id != awaited.besides->id) && !desk_.Popup(w) &&
           w.frame.width >= awaited.minWidth && w.frame.height >= awaited.minHeight &&
           (awaited.name.empty() || std::regex_search(w.name, name)) && (!awaited.keys || desk_.KeysGoTo(w));
  };
  std::optional<Window> found;
  WaitUntil(
      [&] {
        for (const Window& w : OtherWindows())
          if (is(w)) {
            found = w;
            return true;
          }
        return false;
      },
      timeout, std::chrono::milliseconds(50));
  if (found) {
    // Drawn a moment after it maps.
    if (!WaitDrawn(desk_, *found, "the " + awaited.what, 200ms, timeout, why)) return std::nullopt;
    const Window now = desk_.Refresh(*found).value_or(*found);
    // Named as the program is, the window tells a person nothing.
    if (now.name == "kelvra" || now.name == "fetchora" || now.name.empty())
      bareTitled_.push_back("the " + awaited.what + " is titled \"" + now.name + "\"");
    return now;
  }
  if (why) {
    std::ostringstream out;
    out << "no " << awaited.what << " showed in " << Seconds(timeout) << " (a window of Kelvra's, not a popup";
    if (!awaited.name.empty()) out << ", named /" << awaited.name << "/";
    if (awaited.minWidth > 0 || awaited.minHeight > 0)
      out << ", at least " << awaited.minWidth << "x" << awaited.minHeight;
    if (awaited.besides) out << ", not \"" << awaited.besides->name << "\"";
    if (awaited.keys) out << ", with the keys";
    out << "); its windows besides the browser:";
    const std::vector<Window> others = OtherWindows();
    if (others.empty()) out << " none";
    for (const Window& w : others) out << " " << Described(desk_, w) << ";";
    out << " the keys go to window " << desk_.FocusWindow();
    *why = out.str();
  }
  return std::nullopt;
}

std::optional<Window> Kelvra::WaitDialog(const Window* besides, std::chrono::milliseconds timeout) {
  return WaitWindow({.what = "dialog", .besides = besides, .keys = true}, nullptr, timeout);
}

std::optional<Window> Kelvra::WaitWindowShowing(const std::string& text, const Window& not_,
                                                std::chrono::milliseconds timeout) {
  std::optional<Window> found;
  WaitUntil(
      [&] {
        for (const Window& w : OtherWindows())
          if (w.id != not_.id && FindText(w, text)) {
            found = w;
            return true;
          }
        return false;
      },
      timeout);
  return found;
}

const Window& Kelvra::Browser() {
  if (auto w = desk_.Refresh(browser_)) browser_ = *w;
  return browser_;
}

Image Kelvra::Shot() { return desk_.Grab(Browser().frame); }

std::optional<Window> Kelvra::OpenMenu(const std::string& title, std::string* why) {
  const Window& b = Browser();
  // A window that has just shown may not have drawn its menu bar yet.
  std::vector<Rect> runs;
  int best = -1;
  WaitUntil(
      [&] {
        const Image bar = desk_.Grab({b.frame.x, b.frame.y, b.frame.width, kMenuBarHeight});
        runs = InkRuns(bar, 8);
        best = BestReading(bar, runs, title);
        return best >= 0;
      },
      kShortWait, std::chrono::milliseconds(250));
  if (best < 0) {
    if (why) *why = "no menu title reads \"" + title + "\"";
    return std::nullopt;
  }
  const auto before = Ids(desk_.WindowsOf(Prog().Pid()));
  const Rect& r = runs[size_t(best)];
  desk_.Click(b.frame.x + r.x + r.width / 2, b.frame.y + kMenuBarHeight / 2);
  auto menu = WaitNewWindow(desk_, Prog().Pid(), before, kShortWait);
  if (!menu && why) *why = "the menu \"" + title + "\" did not open";
  if (menu) {
    // The menu opens under the pointer, which hides and highlights its
    // first item: the pointer moves off it, as a person's hand does.
    desk_.MoveTo(menu->frame.x + menu->frame.width + 40, menu->frame.y + menu->frame.height + 40);
    // Drawn a moment after it maps.
    if (!WaitDrawn(desk_, *menu, "the menu \"" + title + "\"", 150ms, kShortWait, why)) {
      desk_.Key("Escape");
      return std::nullopt;
    }
  }
  return menu;
}

bool Kelvra::Choose(const std::vector<std::string>& path, std::string* why) {
  if (path.size() < 2) throw std::invalid_argument("road: a menu path has a title and an item");
  auto menu = OpenMenu(path[0], why);
  if (!menu) return false;
  for (size_t i = 1; i < path.size(); ++i) {
    const auto before = Ids(desk_.WindowsOf(Prog().Pid()));
    // A menu maps before it paints and shows till then what lies beneath
    // it, as still as a drawn menu: it is read until its item shows.
    std::optional<Rect> item;
    WaitUntil([&] { return (item = FindText(*menu, path[i])).has_value(); }, kShortWait,
              std::chrono::milliseconds(100));
    if (!item) {
      if (why)
        *why = "nothing in the menu " + Described(desk_, *menu) + " read \"" + path[i] + "\" in " +
               Seconds(kShortWait);
      desk_.Key("Escape");
      return false;
    }
    desk_.Click(item->x + item->width / 2, item->y + item->height / 2);
    if (i + 1 < path.size()) {
      auto sub = WaitNewWindow(desk_, Prog().Pid(), before, kShortWait);
      if (!sub) {
        if (why) *why = "the submenu \"" + path[i] + "\" did not open";
        desk_.Key("Escape");
        return false;
      }
      if (!WaitDrawn(desk_, *sub, "the submenu \"" + path[i] + "\"", 150ms, kShortWait, why)) {
        desk_.Key("Escape");
        return false;
      }
      menu = sub;
    }
  }
  return true;
}

bool Kelvra::Offers(const std::string& title, const std::string& item, std::string* why) {
  const std::optional<Window> menu = OpenMenu(title, why);
  if (!menu) return false;
  // Right of the menu's tick column: a tick beside a title joins it into
  // one run of ink.
  const Window right{menu->id, menu->name,
                     Rect{menu->frame.x + 22, menu->frame.y, menu->frame.width - 22, menu->frame.height}};
  const std::optional<Rect> at = FindText(right, item);
  const bool offered = at && CountNear(desk_.Grab(*at), Rgb{0, 0, 0}, kEnabledInk) >= kEnabledInkPixels;
  if (!offered && why)
    *why = at ? "the menu \"" + title + "\" shows \"" + item + "\" disabled"
              : "nothing in the menu \"" + title + "\" reads \"" + item + "\"";
  desk_.Key("Escape");
  WaitUntil(
      [&] {
        for (const Window& w : desk_.WindowsOf(Prog().Pid()))
          if (w.id == menu->id) return false;
        return true;
      },
      kShortWait, 50ms);
  return offered;
}

bool Kelvra::WaitOffers(const std::string& title, const std::string& item, std::string* why,
                        std::chrono::milliseconds timeout) {
  std::string last;
  if (WaitUntil([&] { return Offers(title, item, &last); }, timeout, 200ms)) return true;
  if (why) *why = "the menu \"" + title + "\" did not offer \"" + item + "\" in " + Seconds(timeout) + ": " + last;
  return false;
}

std::optional<Point> Kelvra::CellOf(const Photo& photo) {
  const Window& b = Browser();
  const Rect box = SolidBox(desk_.Grab(b.frame), photo.signature);
  if (box.Empty() || box.width * box.height < 60) return std::nullopt;
  return Point{b.frame.x + box.x + box.width / 2, b.frame.y + box.y + box.height / 2};
}

bool Kelvra::InReadingOrder(const std::vector<Photo>& photos) {
  std::optional<Point> last;
  for (const Photo& photo : photos) {
    const std::optional<Point> at = CellOf(photo);
    if (!at) return false;
    if (last && !(at->y > last->y + 20 || (std::abs(at->y - last->y) <= 20 && at->x > last->x))) return false;
    last = at;
  }
  return true;
}

bool Kelvra::WaitThumbnails(const std::vector<Photo>& photos, std::chrono::milliseconds timeout,
                            std::string* missing) {
  std::vector<const Photo*> left;
  for (const auto& p : photos) left.push_back(&p);
  const bool all = WaitUntil(
      [&] {
        const Image shot = Shot();
        std::erase_if(left, [&](const Photo* p) {
          const Rect box = SolidBox(shot, p->signature);
          return box.width * box.height >= 200;
        });
        return left.empty();
      },
      timeout, std::chrono::milliseconds(250));
  if (!all && missing) {
    missing->clear();
    for (const Photo* p : left) *missing += p->name + " ";
  }
  return all;
}

bool Kelvra::Settle(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
  bool settled = false;
  WaitStill(desk_.Screen().FrameBuffer(), Browser().frame, quiet, timeout, &settled);
  return settled;
}

// The CPU time PID has used, in clock ticks: utime and stime, the 14th and
// 15th fields of its stat line (counted after the command's parenthesis).
uint64_t CpuTicksOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  uint64_t ticks = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i)
    if (i >= 14) ticks += std::stoull(field);
  return ticks;
}

bool Kelvra::WaitRested(std::chrono::milliseconds timeout) {
  const pid_t pid = Prog().Pid();
  const uint64_t perSecond = static_cast<uint64_t>(sysconf(_SC_CLK_TCK));
  for (auto until = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < until;) {
    const uint64_t before = CpuTicksOf(pid);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    if ((CpuTicksOf(pid) - before) * 1000 / perSecond < 40) return true;
  }
  return false;
}

void Kelvra::ResizeCorner(int width, int height) {
  // A person resizes a window once it shows what it holds.
  Settle();
  // Each size the window shows meanwhile, for a failure to tell a request
  // never answered from a size taken and then put back, and the looks at
  // which the window could not be read at all (gone, or the desk's
  // connection lost), which would show its last size read as never changing.
  std::vector<std::string> seen{Browser().frame.Describe()};
  int looks = 0, unread = 0;
  const auto took = [&] {
    ++looks;
    const std::optional<Window> now = desk_.Refresh(browser_);
    if (!now) {
      ++unread;
      return false;
    }
    browser_ = *now;
    if (now->frame.Describe() != seen.back()) seen.push_back(now->frame.Describe());
    return now->frame.width == width && now->frame.height == height;
  };
  desk_.Resize(Browser(), width, height);
  if (!WaitUntil(took, kShortWait, std::chrono::milliseconds(20))) {
    std::string sizes;
    for (const std::string& s : seen) sizes += (sizes.empty() ? "" : ", then ") + s;
    throw std::runtime_error("road: the browser window did not take the size " + std::to_string(width) + "x" +
                             std::to_string(height) + "; it showed " + sizes +
                             (unread > 0 ? " (it could not be read at " + std::to_string(unread) + " of " +
                                               std::to_string(looks) + " looks)"
                                         : ""));
  }
  // Its contents follow: the status bar along the bottom is drawn, not the
  // window's bare ground.
  const bool follows = WaitUntil(
      [&] {
        const Image bottom = Shot().Crop({0, height - 24, width, 24});
        return LumaSpread(bottom) > 2;
      },
      kShortWait);
  if (!follows) throw std::runtime_error("road: the browser window's contents did not follow its new size");
  Settle();
}

namespace {

// A divider is 6 pixels wide as it shows, a dark column at each edge and
// lighter ones between, drawn the same from the top of the side panels to
// their foot.
constexpr int kDividerWidth = 6;

int Luma(Rgb c) { return (c.r * 299 + c.g * 587 + c.b * 114) / 1000; }

// Whether the columns from X of row Y of SHOT are drawn as a divider at
// SCALE screen pixels a pixel: SCALE dark columns, four times as many
// lighter ones, SCALE dark ones again.
bool DividerAt(const Image& shot, int x, int y, int scale) {
  const Rgb dark = shot.At(x, y);
  for (int i = 0; i < kDividerWidth * scale; ++i) {
    const Rgb c = shot.At(x + i, y);
    const bool edge = i < scale || i >= (kDividerWidth - 1) * scale;
    if (edge ? !(c == dark) : Luma(c) < Luma(dark) + 30) return false;
  }
  return true;
}

}  // namespace

std::vector<int> Kelvra::Dividers(int scale) {
  const Image shot = Shot();
  const int w = shot.Width(), h = shot.Height(), bar = kDividerWidth * scale;
  std::vector<int> found;
  if (w < 3 * bar || h < 200) return found;
  // The rows from below the tool bar and tabs to above the status bar.
  const int top = h / 4, bottom = h * 3 / 4;
  for (int x = 0; x + bar <= w; ++x) {
    int rows = 0, looked = 0;
    for (int y = top; y < bottom; y += 4, ++looked)
      if (DividerAt(shot, x, y, scale)) ++rows;
    if (rows * 10 >= looked * 9) {
      found.push_back(x);
      x += bar - 1;
    }
  }
  return found;
}

bool Kelvra::DragDivider(int from, int to, int scale) {
  for (int tries = 0; tries < 3; ++tries) {
    if (std::abs(from - to) < scale) return true;
    const Rect b = Browser().frame;
    // Below the middle, clear of the bar's grip.
    const int y = b.y + b.height * 5 / 8, middle = kDividerWidth * scale / 2;
    desk_.Drag(b.x + from + middle, y, b.x + to + middle, y);
    Settle();
    const std::vector<int> now = Dividers(scale);
    // The divider nearest where it was asked to go.
    int nearest = -1;
    for (int x : now)
      if (nearest < 0 || std::abs(x - to) < std::abs(nearest - to)) nearest = x;
    if (nearest < 0) return false;
    from = nearest;
  }
  return std::abs(from - to) < scale;
}

void Kelvra::Resize(int width, int height) {
  Settle();
  const int before = Browser().frame.width;
  std::vector<int> dividers = Dividers();
  // A window still drawing when the settling gave up (a loaded machine)
  // shows its side panels' dividers once it is drawn: read it again.
  for (int tries = 0; dividers.empty() && tries < 4; ++tries) {
    Settle();
    dividers = Dividers();
  }
  ResizeCorner(width, height);
  if (width <= before) return;  // narrowed, the sides give way to the centre anyway
  const std::vector<int> now = Dividers();
  if (now.size() != dividers.size())
    throw std::runtime_error("road: the browser window showed " + std::to_string(dividers.size()) +
                             " dividers at its width " + std::to_string(before) + " and " +
                             std::to_string(now.size()) + " at " + std::to_string(width));
  for (size_t i = 0; i < now.size(); ++i) {
    const int was = dividers[i];
    const int to = was < before / 2 ? was : width - (before - was);
    if (!DragDivider(now[i], to))
      throw std::runtime_error("road: the divider at " + std::to_string(now[i]) + " did not go to " +
                               std::to_string(to));
  }
}

std::string SupportFolder(const Home& home) { return home.data + "/Tovik/Kelvra ZS5"; }

void SkipFirstStartQuestion(const Home& home) {
  std::filesystem::create_directories(SupportFolder(home));
  std::ofstream(SupportFolder(home) + "/skip_first_launch_dialog.txt") << "\n";
}

Ending Kelvra::Quit(std::chrono::milliseconds timeout) {
  // Keys go to the window with the keyboard focus. Just after a start the
  // window manager may not have given it to Kelvra's window yet, and a
  // Ctrl+Q pressed then reaches nobody, as it would for a person.
  const bool focused = WaitUntil(
      [&] {
        const unsigned long focus = desk_.FocusWindow();
        if (focus == kPointerRootFocus) return true;
        for (const Window& w : desk_.WindowsOf(Prog().Pid()))
          if (w.id == focus) return true;
        return false;
      },
      kFocusWait, std::chrono::milliseconds(50));
  if (!focused) {
    std::ofstream log(Prog().LogPath(), std::ios::app);
    log << "\nroad: no window of Kelvra had the keyboard focus after " << kFocusWait.count()
        << " s (it was on window " << desk_.FocusWindow() << "); Ctrl+Q is pressed all the same\n";
  }
  desk_.Key("ctrl+q");
  if (auto e = Prog().Proc().WaitFor(timeout)) return *e;
  std::ofstream log(Prog().LogPath(), std::ios::app);
  log << "\nroad: its windows after Ctrl+Q:";
  for (const Window& w : desk_.WindowsOf(Prog().Pid()))
    log << " \"" << w.name << "\" " << w.frame.width << "x" << w.frame.height << "+" << w.frame.x << "+" << w.frame.y;
  log << "\n";
  log.close();
  return Prog().End(std::chrono::milliseconds(0));
}

}  // namespace road
