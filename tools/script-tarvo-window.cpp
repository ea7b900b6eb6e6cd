//===- tools/script-tarvo-window.cpp - A script window of the framework ---===//
//
// Shows a script window of the framework back end: a framework document
// window stands for a script "palette" element (as the program's windows
// do for scripts), and the script's controls are added to it through the
// element's own "add", laid out by its layout manager and shown. The
// framework window's loop runs until a person closes the window or the given
// number of seconds has passed (default 6). tools/script-tarvo-window.sh
// takes its picture under Xvfb.
//
//   script-tarvo-window [SECONDS]
//
//===----------------------------------------------------------------------===//
#include <cstdio>
#include <cstdlib>

#include "framework/runtime/CProcess.h"
#include "framework/runtime/CTimer.h"
#include "framework/windows/CDocumentWindow.h"
#include "platform/loop/PlatLoop.h"
#include "scriptbridge/tarvoadapter/WendlinForTarvo.h"
#include "scriptruntime/nbcore/Error.h"
#include "wendlin/carbon/OSWendlin.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/views/ViewCreators.h"

using namespace Tarvo;
using NbCore::Array;
using NbCore::String;
using NbCore::Variant;

namespace {

int32_t NoScriptMethod(void*, const Variant&, const char*, const Array&, Variant&, NbCore::Error*) { return 7; }

/// Calls the member name of object with the arguments; the code.
int32_t Call(NbCore::LiveObject* object, const char* name, const Array& arguments, Variant& result) {
  uint32_t id = 0;
  int32_t kind = 0;
  if (const int32_t code = object->getIDForName(String(name), id, kind, 0))
    return code;
  NbCore::Error error;
  const int32_t code = object->call(id, arguments, result, &error);
  if (code != 0)
    std::fprintf(stderr, "script-tarvo-window: %s failed (%d) %s\n", name, code, error.getMessage().encode().c_str());
  return code;
}

/// The element's "add" of a control of type with a text.
void Add(Wendlin::ElementBase* window, const char* type, const char* text) {
  Array arguments;
  arguments[0] = Variant(String(type));
  arguments[2] = Variant(String(text));
  Variant made;
  Call(window, "add", arguments, made);
}

} // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 6.0;
  plat::InitEventLoop(argc, argv, true);
  CProcess process;
  process.InstallEventHooks();

  // The program's platform object makes the controls' widgets; the
  // framework back end binds script windows to framework windows.
  Wendlin::installViewWidgets();
  const Wendlin::HostParameters parameters;
  Wendlin::HostCallbacks callbacks;
  callbacks.invokeScriptMethod = &NoScriptMethod;
  auto* wendlin = new Wendlin::OSWendlin(&parameters, &callbacks);
  if (const int32_t code = wendlin->start(nullptr)) {
    std::fprintf(stderr, "script-tarvo-window: the toolkit did not start (%d)\n", code);
    return 1;
  }
  wendlin->defineApplicationFont(String("dialog"), String("DejaVu Sans:12"), nullptr);
  wendlin->defineApplicationFont(String("palette"), String("DejaVu Sans:11"), nullptr);
  auto* tarvo = new Wendlin::WendlinForTarvo(nullptr);
  tarvo->start(nullptr);

  CDocumentWindow window(nullptr, CFlags<unsigned long>(kWin_CanClose | kWin_CanSize | kWin_CanTarget),
                         CWindowState(kWinState_Normal, CRectL(60, 60, 420, 300)), CObjID());
  window.BuildWindow();
  window.SetTitle(CString("Script window"));
  Wendlin::ElementBase* element = tarvo->createWindowElement(String("palette"), window);
  if (element == nullptr) {
    std::fprintf(stderr, "script-tarvo-window: no script window\n");
    return 1;
  }
  Add(element, "statictext", "Made by a script in a framework window");
  Add(element, "button", "Press Me");
  Add(element, "checkbox", "Keep originals");
  Add(element, "radiobutton", "Copy");
  Variant layout;
  uint32_t id = 0;
  int32_t kind = 0;
  if (element->getIDForName(String("layout"), id, kind, 0) == 0)
    element->get(id, layout, nullptr);
  if (NbCore::LiveObject* manager = layout.getLiveObject()) {
    Array force;
    force[0] = Variant(true);
    Variant ignored;
    Call(manager, "layout", force, ignored);
  }
  window.Open();
  window.Move(CPointL(60, 60));
  Variant shown;
  Call(element, "show", Array(), shown);

  CTimer deadline(
      CSystemTime(seconds),
      [](CTimer& timer, const CSystemTime&, const CSystemTime&, void* data) {
        timer.StopTicking();
        static_cast<CWindow*>(data)->SetClosing(true);
      },
      &window);
  deadline.StartTicking();
  window.RunExecute();
  deadline.StopTicking();
  window.Hide();

  element->release();
  NbCore::Error error;
  tarvo->terminate(&error);
  if (error.isError())
    std::printf("at shut-down: %s\n", error.getMessage().encode().c_str());
  tarvo->release();
  wendlin->terminate(nullptr);
  wendlin->release();
  return 0;
}
