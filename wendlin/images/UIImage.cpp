//===- wendlin/images/UIImage.cpp - Script images --------------------------===//

#include "wendlin/images/UIImage.h"

#include "wendlin/element/Factory.h"
#include "wendlin/geometry/GeometryValues.h"
#include "wendlin/images/ResourceNameService.h"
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

// Holds a script image as a set of states, each of which may be backed by a file, inline PNG or
// JPEG data, a named resource or another live object. construct passes its arguments to setState,
// which picks the backing; the format of a file stays open until getCheckedFormat looks at its
// first bytes. Scripts read state 0 through one UIImageProperties group, which the images share.
// File specs and object references are dropped at the Wendlin exit message or in the destructor,
// whichever comes first. newImage on the Wendlin object gets its images from the Factory.
constexpr uint32_t kFormatMember = MemberID("ifmt");
constexpr uint32_t kNameMember = MemberID("name");
constexpr uint32_t kPathnameMember = MemberID("pnam");
constexpr uint32_t kSizeMember = MemberID("size");
constexpr uint32_t kNewImage = 4096;
constexpr int32_t kErrNoFile = 48;

const NbCore::LivePropertyInfo kImageRows[] = {{"format", kFormatMember, kMemberReadOnly, nullptr},
                                               {"name", kNameMember, kMemberReadOnly, nullptr},
                                               {"pathname", kPathnameMember, kMemberReadOnly, nullptr},
                                               {"size", kSizeMember, kMemberReadOnly, nullptr},
                                               {nullptr, 0, 0, nullptr}};
SharedPropertyManager gImageManager{kImageRows};

const NbCore::LivePropertyInfo kWendlinRows[] = {{"newImage", kNewImage, 0x5, nullptr}, {nullptr, 0, 0, nullptr}};
SharedPropertyManager gWendlinImageManager{kWendlinRows};

/// The members of every image, answered for state 0.
class UIImageProperties : public NbCore::LiveComponent {
public:
  UIImageProperties() : LiveComponent(String("UIImageProperties")) { fProperties = gImageManager.acquire(); }
  using NbCore::LiveComponent::get;
  int32_t get(LiveObject* owner, uint32_t id, Variant& result, Error* error) override {
    result.doErase();
    auto* image = owner ? static_cast<UIImage*>(owner->getAs(kImageID)) : nullptr;
    if (!image) {
      return kErrNoObject;
    }
    switch (id) {
    case kFormatMember: result.setString(image->getFormatName(0)); return 0;
    case kNameMember: result.setString(image->getName(0)); return 0;
    case kPathnameMember: result.setString(image->getPathname(0)); return 0;
    case kSizeMember: {
      // Zero stands if getSize writes nothing. Dimension holds whole numbers and rounds by adding
      // 0.5 and truncating, so a width of 12.5 reads as 13 in script.
      double width = 0;
      double height = 0;
      image->getSize(0, width, height);
      auto* size = new Dimension(width, height);
      result.setLiveObject(size);
      size->release();
      return 0;
    }
    default: return owner->setError(kErrNotAvailable, id, error, false);
    }
  }

protected:
  ~UIImageProperties() override {
    // The pointer is cleared before relinquish, so the group no longer refers to the shared rows
    // when its claim on them ends.
    fProperties = nullptr;
    gImageManager.relinquish();
  }
};

int32_t gImages = 0;
// Created by the first image and released by the last; gImages decides both, so each constructor
// run needs its matching destructor run.
UIImageProperties* gImageGroup = nullptr;

bool HasPrefix(const String& text, std::initializer_list<char16_t> prefix) {
  if (text.length() < prefix.size()) {
    return false;
  }
  std::size_t i = 0;
  for (char16_t c : prefix) {
    if (text[i++] != c) {
      return false;
    }
  }
  return true;
}

} // namespace

UIImage::UIImage() : LiveObject(String("WendlinImage"), true) {
  if (gImages++ == 0) {
    gImageGroup = new UIImageProperties;
  }
  addComponent(gImageGroup);
}

UIImage::~UIImage() {
  releaseResources();
  removeComponent(gImageGroup);
  if (--gImages == 0) {
    gImageGroup->release();
    gImageGroup = nullptr;
  }
}

int32_t UIImage::liveCount() {
  return gImages;
}

// Argument i becomes state i, and arguments past kStates are ignored. An undefined first argument
// throws, but an empty array skips the loop and leaves the states as they were. Listening starts
// last, so a throwing setState leaves no registration behind.
void UIImage::construct(const Array& arguments) {
  for (uint32_t i = 0; i < arguments.length() && i < kStates; ++i) {
    setState(static_cast<int32_t>(i), arguments[i]);
  }
  if (WendlinObject* wendlin = WendlinObject::current()) {
    listenTo(wendlin);
  }
}

