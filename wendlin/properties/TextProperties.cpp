//===- wendlin/properties/TextProperties.cpp - Texts, titles and images ---===//

#include "wendlin/properties/TextProperties.h"

#include "wendlin/element/ElementBase.h"
#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/images/UIImage.h"
#include "wendlin/layout/LayoutManager.h"
#include "wendlin/layout/TitleLayout.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/support/WendlinObject.h"
#include "wendlin/widgets/UIWidget.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveObject;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;

using MemberIDs::kShortcutKey;
using MemberIDs::kText;

namespace {

// These ids are compile-time constants because the put methods use several of them as case labels.
// kJustify serves both the text and the title group.
constexpr uint32_t kCharacters = MemberID("chrs");
constexpr uint32_t kJustify = MemberID("jsfy");
constexpr uint32_t kTextSelection = MemberID("tslc");
constexpr uint32_t kTitle = MemberID("titl");
constexpr uint32_t kTitleLayoutMember = MemberID("ttll");
constexpr uint32_t kImage = MemberID("imag");
constexpr uint32_t kStepDelta = MemberID("stpd");
constexpr uint32_t kJumpDelta = MemberID("jmpd");
/// Kind flag of elements whose texts carry mnemonic markers.
constexpr uint32_t kKindMnemonics = 0x100;

// A row with a null name ends each of these tables. The names in a table lead to the ids that the
// put, fetch and apply methods of its group compare against.
const NbCore::LivePropertyInfo kTextRows[] = {{"characters", kCharacters, kMemberReadWrite, "number;0;;0"},
                                              {"justify", kJustify, kMemberReadWrite, "string"},
                                              {"text", kText, kMemberReadWrite, "string"},
                                              {nullptr, 0, 0, nullptr}};
const NbCore::LivePropertyInfo kTextSelectRows[] = {{"textselection", kTextSelection, kMemberReadWrite, "string"},
                                                    {nullptr, 0, 0, nullptr}};
// Here "text" and "title" carry different ids, unlike "icon" and "image" below, which share one.
// The title methods therefore test for both kTitle and kText.
const NbCore::LivePropertyInfo kTitleRows[] = {{"text", kText, kMemberSecondName, "string"},
                                               {"title", kTitle, kMemberReadWrite, "string"},
                                               {nullptr, 0, 0, nullptr}};
const NbCore::LivePropertyInfo kImageRows[] = {{"icon", kImage, kMemberSecondName, nullptr},
                                               {"image", kImage, kMemberReadWrite, "string"},
                                               {nullptr, 0, 0, nullptr}};
const NbCore::LivePropertyInfo kScrollingRows[] = {{"stepdelta", kStepDelta, kMemberReadWrite, "number;0;;1"},
                                                   {"jumpdelta", kJumpDelta, kMemberReadWrite, "number;0"},
                                                   {nullptr, 0, 0, nullptr}};
// The managers stand after the tables they are built from, since objects at namespace scope in one
// file are initialized in the order of their definition.
SharedPropertyManager gTextShared{kTextRows};
SharedPropertyManager gTextSelectShared{kTextSelectRows};
SharedPropertyManager gTitleShared{kTitleRows};
SharedPropertyManager gImageShared{kImageRows};
SharedPropertyManager gScrollingShared{kScrollingRows};

int32_t JustificationCode(const String& text) {
  // Case is ignored, and whatever is neither "center" nor "right" falls back to left: "CENTER"
  // gives kAlignCenter, "middle" gives kAlignLeft.
  const String lower = text.toLower();
  return lower == String("center") ? kAlignCenter : lower == String("right") ? kAlignRight : kAlignLeft;
}

/// Stores text; on an element with mnemonics its "&" character becomes the
/// shortcut key first.
int32_t PutMnemonicText(UIElementProperties& group, LiveObject* owner, ElementBase& element, uint32_t id,
                        const Variant& value, Error* error) {
  const String text = toText(value);
  if (element.getKindFlags() & kKindMnemonics) {
    // The key is put before the text, and without an error object, so its outcome does not keep
    // the text from being stored. A text without a mnemonic character leaves the present shortcut
    // key as it is. The text itself is stored with its marker still in it.
    const String key = mnemonicChar(text);
    if (!key.empty()) {
      element.put(kShortcutKey, Variant(key), nullptr);
    }
  }
  // The base class is named outright because a plain group.put would dispatch virtually, back into
  // the override that called this function, and recurse without end.
  return group.UIElementProperties::put(owner, id, Variant(text), error);
}

} // namespace

