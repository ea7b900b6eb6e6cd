//===- tools/script-ui-gallery.cpp - A script dialog of every element ------===//
//
// Runs a gallery script (tools/script-ui-gallery.jsx by default) on the
// script-UI toolkit's native widgets, through the program's platform
// Wendlin object with its fonts and images: the script builds a dialog of every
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

#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatWin.h"
#include "scriptruntime/engine/Engine.h"
#include "scriptruntime/nbcore/Error.h"
#include "wendlin/carbon/OSWendlin.h"
#include "wendlin/views/ViewCreators.h"

using namespace Wendlin;
using NbCore::String;

namespace {

RiReravi::Engine* gEngine = nullptr;

/// The gallery's scripts call no host methods.
int32_t NoScriptMethod(void*, const NbCore::Variant&, const char*, const NbCore::Array&, NbCore::Variant&,
                       NbCore::Error*) {
  return 7;
}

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
  // The program's own platform object, with the native widgets installed.
  installViewWidgets();
  const HostParameters parameters;
  HostCallbacks callbacks;
  callbacks.invokeScriptMethod = &NoScriptMethod;
  auto* wendlin = new OSWendlin(&parameters, &callbacks);
  NbCore::Error error;
  if (const int32_t code = wendlin->start(&error)) {
    std::fprintf(stderr, "script-ui-gallery: the toolkit did not start (%d)\n", code);
    wendlin->release();
    return 1;
  }
  wendlin->defineApplicationFont(String("dialog"), String("DejaVu Sans:12"), nullptr);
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
  wendlin->terminate(nullptr);
  wendlin->release();
  return status;
}
