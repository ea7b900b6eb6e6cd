//===- tools/script-ui-gallery.cpp - A script dialog of every element ------===//
//
// Runs a gallery script (tools/script-ui-gallery.jsx by default) on the
// script-UI toolkit's native widgets: the script builds a dialog of every
// element that has a widget so far and shows it; the dialog runs modally
// until a person closes it or the given number of seconds has passed
// (default 6), when it is closed with 0. What show() answered is printed.
// tools/script-ui-gallery.sh takes its picture under Xvfb.
//
//   script-ui-gallery [SCRIPT.jsx] [SECONDS]
//
//===----------------------------------------------------------------------===//
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/cg/PlatCG.h"
#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatWin.h"
#include "scripting/engine/Engine.h"
#include "wendlin/drawing/DrawingValues.h"
#include "wendlin/element/Factory.h"
#include "wendlin/element/FrameworkInfo.h"
#include "wendlin/element/WindowElement.h"
#include "wendlin/fonts/UIFont.h"
#include "wendlin/images/ResourceNameService.h"
#include "wendlin/images/UIImage.h"
#include "wendlin/object/WendlinBase.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/types/ControlElements.h"
#include "wendlin/types/PanelElement.h"
#include "wendlin/views/ViewCreators.h"

using namespace Wendlin;
using NbCore::Array;
using NbCore::String;

namespace {

// STAND-IN for the platform factory, Wendlin object, fonts and images,
// which the platform's Wendlin object brings: what the gallery needs of
// them, measured and drawn through plat::cg.

class GalleryFont : public UIFont {
public:
  explicit GalleryFont(const Array& arguments) {
    construct(arguments);
    setBaseline(getSize() * 0.8);
  }
  void measureText(UIWidget*, const String& text, double& width, double& height, bool wrap) override {
    plat::cg::Font font;
    font.family = getFamily().encode();
    font.size = static_cast<int32_t>(getSize());
    font.style = static_cast<int16_t>(getStyle());
    int32_t w = 0;
    int32_t h = 0;
    plat::cg::TextDimensions(font, text.encode(), wrap ? 200 : -1, &w, &h);
    width = w;
    height = h;
  }
  void findNativeFont() override {}
};

class GalleryImage : public UIImage {
public:
  explicit GalleryImage(const Array& arguments) { construct(arguments); }
  void getSize(int32_t, double& width, double& height) override { width = height = 0; }
  void* getNativeImage(int32_t) override { return nullptr; }
};

template <typename Base>
class GalleryColor : public Base {
public:
  GalleryColor(const Array& arguments, const char* kind, bool withLineWidth) {
    this->construct(arguments, kind, withLineWidth);
  }
  void resolveTheme() override {}
};

class GalleryNames : public ResourceNameService {
public:
  static inline const ResourcePair kNone[] = {{nullptr, 0, 0}};
  static inline const ResourceTable kTable = {0x47414C4C, nullptr, kNone, kNone};
  GalleryNames() : ResourceNameService(&kTable) {}
  bool loadString(uint32_t, int32_t, int32_t, String&) const override { return false; }
};

class GalleryScreen : public FrameworkInfo {
public:
  void getScreenBounds(NbCore::Rect& out) const override {
    const plat::MonitorInfo main = plat::GetMonitors().front();
    out = NbCore::Rect{double(main.bounds.left), double(main.bounds.top), double(main.bounds.right),
                       double(main.bounds.bottom)};
  }
};

class GalleryFactory : public Factory {
public:
  explicit GalleryFactory(const FrameworkInfo* info) : Factory(&names, info, 0x10000) {}
  GalleryNames names;
  int32_t getVersion(bool core) override { return core ? 0x5030D : 0x50129; }
  NbCore::LiveObject* createFont(const Array& arguments) override { return new GalleryFont(arguments); }
  NbCore::LiveObject* newImage(const Array& arguments) override { return new GalleryImage(arguments); }
  NbCore::LiveObject* newBrush(const Array& arguments) override {
    return new GalleryColor<UIBrush>(arguments, "brush", false);
  }
  NbCore::LiveObject* newPen(const Array& arguments) override {
    return new GalleryColor<UIPen>(arguments, "pen", true);
  }
  ElementBase* findHostElement(const NbCore::Variant&, const NbCore::Variant&) override { return nullptr; }
};

class GalleryWendlin : public WendlinBase {
public:
  bool started = false;
  int32_t startUp(ModalCallback callback, void* context, NbCore::Error* error) override {
    const int32_t code = WendlinBase::startUp(callback, context, error);
    started = code == 0;
    return code;
  }
  bool isStarted() const override { return started; }
};

RiReravi::Engine* gEngine = nullptr;

/// Ends the run when a person has not.
void closeGallery(plat::EventLoopTimerRef, void*) {
  NbCore::Variant ignored;
  gEngine->evaluate(String("if (typeof gallery != 'undefined' && gallery.visible) gallery.close(0);"), &ignored, 0,
                    0, 0, nullptr, 0);
}

std::string readFile(const char* path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace

int main(int argc, char** argv) {
  const char* scriptPath = argc > 1 ? argv[1] : "tools/script-ui-gallery.jsx";
  const double seconds = argc > 2 ? std::atof(argv[2]) : 6.0;
  plat::InitEventLoop(argc, argv, true);
  const std::string script = readFile(scriptPath);
  if (script.empty()) {
    std::fprintf(stderr, "script-ui-gallery: cannot read %s\n", scriptPath);
    return 1;
  }
  GalleryScreen screen;
  FrameworkInfo::install(&screen);
  auto* factory = new GalleryFactory(&screen);
  auto* wendlin = new GalleryWendlin;
  wendlin->startUp(nullptr, nullptr, nullptr);
  wendlin->setResourceNameService(&factory->names);
  wendlin->defineApplicationFont(String("dialog"), String("Sans:13"), nullptr);
  auto* root = new WindowElement(&makeWindowWidget);
  NbCore::LiveObject* prototypes[] = {
      root,
      new ButtonElement(&makeButtonWidget),
      new CheckboxElement(&makeCheckboxWidget),
      new StaticTextElement(&makeStaticTextWidget),
      new PanelElement(&makePanelWidget),
      new GroupElement(&makeGroupWidget),
  };
  gEngine = RiReravi::Engine::createEngine(0x10000);
  plat::EventLoopTimerRef timer = nullptr;
  plat::InstallEventLoopTimer(plat::GetMainEventLoop(), seconds, 0, &closeGallery, nullptr, &timer);
  NbCore::Variant result;
  int status = 0;
  if (!gEngine->evaluate(String(script.c_str()), &result, 0, 0, 0, nullptr, 0)) {
    const RiReravi::ErrorInfo& info = gEngine->getErrorInfo();
    std::fprintf(stderr, "script-ui-gallery: error %d %s\n", info.code, info.message.encode().c_str());
    status = 1;
  } else {
    std::printf("show() answered %s\n", result.toString().encode().c_str());
  }
  plat::RemoveEventLoopTimer(timer);
  gEngine->release();
  while (root->hasChildren()) {
    root->removeChild(root->getChildren()[root->getChildren().size() - 1]);
  }
  wendlin->shutDown(nullptr);
  wendlin->release();
  for (NbCore::LiveObject* prototype : prototypes) {
    prototype->release();
  }
  delete factory;
  FrameworkInfo::install(nullptr);
  return status;
}