String textRead(const String& text) {
  return String(text).convertLF(3);
}

// Text ---------------------------------------------------------------------------------------

TextProperties::TextProperties() : UIElementProperties("TextProperties", gTextShared) {}

// "characters" gets no default here, only the two members that also have a counterpart in the
// widget.
void TextProperties::initDefaults(LiveObject*) {
  setDefault(kJustify, Variant(String("left")));
  setDefault(kText, Variant(String()));
}

int32_t TextProperties::put(LiveObject* owner, uint32_t id, const Variant& value, Error* error) {
  ElementBase* element = elementOf(owner);
  if (!element) {
    return noElement(owner, id, error);
  }
  // The work runs as a lambda inside guardDispatch because the conversion of a value can end in a
  // throw, as the range check for "characters" does.
  return guardDispatch(*owner, id, error, [&]() -> int32_t {
    switch (id) {
    case kText: return PutMnemonicText(*this, owner, *element, id, value, error);
    case kJustify: return UIElementProperties::put(owner, id, Variant(toText(value)), error);
    case kCharacters: {
      // The value is stored as the number it converts to, not in the form the script gave it.
      const Variant number(value.doGetDouble());
      const double n = number.doGetDouble();
      // Written as !(n >= 0), the first test also catches NaN, which n < 0 would let through, and
      // it ends the condition before the integer cast sees a NaN or a negative number. The cast
      // then finds fractions: 2.5 becomes 2, differs from 2.5 and throws, while 80 passes.
      if (!(n >= 0) || n != static_cast<double>(static_cast<int64_t>(n)) || n > 2147483647.0) {
        throw RuntimeError(kErrOutOfRange, value);
      }
      return UIElementProperties::put(owner, id, number, error);
    }
    default: return kErrNotAvailable;
    }
  });
}

void TextProperties::fetchFromWidget(LiveObject* owner, uint32_t id, Variant& out) {
  // With no native widget, or for "characters", out keeps whatever the caller put in it.
  if (UIWidget* widget = nativeWidgetOf(owner)) {
    if (id == kText) {
      out.setString(textRead(widget->getText()));
    } else if (id == kJustify) {
      out.setString(widget->getJustification());
    }
  }
}

bool TextProperties::applyToWidget(LiveObject* owner, uint32_t id, const Variant& value) {
  UIWidget* widget = nativeWidgetOf(owner);
  if (!widget) {
    return false;
  }
  // False is returned for a missing widget only. "characters" has no setter here, so it changes
  // nothing in the widget and still answers true.
  if (id == kText) {
    widget->setText(toText(value));
  } else if (id == kJustify) {
    widget->setJustification(JustificationCode(toText(value)));
  }
  return true;
}

// Text selection ---------------------------------------------------------------------------

TextSelectProperties::TextSelectProperties() : UIElementProperties("TextSelectProperties", gTextSelectShared) {}

void TextSelectProperties::initDefaults(LiveObject*) {
  setDefault(kTextSelection, Variant(String()));
}

int32_t TextSelectProperties::put(LiveObject* owner, uint32_t id, const Variant& value, Error* error) {
  ElementBase* element = elementOf(owner);
  if (!element) {
    return noElement(owner, id, error);
  }
  if (id != kTextSelection) {
    return owner->setError(kErrNotAvailable, id, error, false);
  }
  const String text = toText(value);
  // The selection is stored first, since the choice below depends on the state this put leaves
  // behind. A failure ends here, before the text is touched.
  if (const int32_t code = UIElementProperties::put(owner, id, Variant(text), error)) {
    return code;
  }
  // With a live widget and no pending change, both members are read again, because replacing a
  // selection alters the widget's text as well as what is selected.
  if (element->isPropertyUnmodified(kTextSelection) && element->getLiveWidget()) {
    element->rereadProperty(kTextSelection);
    element->rereadProperty(kText);
  } else {
    Variant current;
    element->getPropertyValue(kText, current);
    // Otherwise the new text goes in front of the stored one, as there is no selected range to
    // replace: writing "my " over a stored "file" makes the text "my file". An undefined text
    // counts as empty.
    element->setPropertyValue(kText, Variant(text + (current.isUndefined() ? String() : toText(current))), false,
                              nullptr);
    // The selection stored above is emptied again, since its characters are now part of the text
    // and would otherwise read back as still selected.
    element->setPropertyValue(kTextSelection, Variant(String()), false, nullptr);
  }
  return 0;
}

