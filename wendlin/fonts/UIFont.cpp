//===- wendlin/fonts/UIFont.cpp - Script fonts -----------------------------===//

#include "wendlin/fonts/UIFont.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "wendlin/element/Factory.h"
#include "wendlin/support/MemberTables.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/support/WendlinObject.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveObject;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;

namespace {

constexpr uint32_t kFamily = MemberID("fmly");
constexpr uint32_t kName = MemberID("name");
constexpr uint32_t kSize = MemberID("size");
constexpr uint32_t kStyle = MemberID("styl");
constexpr uint32_t kSubstitute = MemberID("subs");
constexpr uint32_t kNewFont = 8192;
constexpr uint32_t kFontStyle = 8193;

// "family" and "name" have ids of their own, but UIFontProperties::get() answers both with the
// family.
const NbCore::LivePropertyInfo kFontRows[] = {{"family", kFamily, kMemberReadOnly, nullptr},
                                              {"name", kName, kMemberReadOnly, nullptr},
                                              {"size", kSize, kMemberReadOnly, nullptr},
                                              {"style", kStyle, kMemberReadOnly, nullptr},
                                              {"substitute", kSubstitute, kMemberReadOnly, nullptr},
                                              {nullptr, 0, 0, nullptr}};
SharedPropertyManager gFontManager{kFontRows};

// The id of each row is the style value itself, which lets FontStyleObject::get() return the id as
// the result.
const NbCore::LivePropertyInfo kStyleRows[] = {{"REGULAR", kFontRegular, kMemberReadOnly, nullptr},
                                               {"BOLD", kFontBold, kMemberReadOnly, nullptr},
                                               {"ITALIC", kFontItalic, kMemberReadOnly, nullptr},
                                               {"BOLDITALIC", kFontBoldItalic, kMemberReadOnly, nullptr},
                                               {nullptr, 0, 0, nullptr}};
SharedPropertyManager gStyleManager{kStyleRows};

const NbCore::LivePropertyInfo kWendlinRows[] = {{"newFont", kNewFont, 0x5, "object"},
                                                 {"FontStyle", kFontStyle, kMemberReadOnly, "object"},
                                                 {nullptr, 0, 0, nullptr}};
SharedPropertyManager gWendlinFontManager{kWendlinRows};

/// The members of every font, on behalf of each.
class UIFontProperties : public NbCore::LiveComponent {
public:
  UIFontProperties() : LiveComponent(String("UIFontProperties")) { fProperties = gFontManager.acquire(); }
  using NbCore::LiveComponent::get;
  // One instance serves all fonts and keeps nothing about them, so the font comes from owner on
  // each call. A null owner, or one that does not answer to kFontID, gives kErrNoObject.
  int32_t get(LiveObject* owner, uint32_t id, Variant& result, Error* error) override {
    result.doErase();
    const auto* font = owner ? static_cast<const UIFont*>(owner->getAs(kFontID)) : nullptr;
    if (!font) {
      return kErrNoObject;
    }
    switch (id) {
    case kFamily:
    case kName: result.setString(font->getFamily()); return 0;
    case kSize: result.setDouble(font->getSize()); return 0;
    case kStyle: result.setString(font->getStyleName()); return 0;
    case kSubstitute: result.setString(font->getSubstitute()); return 0;
    default: return owner->setError(kErrNotAvailable, id, error, false);
    }
  }

protected:
  ~UIFontProperties() override {
    fProperties = nullptr;
    gFontManager.relinquish();
  }
};

// The first font makes the group and the last one releases it; gFontGroup is null while there are
// no fonts. Neither is locked or atomic, so fonts must be made and destroyed on one thread.
int32_t gFonts = 0;
UIFontProperties* gFontGroup = nullptr;

bool StartsWith(const String& text, const char* prefix) {
  return text.substr(0, std::char_traits<char>::length(prefix)) == String(prefix);
}

/// The application font named family (any case), if there is one.
const UIFont* ApplicationFont(const String& family) {
  WendlinObject* wendlin = WendlinObject::current();
  if (!wendlin || family.empty()) {
    return nullptr;
  }
  Variant fonts;
  if (wendlin->getProperty(String("applicationFonts"), fonts, nullptr) != 0 || !fonts.getLiveObject()) {
    return nullptr;
  }
  Variant font;
  // The lookup uses the lower-case name, so entries of applicationFonts need lower-case keys to be
  // found. A failed lookup is no error: the caller keeps the family as it was given.
  if (getMemberByName(fonts.getLiveObject(), family.toLower(), font) != 0 || !font.getLiveObject()) {
    return nullptr;
  }
  // The Wendlin object's table keeps the font alive past this value.
  return static_cast<const UIFont*>(font.getLiveObject()->getAs(kFontID));
}

/// Step 4 of reading a font text: the family of an application font, with
/// its style and size as the defaults.
void ResolveFamily(String& family, Variant& style, double& size) {
  if (const UIFont* font = ApplicationFont(family)) {
    family = font->getFamily();
    style.setInteger(font->getStyle());
    size = font->getSize();
  }
}

} // namespace

