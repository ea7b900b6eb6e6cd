//===- application/content/StackFrameRates.cpp - Stack playback rates ------===//
#include "application/content/StackFrameRates.h"

#include "application/content/ItemKeys.h"

namespace KelvraUI {

const std::vector<StackFrameRate>& GetStackPlaybackFrameRates() {
  static const std::vector<StackFrameRate> table = [] {
    struct Row {
      const char *name, *label, *command;
      double rate;
    } rows[] = {
        {"23.976", "$$$/Kelvra/ThumbnailMenu/Menu/FrameRate23p976=23.976", "StackFrameRate23p976",
         static_cast<double>(23.976f)},
        {"24.0", "$$$/Kelvra/ThumbnailMenu/Menu/FrameRate24p00=24.00", "StackFrameRate24p00", 24},
        {"25.0", "$$$/Kelvra/ThumbnailMenu/Menu/FrameRate25p00=25.00", "StackFrameRate25p00", 25},
        {"29.97", "$$$/Kelvra/ThumbnailMenu/Menu/FrameRate29p97=29.97", "StackFrameRate29p97",
         static_cast<double>(29.97f)},
        {"30.0", "$$$/Kelvra/ThumbnailMenu/Menu/FrameRate30p00=30.00", "StackFrameRate30p00", 30},
        {"50.0", "$$$/Kelvra/ThumbnailMenu/Menu/FrameRate50p00=50.00", "StackFrameRate50p00", 50},
        {"59.94", "$$$/Kelvra/ThumbnailMenu/Menu/FrameRate59p94=59.94", "StackFrameRate59p94",
         static_cast<double>(59.94f)},
        {"60.0", "$$$/Kelvra/ThumbnailMenu/Menu/FrameRate60p00=60.00", "StackFrameRate60p00", 60},
    };
    std::vector<StackFrameRate> out;
    for (const Row& r : rows)
      out.push_back({Tarvo::CString(r.name), r.rate, Tarvo::CString(r.label),
                     Tarvo::CItemID(r.command)});
    return out;
  }();
  return table;
}

Tarvo::CString MakeStackItemKey(const Tarvo::CString& text) { return MakeCrc32Key(text.UTF8String()); }

} // namespace KelvraUI
