// Test doubles of the platform half of the toolkit: a factory with a fixed
// list of font families whose texts measure a fixed width per character,
// images whose files must be PNG or JPEG, a resource-name service with one
// table, and a Wendlin object that records what it writes to standard error.
// A Toolkit starts them all and shuts them down again.
#ifndef WENDLIN_TESTS_TESTTOOLKIT_H
#define WENDLIN_TESTS_TESTTOOLKIT_H

#include <memory>
#include <string>
#include <vector>

#include "wendlin/drawing/DrawingValues.h"
#include "wendlin/element/Factory.h"
#include "wendlin/element/FrameworkInfo.h"
#include "wendlin/fonts/UIFont.h"
#include "wendlin/images/ResourceNameService.h"
#include "wendlin/images/UIImage.h"
#include "wendlin/object/WendlinBase.h"
#include "wendlin/support/RuntimeError.h"

namespace WendlinTest {

/// Every character of every test font is this wide; a line is this high.
constexpr double kCharWidth = 7;
constexpr double kLineHeight = 14;

class FakeFont : public Wendlin::UIFont {
public:
  explicit FakeFont(const NbCore::Array& arguments) {
    construct(arguments);
    setBaseline(11);
  }
  void measureText(Wendlin::UIWidget*, const NbCore::String& text, double& width, double& height, bool) override {
    width = kCharWidth * static_cast<double>(text.length());
    height = kLineHeight;
  }
  /// Knows five families, in any letter case.
  void findNativeFont() override {
    for (const char* family : {"Arial", "Arial-Narrow", "Courier", "Lucida Grande", "Times"}) {
      if (getFamily().toLower() == NbCore::String(family).toLower()) {
        return;
      }
    }
    throw Wendlin::RuntimeError(Wendlin::kErrInvalidFontName, NbCore::Variant(getFamily()));
  }
};

class FakeImage : public Wendlin::UIImage {
public:
  explicit FakeImage(const NbCore::Array& arguments) {
    construct(arguments);
    for (int32_t i = 0; i < kStates; ++i) {
      if (getKind(i) == Wendlin::kImageFile) {
        getCheckedFormat(i);
      }
    }
  }
  void getSize(int32_t state, double& width, double& height) override {
    const bool some = getKind(state) != Wendlin::kImageNone;
    width = some ? 16 : 0;
    height = some ? 12 : 0;
  }
  void* getNativeImage(int32_t) override { return nullptr; }
};

/// The fake platform's theme number for "no theme".
constexpr int32_t kNoTheme = -99;

template <typename Base>
class FakeColor : public Base {
public:
  FakeColor(const NbCore::Array& arguments, const char* kind, bool withLineWidth) {
    this->construct(arguments, kind, withLineWidth);
  }
  void resolveTheme() override {
    if (!(this->fType == Wendlin::kThemeColor && !this->fRecord.hasColor)) {
      this->fRecord.themeId = kNoTheme;
    }
  }
  bool getThemeId(int32_t& out) const override { return Base::getThemeId(out) && out != kNoTheme; }
};
using FakeBrush = FakeColor<Wendlin::UIBrush>;
using FakePen = FakeColor<Wendlin::UIPen>;

class FakeResourceNames : public Wendlin::ResourceNameService {
public:
  static inline const Wendlin::ResourcePair kImages[] = {{"SystemFolderIcon", 1, 0}, {nullptr, 0, 0}};
  static inline const Wendlin::ResourcePair kStrings[] = {{"$$$/Test/Hello=Hello", 1, 0}, {nullptr, 0, 0}};
  static inline const Wendlin::ResourceTable kTable = {0x54455354, nullptr, kImages, kStrings};
  FakeResourceNames() : ResourceNameService(&kTable) {}
  bool loadString(uint32_t, int32_t value1, int32_t, NbCore::String& text) const override {
    text = NbCore::String(value1 == 1 ? "Hallo" : "");
    return value1 == 1;
  }
};

class FakeFactory : public Wendlin::Factory {
public:
  explicit FakeFactory(const Wendlin::FrameworkInfo* info = nullptr) : Factory(&names, info, 0x10000) {}
  FakeResourceNames names;
  int32_t getVersion(bool core) override { return core ? 0x5030D : 0x50129; }
  NbCore::LiveObject* createFont(const NbCore::Array& arguments) override {
    auto* font = new FakeFont(arguments);
    try {
      try {
        font->findNativeFont();
      } catch (const Wendlin::RuntimeError&) {
        if (!font->useSubstitute()) {
          throw;
        }
        font->findNativeFont();
      }
    } catch (...) {
      font->release();
      throw;
    }
    return font;
  }
  NbCore::LiveObject* newImage(const NbCore::Array& arguments) override { return new FakeImage(arguments); }
  NbCore::LiveObject* newBrush(const NbCore::Array& arguments) override {
    return new FakeBrush(arguments, "brush", false);
  }
  NbCore::LiveObject* newPen(const NbCore::Array& arguments) override { return new FakePen(arguments, "pen", true); }
  Wendlin::ElementBase* findHostElement(const NbCore::Variant&, const NbCore::Variant&) override { return nullptr; }
};

class FakeWendlin : public Wendlin::WendlinBase {
public:
  bool started = false;
  std::vector<std::string> standardError;
  int32_t levelBeingWritten = 0;

