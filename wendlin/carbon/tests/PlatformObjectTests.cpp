// The platform's Wendlin object and factory: start and its failures, the
// versions, the theme objects and element classes it registers, wrapping
// host views, the screens; fonts measured in real fonts; images decoded by
// the program's decoders, derived for their states and found by name.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "formats/jpeg/DexJPEG.h"
#include "platform/cg/PlatCG.h"
#include "platform/ctl/PlatCtl.h"
#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatWin.h"
#include "platform/win/PlatWinTesting.h"
#include "resources/BuiltinResources.h"
#include "wendlin/carbon/CarbonSupport.h"
#include "wendlin/carbon/ImageDecoding.h"
#include "wendlin/carbon/MacOSResourceNameService.h"
#include "wendlin/carbon/MacOSResourceNameServiceTesting.h"
#include "wendlin/carbon/MacOSUIFont.h"
#include "wendlin/carbon/MacOSUIImage.h"
#include "wendlin/carbon/OSFrameworkInfo.h"
#include "wendlin/carbon/OSUIBrush.h"
#include "wendlin/carbon/OSWendlin.h"
#include "wendlin/carbon/OSWendlinFactory.h"
#include "wendlin/carbon/WidgetCreators.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/element/WindowElementBase.h"
#include "wendlin/support/RuntimeError.h"
#include "ChildPeakMemory.h"

namespace {

using NbCore::Array;
using NbCore::String;
using NbCore::Variant;
using Wendlin::OSWendlin;

// Does nothing and returns 0, leaving result and error untouched. Start only needs the callback to
// be set: without one it returns 2.
int32_t InvokeNothing(void*, const Variant&, const char*, const Array&, Variant&, NbCore::Error*) {
  return 0;
}

/// A started platform Wendlin object for the lifetime of a test.
struct Started {
  // The Wendlin object is given the address of this struct, so it is a member that lasts until the
  // destructor has released the object.
  Wendlin::HostCallbacks callbacks;
  OSWendlin* wendlin = nullptr;
  int32_t code = -1;
  NbCore::Error error;
  // The result of start is only stored, because gtest's fatal assertions cannot be used in a
  // constructor. Tests check code themselves, and one of them passes false to see start fail.
  explicit Started(bool withScriptMethods = true) {
    plat::InitEventLoop(0, nullptr, true);
    if (withScriptMethods) {
      callbacks.invokeScriptMethod = &InvokeNothing;
    }
    wendlin = new OSWendlin(nullptr, &callbacks);
    code = wendlin->start(&error);
  }
  // Terminate runs only while the object is initialized: after a failed start it would answer 501,
  // and a test may already have called it. The release then gives back the reference that came
  // with new.
  ~Started() {
    if (wendlin->isInitialized()) {
      wendlin->terminate(nullptr);
    }
    wendlin->release();
  }
  // Dereferences the factory pointer unchecked, so call it only on an object whose start
  // succeeded.
  Wendlin::OS_WendlinFactory& factory() { return *wendlin->factory(); }
};

/// One character per byte, as scripts carry image data.
String Bytes(const unsigned char* data, unsigned long size) {
  // Each byte widens from unsigned char to one 16-bit unit, so 0x89 becomes 0x0089. Going through
  // a signed char would extend the sign and give 0xFF89, and decoding as UTF-8 would merge or
  // reject bytes.
  std::u16string units;
  for (unsigned long i = 0; i < size; ++i) {
    units += char16_t(data[i]);
  }
  return String(units);
}

// Linear search through the resources of one type. Null means that no resource has the id, so
// callers check before they read bytes and size.
const Tarvo::CBuiltinResource* BuiltIn(uint32_t type, int16_t id) {
  for (unsigned long i = 0; i < Tarvo::BuiltinResourceCount(type); ++i) {
    const Tarvo::CBuiltinResource* r = Tarvo::BuiltinResourceByIndex(type, i);
    if (r->id == id) {
      return r;
    }
  }
  return nullptr;
}

// The resource type of the built-in pictures used here: the four characters PNGf as one number,
// the first in the highest byte.
constexpr uint32_t kPNGf = 0x504E4766;

/// A 32 x 32 mid-grey JPEG by the program's encoder, with a JFIF segment
/// and its baseline frame header then set to width x height.
std::vector<uint8_t> GreyJpegFramed(uint16_t width, uint16_t height) {
  // 32 * 32 * 3 = 3072 bytes, all 128. Equal red, green and blue make the grey, and the even
  // picture keeps the encoded file small, which the memory test asserts.
  const std::vector<uint8_t> pixels(32 * 32 * 3, 128);
  std::vector<uint8_t> out;
  // The library is set up with its default managers before the encoder is created below.
  DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager);
  // The encoder hands its output over in pieces. The callback gets &out back as user, appends each
  // piece, reports it as wholly written and returns 1. The vector must therefore outlive the
  // encoder.
  DexJPEGWriter writer{&out,
                       [](void* user, uint8_t* buffer, uint32_t size, uint32_t* written) -> uint8_t {
                         auto* o = static_cast<std::vector<uint8_t>*>(user);
                         o->insert(o->end(), buffer, buffer + size);
                         if (written != nullptr) {
                           *written = size;
                         }
                         return 1;
                       },
                       nullptr};
  DexJPEGEncodeOptions options;
  DexJPEGEncodeOptionsInitDefault(&options);
  DexJPEGEncoder* encoder = nullptr;
  if (DexJPEGEncoderCreate(writer, options, &encoder) != 0) {
    return {};
  }
  // One interleaved buffer serves as three channels: the pointers start at bytes 0, 1 and 2, each
  // steps 3 bytes to the next pixel and 96 to the next row. The const_cast is there because the
  // channel pointers are not const.
  DexJPEGImageContent content{};
  for (int i = 0; i < 3; ++i) {
    content.channels[i] = const_cast<uint8_t*>(pixels.data()) + i;
  }
  content.pixelStride = 3;
  content.rowStride = 32 * 3;
  content.channelCount = 3;
  const bool ok = DexJPEGEncoderWriteContent(encoder, DexJPEGHeader{32, 32, 3, DexJPEGColorSpaceRGB}, content) == 0;
  // Released before the outcome is used, so a failed write gives the encoder back too.
  DexJPEGEncoderRelease(encoder);
  // Script images are taken as JPEG after an APPn segment: a JFIF one.
  const uint8_t jfif[] = {0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
  // Offset 2 is just behind the two-byte start marker that opens a JPEG. The segment's length
  // field says 16: its own two bytes and the 14 after them, but not the marker, so 18 bytes go in.
  if (ok && out.size() > 2) {
    out.insert(out.begin() + 2, std::begin(jfif), std::end(jfif));
  }
  // Looks for the first baseline frame marker, FF C0. Behind it come two length bytes and one of
  // precision, then height at +5 and width at +7, both high byte first. For 16384 x 2048 the bytes
  // written are 08 00 and then 40 00. The bound keeps i + 8 inside the vector, and a failed
  // encoding skips the loop and ends in the empty result.
  for (std::size_t i = 0; ok && i + 9 < out.size(); ++i) {
    if (out[i] == 0xFF && out[i + 1] == 0xC0) {
      out[i + 5] = uint8_t(height >> 8);
      out[i + 6] = uint8_t(height);
      out[i + 7] = uint8_t(width >> 8);
      out[i + 8] = uint8_t(width);
      return out;
    }
  }
  return {};
}

} // namespace