// UIFont ---------------------------------------------------------------------------------

UIFont::UIFont() : LiveObject(String("WendlinFont"), true) {
  if (gFonts++ == 0) {
    gFontGroup = new UIFontProperties;
  }
  addComponent(gFontGroup);
}

UIFont::~UIFont() {
  // Listening stops while the font is still whole. In a destructor this call runs UIFont's own
  // version, not an override in a subclass.
  detachFromWendlin();
  // The group leaves this font before the count is lowered, since the last font releases the group
  // and clears the pointer.
  removeComponent(gFontGroup);
  if (--gFonts == 0) {
    gFontGroup->release();
    gFontGroup = nullptr;
  }
}

int32_t UIFont::liveCount() {
  return gFonts;
}

void* UIFont::getAs(uint32_t id) {
  return id == kFontID ? this : LiveObject::getAs(id);
}

const void* UIFont::getAs(uint32_t id) const {
  return id == kFontID ? this : LiveObject::getAs(id);
}

bool UIFont::operator==(const LiveObject& other) const {
  const auto* font = static_cast<const UIFont*>(other.getAs(kFontID));
  // The substitute and the baseline do not count: two fonts that differ only there are equal.
  return font && getClassName() == other.getClassName() && fFamily == font->fFamily && fStyle == font->fStyle &&
         fSize == font->fSize;
}

int32_t UIFont::toString(String& out) {
  char size[64];
  std::snprintf(size, sizeof size, ":%.1f", fSize);
  out = getFullName() + String(size);
  return 0;
}

bool UIFont::notify(const NbCore::Message& message) {
  if (message.id == kMsgWendlinExit) {
    detachFromWendlin();
    return true;
  }
  return LiveObject::notify(message);
}

void UIFont::detachFromWendlin() {
  if (WendlinObject* wendlin = WendlinObject::current()) {
    stopListening(wendlin);
  }
}

String UIFont::getFullName() const {
  const String mixed = fFamily.toMixed();
  return fStyle == 0 ? mixed : mixed + String("-") + getStyleName();
}

String UIFont::getStyleName() const {
  String name;
  // The style is two bits, 1 for bold and 2 for italic, so 3 passes both tests and gives
  // "BoldItalic", while 0 gives an empty name.
  if (fStyle & 1) {
    name += String("Bold");
  }
  if (fStyle & 2) {
    name += String("Italic");
  }
  return name;
}

bool UIFont::useSubstitute() {
  if (fSubstitute.empty()) {
    return false;
  }
  String family = fSubstitute;
  // Only the family of an application font is taken here; unlike in ResolveFamily(), this font
  // keeps its own style and size.
  if (const UIFont* font = ApplicationFont(family)) {
    family = font->getFamily();
  }
  // The empty substitute replaces the one just used, so a second call returns false and a caller
  // that retries comes to an end.
  setUp(family, String(), Variant(double(fStyle)), fSize);
  return true;
}