// Text is tried as image data first, then as a resource name, then as a path, so a resource hides
// a file of the same name. index must lie in 0 to kStates - 1; construct's loop keeps to that.
void UIImage::setState(int32_t index, const Variant& value) {
  State& s = fStates[index];
  switch (value.getType()) {
  case Variant::kUndefined:
    if (index == 0) {
      throw RuntimeError(kErrBadValue, value);
    }
    return;
  case Variant::kString: {
    const String& text = value.getString();
    if (isPNGData(text) || isJPEGData(text)) {
      s.kind = kImageData;
      s.format = isPNGData(text) ? kFormatPNG : kFormatJPEG;
      s.data = text;
      return;
    }
    Factory* factory = Factory::get();
    ResourceNameService* names = factory ? factory->getResourceNameService() : nullptr;
    uint32_t domain = 0;
    int32_t value1 = 0;
    int32_t value2 = 0;
    if (names && names->findImageResource(text, domain, value1, value2)) {
      s.kind = kImageResource;
      s.format = kFormatResource;
      s.name = text;
      return;
    }
    auto spec = std::make_unique<NbCore::FileSpec>(text, false);
    // The existence test runs before the state is touched, so a missing file throws error 48 with
    // the state unchanged. The format is left alone for getCheckedFormat to find later.
    if (!(spec->getAttributes() & NbCore::FileSpec::kExists)) {
      throw RuntimeError(kErrNoFile, value);
    }
    s.kind = kImageFile;
    s.fileSpec = std::move(spec);
    s.name = text;
    return;
  }
  case Variant::kFile:
    s.kind = kImageFile;
    s.fileSpec = std::make_unique<NbCore::FileSpec>(value.getFilePath(), false);
    s.name = s.fileSpec->getName();
    return;
  case Variant::kScriptObject: return; // a script object that is no file
  case Variant::kLiveObject:
    s.kind = kImageObject;
    s.format = kFormatResource;
    s.object = value.getLiveObject();
    // This reference is the state's own; releaseResources gives it back.
    s.object->addRef();
    return;
  default: throw RuntimeError(kErrBadValue, value);
  }
}

const UIImage::State* UIImage::state(int32_t index) const {
  return index >= 0 && index < kStates ? &fStates[index] : nullptr;
}

void* UIImage::getAs(uint32_t id) {
  return id == kImageID ? this : LiveObject::getAs(id);
}

const void* UIImage::getAs(uint32_t id) const {
  return id == kImageID ? this : LiveObject::getAs(id);
}

bool UIImage::operator==(const LiveObject& other) const {
  const auto* image = static_cast<const UIImage*>(other.getAs(kImageID));
  // getAs answers for classes derived from UIImage too, so the class names must also agree.
  if (!image || getClassName() != other.getClassName()) {
    return false;
  }
  for (int32_t i = 0; i < kStates; ++i) {
    const State& a = fStates[i];
    const State& b = image->fStates[i];
    if (a.kind != b.kind || a.format != b.format || a.fileSpec.get() != b.fileSpec.get() || a.name != b.name) {
      return false;
    }
  }
  return true;
}

int32_t UIImage::toString(String& out) {
  if (!fStates[0].name.empty()) {
    out = fStates[0].name;
    return 0;
  }
  return LiveObject::toString(out);
}

bool UIImage::notify(const NbCore::Message& message) {
  // The destructor runs the same release later; it finds the pointers already null and so does not
  // release an object twice.
  if (message.id == kMsgWendlinExit) {
    releaseResources();
    return true;
  }
  return LiveObject::notify(message);
}

int32_t UIImage::getKind(int32_t index) const {
  const State* s = state(index);
  return s ? s->kind : kImageNone;
}

int32_t UIImage::getFormat(int32_t index) const {
  const State* s = state(index);
  return s ? s->format : kFormatUnknown;
}

void UIImage::setFormat(int32_t index, int32_t format) {
  if (index >= 0 && index < kStates) {
    fStates[index].format = format;
  }
}

const NbCore::FileSpec* UIImage::getFileSpec(int32_t index) const {
  const State* s = state(index);
  return s ? s->fileSpec.get() : nullptr;
}

const String& UIImage::getName(int32_t index) const {
  static const String kEmpty;
  const State* s = state(index);
  return s ? s->name : kEmpty;
}

String UIImage::getPathname(int32_t index) const {
  const NbCore::FileSpec* spec = getFileSpec(index);
  return spec ? spec->getPath() : String();
}