TEST(PlatformWendlin, StartsWithTheScriptMethodCallbackOnly) {
  {
    // Has its own scope, so the failed object is gone before the next one starts. The registry is
    // reached through a static call, and its checks would otherwise concern two objects at once.
    Started without(false);
    EXPECT_EQ(without.code, 2);
    EXPECT_EQ(without.error.getCode(), 2);
    EXPECT_FALSE(without.wendlin->isInitialized());
    EXPECT_EQ(Wendlin::ViewWidgetRegistry::get(), nullptr) << "a failed start leaves nothing behind";
    // The fixture's destructor skips terminate for this object, so the answer for one that never
    // started is asked for here.
    EXPECT_EQ(without.wendlin->terminate(nullptr), 501);
  }
  Started started;
  ASSERT_EQ(started.code, 0);
  EXPECT_TRUE(started.wendlin->isInitialized());
  EXPECT_NE(Wendlin::ViewWidgetRegistry::get(), nullptr);
  // The repeated start needs no second terminate: the fixture still ends the object once.
  EXPECT_EQ(started.wendlin->start(nullptr), 0) << "a second start goes on";
}

TEST(PlatformWendlin, AnswersItsVersionsAndTheErrorsOfItsFactory) {
  {
    // The inner block limits the object's life: the texts of 518 and 519 exist while its factory
    // does, and the loop after the block finds them empty again.
    Started started;
    EXPECT_EQ(OSWendlin::versionText(uint32_t(started.wendlin->getVersion(false))).encode(), "5.1.41");
    EXPECT_EQ(OSWendlin::versionText(uint32_t(started.wendlin->getVersion(true))).encode(), "5.3.13");
    EXPECT_EQ(NbCore::Error::textOfCode(518).encode(), "Drawing function recursion error");
    EXPECT_EQ(NbCore::Error::textOfCode(519).encode(), "A VimblePlayer with advanced features is already active");
  }
  for (int32_t code : {517, 518, 519}) {
    EXPECT_EQ(NbCore::Error::textOfCode(code).encode(), "") << code << " outlives the factory";
  }
}