void UIFont::construct(const Array& arguments) {
  if (arguments.length() == 0) {
    throw RuntimeError(kErrMissingArgument);
  }
  const Variant& first = arguments[0];
  // With three or more arguments the style and size come from the second and third, so the text is
  // read for family and substitute only.
  const bool separate = arguments.length() >= 3;
  String family;
  String substitute;
  Variant style;
  double size = 10;
  if (first.getType() == Variant::kString) {
    String rest = stripSpace(first.getString());
    if (separate) {
      // Here "-" and ":" are part of the name: "Sans-Mono||Serif" gives the family "Sans-Mono" and
      // the substitute "Serif". What follows a single bar is dropped.
      const std::size_t bar = rest.find(u'|');
      family = rest.substr(0, bar);
      rest = bar == String::npos ? String() : rest.substr(bar);
      if (StartsWith(rest, "||")) {
        substitute = rest.substr(2);
      }
    } else {
      // The steps below need the separator left at the front of rest. "Times||Serif-bold:12"
      // leaves "||Serif-bold:12", then "-bold:12" after the substitute, then ":12" after the
      // style.
      family = splitAtAny(rest, String("|-:"));
      if (family.length() == rest.length() && rest.find(u'|') == String::npos && rest.find(u'-') == String::npos &&
          rest.find(u':') == String::npos) {
        rest = String(); // no separator: all of it is the family
      }
      if (StartsWith(rest, "||")) {
        rest = rest.substr(2);
        substitute = splitAtAny(rest, String("-:"));
        if (rest.find(u'-') == String::npos && rest.find(u':') == String::npos) {
          rest = String();
        }
      }
    }
    family = stripSpace(family);
    substitute = stripSpace(substitute);
    // This must come before the style and size are read, because it overwrites both. With a bold
    // application font of size 12 named "dialog", "dialog:14" stays bold and changes only the
    // size.
    ResolveFamily(family, style, size);
    if (!separate) {
      if (StartsWith(rest, "-")) {
        rest = rest.substr(1);
        String name = splitAtAny(rest, String(":"));
        if (rest.find(u':') == String::npos) {
          rest = String();
        }
        style.setString(name);
      }
      if (StartsWith(rest, ":")) {
        const std::string digits = rest.substr(1).encode();
        // strtod() reads the leading number and ignores the rest, so ":12-bold" gives 12 and a
        // style written after the size has no effect. Text without a number gives 0, which is
        // refused below.
        size = std::strtod(digits.c_str(), nullptr);
        if (!(size > 0)) {
          throw RuntimeError(kErrBadValue, Variant(size));
        }
      }
    }
  } else {
    LiveObject* object = nullptr;
    if (LiveObject* live = first.getLiveObject()) {
      // toLiveObject() returns a reference to give up, so the direct case adds one too and both
      // paths can release alike.
      live->addRef();
      object = live;
    } else if (first.getScriptObject()) {
      object = toLiveObject(first);
    }
    if (!object) {
      throw RuntimeError(kErrBadValue, first);
    }
    Variant hold;
    // From here hold keeps the object alive, also when one of the reads below throws, so the local
    // reference can go at once.
    hold.setLiveObject(object);
    object->release();
    Variant member;
    // The family is the one member that must be there. The others keep their defaults, or those of
    // an application font, when they are missing or undefined.
    if (getMemberByName(object, String("family"), member) != 0 || member.isUndefined()) {
      throw RuntimeError(kErrBadValue, first);
    }
    family = toText(member);
    ResolveFamily(family, style, size);
    if (getMemberByName(object, String("substitute"), member) == 0 && !member.isUndefined()) {
      substitute = toText(member);
    }
    if (getMemberByName(object, String("style"), member) == 0 && !member.isUndefined()) {
      style = member;
    }
    if (getMemberByName(object, String("size"), member) == 0 && !member.isUndefined()) {
      size = member.doGetDouble();
    }
  }
  // Arguments after the first override what it said. A size alone keeps the style found so far; an
  // undefined style before a size does not, since setUp() reads it as regular.
  if (arguments.length() == 2) {
    size = toNumber(arguments[1], false);
  } else if (separate) {
    style = arguments[1];
    size = toNumber(arguments[2], false);
  }
  setUp(family, substitute, style, size);
}