LiveObject* UIImage::getObject(int32_t index) const {
  const State* s = state(index);
  return s ? s->object : nullptr;
}

const char* UIImage::formatName(int32_t format) {
  static const char* const kNames[] = {"resource", "PNG", "JPEG", "GIF", "PICT", "BMP"};
  // Formats count from 1 and the table from 0: format 3 gives kNames[2], JPEG, while 0 or 7 gives
  // the empty text.
  return format >= 1 && format <= 6 ? kNames[format - 1] : "";
}

String UIImage::getFormatName(int32_t index) const {
  return String(formatName(getFormat(index)));
}

std::vector<uint8_t> UIImage::readImageData(int32_t index) const {
  std::vector<uint8_t> bytes;
  const State* s = state(index);
  String text;
  // The file spec is tested as well as the kind, because releaseResources drops the spec but
  // leaves the kind at kImageFile.
  if (s && s->kind == kImageFile && s->fileSpec) {
    NbCore::File file(*s->fileSpec);
    if (file.open("rb", 0, 0) != 0 || file.length() < 1 || file.readBinary(-1, text) != 0) {
      return bytes;
    }
  } else if (s && s->kind == kImageData) {
    text = s->data;
  }
  bytes.reserve(text.length());
  for (char16_t c : text.units()) {
    bytes.push_back(static_cast<uint8_t>(c));
  }
  return bytes;
}

// A stored format returns at once without file access. Otherwise the detected one is stored, so a
// success costs one detection; a failure stores 0, which counts as not yet known, so the next call
// tries again.
int32_t UIImage::getCheckedFormat(int32_t index) {
  if (const int32_t stored = getFormat(index)) {
    return stored;
  }
  const int32_t detected = detectFormat(index);
  setFormat(index, detected);
  if (detected == 0) {
    throw RuntimeError(kErrInvalidImageData);
  }
  return detected;
}

int32_t UIImage::detectFormat(int32_t index) const {
  const NbCore::FileSpec* spec = getFileSpec(index);
  if (!spec) {
    return 0;
  }
  NbCore::File file(*spec);
  if (file.open("r", 0, 0) != 0) {
    return 0;
  }
  String head;
  if (file.seek(0, 0) == 0 && file.readBinary(8, head) == 0 && isPNGData(head)) {
    return kFormatPNG;
  }
  // The seek is needed because the PNG test has moved the read position; four units are just what
  // isJPEGData looks at.
  if (file.seek(0, 0) == 0 && file.readBinary(4, head) == 0 && isJPEGData(head)) {
    return kFormatJPEG;
  }
  return 0;
}

bool UIImage::isPNGData(const String& text) const {
  return HasPrefix(text, {137, 80, 78, 71, 13, 10, 26, 10});
}

bool UIImage::isJPEGData(const String& text) const {
  // The length test guards text[3], since the prefix alone proves only three units. A fourth unit
  // of 224 passes, 240 does not.
  return HasPrefix(text, {255, 216, 255}) && text.length() >= 4 && text[3] >= 224 && text[3] <= 239;
}

void UIImage::releaseResources() {
  for (State& s : fStates) {
    s.fileSpec.reset();
    if (s.object) {
      s.object->release();
      s.object = nullptr;
    }
  }
  if (WendlinObject* wendlin = WendlinObject::current()) {
    stopListening(wendlin);
  }
}

// The Wendlin object's image group ----------------------------------------------------------

WendlinImageProperties::WendlinImageProperties() : LiveComponent(String("WendlinImageProperties")) {
  fProperties = gWendlinImageManager.acquire();
}

WendlinImageProperties::~WendlinImageProperties() {
  fProperties = nullptr;
  gWendlinImageManager.relinquish();
}

int32_t WendlinImageProperties::call(LiveObject* owner, uint32_t id, const Array& arguments, Variant& result,
                                     Error* error) {
  result.doErase();
  // Without an owner the group itself serves as receiver, so setError and guardDispatch have an
  // object to work on.
  LiveObject& self = owner ? *owner : *this;
  if (id != kNewImage) {
    return self.setError(kErrUnknownMethod, id, error, false);
  }
  return guardDispatch(self, id, error, [&]() -> int32_t {
    // Too many arguments raise the same error as a missing first one, where construct would ignore
    // the surplus.
    if (arguments[0].isUndefined() || arguments.length() > UIImage::kStates) {
      throw RuntimeError(kErrMissingArgument);
    }
    Factory* factory = Factory::get();
    LiveObject* image = factory ? factory->newImage(arguments) : nullptr;
    if (!image) {
      throw RuntimeError(kErrNoObject);
    }
    result.setLiveObject(image);
    image->release();
    return 0;
  });
}

} // namespace Wendlin