TEST(PlatformWendlin, RegistersTheThemeObjectsAndAnElementClassPerWidget) {
  Started started;
  ASSERT_EQ(started.code, 0);
  // Kind and name together select a value: "selection" is -3 as a brush and 35 as a pen.
  const struct {
    const char* kind;
    const char* name;
    double value;
  } numbers[] = {{"brush", "Window.dialog.background", 49}, {"brush", "selection", -3},
                 {"pen", "foreground", 34},                  {"pen", "disabledForeground", 36},
                 {"pen", "selection", 35},                   {"brush", "3Dshadow", 45}};
  for (const auto& n : numbers) {
    Variant v;
    // Fatal, because after a failed lookup v holds no answer worth comparing.
    ASSERT_TRUE(started.wendlin->findNamedResource(String(n.kind), String(n.name), v)) << n.name;
    EXPECT_EQ(v.doGetDouble(), n.value) << n.name;
  }
  Variant grey;
  // Only the presence of this entry is asserted. Its effect shows in the brush made from the same
  // name below, whose record must carry a colour with red at 0.5.
  ASSERT_TRUE(started.wendlin->findNamedResource(String("brush"), String("appDialogBackground"), grey));
  // A theme brush of that name draws with its colour.
  Array arguments;
  // Argument 0 asks for the theme kind, the 1 that getType answers further down, and argument 1
  // names the theme entry.
  arguments[0] = Variant(1.0);
  arguments[1] = Variant(String("appDialogBackground"));
  // The factory returns a more general type, hence the cast to reach record() and getThemeId().
  // The caller owns the new brush and releases it.
  auto* brush = static_cast<Wendlin::OS_UIBrush*>(started.factory().newBrush(arguments));
  EXPECT_TRUE(brush->record().hasColor);
  EXPECT_FLOAT_EQ(brush->record().red, 0.5f);
  int32_t theme = 0;
  // A brush that took a colour from its name no longer reports a theme, so getThemeId answers
  // false and theme is not read.
  EXPECT_FALSE(brush->getThemeId(theme));
  brush->release();
  // Only the name is replaced. Argument 0 keeps its 1.0, so this is a theme brush as well.
  arguments[1] = Variant(String("selection"));
  brush = static_cast<Wendlin::OS_UIBrush*>(started.factory().newBrush(arguments));
  ASSERT_TRUE(brush->getThemeId(theme));
  EXPECT_EQ(theme, -3) << "a theme brush without a colour keeps its theme";
  brush->release();
  // From a platform theme number (and a line width): theme kind, no colour.
  brush = static_cast<Wendlin::OS_UIBrush*>(started.factory().newBrush(49));
  EXPECT_EQ(brush->getType(), 1);
  EXPECT_FALSE(brush->record().hasColor);
  ASSERT_TRUE(brush->getThemeId(theme));
  EXPECT_EQ(theme, 49);
  brush->release();
  auto* pen = static_cast<Wendlin::OS_UIPen*>(started.factory().newPen(34, 2.5));
  EXPECT_EQ(pen->getType(), 1);
  EXPECT_DOUBLE_EQ(pen->getLineWidth(), 2.5);
  ASSERT_TRUE(pen->getThemeId(theme));
  EXPECT_EQ(theme, 34);
  pen->release();

  // Start registers the factories under these names in a lookup that is static to LiveObject, so
  // they are found without going through the Wendlin object.
  for (const char* name : {"Window", "Button", "Checkbox", "Custom", "DropDownList", "EditText", "Group", "IconButton",
                           "Image", "ListBox", "ListItem", "Panel", "Progressbar", "RadioButton", "Scrollbar",
                           "Slider", "StaticText", "TreeView"}) {
    EXPECT_NE(NbCore::LiveObject::getFactory(String(name)), nullptr) << name;
  }
}

