//===- framework/views/CExpressView.h - A layout description --------------===//
//
// STAND-IN for the layout language's evaluated description (the layout
// engine replaces this file): the least the builders read. A description
// holds named integer and string properties, the measured width and height
// (unset: kUndefinedLong), and the default parent its panes are built in.
// The property readers below give the layout language's defaults when a
// key is absent.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_VIEWS_CEXPRESSVIEW_H
#define FRAMEWORK_VIEWS_CEXPRESSVIEW_H

#include <cstdint>
#include <map>
#include <string>

#include "framework/drawing/CRect.h"
#include "framework/layout/YvoTypes.h"
#include "framework/runtime/CObjID.h"
#include "framework/text/CString.h"

namespace Tarvo {

class CView;

class CExpressView {
public:
  void SetLong(const char* key, int32_t value) { fLongs[key] = value; }
  bool Has(const char* key) const { return fLongs.count(key) != 0; }
  /// The property, or def when absent.
  int32_t Long(const char* key, int32_t def) const {
    auto it = fLongs.find(key);
    return it != fLongs.end() ? it->second : def;
  }
  /// The first present of the keys (most specific first), or def.
  int32_t Long(std::initializer_list<const char*> keys, int32_t def) const {
    for (const char* key : keys)
      if (Has(key))
        return Long(key, def);
    return def;
  }

  void SetString(const char* key, const CString& value) { fStrings[key] = value; }
  /// True and out set when the string property is present.
  bool Find_CString(const char* key, CString& out) const {
    auto it = fStrings.find(key);
    if (it == fStrings.end())
      return false;
    out = it->second;
    return true;
  }

  int32_t& MeasuredWidth() { return fWidth; }
  int32_t& MeasuredHeight() { return fHeight; }
  CView* DefaultParent() const { return fParent; }
  void SetDefaultParent(CView* parent) { fParent = parent; }

private:
  std::map<std::string, int32_t> fLongs;
  std::map<std::string, CString> fStrings;
  int32_t fWidth = kUndefinedLong;
  int32_t fHeight = kUndefinedLong;
  CView* fParent = nullptr;
};

// Property readers with their defaults.
inline int32_t YvoCushionLeft(const CExpressView& v) {
  return v.Long({"cushion_left", "cushion_x", "cushion"}, 0);
}
inline int32_t YvoCushionRight(const CExpressView& v) {
  return v.Long({"cushion_right", "cushion_x", "cushion"}, 0);
}
inline int32_t YvoCushionTop(const CExpressView& v) {
  return v.Long({"cushion_top", "cushion_y", "cushion"}, 0);
}
inline int32_t YvoCushionBottom(const CExpressView& v) {
  return v.Long({"cushion_bottom", "cushion_y", "cushion"}, 0);
}
inline CObjID YvoViewID(const CExpressView& v) { return CObjID(v.Long("view_id", 0)); }
inline int32_t YvoBoundsWidth(const CExpressView& v) { return v.Long("view_bounds_width", 0); }
inline int32_t YvoBoundsHeight(const CExpressView& v) { return v.Long("view_bounds_height", 0); }
inline uint32_t YvoViewBinding(const CExpressView& v) {
  return static_cast<uint32_t>(v.Long("view_binding", 0));
}
inline uint32_t YvoViewOptions(const CExpressView& v) {
  return static_cast<uint32_t>(v.Long("view_options", 0));
}
/// Adds the description's tips to view: for each kind the "_mac" form of
/// its key wins over the plain one ("view_tip" 0, "view_tip_enabled" 1,
/// "view_tip_disabled" 2, "view_help" 10, "view_help_enabled" 11,
/// "view_help_disabled" 12).
void YvoViewTips(const CExpressView& v, CView& view);
/// The frame: "view_left" and "view_top" (default 0) and the measured size
/// (0 when unset).
inline CRectL YvoFrame(CExpressView& v, const CView&) {
  int32_t l = v.Long("view_left", 0), t = v.Long("view_top", 0);
  int32_t w = v.MeasuredWidth() == kUndefinedLong ? 0 : v.MeasuredWidth();
  int32_t h = v.MeasuredHeight() == kUndefinedLong ? 0 : v.MeasuredHeight();
  return {l, t, l + w, t + h};
}

} // namespace Tarvo

#endif