void TextSelectProperties::fetchFromWidget(LiveObject* owner, uint32_t id, Variant& out) {
  UIWidget* widget = nativeWidgetOf(owner);
  if (!widget || id != kTextSelection) {
    return;
  }
  int32_t start = 0;
  int32_t end = 0;
  widget->getSelection(start, end);
  // Set before the range is looked at, so a mere caret (start equal to end) or an unusable range
  // reads as an empty string instead of leaving out untouched.
  out.setString(String());
  if (start >= 0 && start < end) {
    const String text = widget->getText();
    if (!text.empty() && static_cast<std::size_t>(start) < text.length()) {
      // The end is cut to the text: with "hello" and a range of 1 to 9, stop is 5 and the result
      // is "ello". Line ends are converted only after the cut, because the offsets count
      // characters of the widget's own text and "\r\n" shrinks to one character.
      const std::size_t stop = std::min(static_cast<std::size_t>(end), text.length());
      out.setString(textRead(text.substr(static_cast<std::size_t>(start), stop - static_cast<std::size_t>(start))));
    }
  }
}

bool TextSelectProperties::applyToWidget(LiveObject* owner, uint32_t id, const Variant& value) {
  UIWidget* widget = nativeWidgetOf(owner);
  if (!widget) {
    return false;
  }
  if (id != kTextSelection) {
    return true;
  }
  int32_t start = 0;
  int32_t end = 0;
  widget->getSelection(start, end);
  // Unlike the read above, an empty range is welcome here: it inserts at the caret. A start equal
  // to the text's length passes too, which appends.
  if (start >= 0 && end >= start) {
    const String text = widget->getText();
    if (static_cast<std::size_t>(start) <= text.length()) {
      const std::size_t stop = std::min(static_cast<std::size_t>(end), text.length());
      const String inserted = toText(value);
      // The text is rebuilt around the selection. In "hello world" with 6 to 11 selected, writing
      // "all" gives "hello all", and the caret lands at 6 + 3 = 9, behind the inserted part.
      widget->setText(text.substr(0, static_cast<std::size_t>(start)) + inserted + text.substr(stop));
      const int32_t caret = start + static_cast<int32_t>(inserted.length());
      widget->setSelection(caret, caret);
      if (ElementBase* element = elementOf(owner)) {
        // The caret just set selects nothing, so the member is read again rather than keeping the
        // inserted text as its value.
        element->rereadProperty(kTextSelection);
      }
    }
  }
  return true;
}

// Title --------------------------------------------------------------------------------------

TitleProperties::TitleProperties()
    : UIElementProperties("TitleProperties", gTitleShared), fRows(new NbCore::LivePropertyManager(kTitleRows)) {
  // This group works on a row manager of its own instead of the shared one, because
  // setupTitleLayout registers further rows that depend on the element class. Rows added to the
  // shared manager would show up in other title groups.
  fProperties = fRows;
}

TitleProperties::~TitleProperties() {
  // fProperties refers to this same manager, which is made in the constructor and freed here.
  delete fRows;
}

void TitleProperties::setupTitleLayout(LiveObject*, TitleLayout* layout) {
  // Without a layout the class has neither "titleLayout" nor "justify", just the title. "justify"
  // also needs a layout whose justification is not 0.
  if (layout) {
    fRows->registerProperty("titleLayout", kTitleLayoutMember, kMemberReadWrite, "Object");
    if (layout->justification() != 0) {
      fRows->registerProperty("justify", kJustify, kMemberReadWrite, "string");
    }
  }
  setDefault(kTitle, Variant(String()));
  if (layout) {
    Variant v;
    v.setLiveObject(layout);
    // This one object becomes the default for the whole class. get recognizes it by its address
    // and hands out a copy in its place.
    setDefault(kTitleLayoutMember, v);
    if (layout->justification() != 0) {
      const int32_t j = layout->justification();
      // The reverse of JustificationCode: codes other than center and right are named "left".
      setDefault(kJustify, Variant(String(j == kAlignCenter ? "center" : j == kAlignRight ? "right" : "left")));
    }
  }
}