TEST(PlatformWendlin, WrapsOnlyGroupsAndPanelsUnderElements) {
  Started started;
  ASSERT_EQ(started.code, 0);
  NbCore::Error error;
  // "frame" is neither of the two kinds that can be wrapped, so the result is null with code 19.
  EXPECT_EQ(started.wendlin->wrapView(nullptr, String("frame"), nullptr, String("x"), &error), nullptr);
  EXPECT_EQ(error.getCode(), 19);
  // A live object that is not an element. With the valid kind "group", the parent is what gets
  // refused this time, and the test still owns the object and releases it.
  auto* notAnElement = new NbCore::LiveObject(String("Thing"), true);
  // A fresh error object, so that the 19 left by the first call cannot satisfy the second check.
  NbCore::Error second;
  EXPECT_EQ(started.wendlin->wrapView(notAnElement, String("group"), nullptr, String("x"), &second), nullptr);
  EXPECT_EQ(second.getCode(), 19);
  notAnElement->release();
}

namespace {

/// Wraps any native view or window in a widget that only answers it.
class WrappingWidget : public Wendlin::UIWidget {
public:
  // Keeps the native pointer as it is and does not own it: the test disposes of the window and its
  // controls itself.
  WrappingWidget(Wendlin::ElementBase* element, void* native) : UIWidget(element), fNative(native) {}
  void* getNativeView() override { return fNative; }
  bool hasNativeControl() override { return true; }

private:
  void* fNative;
};
Wendlin::UIWidget* Wrap(Wendlin::ElementBase* element, void* native) { return new WrappingWidget(element, native); }
// One function fills both creator slots of each row, so windows, groups and panels alike become
// WrappingWidgets. The row of nulls ends the table. It has static storage because it is installed
// by address.
const Wendlin::WidgetKind kWrappingKinds[] = {
    {"Window", &Wrap, &Wrap}, {"Group", &Wrap, &Wrap}, {"Panel", &Wrap, &Wrap}, {nullptr, nullptr, nullptr}};

} // namespace

TEST(PlatformWendlin, TheWindowMadeForAWrappedViewGoesWhenItTerminates) {
  // The event loop is set up before windows are asked about. The Started further down repeats the
  // call.
  plat::InitEventLoop(0, nullptr, true);
  if (!plat::HaveWindows()) {
    // Skips before anything is installed or created, so there is nothing to undo on this path.
    GTEST_SKIP() << "no windows here";
  }
  Wendlin::installWidgetKinds(kWrappingKinds);
  plat::Rect content;
  content.top = 100, content.left = 100, content.bottom = 200, content.right = 300;
  plat::WindowRef window = nullptr;
  ASSERT_EQ(plat::CreateNewWindow(6, 0, content, &window), 0);
  plat::CtlRect bounds;
  bounds.top = 0, bounds.left = 0, bounds.bottom = 20, bounds.right = 50;
  plat::ControlRef view = plat::NewControl(window, bounds, "", true, 0, 0, 1, plat::kControlUserPaneProc, 0);
  // A baseline instead of an assumed zero, so windows that other tests may have left cannot
  // disturb the comparison at the end.
  const int32_t windowsBefore = Wendlin::WindowElementBase::windowCount();
  {
    Started started;
    ASSERT_EQ(started.code, 0);
    // There is no parent element, so the group needs a window element made for the native window
    // its view sits in. That is the one getWindowElement finds below.
    Wendlin::ElementBase* group = started.wendlin->wrapView(nullptr, String("group"), view, String("Bar"));
    ASSERT_NE(group, nullptr);
    // This extra reference keeps the group's memory valid past terminate, so isAlive and
    // parentElement can still be asked. It is given back at the end of the block.
    group->addRef(); // as a host holds it
    Wendlin::ElementBase* made = group->getWindowElement(false);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->widget()->getNativeView(), static_cast<void*>(window));
    EXPECT_TRUE(group->isAlive());
    // Called by hand to look at the group afterwards. The fixture's destructor then finds the
    // object uninitialized and only releases it.
    started.wendlin->terminate(nullptr);
    EXPECT_FALSE(group->isAlive()) << "the window went, and the group under it";
    EXPECT_EQ(group->parentElement(), nullptr);
    group->release();
  }
  EXPECT_EQ(Wendlin::WindowElementBase::windowCount(), windowsBefore) << "no window of the object lives on";
  // Ends the use of the test's table, so widgets of later tests are not made by Wrap.
  Wendlin::installWidgetKinds(nullptr);
  // The controls go before the window that holds them. The view is one of them and needs no
  // disposal of its own.
  plat::DisposeWindowControls(window);
  plat::DisposeWindow(window);
}

