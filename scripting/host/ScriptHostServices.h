//===- scripting/host/ScriptHostServices.h - The host's shared services ---===//
//
// What the script classes use of the scripting host:
//   - the main script engine, which the engine's start sets and its stop
//     clears (null meanwhile);
//   - the process-wide synchronous-mode switch ("app.synchronousMode"),
//     false at start;
//   - the application's dialog display mode ("app.displayDialogs": 0
//     "all", 1 "error", 2 "none"), kept by the application object; -1
//     without one;
//   - appending values at the end of an array;
//   - the steps the stop runs before the engine goes;
//   - the services of the application the scripts run in.
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_SCRIPTHOSTSERVICES_H
#define SCRIPTING_HOST_SCRIPTHOSTSERVICES_H

#include <cstdint>
#include <vector>

#include "scriptruntime/nbcore/Variant.h"

namespace NbCore {
class LiveObject;
} // namespace NbCore

namespace RiReravi {
class Engine;
} // namespace RiReravi

namespace KelvraUI {
class ApplicationServices;
} // namespace KelvraUI

namespace KelvraScripting {

/// The script words of the eight built-in workspaces by number, 0
/// "default" to 7 "compact".
inline constexpr const char* kBuiltInWorkspaceWords[] = {"default", "filmstrip", "metadata",   "keywords",
                                                         "preview", "lightTable", "folders", "compact"};

RiReravi::Engine* GetScriptEngine();
void SetScriptEngine(RiReravi::Engine* engine);

bool GetSynchronousMode();
void SetSynchronousMode(bool on);

int32_t GetDisplayDialogs();
/// Does nothing without an application object.
void SetDisplayDialogs(int32_t mode);

NbCore::Array& AppendString(NbCore::Array& array, const NbCore::String& text);
NbCore::Array& AppendVariant(NbCore::Array& array, const NbCore::Variant& value);
/// The array item takes its own reference.
NbCore::Array& AppendLiveObject(NbCore::Array& array, NbCore::LiveObject* object);
NbCore::Array& AppendBool(NbCore::Array& array, bool value);

/// Steps the scripting stop runs first, while the engine still runs (the
/// object model's: it parts script extensions from their adapters). Each
/// step is added once.
using ScriptingStopStep = void (*)();
void AddScriptingStopStep(ScriptingStopStep step);
const std::vector<ScriptingStopStep>& ScriptingStopSteps();

/// The services of the application object the scripts' app stands for,
/// from its construction to its destruction; every part unset without one.
const KelvraUI::ApplicationServices& AppServices();

} // namespace KelvraScripting

#endif