  int32_t startUp(ModalCallback callback, void* context, NbCore::Error* error) override {
    const int32_t code = WendlinBase::startUp(callback, context, error);
    started = started || code == 0;
    return code;
  }
  int32_t shutDown(NbCore::Error* error) override {
    const int32_t code = WendlinBase::shutDown(error);
    started = false;
    return code;
  }
  bool isStarted() const override { return started; }
  int32_t writeLog(int32_t level, const NbCore::String& text) override {
    levelBeingWritten = level;
    return WendlinBase::writeLog(level, text);
  }

protected:
  void writeToStandardError(const NbCore::String& line) override { standardError.push_back(line.encode()); }
};

/// A started factory and Wendlin object for the lifetime of a test.
struct Toolkit {
  FakeFactory factory;
  FakeWendlin* wendlin = new FakeWendlin;
  explicit Toolkit(bool start = true) {
    if (start) {
      wendlin->startUp(nullptr, nullptr, nullptr);
      wendlin->setResourceNameService(&factory.names);
    }
  }
  ~Toolkit() {
    wendlin->shutDown(nullptr);
    wendlin->release();
  }
  Toolkit(const Toolkit&) = delete;
  Toolkit& operator=(const Toolkit&) = delete;
};

/// Records the element log's lines ("<level> <text>") while it lives; mask
/// selects the levels. Starts a toolkit of its own when none is there.
struct LogRecorder {
  std::vector<std::string> lines;
  std::unique_ptr<Toolkit> own;
  FakeWendlin* wendlin;
  explicit LogRecorder(int32_t levels = 0x7F) {
    if (!Wendlin::WendlinBase::get()) {
      own = std::make_unique<Toolkit>();
    }
    wendlin = static_cast<FakeWendlin*>(Wendlin::WendlinBase::get());
    wendlin->setLogLevel(levels);
    wendlin->setLogCallback(&Record, this);
  }
  ~LogRecorder() {
    wendlin->setLogCallback(nullptr, nullptr);
    wendlin->setLogLevel(0);
  }
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;
  /// The text of a line: without its stamp, indentation and line end.
  static std::string TextOf(const std::string& line) {
    const std::size_t colon = line.find(": ");
    const std::size_t space = colon == std::string::npos ? std::string::npos : line.find(' ', colon + 2);
    std::string text = space == std::string::npos ? line : line.substr(space + 1);
    if (!text.empty() && text.back() == '\n') {
      text.pop_back();
    }
    return text;
  }
  static void Record(const NbCore::String& line, void* context) {
    auto* self = static_cast<LogRecorder*>(context);
    self->lines.push_back(std::to_string(self->wendlin->levelBeingWritten) + " " + TextOf(line.encode()));
  }
};

} // namespace WendlinTest

#endif