TEST(PlatformWendlin, SideBySideScreensMakeOneScreenAndTheFirstIsTheMain) {
  plat::MonitorInfo left, right;
  // These rectangles are written top, left, bottom, right: the first screen is 1024 x 768 at the
  // origin, the second 1600 x 900 and directly to its right.
  left.bounds = {0, 0, 768, 1024};
  right.bounds = {0, 1024, 900, 2624};
  plat::SetMonitorsForTesting(std::vector<plat::MonitorInfo>{left, right});
  Wendlin::OS_FrameworkInfo info;
  // The override is removed before anything is asserted. The object still answers with the test's
  // screens because it read them when it was constructed.
  plat::SetMonitorsForTesting(std::nullopt);
  NbCore::Rect all, main;
  info.getScreenBounds(all);
  info.getMainScreenBounds(main);
  // The whole is the union of both screens: the right edge is the second's 2624, and the bottom is
  // the larger of 768 and 900.
  EXPECT_EQ(all.left, 0);
  EXPECT_EQ(all.right, 2624);
  EXPECT_EQ(all.bottom, 900);
  EXPECT_EQ(main.right, 1024);
  EXPECT_EQ(main.bottom, 768);
  String name;
  info.getPlatformName(name);
  EXPECT_EQ(name.encode(), "MacOSX");
  const Wendlin::KeyState keys = info.getKeyState();
  EXPECT_EQ(keys.getLocation(), -1);
}

// Fonts ---------------------------------------------------------------------------

namespace {

// The arguments go by position: family, style, size. The constructor throws a RuntimeError for a
// family it cannot find, otherwise the caller owns the font and releases it.
Wendlin::MacOS_UIFont* Font(const char* family, double style, double size) {
  Array arguments;
  arguments[0] = Variant(String(family));
  arguments[1] = Variant(style);
  arguments[2] = Variant(size);
  return new Wendlin::MacOS_UIFont(arguments);
}

} // namespace

TEST(PlatformFonts, MeasureInTheirFamily) {
  Started started;
  Wendlin::MacOS_UIFont* roman = Font("DejaVu Sans", 0, 13);
  Wendlin::MacOS_UIFont* italic = Font("DejaVu Sans", 2, 13);
  EXPECT_EQ(roman->getPointSize(), 13);
  EXPECT_EQ(italic->getQDStyle(), 2);
  EXPECT_GT(roman->getLineHeight(), 10);
  double width = 0, height = 0;
  roman->measureText(nullptr, String(), width, height, false);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, roman->getLineHeight()) << "empty text is one line high";
  double romanWidth = 0, italicWidth = 0;
  roman->measureText(nullptr, String("Hello"), romanWidth, height, false);
  italic->measureText(nullptr, String("Hello"), italicWidth, height, false);
  EXPECT_GT(romanWidth, 20);
  // With wrapping on, the width goes both ways: 30 is the room on entry, and on return it holds
  // the width the wrapped lines took.
  double wrapped = 30, wrappedHeight = 0;
  roman->measureText(nullptr, String("one two three four"), wrapped, wrappedHeight, true);
  EXPECT_LE(wrapped, 30);
  EXPECT_GT(wrappedHeight, height) << "wrapped at the room given";
  // Line ends start lines: the widest line, the heights added.
  double lineWidth = 0, lineHeight = 0;
  roman->measureText(nullptr, String("Hello"), lineWidth, lineHeight, false);
  // The second text mixes the line ends. Its \r\n counts as one break and the lone \r as another,
  // so it has three lines as well. Were the pair counted twice, the height would be four lines.
  // "Hello" is the widest line in both texts.
  for (const char* text : {"Hello\nHi\nHey", "Hi\r\nHello\rHey"}) {
    double w = 0, h = 0;
    roman->measureText(nullptr, String(text), w, h, false);
    EXPECT_EQ(w, lineWidth) << text;
    EXPECT_EQ(h, 3 * lineHeight) << text;
  }
  roman->release();
  italic->release();
}

TEST(PlatformFonts, RefuseAnUnknownFamilyAfterTheSubstitute) {
  Started started;
  try {
    // The constructor is expected to throw. The release only matters if it does not, so that a
    // wrongly accepted font is not leaked as well.
    Font("No Such Family", 0, 12)->release();
    ADD_FAILURE() << "an unknown family was taken";
  } catch (const Wendlin::RuntimeError& e) {
    EXPECT_EQ(e.getCode(), 510);
  }
  Array arguments;
  // Two bars separate the wanted family from its substitute, and the font then answers the
  // substitute as its family. Style and size are left out, which the constructor accepts.
  arguments[0] = Variant(String("No Such Family||DejaVu Sans"));
  auto* substituted = new Wendlin::MacOS_UIFont(arguments);
  EXPECT_EQ(substituted->getFamily().encode(), "DejaVu Sans");
  substituted->release();
}

