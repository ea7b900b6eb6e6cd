//===- wendlin/player/VimblePlayerElement.cpp - The animation player element ===//
#include "wendlin/player/VimblePlayerElement.h"

#include <filesystem>
#include <system_error>

#include "scriptruntime/nbcore/FileSpec.h"
#include "wendlin/carbon/OSWendlinFactory.h"
#include "wendlin/layout/TitleLayout.h"
#include "wendlin/player/ExternalInterfaceMessage.h"
#include "wendlin/properties/ComponentProperties.h"
#include "wendlin/properties/ControlProperties.h"
#include "wendlin/properties/GeometryProperties.h"
#include "wendlin/properties/TextProperties.h"
#include "wendlin/properties/UIElementProperties.h"
#include "wendlin/support/RuntimeError.h"

#include <climits>
#include <memory>

namespace Wendlin {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveComponent;
using NbCore::LiveObject;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;

namespace {

constexpr uint32_t kInvokePlayerFunction = MemberID("ivpf");
constexpr uint32_t kLoadMovie = MemberID("ldmv");
constexpr uint32_t kPlayMovie = MemberID("play");
constexpr uint32_t kStopMovie = MemberID("spmv");
constexpr uint32_t kPlayerMethod = 0x00FF0005;
/// A file that does not exist (argument: its path).
constexpr int32_t kErrNoSuchFile = 48;

// Maps script names to the ids that VimblePlayerProperties::call() switches on; the row without a
// name ends the table.
const NbCore::LivePropertyInfo kPlayerRows[] = {
    {"invokePlayerFunction", kInvokePlayerFunction, kPlayerMethod, nullptr},
    {"loadMovie", kLoadMovie, kPlayerMethod, nullptr},
    {"playMovie", kPlayMovie, kPlayerMethod, nullptr},
    {"stopMovie", kStopMovie, kPlayerMethod, nullptr},
    {nullptr, 0, 0, nullptr},
};
SharedPropertyManager gPlayerShared{kPlayerRows};

/// The four script methods of the player element.
class VimblePlayerProperties : public UIElementProperties {
public:
  VimblePlayerProperties() : UIElementProperties("VimblePlayerProperties", gPlayerShared) {}
  using UIElementProperties::call;
  // One instance serves all player elements, so nothing about an element is kept here: the player
  // is found afresh from owner on each call, by way of element, widget and interface. Errors are
  // thrown as RuntimeErrors inside guardDispatch; an id without a case is returned as a code.
  int32_t call(LiveObject* owner, uint32_t id, const Array& arguments, Variant& result, Error* error) override {
    result.doErase();
    return guardDispatch(*owner, id, error, [&]() -> int32_t {
      auto* element = static_cast<ElementBase*>(owner->getAs(kElementID));
      UIWidget* widget = element ? element->getLiveWidget() : nullptr;
      auto* player =
          widget ? static_cast<UIWidgetVimblePlayerInterface*>(widget->getInterface(kPlayerInterface)) : nullptr;
      if (!player) {
        throw RuntimeError(kErrNoObject);
      }
      switch (id) {
      case kInvokePlayerFunction: {
        if (arguments.length() == 0 || arguments[0].isUndefined()) {
          throw RuntimeError(kErrMissingArgument);
        }
        Array callArguments;
        // The first argument names the function, the rest are passed on: ("add", 2, 3) calls "add"
        // with 2 and 3.
        for (uint32_t i = 1; i < arguments.length(); ++i) {
          callArguments.append(arguments[i]);
        }
        // The deleter calls destroy(), so both messages are given up also when toXml(), the player
        // or the reading of its reply throws.
        std::unique_ptr<ExternalInterfaceMessage, void (*)(ExternalInterfaceMessage*)> call(
            ExternalInterfaceMessage::fromCall(arguments[0].toString(), callArguments),
            [](ExternalInterfaceMessage* m) { m->destroy(); });
        const String reply = player->invokePlayerFunction(call->toXml());
        std::unique_ptr<ExternalInterfaceMessage, void (*)(ExternalInterfaceMessage*)> answer(
            ExternalInterfaceMessage::fromXml(reply, false), [](ExternalInterfaceMessage* m) { m->destroy(); });
        // The reply is read here, so one that is not well-formed fails the call; an empty reply
        // gives undefined.
        result = answer->getValue();
        return 0;
      }
      case kLoadMovie:
        if (arguments.length() == 0 || arguments[0].isUndefined()) {
          throw RuntimeError(kErrMissingArgument);
        }
        player->loadMovie(VimblePlayerElement::moviePathFor(arguments[0]));
        return 0;
      case kPlayMovie:
      case kStopMovie:
        // The player offers no play or stop: nothing to ask.
        return 0;
      default: return kErrUnknownMethod;
      }
    });
  }

protected:
  ~VimblePlayerProperties() override = default;
};

enum class PlayerGroup : uint8_t { Component, Geometry, Display, Control, Player, Title };

// The property groups are shared by all player elements, the prototype included, which counts in
// live like the others. The first element makes them, the last one to go releases them. A plain
// counter will do on the main thread alone.
struct Shared {
  int32_t live = 0;
  LiveComponent* groups[6] = {};
};
Shared& Groups() {
  static Shared shared;
  return shared;
}

/// An existing file's (or folder's) resolved path; 48 when there is none.
String ExistingPath(const String& path) {
  const NbCore::FileSpec spec(path, false);
  if (!(spec.getAttributes() & NbCore::FileSpec::kExists)) {
    throw RuntimeError(kErrNoSuchFile, Variant(path));
  }
  std::error_code ec;
  // Resolves links and ".." parts. The error_code form reports a file system error instead of
  // throwing; the path as FileSpec gives it is used then.
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(spec.getPath().encode(), ec);
  return ec ? spec.getPath() : String(resolved.string().c_str());
}

} // namespace

VimblePlayerElement::VimblePlayerElement(WidgetCreator creator)
    : ElementBase(String("VimblePlayer"), String("vimbleplayer"), String(), 0x01008404, nullptr, "", creator) {
  attachGroups();
  registerElementClass(getClassName(), this);
  defineType(String("vimbleplayer"), getClassName(), nullptr, nullptr);
}

VimblePlayerElement::VimblePlayerElement(ElementBase* parent, const String& typeName, const Array& arguments)
    : ElementBase(String("VimblePlayer"), typeName, String(), 0x01008404, parent, "", nullptr) {
  attachGroups();
  // Just kept for initializeChildren(): loading goes through the widget, so it has to wait until
  // there is one.
  if (arguments.length() > 0) {
    fMovie = arguments[0];
  }
  if (putElementArgument(1, arguments)) {
    initializeProperties();
  }
}

VimblePlayerElement::~VimblePlayerElement() {
  logMessage(String("Begin destruction"));
  Shared& shared = Groups();
  // Each group leaves this element before the counter is looked at, as the release below may free
  // it.
  for (LiveComponent* group : shared.groups) {
    removeComponent(group);
  }
  if (--shared.live == 0) {
    // By reference, so that the slots themselves become null and do not point at released groups.
    for (LiveComponent*& group : shared.groups) {
      group->release();
      group = nullptr;
    }
  }
}

void VimblePlayerElement::attachGroups() {
  Shared& shared = Groups();
  if (shared.live++ == 0) {
    shared.groups[0] = new ComponentProperties;
    shared.groups[1] = new GeometryProperties;
    shared.groups[2] = new DisplayProperties;
    shared.groups[3] = new ControlProperties;
    shared.groups[4] = new VimblePlayerProperties;
    auto* title = new TitleProperties;
    shared.groups[5] = title;
    // Slots 0 to 4 get their defaults through the common base, so their types must derive from
    // UIElementProperties; the title group in slot 5 gets a layout instead.
    for (int i = 0; i < 5; ++i) {
      static_cast<UIElementProperties*>(shared.groups[i])->initDefaults(this);
    }
    auto* layout = new TitleLayout(7, 6, 0, 0, NbCore::Rect{0, 0, 0, 0}, INT32_MIN, 0);
    title->setupTitleLayout(this, layout);
    layout->release();
  }
  for (LiveComponent* group : shared.groups) {
    addComponent(group);
  }
}

// The pointer travels as void*, so a caller must cast it to exactly the type that the id stands
// for; other ids are left to the base.
void* VimblePlayerElement::getAs(uint32_t id) {
  return id == kVimblePlayerElementID ? this : ElementBase::getAs(id);
}

const void* VimblePlayerElement::getAs(uint32_t id) const {
  return id == kVimblePlayerElementID ? this : ElementBase::getAs(id);
}

ElementBase* VimblePlayerElement::createElement(ElementBase* parent, const String& typeName, const Array& arguments) {
  return new VimblePlayerElement(parent, typeName, arguments);
}

// A failure of the base ends it before the movie is touched. The load goes through call(), the way
// a script's own loadMovie does, so the path check and the errors are the same.
int32_t VimblePlayerElement::initializeChildren(Error* error) {
  if (const int32_t code = ElementBase::initializeChildren(error)) {
    return code;
  }
  if (fMovie.isUndefined()) {
    return 0;
  }
  Array arguments;
  arguments[0] = fMovie;
  Variant ignored;
  return call(kLoadMovie, arguments, ignored, error);
}

String VimblePlayerElement::moviePathFor(const Variant& a) {
  if (a.getType() == Variant::kFile) {
    return ExistingPath(a.getFilePath());
  }
  const String s = a.toString();
  // split() works on a copy, so s stays whole for the tests and returns below. The scheme is
  // compared in lower case.
  String rest = s;
  const String scheme = rest.split(u':').toLower();
  if (scheme == String("http") || scheme == String("https")) {
    return s;
  }
  String path = s;
  // The length test keeps substr within the text. Seven characters are taken off, so the third
  // slash, the start of an absolute path, stays.
  if (s.length() >= 7 && s.substr(0, 7).toLower() == String("file://")) {
    path = s.substr(7, s.length() - 7);
  }
  return ExistingPath(path);
}

void installPlayerElement(WidgetCreator creator) {
  // No prototype is made here; the factory is handed a function that makes it when called.
  OS_WendlinFactory::setPlayerPrototype(
      [](WidgetCreator made) -> ElementBase* { return new VimblePlayerElement(made); }, creator);
}

} // namespace Wendlin