void TitleProperties::renewObjectId(LiveObject* owner, uint32_t id, LiveObject* made) {
  ElementBase* element = elementOf(owner);
  Variant old;
  if (element) {
    // Has to run while the old value is still held, so put calls it before storing. If the held
    // object has id 7, made gets 8; with no element or no held object, made keeps the id it has.
    element->get(id, old, nullptr);
  }
  if (LiveObject* previous = old.getLiveObject()) {
    made->setObjectID(previous->getObjectID() + 1);
  }
}

int32_t TitleProperties::get(LiveObject* owner, uint32_t id, Variant& result, Error* error) {
  ElementBase* element = elementOf(owner);
  if (!element) {
    return noElement(owner, id, error);
  }
  const int32_t code = UIElementProperties::get(owner, id, result, error);
  if (id != kTitleLayoutMember || code != 0 || result.isUndefined()) {
    return code;
  }
  LiveObject* layout = result.getLiveObject();
  // Only the class default is copied. The copy is stored in the element, so the next read finds
  // the element's own layout and skips this branch.
  if (layout && layout == getDefault(kTitleLayoutMember).getLiveObject()) {
    auto* copy = new TitleLayout(*static_cast<TitleLayout*>(layout->getAs(kTitleLayoutID)));
    result.setLiveObject(copy);
    // result already holds the copy, so the creation reference can go.
    copy->release();
    element->setPropertyValue(id, result, false, nullptr);
  }
  if (LiveObject* value = result.getLiveObject()) {
    // Done after the copying, so that it is the element's own layout that gets tied to this owner,
    // not the default shared by the class.
    value->setAutostore(owner, kTitleLayoutMember);
  }
  return owner->setError(0, id, error, false);
}

int32_t TitleProperties::put(LiveObject* owner, uint32_t id, const Variant& value, Error* error) {
  ElementBase* element = elementOf(owner);
  if (!element) {
    return noElement(owner, id, error);
  }
  return guardDispatch(*owner, id, error, [&]() -> int32_t {
    switch (id) {
    case kTitle:
    case kText: return PutMnemonicText(*this, owner, *element, id, value, error);
    case kJustify: return UIElementProperties::put(owner, id, Variant(toText(value)), error);
    case kTitleLayoutMember: {
      Variant current;
      // The layout in force is read first, as the converting constructor below takes it along with
      // the value.
      element->get(id, current, nullptr);
      const TitleLayout* layout =
          current.getLiveObject() ? static_cast<const TitleLayout*>(current.getLiveObject()->getAs(kTitleLayoutID))
                                  : nullptr;
      // A title layout value is copied as it stands: read through its members
      // a platform spacing would come back as a spacing of 0.
      LiveObject* given = value.getLiveObject();
      auto* same = given ? static_cast<TitleLayout*>(given->getAs(kTitleLayoutID)) : nullptr;
      // A new object is made in both cases, so the element never stores the very object the script
      // passed in.
      auto* made = same ? new TitleLayout(*same) : new TitleLayout(value, element, layout);
      Variant held;
      held.setLiveObject(made);
      // held keeps made alive from here on, through renewObjectId and the final put.
      made->release();
      renewObjectId(owner, id, made);
      return UIElementProperties::put(owner, id, held, error);
    }
    default: return kErrNotAvailable;
    }
  });
}

void TitleProperties::fetchFromWidget(LiveObject* owner, uint32_t id, Variant& out) {
  if (UIWidget* widget = nativeWidgetOf(owner)) {
    // "titleLayout" is not read from the widget; out stays as it came in for that id.
    if (id == kTitle || id == kText) {
      out.setString(textRead(widget->getTitle()));
    } else if (id == kJustify) {
      out.setString(widget->getJustification());
    }
  }
}