// Images --------------------------------------------------------------------------

namespace {

// Members are destroyed in reverse order and after the destructor's body, so the folder is removed
// while the platform object still runs. Images hold on to that platform, so tests release them
// before the fixture ends.
struct ImageFixture {
  Started started;
  // mkdtemp replaces the six X in place, which is why it gets the string's writable data. From
  // then on folder holds the name of the real directory.
  std::string folder = std::filesystem::temp_directory_path().string() + "/wendlin-os-images-XXXXXX";
  ImageFixture() { EXPECT_NE(::mkdtemp(folder.data()), nullptr); }
  ~ImageFixture() { std::filesystem::remove_all(folder); }
  // The position in states is the image state, with 0 the normal one. A RuntimeError from the
  // factory becomes the returned code and out stays null. On 0 the caller owns the image.
  int32_t Make(const std::vector<Variant>& states, Wendlin::MacOS_UIImage*& out) {
    Array arguments;
    for (const Variant& v : states) {
      arguments.append(v);
    }
    out = nullptr;
    try {
      out = static_cast<Wendlin::MacOS_UIImage*>(started.factory().newImage(arguments));
      return 0;
    } catch (const Wendlin::RuntimeError& e) {
      return e.getCode();
    }
  }
};

// An empty Variant results when the picture is not built in, so no null pointer is read here.
Variant PNGData() {
  const Tarvo::CBuiltinResource* png = BuiltIn(kPNGf, 1021);
  return png ? Variant(Bytes(png->bytes, png->size)) : Variant();
}

} // namespace

TEST(PlatformImages, AnImageWithOnlyANormalPNGIsGreyedAndDarkenedForTheOtherStates) {
  ImageFixture f;
  Wendlin::MacOS_UIImage* image = nullptr;
  // Only state 0 is given, so states 1 to 3 read below must be derived from it.
  ASSERT_EQ(f.Make({PNGData()}, image), 0);
  plat::cg::Image* normal = image->getCGImage(0);
  ASSERT_NE(normal, nullptr);
  double w = 0, h = 0;
  image->getSize(0, w, h);
  EXPECT_EQ(w, normal->Width());
  EXPECT_GT(w, 0);
  // The most opaque coloured pixel of the normal picture shows the change.
  int32_t px = 0, py = 0;
  // The comparison is strict, so the first of several equally opaque pixels in row order wins.
  // Starting from 0, a wholly transparent picture selects none, which the assertion after the
  // loops catches.
  uint32_t best = 0;
  for (int32_t y = 0; y < normal->Height(); ++y) {
    for (int32_t x = 0; x < normal->Width(); ++x) {
      // A pixel has its alpha in the top byte, then red, green and blue.
      const uint32_t p = normal->PixelAt(x, y);
      if ((p >> 24) > (best >> 24)) {
        best = p, px = x, py = y;
      }
    }
  }
  ASSERT_GT(best >> 24, 0u);
  plat::cg::Image* disabled = image->getCGImage(1);
  plat::cg::Image* pressed = image->getCGImage(2);
  plat::cg::Image* rollover = image->getCGImage(3);
  ASSERT_TRUE(disabled && pressed && rollover);
  const uint32_t d = disabled->PixelAt(px, py);
  // Integer halving: an alpha of 255 becomes 127.
  EXPECT_EQ(d >> 24, (best >> 24) / 2) << "greyed: half as opaque";
  EXPECT_EQ((d >> 16) & 0xFF, d & 0xFF) << "greyed: grey";
  const uint32_t s = pressed->PixelAt(px, py);
  EXPECT_EQ(s >> 24, best >> 24);
  // Only the colour is halved, for example a red of 200 to 100, while the alpha stays as it was.
  // Rollover gives the very same pixel.
  EXPECT_EQ((s >> 16) & 0xFF, ((best >> 16) & 0xFF) / 2) << "selected: darkened";
  EXPECT_EQ(rollover->PixelAt(px, py), s);
  image->release();
}