// Everything is checked before the first field is written, so a throw leaves the font as it was.
void UIFont::setUp(const String& family, const String& substitute, const Variant& style, double size) {
  int32_t code = 0;
  switch (style.getType()) {
  case Variant::kUndefined: break;
  case Variant::kNumber: {
    const uint32_t n = toUnsignedInteger(style);
    if (n > 3) {
      throw RuntimeError(kErrInvalidFontStyle, style);
    }
    code = static_cast<int32_t>(n);
    break;
  }
  case Variant::kString: {
    const String name = style.getString().toLower();
    // An empty name, as "Times-:12" gives, means regular.
    if (name.empty()) {
      break;
    }
    static const char* const kNames[] = {"regular", "bold", "italic", "bolditalic"};
    code = -1;
    for (int32_t i = 0; i < 4; ++i) {
      if (name == String(kNames[i])) {
        code = i;
      }
    }
    if (code < 0) {
      throw RuntimeError(kErrInvalidFontStyle, style);
    }
    break;
  }
  default: throw RuntimeError(kErrBadValue, style);
  }
  // Written this way the test also refuses NaN. Zero passes here, though not as a size in a font
  // text.
  if (!(size >= 0)) {
    throw RuntimeError(kErrBadValue, Variant(size));
  }
  fFamily = family;
  fSubstitute = substitute;
  fStyle = code;
  fSize = size;
  if (WendlinObject* wendlin = WendlinObject::current()) {
    listenTo(wendlin);
  }
}

// FontStyle ---------------------------------------------------------------------------------

FontStyleObject::FontStyleObject() : LiveObject(String(), true) {
  fProperties = gStyleManager.acquire();
}

FontStyleObject::~FontStyleObject() {
  fProperties = nullptr;
  gStyleManager.relinquish();
}

int32_t FontStyleObject::get(uint32_t id, Variant& result, Error* error) {
  result.doErase();
  if (id > kFontBoldItalic) {
    return setError(kErrNotAvailable, id, error, false);
  }
  result.setInteger(static_cast<int32_t>(id));
  return 0;
}

// The Wendlin object's font group ------------------------------------------------------------

WendlinFontProperties::WendlinFontProperties() : LiveComponent(String("WendlinFontProperties")) {
  fProperties = gWendlinFontManager.acquire();
}

WendlinFontProperties::~WendlinFontProperties() {
  fProperties = nullptr;
  gWendlinFontManager.relinquish();
}

int32_t WendlinFontProperties::get(LiveObject* owner, uint32_t id, Variant& result, Error* error) {
  result.doErase();
  LiveObject& self = owner ? *owner : *this;
  if (id != kFontStyle) {
    return self.setError(kErrNotAvailable, id, error, false);
  }
  // Each read makes a new object; the result holds it once the local reference is released.
  auto* styles = new FontStyleObject;
  result.setLiveObject(styles);
  styles->release();
  return 0;
}

int32_t WendlinFontProperties::call(LiveObject* owner, uint32_t id, const Array& arguments, Variant& result,
                                    Error* error) {
  result.doErase();
  LiveObject& self = owner ? *owner : *this;
  if (id != kNewFont) {
    return self.setError(kErrUnknownMethod, id, error, false);
  }
  return guardDispatch(self, id, error, [&]() -> int32_t {
    requireArgument(arguments, 0);
    Factory* factory = Factory::get();
    // UIFont is abstract, so the concrete font has to come from the factory. Without a factory, or
    // when it returns null, the call ends in kErrNoObject.
    LiveObject* font = factory ? factory->createFont(arguments) : nullptr;
    if (!font) {
      throw RuntimeError(kErrNoObject);
    }
    result.setLiveObject(font);
    font->release();
    return 0;
  });
}

} // namespace Wendlin