bool TitleProperties::applyToWidget(LiveObject* owner, uint32_t id, const Variant& value) {
  UIWidget* widget = nativeWidgetOf(owner);
  if (!widget) {
    return false;
  }
  if (id == kTitle || id == kText) {
    widget->setTitle(toText(value));
  } else if (id == kJustify) {
    widget->setJustification(JustificationCode(toText(value)));
  } else if (id == kTitleLayoutMember) {
    widget->setTitleLayout(value.getLiveObject());
  }
  return true;
}

// Image --------------------------------------------------------------------------------------

ImageProperties::ImageProperties() : UIElementProperties("ImageProperties", gImageShared) {}

int32_t ImageProperties::put(LiveObject* owner, uint32_t id, const Variant& value, Error* error) {
  if (!elementOf(owner)) {
    return noElement(owner, id, error);
  }
  if (id != kImage) {
    return owner->setError(kErrNotAvailable, id, error, false);
  }
  Variant image;
  LiveObject* object = value.getLiveObject();
  // An object that is an image is stored as it is. Other values, including objects of another
  // kind, become the single argument of "newImage".
  if (object && object->getAs(kImageID)) {
    image = value;
  } else {
    WendlinObject* wendlin = WendlinObject::current();
    if (!wendlin) {
      return owner->setError(kErrNoObject, id, error, false);
    }
    Array arguments;
    arguments[0] = value;
    Variant made;
    // A failing call ends the put with its code, and the image held so far stays in place.
    if (const int32_t code = wendlin->callMethod(String("newImage"), arguments, made, error)) {
      return owner->setError(code, id, error, false);
    }
    // When the call succeeds without giving an object, image remains undefined and is stored that
    // way, which applyToWidget turns into a null image.
    if (made.getLiveObject()) {
      image = made;
    }
  }
  return UIElementProperties::put(owner, id, image, error);
}

bool ImageProperties::applyToWidget(LiveObject* owner, uint32_t id, const Variant& value) {
  UIWidget* widget = nativeWidgetOf(owner);
  if (!widget) {
    return false;
  }
  if (id == kImage) {
    LiveObject* object = value.getLiveObject();
    widget->setImage(object ? static_cast<UIImage*>(object->getAs(kImageID)) : nullptr);
  }
  return true;
}

// Scrolling --------------------------------------------------------------------------------

ScrollingProperties::ScrollingProperties() : UIElementProperties("ScrollingProperties", gScrollingShared) {}

void ScrollingProperties::initDefaults(LiveObject*) {
  setDefault(kStepDelta, Variant(1.0));
  setDefault(kJumpDelta, Variant(1.0));
}

int32_t ScrollingProperties::put(LiveObject* owner, uint32_t id, const Variant& value, Error* error) {
  if (!elementOf(owner)) {
    return noElement(owner, id, error);
  }
  if (id != kStepDelta && id != kJumpDelta) {
    return owner->setError(kErrNotAvailable, id, error, false);
  }
  return guardDispatch(*owner, id, error, [&] {
    // The number is discarded: the call serves as a check on the value, which is then stored in
    // the form given. applyToWidget converts it to a double when it is needed.
    toNumber(value, false);
    return UIElementProperties::put(owner, id, value, error);
  });
}

void ScrollingProperties::fetchFromWidget(LiveObject* owner, uint32_t id, Variant& out) {
  UIWidget* widget = nativeWidgetOf(owner);
  if (widget && (id == kStepDelta || id == kJumpDelta)) {
    double step = 0;
    double jump = 0;
    widget->getStepSizes(step, jump);
    out.setDouble(id == kStepDelta ? step : jump);
  }
}

bool ScrollingProperties::applyToWidget(LiveObject* owner, uint32_t id, const Variant& value) {
  UIWidget* widget = nativeWidgetOf(owner);
  if (!widget) {
    return false;
  }
  if (id == kStepDelta || id == kJumpDelta) {
    double step = 0;
    double jump = 0;
    // The widget takes both sizes in one call, so the present pair is read and one half replaced.
    // At step 1 and jump 10, writing 2 to "stepdelta" sets 2 and 10; without the read, the jump
    // would be set to 0.
    widget->getStepSizes(step, jump);
    (id == kStepDelta ? step : jump) = value.doGetDouble();
    widget->setStepSizes(step, jump);
  }
  return true;
}

} // namespace Wendlin