TEST(PlatformImages, AcceptOnlyPNGAndJPEGBytes) {
  ImageFixture f;
  const std::string bmp = f.folder + "/picture.bmp";
  // The unnamed stream is closed at the end of this statement, so the file is complete on disk
  // before Make has it read.
  std::ofstream(bmp, std::ios::binary) << "BM\x36\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00";
  Wendlin::MacOS_UIImage* image = nullptr;
  EXPECT_EQ(f.Make({Variant(String(bmp.c_str()))}, image), 509);
  // A PNG signature over damaged data is refused when it is decoded.
  const std::string damaged = f.folder + "/damaged.png";
  std::ofstream(damaged, std::ios::binary) << "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x10\x00\x00\x00\x10";
  // Creation succeeds because the picture is not decoded yet. The damage surfaces in getCGImage,
  // which throws 509, and the image object still has to be released afterwards.
  ASSERT_EQ(f.Make({Variant(String(damaged.c_str()))}, image), 0);
  try {
    image->getCGImage(0);
    ADD_FAILURE() << "damaged data decoded";
  } catch (const Wendlin::RuntimeError& e) {
    EXPECT_EQ(e.getCode(), 509);
  }
  image->release();
}

TEST(PlatformImages, AJpegFrameItsBytesCannotFillTakesNoMemory) {
  // A picture of a few hundred bytes whose frame claims a size within the
  // script images' caps (or beyond them) is refused after its header,
  // before any pixel memory is taken; the picture as it was decodes.
  struct Case {
    uint16_t width, height;
    bool decodes;
  } cases[] = {{32, 32, true}, {16384, 2048, false}, {65535, 65535, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const std::vector<uint8_t> jpeg = GreyJpegFramed(c.width, c.height);
    ASSERT_FALSE(jpeg.empty());
    // Holds the premise of the test: the file stays under 1 KiB whatever frame size it claims.
    ASSERT_LT(jpeg.size(), 1024u);
    // Each case runs in a child of its own because a process's peak memory never falls again: a
    // large case would hide what the next one takes. The child reports only 1 or 0 for decoded or
    // not.
    const kelvra_testing::ChildRun run = kelvra_testing::RunInChild(
        [&] { return Wendlin::decodeImageData(jpeg.data(), jpeg.size(), 3) ? 1 : 0; });
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.answer, c.decodes ? 1 : 0);
    // The limit is 64 MiB. A frame of 16384 x 2048 has 33,554,432 pixels and would need 96 MiB
    // even at three bytes each, so taking its pixel memory would show.
    EXPECT_LT(run.peakGrowth, int64_t(64) << 20);
  }
}

TEST(PlatformImages, SystemIconsAre16By16InEveryStateThatHasOne) {
  ImageFixture f;
  Wendlin::MacOS_ResourceNameService& names = *f.started.factory().resourceNames();
  // The classes seen in these tests are 0 for a name that leads to no image, 1 for an icon and 2
  // for a picture.
  EXPECT_EQ(names.classifyImage(String("SystemWarningIcon")), 1);
  EXPECT_EQ(names.classifyImage(String("NoSuchName")), 0);
  Wendlin::MacOS_UIImage* image = nullptr;
  ASSERT_EQ(f.Make({Variant(String("SystemWarningIcon"))}, image), 0);
  double w = 0, h = 0;
  image->getSize(0, w, h);
  // The size is that of the icon in use, not of its art: the width of the bitmap behind it is
  // compared with the decoded resource further down.
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 16);
  plat::cg::Image* icon = image->getIconRef(0);
  ASSERT_NE(icon, nullptr);
  const Tarvo::CBuiltinResource* caution = BuiltIn(kPNGf, 1022);
  ASSERT_NE(caution, nullptr);
  std::unique_ptr<plat::cg::Image> art = Wendlin::decodeImageData(caution->bytes, caution->size, 2);
  ASSERT_NE(art, nullptr);
  EXPECT_EQ(icon->Width(), art->Width()) << "the caution icon is the alert's";
  int32_t transform = -1;
  // States of a system icon are not separate pictures. The same icon comes back each time and the
  // state is expressed by the transform: 1 for state 1, 0x4000 for state 2. The initial -1 shows
  // that the call wrote it.
  EXPECT_EQ(image->getIconForDrawing(1, transform), icon);
  EXPECT_EQ(transform, 1);
  EXPECT_EQ(image->getIconForDrawing(2, transform), icon);
  EXPECT_EQ(transform, 0x4000);
  image->release();
}

TEST(PlatformImages, HostNamesLoadOnlyPicturesOfTheirId) {
  ImageFixture f;
  // The tables are static because they are handed over by address, and a null name ends each list.
  // Id 300 gets a resource of another type below, 301 gets none and 302 a PNG.
  static const Wendlin::ResourcePair kPairs[] = {
      {"OnlyAColourIcon", 300, 0}, {"NoResource", 301, 0}, {"APicture", 302, 0}, {nullptr, 0, 0}};
  static const Wendlin::ResourcePair kNone[] = {{nullptr, 0, 0}};
  static const Wendlin::ResourceTable kTable = {0x686F7374, nullptr, kPairs, kNone};
  Wendlin::MacOS_ResourceNameService& names = *f.started.factory().resourceNames();
  names.appendTable(&kTable);
  const Tarvo::CBuiltinResource* png = BuiltIn(kPNGf, 1021);
  ASSERT_NE(png, nullptr);
  static const unsigned char kIcon[] = {1, 2, 3};
  // Unlike the tables this list is a local, so the override that points to it is taken back at the
  // end of the test.
  const std::vector<Tarvo::CBuiltinResource> resources = {
      {0x6369636E, 300, "icon", kIcon, sizeof kIcon}, {kPNGf, 302, "picture", png->bytes, png->size}};
  Wendlin::SetMacOSResourcesForTesting(&resources);
  EXPECT_EQ(names.classifyImage(String("OnlyAColourIcon")), 1);
  EXPECT_EQ(names.classifyImage(String("NoResource")), 0);
  EXPECT_EQ(names.classifyImage(String("APicture")), 2);
  Wendlin::NativeImage record;
  // Being classed as an icon does not make a name loadable: loading wants a picture, so it fails
  // and leaves the record's kind at 0. Making an image from the same name fails with 509 further
  // down.
  EXPECT_FALSE(names.loadImage(String("OnlyAColourIcon"), record));
  EXPECT_EQ(record.kind, 0);
  EXPECT_FALSE(names.loadImage(String("NoResource"), record));
  ASSERT_TRUE(names.loadImage(String("APicture"), record));
  EXPECT_EQ(record.kind, Wendlin::kNativeCGImage);
  // A successful load leaves the native image in the record, and the caller has to release it.
  Wendlin::releaseNativeImage(record);
  Wendlin::MacOS_UIImage* image = nullptr;
  EXPECT_EQ(f.Make({Variant(String("OnlyAColourIcon"))}, image), 509);
  Wendlin::SetMacOSResourcesForTesting(nullptr);
}

TEST(CarbonSupport, ReportsOSErrorsWithTheirPlaceAndConvertsLineEnds) {
  // With a place the message names it and the line. With a null place both are left out, so the
  // line of 0 does not appear. The code of the exception is 1 in either case and the system's -50
  // stands only in the text.
  const struct {
    const char* where;
    int32_t line;
    const char* text;
  } cases[] = {{"start", 235, "OS error in start at line 235: [-50] "}, {nullptr, 0, "OS error: [-50] "}};
  for (const auto& c : cases) {
    try {
      Wendlin::throwIfOSError(-50, c.where, c.line);
      ADD_FAILURE() << "nothing thrown";
    } catch (const Wendlin::RuntimeError& e) {
      EXPECT_EQ(e.getCode(), 1);
      EXPECT_EQ(e.getMessage().encode(), c.text);
    }
  }
  EXPECT_NO_THROW(Wendlin::throwIfOSError(0, "start", 1));
  EXPECT_NO_THROW(Wendlin::throwIfFalse(true));
  EXPECT_THROW(Wendlin::throwIfFalse(false), Wendlin::RuntimeError);
  // \r\n becomes a single \n and so does a lone \r, while an existing \n stays.
  EXPECT_EQ(Wendlin::cfStringToString("a\r\nb\rc\n").encode(), "a\nb\nc\n");
  // The four values are left, top, right, bottom. A CGRect stores a width instead of a right edge,
  // so 10 becomes 8.5 on the way and must come back as 1.5 + 8.5.
  const NbCore::Rect r = Wendlin::cgRectToRect(Wendlin::rectToCGRect(NbCore::Rect{1.5, 2, 10, 20}));
  EXPECT_EQ(r.right, 10);
  // Rounding down would turn the left edge of -1.7 into -2, and rounding to nearest would turn the
  // top of 2.9 into 3.
  const plat::Rect qd = Wendlin::rectToQDRect(NbCore::Rect{-1.7, 2.9, 10.2, 20.8});
  EXPECT_EQ(qd.left, -1) << "truncated toward zero";
  EXPECT_EQ(qd.top, 2);
  EXPECT_EQ(qd.bottom, 20);
}
