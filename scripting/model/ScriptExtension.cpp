//===- scripting/model/ScriptExtension.cpp - Extensions written in scripts ===//

#include "scripting/model/ScriptExtension.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <set>
#include <string>

#include <boost/make_shared.hpp>

#include "application/rename/BatchRenameDialog.h"
#include "application/shell/SortCriteria.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/extensions/CorePreferences.h"
#include "core/extensions/ExtensionRegistry.h"
#include "core/fs/FileSystemExtension.h"
#include "core/fs/SearchDefinition.h"
#include "core/nodes/Callback.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/MessageData.h"
#include "core/cache/KelvraNode.h"
#include "core/cache/MainThreadCall.h"
#include "core/operators/NodeDrag.h"
#include "core/search/CollectionOperators.h"
#include "core/query/SearchSpecification.h"
#include "framework/docking/CDrag.h"
#include "framework/docking/CDrop.h"
#include "framework/runtime/CProcess.h"
#include "platform/dnd/PlatDnd.h"
#include "platform/sys/PlatSys.h"
#include "scripting/host/KelvraDomApp.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"
#include "scripting/host/ScriptThumbnail.h"
#include "scripting/model/CacheElement.h"
#include "scripting/model/Infoset.h"
#include "scripting/model/InfosetNames.h"
#include "scripting/model/KelvraDomFilterDescription.h"
#include "scripting/model/KelvraDomSearchDefinition.h"
#include "scripting/model/KelvraDomSearchSpecification.h"
#include "scripting/model/KelvraDomSortCriterion.h"
#include "scripting/model/ScriptOperator.h"
#include "scriptruntime/engine/Engine.h"

namespace KelvraScripting {

using KelvraCore::CacheElementRef;
using KelvraCore::CallbackRef;
using KelvraCore::KelvraNode;
using KelvraCore::KelvraNodeRef;
using KelvraCore::NodeList;
using KelvraCore::OperatorRef;
using NbCore::Array;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;
using Tarvo::CString;

namespace {

// Main-thread calls ------------------------------------------------------------------------

/// Counts the scripting stops: a wait for the main thread ends when it moves.
std::atomic<uint64_t> gExtensionStops{0};

// Lets scripts act as extension handlers and models of the core. A script registers a handler
// object, the core asks its adapter for models, and calls on the adapters are turned into script
// arguments, run on the main thread by OnMainThreadUntilStop and their answers converted back.
// CallExtensionScript is the shared way into the script. Adapters guard their script values with a
// lock and are listed in two global sets, so that PartScriptExtensions can cut them from their
// scripts when scripting stops. InstallScriptExtensions hooks up the app methods and that stop
// step.
template <typename T>
struct ExtensionCall {
  // Held by the posted work for its whole run and by the caller except while it waits, so the
  // caller cannot return, and end the life of its arguments, in the middle of a run.
  std::mutex lock;
  std::condition_variable done;
  bool finished = false;
  // Set under the lock when the caller gives up. Work that starts later sees it and returns
  // without touching references into a frame that is gone by then.
  bool abandoned = false;
  // T must be default-constructible, since the value exists before the work has run, and copyable,
  // since it is returned by copy.
  T value{};
};

/// Runs work on the main thread. From another thread it is posted and
/// waited for; the wait ends with fallback when scripting stops or no
/// process runs a loop. Posted work runs only while its caller still
/// waits (it holds the record's lock throughout), so it may use the
/// caller's arguments.
template <typename T, typename F>
T OnMainThreadUntilStop(F&& work, T fallback) {
  // On the main thread the work runs in place: waiting here would block the very thread that has
  // to run it. This also lets nested calls, such as Operator inside NodesOperator, go straight
  // through.
  if (plat::sys::IsMainThread()) {
    return work();
  }
  if (!Tarvo::CProcess::Get()) {
    return fallback;
  }
  // Read before the work is posted, so that a stop at any later moment shows up as a change in the
  // loop below.
  const uint64_t stops = gExtensionStops.load();
  // Shared by the caller and the posted work: after the caller has given up and returned, the work
  // still needs the record to read abandoned.
  auto pending = std::make_shared<ExtensionCall<T>>();
  // std::function copies the callable, not what its reference captures point to, so the caller's
  // variables have to outlive a run.
  std::function<T()> job = std::forward<F>(work);
  KelvraCore::RunOnMainThread([pending, job]() {
    std::lock_guard<std::mutex> hold(pending->lock);
    if (pending->abandoned) {
      return;
    }
    pending->value = job();
    pending->finished = true;
    pending->done.notify_all();
  });
  std::unique_lock<std::mutex> hold(pending->lock);
  // Testing finished in a loop covers spurious wake-ups and work that was done before the caller
  // took the lock. It is tested ahead of the stop, so a value that is ready is returned even if
  // scripting has stopped meanwhile.
  while (!pending->finished) {
    if (gExtensionStops.load() != stops || !Tarvo::CProcess::Get()) {
      pending->abandoned = true;
      return fallback;
    }
    // A stop only moves the counter and does not notify, so the wait polls: an idle caller looks
    // at the counter again after about 20 ms.
    pending->done.wait_for(hold, std::chrono::milliseconds(20));
  }
  return pending->value;
}

/// Keeps script values to be given up on the main thread.
void GiveUpOnMainThread(std::shared_ptr<std::vector<Variant>> values) {
  // Without a process no loop would run a posted task, so the values are dropped right here, as
  // they are on the main thread.
  if (plat::sys::IsMainThread() || !Tarvo::CProcess::Get()) {
    values->clear();
    return;
  }
  // The task shares the vector, so a destructor that calls this can finish before the values are
  // cleared.
  KelvraCore::RunOnMainThread([values]() { values->clear(); });
}

// Values -----------------------------------------------------------------------------------

RiReravi::Engine* ExtensionEngine() {
  return GetScriptEngine();
}

Variant TextValue(const CString& text) {
  Variant v;
  v.setString(ToNbString(text));
  return v;
}

Variant IntegerValue(int32_t n) {
  Variant v;
  v.setInteger(n);
  return v;
}

/// The answer as text: a string as it is, anything else in its text form.
CString ExtensionAnswerText(const Variant& answer) {
  if (answer.getType() == Variant::kString) {
    return ToCString(answer.getString());
  }
  // doToString changes the value in place, and the answer belongs to the caller, so a copy is
  // converted.
  Variant copy = answer;
  copy.doToString(10);
  return ToCString(copy.getString());
}

OperatorRef ExtensionAnswerOperator(const Variant& answer) {
  // An answer without a live object behind it gives a null operator; that is also how a missing
  // method ends up as "no operator".
  NbCore::LiveObject* live = answer.getLiveObject();
  return live ? CreateScriptOperator(live) : OperatorRef();
}

/// A new LiveArray of the values, held by the value answered.
Variant ExtensionLiveArray(const Array& items) {
  auto* array = new NbCore::LiveArray();
  for (uint32_t i = 0; i < items.length(); ++i) {
    array->append(items[i]);
  }
  Variant v;
  SetNewObject(v, array);
  return v;
}

Array ExtensionNodesArray(const NodeList& nodes) {
  Array array;
  for (const KelvraNodeRef& node : nodes) {
    AppendThumbnail(array, node);
  }
  return array;
}

Variant ExtensionUiWord(bool suppressUi) {
  return Variant(String(suppressUi ? "suppressUi" : "showUi"));
}

/// The core's three further options of an operation: the integer, the ui
/// word and the progress text.
void AppendOptionArguments(Array& args, int32_t option, bool suppressUi, const CString& message) {
  // Scripts get these by position, so their order is part of the script interface. Callers put
  // nodes or a rotation before them and names or a recurse word after them.
  args.append(IntegerToVariant(option));
  args.append(ExtensionUiWord(suppressUi));
  args.append(TextValue(message));
}

// Indexed by the core's number: 0 is "invalid", 3 is "high". Callers of ExtensionWord pass the
// length by hand, 4 for this table and 5 for the levels, so a word added here needs the count
// changed there.
const char* const kExtensionPriorityWords[] = {"invalid", "low", "normal", "high"};
const char* const kExtensionLevelWords[] = {"invalid", "guaranteedLow", "lowEvenIfFail", "lowEvenIfLowQuality", "unlimited"};

Variant ExtensionWord(const char* const* words, int32_t count, int32_t value) {
  // Numbers outside the table fall back to its first word: with count 4, the value 2 gives
  // "normal", while 4 and -1 both give "invalid".
  return Variant(String(value >= 0 && value < count ? words[value] : words[0]));
}

Variant ExtensionInfosetName(int32_t kind, const CString& name) {
  // Kinds from 1 to kInfosetKindLast have fixed names and ignore the name passed in; for other
  // kinds, 0 included, that name is what the script gets.
  if (kind >= 1 && kind <= kInfosetKindLast) {
    return Variant(GetInfosetKindName(kind));
  }
  return TextValue(name);
}

/// The URI of each drag item in item order: its node-URI flavour, else
/// its file-system path made a file URI, else the text of its path
/// flavour; items with none of them are skipped.
std::vector<CString> GetDropItems(const Tarvo::CDrop& drop) {
  std::vector<CString> uris;
  plat::DragRef ref = drop.DragReference();
  const uint16_t count = plat::CountDragItems(ref);
  // index is 16 bits wide like count. With 65535 items it wraps from 65535 to 0, and the test for
  // 0 ends the loop, which index <= count alone would not do.
  for (uint16_t index = 1; index <= count && index != 0; ++index) {
    uint32_t item = 0;
    if (plat::GetDragItemReferenceNumber(ref, index, &item) != 0) {
      continue;
    }
    std::vector<uint8_t> data;
    // A flavour shorter than two bytes, or one that decodes to an empty URI, does not settle the
    // item: the next flavour is tried.
    if (plat::GetFlavorData(ref, item, plat::kDragFlavorTypeNodeURI, &data) == 0 && data.size() >= 2) {
      const CString uri = KelvraCore::DecodeNodeUriFlavor(data);
      if (uri.NotEmpty()) {
        uris.push_back(uri);
        continue;
      }
    }
    // Emptied so that bytes of the flavour tried before cannot pass for those of the next one.
    data.clear();
    if (plat::GetFlavorData(ref, item, plat::kDragFlavorTypeHFS, &data) == 0 && !data.empty()) {
      const CString uri = KelvraCore::MakeFileSystemUri(CString::FromUTF8(std::string(data.begin(), data.end())));
      if (uri.NotEmpty()) {
        uris.push_back(uri);
      }
      // An item that has a file-system path is finished here even when no URI came of it; the path
      // flavour is tried only for items without one.
      continue;
    }
    data.clear();
    if (plat::GetFlavorData(ref, item, KelvraCore::kDragFlavorTypePath, &data) == 0 && data.size() >= 2) {
      const CString text = KelvraCore::DecodeNodeUriFlavor(data);
      if (text.NotEmpty()) {
        uris.push_back(text);
      }
    }
  }
  return uris;
}

Variant ExtensionDragNumber(const void* reference) {
  return IntegerToVariant(static_cast<int32_t>(reinterpret_cast<intptr_t>(reference)));
}

/// Calls a script method: a live object's own method first, then the
/// engine's method call. checked: a plain property read first tells
/// whether the method exists (false when it does not).
bool CallExtensionScript(const Variant& script, const char* name, const Array& arguments, Variant* result, bool checked) {
  RiReravi::Engine* engine = ExtensionEngine();
  if (script.isUndefined()) {
    return false;
  }
  Variant scratch;
  // The answer goes straight into the caller's variable, or into a scratch value when the caller
  // does not want it.
  Variant& answer = result ? *result : scratch;
  if (NbCore::LiveObject* live = script.getLiveObject()) {
    uint32_t id = 0;
    int32_t kind = 0;
    // Both steps must answer 0. A name that is found but whose call fails still goes on to the
    // engine's method call below.
    if (live->getIDForName(String(name), id, kind, 0) == 0 && live->call(id, arguments, answer, nullptr) == 0) {
      return true;
    }
    // The failed call may have left something behind; the engine call, or a caller that gets
    // false, has to start from an undefined answer.
    answer = Variant();
  }
  if (!engine) {
    return false;
  }
  // Without this check, true means only that a call was made, since the outcome of callMethod is
  // not looked at. With it, a missing method gives false and the caller can use its own default.
  if (checked) {
    Variant method;
    engine->getProperty(script, Variant(String(name)), method, 0);
    if (method.isUndefined()) {
      return false;
    }
  }
  engine->callMethod(script, String(name), arguments, &answer, 0);
  engine->clearError(); // what the script's own function reports is not examined
  return true;
}

// Adapters alive, for the stop ----------------------------------------------------------------

std::mutex gExtensionAdaptersLock;
// Plain pointers, because these sets must not keep adapters alive. Adapters enter themselves in
// their constructor and leave in their destructor, both under the lock above; PartScriptExtensions
// turns the pointers into owning references before it uses them.
std::set<ScriptExtensionHandler*> gExtensionHandlers;
std::set<ScriptExtensionModel*> gExtensionModels;

} // namespace

// ScriptExtensionHandler -------------------------------------------------------------------------

ScriptExtensionHandler::ScriptExtensionHandler(const String& name, const Variant& script) : fScript(script) {
  SetName(ToCString(name));
  std::lock_guard<std::mutex> hold(gExtensionAdaptersLock);
  gExtensionHandlers.insert(this);
}

ScriptExtensionHandler::~ScriptExtensionHandler() {
  {
    // The adapter leaves the set before its members go. The block ends the lock before the script
    // value is given up, because freeing that value may destroy another adapter, whose destructor
    // takes the same lock.
    std::lock_guard<std::mutex> hold(gExtensionAdaptersLock);
    gExtensionHandlers.erase(this);
  }
  // The last owner may let go on any thread, while the script value is to be freed on the main
  // one; the shared vector carries it past the end of this object.
  auto values = std::make_shared<std::vector<Variant>>();
  values->push_back(std::move(fScript));
  GiveUpOnMainThread(values);
}

Variant ScriptExtensionHandler::GetScript() const {
  // Answers a copy taken under the lock, so callers run the script without holding fLock, and a
  // ForgetScript in the meantime does not take the value away from a running call.
  std::lock_guard<std::mutex> hold(fLock);
  return fScript;
}

void ScriptExtensionHandler::ForgetScript() {
  Variant old;
  {
    std::lock_guard<std::mutex> hold(fLock);
    // Moved out under the lock but released after it, when old goes at the end of the method. With
    // fScript undefined, later calls end at the first test of CallExtensionScript.
    old = std::move(fScript);
    fScript = Variant();
  }
  // The full name is needed: inside this class a bare ExtensionHandler means the core base class,
  // not the script class of the same name.
  if (auto* object = dynamic_cast<::KelvraScripting::ExtensionHandler*>(old.getLiveObject())) {
    object->ForgetCoreHandler();
  }
}

Variant ScriptExtensionHandler::CallDirect(const char* name, const Array& arguments) {
  Variant result;
  // Unchecked, so a missing script or engine shows only as an undefined result. CallChecked is for
  // methods a script may leave out.
  CallExtensionScript(GetScript(), name, arguments, &result, false);
  return result;
}

OperatorRef ScriptExtensionHandler::CallChecked(const char* name, const Array& arguments) {
  Variant result;
  // The check turns a method the script does not have into a null operator instead of a call to
  // nothing.
  if (!CallExtensionScript(GetScript(), name, arguments, &result, true)) {
    return OperatorRef();
  }
  return ExtensionAnswerOperator(result);
}

CString ScriptExtensionHandler::GetKelvraUriForPath(const CString& path) {
  return OnMainThreadUntilStop<CString>(
      [&]() {
        Array args;
        args.append(TextValue(path));
        return ExtensionAnswerText(CallDirect("getKelvraUriForPath", args));
      },
      CString());
}

KelvraCore::ExtensionModelRef ScriptExtensionHandler::MakeModel(const CString& uri) {
  return OnMainThreadUntilStop<KelvraCore::ExtensionModelRef>(
      [&]() -> KelvraCore::ExtensionModelRef {
        Array args;
        args.append(TextValue(uri));
        const Variant answer = CallDirect("makeModel", args);
        // A model is made for whatever the script answers. If that is undefined, the model's later
        // calls find no script and give their defaults; only a wait that ends early gives a null
        // model here.
        return boost::make_shared<ScriptExtensionModel>(uri, answer);
      },
      KelvraCore::ExtensionModelRef());
}

CString ScriptExtensionHandler::GetKelvraUriForSearch(const KelvraNodeRef& container,
                                                     const KelvraCore::SearchSpecification& search) {
  // Without a container there is no thumbnail to pass, so the script is not asked.
  if (!container) {
    return CString();
  }
  return OnMainThreadUntilStop<CString>(
      [&]() {
        Array args;
        AppendThumbnail(args, container);
        Variant specification;
        SetNewObject(specification, new KelvraDomSearchSpecification(search));
        args.append(specification);
        return ExtensionAnswerText(CallDirect("getKelvraUriForSearch", args));
      },
      CString());
}

OperatorRef ScriptExtensionHandler::AcquirePhysicalFiles(const NodeList& nodes, const CallbackRef&, int32_t option,
                                                         bool suppressUi, const CString& message, bool recurse) {
  // The arguments are built inside the work and not ahead of it, so the thumbnails and live
  // arrays, which are script objects, are created on the main thread. The callback is not passed
  // on to the script.
  return OnMainThreadUntilStop<OperatorRef>(
      [&]() {
        Array args;
        args.append(ExtensionLiveArray(ExtensionNodesArray(nodes)));
        AppendOptionArguments(args, option, suppressUi, message);
        // Comes after the shared options, as the fifth argument: nodes, option, ui word, message,
        // recurse word.
        args.append(Variant(String(recurse ? "recurse" : "doNotRecurse")));
        return CallChecked("acquirePhysicalFiles", args);
      },
      OperatorRef());
}

OperatorRef ScriptExtensionHandler::SetXMP(const NodeList& nodes, const CallbackRef&,
                                           const std::vector<CString>& packets, int32_t option, bool suppressUi,
                                           const CString& message) {
  return OnMainThreadUntilStop<OperatorRef>(
      [&]() {
        Array texts;
        for (const CString& packet : packets) {
          texts.append(TextValue(packet));
        }
        Array args;
        args.append(ExtensionLiveArray(ExtensionNodesArray(nodes)));
        args.append(ExtensionLiveArray(texts));
        AppendOptionArguments(args, option, suppressUi, message);
        return ExtensionAnswerOperator(CallDirect("setXMP", args));
      },
      OperatorRef());
}

OperatorRef ScriptExtensionHandler::MoveToTrash(const NodeList& nodes, const CallbackRef&, int32_t option,
                                                bool suppressUi, const CString& message) {
  return OnMainThreadUntilStop<OperatorRef>(
      [&]() {
        Array args;
        args.append(ExtensionLiveArray(ExtensionNodesArray(nodes)));
        AppendOptionArguments(args, option, suppressUi, message);
        return CallChecked("moveToTrash", args);
      },
      OperatorRef());
}

OperatorRef ScriptExtensionHandler::Rotate(const NodeList& nodes, const CallbackRef&, int32_t rotation,
                                           int32_t option, bool suppressUi, const CString& message) {
  return OnMainThreadUntilStop<OperatorRef>(
      [&]() {
        Array args;
        args.append(ExtensionLiveArray(ExtensionNodesArray(nodes)));
        // The angle stands between the nodes and the shared options, so the script reads nodes,
        // rotation, option, ui word and message in that order.
        args.append(IntegerValue(rotation));
        AppendOptionArguments(args, option, suppressUi, message);
        return CallChecked("rotate", args);
      },
      OperatorRef());
}

OperatorRef ScriptExtensionHandler::SetRatings(const std::vector<KelvraNodeRef>& nodes, int32_t rating,
                                               const CallbackRef&, int32_t option, bool suppressUi,
                                               const CString& message) {
  return OnMainThreadUntilStop<OperatorRef>(
      [&]() {
        Array thumbnails;
        Array ratings;
        // The core gives one rating for the whole list, the script gets one for each node. Three
        // nodes rated 4 give three thumbnails and the ratings 4, 4, 4, matched by index.
        for (const KelvraNodeRef& node : nodes) {
          AppendThumbnail(thumbnails, node);
          ratings.append(Variant(static_cast<double>(rating)));
        }
        Array args;
        args.append(ExtensionLiveArray(thumbnails));
        args.append(ExtensionLiveArray(ratings));
        AppendOptionArguments(args, option, suppressUi, message);
        return CallChecked("setRatings", args);
      },
      OperatorRef());
}

OperatorRef ScriptExtensionHandler::SetLabels(const std::vector<KelvraCore::NodeLabel>& labels, const CallbackRef&,
                                              int32_t option, bool suppressUi, const CString& message) {
  return OnMainThreadUntilStop<OperatorRef>(
      [&]() {
        Array thumbnails;
        Array values;
        // The pairs are split over two arrays in step, so the label at index i belongs to the
        // thumbnail at index i.
        for (const KelvraCore::NodeLabel& label : labels) {
          AppendThumbnail(thumbnails, label.first);
          values.append(TextValue(label.second));
        }
        Array args;
        args.append(ExtensionLiveArray(thumbnails));
        args.append(ExtensionLiveArray(values));
        AppendOptionArguments(args, option, suppressUi, message);
        return CallChecked("setLabels", args);
      },
      OperatorRef());
}

OperatorRef ScriptExtensionHandler::Duplicate(const NodeList& nodes, const CallbackRef&, int32_t option,
                                              bool suppressUi, const CString& message) {
  return OnMainThreadUntilStop<OperatorRef>(
      [&]() {
        Array args;
        args.append(ExtensionLiveArray(ExtensionNodesArray(nodes)));
        AppendOptionArguments(args, option, suppressUi, message);
        return CallChecked("duplicate", args);
      },
      OperatorRef());
}

void ScriptExtensionHandler::GetSidecars(const NodeList& nodes, const std::vector<CString>& extensions,
                                         const CallbackRef& callback) {
  // What the script method returns is ignored. The answer comes when the script assigns
  // "mastersAndSidecars" on the results object, which calls the callback; that can happen during
  // this call or later, if the script keeps the object.
  OnMainThreadUntilStop<bool>(
      [&]() {
        Array args;
        Variant list;
        // The nodes travel as a plain array value here, not as the live array the operations above
        // use.
        list.setArray(ExtensionNodesArray(nodes));
        args.append(list);
        args.append(StringVectorToArray(extensions));
        Variant results;
        SetNewObject(results, new SidecarResults(callback));
        args.append(results);
        CallDirect("getSidecars", args);
        return true;
      },
      false);
}

// ScriptExtensionModel ---------------------------------------------------------------------------

ScriptExtensionModel::ScriptExtensionModel(const CString& path, const Variant& script) : fPath(path) {
  // Without an engine the model is still made, but its private data stays undefined and its script
  // is not told the path.
  if (RiReravi::Engine* engine = ExtensionEngine()) {
    // This value only names the class to create; it becomes the private data if createObject
    // succeeds.
    Variant data(0, String("Object"), nullptr);
    if (engine->createObject(data, 1)) {
      fPrivateData = data;
    }
    if (!script.isUndefined()) {
      // Written while the model is being built, so the path is there before the adapter calls a
      // method of the script, initialize included.
      engine->putProperty(script, Variant(String("path")), TextValue(path), 0);
    }
  }
  fScript = script;
  fLive = fScript.getLiveObject();
  SetDisplayPath(path);
  // Entered last, when the fields are filled in, so that a stop on another thread does not come
  // across a half-built model.
  std::lock_guard<std::mutex> hold(gExtensionAdaptersLock);
  gExtensionModels.insert(this);
}

ScriptExtensionModel::~ScriptExtensionModel() {
  {
    // Same order as in the handler: out of the set first, then the lock is dropped, then the
    // script values go.
    std::lock_guard<std::mutex> hold(gExtensionAdaptersLock);
    gExtensionModels.erase(this);
  }
  auto values = std::make_shared<std::vector<Variant>>();
  values->push_back(std::move(fScript));
  values->push_back(std::move(fPrivateData));
  if (fInterest) {
    Variant held;
    // fInterest is a plain pointer that owns a reference. Handing it to a value lets the element
    // be released together with the other script values, on the main thread.
    SetNewObject(held, fInterest);
    values->push_back(std::move(held));
    fInterest = nullptr;
  }
  GiveUpOnMainThread(values);
}

Variant ScriptExtensionModel::GetScriptObject() const {
  std::lock_guard<std::mutex> hold(fLock);
  return fScript;
}

Variant ScriptExtensionModel::GetPrivateData() const {
  std::lock_guard<std::mutex> hold(fLock);
  return fPrivateData;
}

void ScriptExtensionModel::SetPrivateData(const Variant& value) {
  // The lock pairs with GetPrivateData and ForgetScript, which may run on another thread.
  std::lock_guard<std::mutex> hold(fLock);
  fPrivateData = value;
}

void ScriptExtensionModel::ForgetScript() {
  Variant script;
  Variant data;
  CacheElement* interest = nullptr;
  {
    // The script state leaves in one locked step, so another thread sees either the full model or
    // an empty one. The releases and the call into the script object come after the lock is
    // dropped.
    std::lock_guard<std::mutex> hold(fLock);
    script = std::move(fScript);
    fScript = Variant();
    // Only a pointer to the object that fScript held, so it has to go together with it.
    fLive = nullptr;
    data = std::move(fPrivateData);
    fPrivateData = Variant();
    interest = fInterest;
    fInterest = nullptr;
    fInterestElement.reset();
  }
  // Qualified for the same reason as in the handler: the bare name would be the core's model
  // class.
  if (auto* object = dynamic_cast<::KelvraScripting::ExtensionModel*>(script.getLiveObject())) {
    object->ForgetCoreModel();
  }
  if (interest) {
    interest->release();
  }
}

bool ScriptExtensionModel::CallScriptMethod(const char* name, const Array& arguments, Variant* result) {
  Variant script;
  {
    // fLock is not recursive, and the script's method may read or set privateData, which takes it.
    // So the value is copied under the lock and called without it.
    std::lock_guard<std::mutex> hold(fLock);
    script = fScript;
  }
  // False means there was no script, no engine or no such method; it says nothing about what the
  // method answered.
  return CallExtensionScript(script, name, arguments, result, true);
}

bool ScriptExtensionModel::Truth(const char* name, const Array& arguments, bool otherwise) {
  // otherwise serves twice: as the answer of a script that lacks the method, and as the fallback
  // when the wait ends early.
  return OnMainThreadUntilStop<bool>(
      [&]() {
        Variant answer;
        return CallScriptMethod(name, arguments, &answer) ? answer.getBool() : otherwise;
      },
      otherwise);
}

CString ScriptExtensionModel::Text(const char* name, const Array& arguments) {
  return OnMainThreadUntilStop<CString>(
      [&]() {
        Variant answer;
        return CallScriptMethod(name, arguments, &answer) ? ExtensionAnswerText(answer) : CString();
      },
      CString());
}

OperatorRef ScriptExtensionModel::Operator(const char* name, const Array& arguments) {
  return OnMainThreadUntilStop<OperatorRef>(
      [&]() {
        Variant answer;
        // The returned bool can be ignored: a missing method leaves the answer undefined, and that
        // converts to a null operator.
        CallScriptMethod(name, arguments, &answer);
        return ExtensionAnswerOperator(answer);
      },
      OperatorRef());
}

void ScriptExtensionModel::Initialize() {
  OnMainThreadUntilStop<bool>([&]() { return CallScriptMethod("initialize", Array(), nullptr); }, false);
}

void ScriptExtensionModel::Terminate() {
  OnMainThreadUntilStop<bool>(
      [&]() {
        // The script hears of the end while the model still holds its interest element; the
        // element is dropped afterwards.
        CallScriptMethod("terminate", Array(), nullptr);
        CacheElement* interest = nullptr;
        {
          std::lock_guard<std::mutex> hold(fLock);
          interest = fInterest;
          fInterest = nullptr;
          fInterestElement.reset();
        }
        // Released after the lock is dropped, because the release may run code outside this class.
        if (interest) {
          interest->release();
        }
        return true;
      },
      false);
}

bool ScriptExtensionModel::Exists() {
  // The default is true, so a script that leaves the method out does not make its container look
  // missing.
  return Truth("exists", Array(), true);
}

void ScriptExtensionModel::VerifyExternalChanges() {
  OnMainThreadUntilStop<bool>([&]() { return CallScriptMethod("verifyExternalChanges", Array(), nullptr); }, false);
}

KelvraCore::ExtensionHandlerRef ScriptExtensionModel::GetHandler() {
  // Looked up by path on each call, so the model stores no reference to its handler and follows
  // what is registered at the time.
  return KelvraCore::FindExtensionHandler(fPath);
}

int32_t ScriptExtensionModel::GetCacheStatus(int32_t kind, const CString&, const CString& name,
                                             const CString& cookie, int32_t level) {
  return OnMainThreadUntilStop<int32_t>(
      [&]() -> int32_t {
        Array args;
        args.append(ExtensionInfosetName(kind, name));
        args.append(TextValue(cookie));
        args.append(ExtensionWord(kExtensionLevelWords, 5, level));
        Variant answer;
        if (!CallScriptMethod("getCacheStatus", args, &answer)) {
          // A script without the method counts as good. This differs from a script that answers a
          // word not listed below, which counts as unknown.
          return KelvraCore::kStatusGood;
        }
        // The words stand for the core's numbers 1 to 4: "inProgress" gives 3, and an unlisted
        // word such as "ready" ends at the last line with 1.
        const std::string word = ExtensionAnswerText(answer).UTF8String();
        if (word == "unknown") return 1;
        if (word == "bad") return 2;
        if (word == "inProgress") return 3;
        if (word == "good") return 4;
        return 1;
      },
      KelvraCore::kStatusGood);
}

void ScriptExtensionModel::RefreshInfoset(const CacheElementRef&, int32_t kind, const CString&, const CString& name,
                                          int32_t priority, int32_t level, int32_t, int32_t option) {
  OnMainThreadUntilStop<bool>(
      [&]() {
        // The script gets the infoset name, priority, level and option, in that order. The cache
        // element, the unnamed text and the unnamed number are not passed on.
        Array args;
        args.append(ExtensionInfosetName(kind, name));
        args.append(ExtensionWord(kExtensionPriorityWords, 4, priority));
        args.append(ExtensionWord(kExtensionLevelWords, 5, level));
        args.append(IntegerValue(option));
        return CallScriptMethod("refreshInfoset", args, nullptr);
      },
      false);
}

void ScriptExtensionModel::CancelRefresh(const CacheElementRef&, int32_t kind, const CString&, const CString& name) {
  OnMainThreadUntilStop<bool>(
      [&]() {
        Array args;
        args.append(ExtensionInfosetName(kind, name));
        return CallScriptMethod("cancelRefresh", args, nullptr);
      },
      false);
}

void ScriptExtensionModel::Interest(const char* name, const CacheElementRef& element) {
  OnMainThreadUntilStop<bool>(
      [&]() {
        CacheElement* old = nullptr;
        Variant kept;
        {
          std::lock_guard<std::mutex> hold(fLock);
          // The model keeps one wrapped element at a time. Registering plain and then structural
          // interest in the same element hands the script the same object twice; another element
          // replaces the wrapper.
          if (fInterest && fInterestElement != element) {
            old = fInterest;
            fInterest = nullptr;
            fInterestElement.reset();
          }
          if (!fInterest) {
            fInterest = new CacheElement(element);
            fInterestElement = element;
          }
          // Taken under the lock, while fInterest is known to be the wrapper chosen just above.
          kept.setLiveObject(fInterest);
        }
        // The replaced wrapper is released only now, outside the lock, and before the script is
        // told about the new one.
        if (old) {
          old->release();
        }
        Array args;
        args.append(kept);
        return CallScriptMethod(name, args, nullptr);
      },
      false);
}

void ScriptExtensionModel::RegisterInterest(const CacheElementRef& element) {
  Interest("registerInterest", element);
}

void ScriptExtensionModel::RegisterStructuralInterest(const CacheElementRef& element) {
  Interest("registerStructuralInterest", element);
}

void ScriptExtensionModel::UnregisterInterest(const CacheElementRef&) {
  OnMainThreadUntilStop<bool>(
      [&]() {
        CallScriptMethod("unregisterInterest", Array(), nullptr);
        // The wrapper goes whichever element the caller named, since the model holds only one. The
        // script has already been told, so it could still use the element in its method.
        CacheElement* interest = nullptr;
        {
          std::lock_guard<std::mutex> hold(fLock);
          interest = fInterest;
          fInterest = nullptr;
          fInterestElement.reset();
        }
        if (interest) {
          interest->release();
        }
        return true;
      },
      false);
}

void ScriptExtensionModel::UnregisterStructuralInterest(const CacheElementRef&) {
  // The wrapper is kept here because registerInterest may have handed out the same one. It goes in
  // UnregisterInterest, Terminate, ForgetScript or the destructor.
  OnMainThreadUntilStop<bool>([&]() { return CallScriptMethod("unregisterStructuralInterest", Array(), nullptr); }, false);
}

CString ScriptExtensionModel::CreateNewContainer(const CString& name) {
  return OnMainThreadUntilStop<CString>(
      [&]() {
        Array args;
        args.append(TextValue(name));
        Variant answer;
        if (!CallScriptMethod("createNewContainer", args, &answer)) {
          return CString();
        }
        // The script may answer with a thumbnail or with text. A thumbnail gives the URI of its
        // node, or an empty string when it has no node; another answer is taken in its text form.
        if (const auto* thumbnail = dynamic_cast<const ThumbnailBase*>(answer.getLiveObject())) {
          return thumbnail->GetNode() ? thumbnail->GetNode()->GetURI() : CString();
        }
        return ExtensionAnswerText(answer);
      },
      CString());
}

CString ScriptExtensionModel::SetName(const CString& name) {
  // The argument is built on the calling thread; only the call itself moves to the main thread,
  // inside Text.
  Array args;
  args.append(TextValue(name));
  return Text("setName", args);
}

CString ScriptExtensionModel::GetParent() {
  return Text("getParent", Array());
}

bool ScriptExtensionModel::PhysicalFileExists() {
  return Truth("physicalFileExists", Array(), false);
}

CString ScriptExtensionModel::GetPhysicalFileName() {
  return Text("getPhysicalFileName", Array());
}

bool ScriptExtensionModel::NeedAuthentication() {
  return Truth("needAuthentication", Array(), false);
}

void ScriptExtensionModel::Authenticate() {
  OnMainThreadUntilStop<bool>([&]() { return CallScriptMethod("authenticate", Array(), nullptr); }, false);
}

bool ScriptExtensionModel::SupportsUserSortOrder() {
  return Truth("supportsUserSortOrder", Array(), false);
}

bool ScriptExtensionModel::SetUserSortOrder(const CString& order) {
  Array args;
  args.append(TextValue(order));
  return Truth("setUserSortOrder", args, false);
}

bool ScriptExtensionModel::GetUserSortOrder(CString& order) {
  return OnMainThreadUntilStop<bool>(
      [&]() {
        Variant answer;
        if (!CallScriptMethod("getUserSortOrder", Array(), &answer)) {
          return false;
        }
        // Written as soon as the method has answered, even if the result is then false. The
        // caller's variable stays as it was when the method is missing or the wait ends early.
        order = ExtensionAnswerText(answer);
        return answer.getBool();
      },
      false);
}

std::vector<KelvraCore::SortCriterion> ScriptExtensionModel::GetSortCriteria() {
  return OnMainThreadUntilStop<std::vector<KelvraCore::SortCriterion>>(
      [&]() {
        Variant answer;
        Array items;
        if (CallScriptMethod("getSortCriteria", Array(), &answer)) {
          answer.getArray(items);
        }
        // The conversion runs on an empty list when the script has no such method, so both cases
        // take the same path.
        return ArrayToSortCriteria(items);
      },
      {});
}

std::vector<KelvraCore::FilterDescription> ScriptExtensionModel::GetFilterCriteria() {
  return OnMainThreadUntilStop<std::vector<KelvraCore::FilterDescription>>(
      [&]() {
        Variant answer;
        Array items;
        if (CallScriptMethod("getFilterCriteria", Array(), &answer)) {
          answer.getArray(items);
        }
        return ArrayToFilterDescriptions(items);
      },
      {});
}

bool ScriptExtensionModel::GetSearchDefinition(KelvraCore::SearchDefinition& definition) {
  return OnMainThreadUntilStop<bool>(
      [&]() {
        Variant answer;
        if (!CallScriptMethod("getSearchDefinition", Array(), &answer)) {
          return false;
        }
        // The caller's definition is replaced only when the answer really is a search definition
        // object; with another answer the method gives false and leaves it unchanged.
        const auto* object = dynamic_cast<const KelvraDomSearchDefinition*>(answer.getLiveObject());
        if (!object) {
          return false;
        }
        definition = object->GetDefinition();
        return true;
      },
      false);
}

bool ScriptExtensionModel::GetSearchDetails(KelvraCore::SearchSpecification& search, CString& text) {
  return OnMainThreadUntilStop<bool>(
      [&]() {
        Variant answer;
        if (!CallScriptMethod("getSearchDetails", Array(), &answer)) {
          return false;
        }
        const auto* details = dynamic_cast<const KelvraDomSearchDetails*>(answer.getLiveObject());
        // Two objects have to match: the details and the specification inside them. Both outputs
        // are written after both tests, so the caller does not get one without the other.
        const auto* specification =
            details ? dynamic_cast<const KelvraDomSearchSpecification*>(details->GetSpecificationObject().getLiveObject())
                    : nullptr;
        if (!specification) {
          return false;
        }
        search = specification->GetSpecification();
        text = details->GetTargetUri();
        return true;
      },
      false);
}

bool ScriptExtensionModel::Lock() {
  return Truth("lock", Array(), false);
}

bool ScriptExtensionModel::Unlock() {
  return Truth("unlock", Array(), false);
}

bool ScriptExtensionModel::SupportsLosslessRotate(int32_t) {
  // The angle asked about is not passed on, so the script answers for rotation in general; it sees
  // the angle only in doLosslessRotate.
  return Truth("supportsLosslessRotate", Array(), false);
}

bool ScriptExtensionModel::DoLosslessRotate(int32_t angle) {
  Array args;
  args.append(IntegerValue(angle));
  return Truth("doLosslessRotate", args, false);
}

bool ScriptExtensionModel::WouldAcceptDrop(Tarvo::CDrop& drop) {
  return OnMainThreadUntilStop<bool>(
      [&]() {
        Array items;
        for (const CString& uri : GetDropItems(drop)) {
          items.append(TextValue(uri));
        }
        Array args;
        // With no usable items the first argument is undefined, not an empty array; the action and
        // the drag number keep their places.
        args.append(items.length() ? ExtensionLiveArray(items) : Variant());
        args.append(DropActionToVariant(drop));
        args.append(ExtensionDragNumber(drop.DragReference()));
        Variant answer;
        // A missing method or an answer that is not a string refuses the drop and leaves its
        // action as it was. A string other than "copy" or "move" refuses too, but sets the action
        // to 4.
        if (!CallScriptMethod("wouldAcceptDrop", args, &answer) || answer.getType() != Variant::kString) {
          return false;
        }
        const std::string word = ToStdString(answer.getString());
        if (word == "copy") {
          // Drop reads this number back later: 2 leads to CopyFrom, and the 1 set for "move" leads
          // to MoveFrom.
          drop.SetDropAction(2);
          return true;
        }
        if (word == "move") {
          drop.SetDropAction(1);
          return true;
        }
        drop.SetDropAction(4);
        return false;
      },
      false);
}

bool ScriptExtensionModel::AddToDrag(Tarvo::CDrag& drag) {
  Array args;
  args.append(ExtensionDragNumber(drag.DragReference()));
  // A script without the method counts as a refusal, and the drag is left unchanged.
  if (!Truth("addToDrag", args, false))
    return false;
  // The node joins a node drag as what it is: an item without a file of
  // its own, its URI promised to the receiver; when its content is at hand
  // (the node's path names it), a file manager may save it as a file.
  if (auto* nodes = dynamic_cast<KelvraCore::NodeDrag*>(&drag)) {
    KelvraCore::NodeDragItem item;
    item.hasPromise = true;
    item.text = fPath;
    if (PhysicalFileExists()) {
      item.promisedName = GetPhysicalFileName();
      // The name comes from the script but the file path from the node, so an item can have a
      // promised name while its file keeps its default because FindNode knows no node for the
      // path.
      if (const KelvraNodeRef node = KelvraNode::FindNode(fPath))
        item.promisedFile = node->GetFilePath();
    }
    nodes->AddItem(item);
  }
  return true;
}

OperatorRef ScriptExtensionModel::Drop(Tarvo::CDrop& drop, const CallbackRef& listener, int32_t option,
                                       bool suppressUi, const CString& message) {
  NodeList nodes;
  for (const CString& uri : GetDropItems(drop)) {
    KelvraNodeRef node = KelvraNode::GetNode(uri);
    if (!node) {
      // The list ends at the first URI that has no node; the nodes collected before it still go
      // into the operation.
      break;
    }
    nodes.push_back(node);
  }
  // This is the action WouldAcceptDrop set from the script's word, so "copy" ends in CopyFrom. The
  // list of new names is empty in both cases, and another action starts nothing.
  switch (drop.GetDropAction()) {
  case 2: return CopyFrom(nodes, listener, option, suppressUi, message, {});
  case 1: return MoveFrom(nodes, listener, option, suppressUi, message, {});
  default: return OperatorRef();
  }
}

namespace {
/// The arguments of the operations that take nodes and new names.
Array ExtensionNodeNameArguments(const NodeList& nodes, int32_t option, bool suppressUi, const CString& message,
                        const std::vector<CString>& names, bool plainNames) {
  Array args;
  args.append(ExtensionLiveArray(ExtensionNodesArray(nodes)));
  AppendOptionArguments(args, option, suppressUi, message);
  // The names come last in either form: plainNames passes the array value itself, otherwise its
  // items go into a live array. linkFrom uses the first form; copyFrom, moveFrom and rename use
  // the second.
  Variant list = StringVectorToArray(names);
  if (plainNames) {
    args.append(list);
  } else {
    Array items;
    list.getArray(items);
    args.append(ExtensionLiveArray(items));
  }
  return args;
}
} // namespace

OperatorRef ScriptExtensionModel::NodesOperator(const char* name, const NodeList& nodes, int32_t option,
                                                bool suppressUi, const CString& message,
                                                const std::vector<CString>& names, bool plainNames) {
  // This outer step brings the building of thumbnails and live arrays to the main thread. The step
  // inside Operator then runs in place.
  return OnMainThreadUntilStop<OperatorRef>(
      [&]() { return Operator(name, ExtensionNodeNameArguments(nodes, option, suppressUi, message, names, plainNames)); },
      OperatorRef());
}

OperatorRef ScriptExtensionModel::OptionsOperator(const char* name, int32_t option, bool suppressUi,
                                                  const CString& message) {
  return OnMainThreadUntilStop<OperatorRef>(
      [&]() {
        Array args;
        AppendOptionArguments(args, option, suppressUi, message);
        return Operator(name, args);
      },
      OperatorRef());
}

OperatorRef ScriptExtensionModel::CopyFrom(const NodeList& nodes, const CallbackRef&, int32_t option, bool suppressUi,
                                           const CString& message, const std::vector<CString>& names) {
  return NodesOperator("copyFrom", nodes, option, suppressUi, message, names, false);
}

OperatorRef ScriptExtensionModel::Eject(const CallbackRef&, int32_t option, bool suppressUi, const CString& message) {
  return OptionsOperator("eject", option, suppressUi, message);
}

OperatorRef ScriptExtensionModel::LinkFrom(const NodeList& nodes, const CallbackRef&, int32_t option, bool suppressUi,
                                           const CString& message, const std::vector<CString>& names) {
  // The only caller that asks for the names as a plain array.
  return NodesOperator("linkFrom", nodes, option, suppressUi, message, names, true);
}

OperatorRef ScriptExtensionModel::MoveFrom(const NodeList& nodes, const CallbackRef&, int32_t option, bool suppressUi,
                                           const CString& message, const std::vector<CString>& names) {
  return NodesOperator("moveFrom", nodes, option, suppressUi, message, names, false);
}

OperatorRef ScriptExtensionModel::ResolveLink(const CallbackRef&, int32_t option, bool suppressUi,
                                              const CString& message) {
  return OptionsOperator("resolveLink", option, suppressUi, message);
}

OperatorRef ScriptExtensionModel::Rename(const NodeList& nodes, const CallbackRef&, int32_t option, bool suppressUi,
                                         const CString& message, const std::vector<CString>& names) {
  return NodesOperator("rename", nodes, option, suppressUi, message, names, false);
}

// SidecarResults -----------------------------------------------------------------------------------

namespace {
// One writable row: assigning it is how a script delivers its result, as PutMember then runs and
// calls the callback.
const NbCore::LivePropertyInfo kSidecarResultsMembers[] = {
    {"mastersAndSidecars", MemberID("mnss"), 0x10062, "Array"},
    {nullptr, 0, 0, nullptr},
};
} // namespace

// The map is shared, so that a notice sent to the callback can keep it after this script object is
// gone.
SidecarResults::SidecarResults(const CallbackRef& callback)
    : ScriptClass("SidecarResults", kSidecarResultsMembers), fResults(boost::make_shared<ResultMap>()), fCallback(callback) {}

int32_t SidecarResults::PutMember(uint32_t id, const Variant& value) {
  if (id != MemberID("mnss")) {
    return kScriptGone;
  }
  // An assignment starts from an empty map, so the map holds one master at most.
  fResults->clear();
  Array pair;
  value.getArray(pair);
  // The value has the form master, then an array of sidecars: ["a.raw", ["a.xmp", "a.wav"]] gives
  // one entry with two sidecars. Without the second part the master gets an empty list, and an
  // empty array leaves the map empty.
  if (pair.length() > 0) {
    const CString master = ExtensionAnswerText(pair[0]);
    std::vector<CString> sidecars;
    Array names;
    if (pair.length() > 1 && pair[1].getArray(names)) {
      for (uint32_t i = 0; i < names.length(); ++i) {
        sidecars.push_back(VariantToCString(names[i]));
      }
    }
    // A master that leads to no node is left out of the map, but the callback below still runs.
    if (const KelvraNodeRef node = KelvraNode::GetNode(master, CString())) {
      fResults->emplace(node, sidecars);
    }
  }
  if (fCallback) {
    // Sent after each assignment, with an empty map too, so the listener learns that the script
    // has answered. The notice shares fResults and does not copy it.
    const auto notice = boost::make_shared<KelvraCore::MessageData>(CString(), boost::shared_ptr<void>(fResults));
    fCallback->Invoke(0, 0, notice);
  }
  return 0;
}

// The script classes ----------------------------------------------------------------------------------

namespace {

constexpr uint32_t kExtensionRO = 0x10061;
constexpr uint32_t kExtensionRW = 0x10062;
constexpr uint32_t kExtensionRWHidden = 0x100e2;

// The rows from "duplicate" on have no code of their own: GetMember and PutMember serve them from
// the function holder under the row's name. The closing null row is what ends the search in
// ExtensionHolderName.
const NbCore::LivePropertyInfo kExtensionHandlerMembers[] = {
    {"dependencies", MemberID("dpds"), kExtensionRWHidden, "Array"},
    {"infosetDependencies", MemberID("infd"), kExtensionRWHidden, "Array"},
    {"infosets", MemberID("infs"), kExtensionRO, "Array"},
    {"methods", MemberID("mtds"), kExtensionRW, "Object"},
    {"name", MemberID("name"), kExtensionRO, "String"},
    {"prefixes", MemberID("prfs"), kExtensionRO, "Array"},
    {"duplicate", MemberID("dupe"), kExtensionRW, "Object"},
    {"getKelvraUriForPath", MemberID("gbup"), kExtensionRW, "Object"},
    {"getKelvraUriForSearch", MemberID("gbus"), kExtensionRW, "Object"},
    {"getSidecars", MemberID("gsds"), kExtensionRW, "Object"},
    {"makeModel", MemberID("mmdl"), kExtensionRW, "Object"},
    {"rotate", MemberID("rota"), kExtensionRW, "Object"},
    {"setLabels", MemberID("stls"), kExtensionRW, "Object"},
    {"setRatings", MemberID("strs"), kExtensionRW, "Object"},
    {"setXmp", MemberID("sxmp"), kExtensionRW, "Object"},
    {"acquirePhysicalFiles", MemberID("apfs"), kExtensionRW, "Object"},
    {"moveToTrash", MemberID("mttr"), kExtensionRW, "Object"},
    {nullptr, 0, 0, nullptr},
};

// Apart from privateData, the rows are function slots in the holder. A row that the adapter calls
// must keep the spelling used there, or the check in CallExtensionScript finds nothing and the
// adapter uses its default.
const NbCore::LivePropertyInfo kExtensionModelMembers[] = {
    {"privateData", MemberID("pdat"), kExtensionRW, "Object"},
    {"authenticate", MemberID("ckid"), kExtensionRW, "Object"},
    {"addToDrag", MemberID("a2dg"), kExtensionRW, "Object"},
    {"cancelRefresh", MemberID("crfr"), kExtensionRW, "Object"},
    {"copyFrom", MemberID("cfrm"), kExtensionRW, "Object"},
    {"createNewContainer", MemberID("cncr"), kExtensionRW, "Object"},
    {"doLosslessRotate", MemberID("dllr"), kExtensionRW, "Object"},
    {"eject", MemberID("ejct"), kExtensionRW, "Object"},
    {"exists", MemberID("exst"), kExtensionRW, "Object"},
    {"getCacheStatus", MemberID("ccst"), kExtensionRW, "Object"},
    {"getDisplayName", MemberID("gdnm"), kExtensionRW, "Object"},
    {"getDisplayPath", MemberID("gdpt"), kExtensionRW, "Object"},
    {"getFilterCriteria", MemberID("gfct"), kExtensionRW, "Object"},
    {"getParent", MemberID("gprn"), kExtensionRW, "Object"},
    {"getPhysicalFileName", MemberID("gpfn"), kExtensionRW, "Object"},
    {"getSearchDefinition", MemberID("gsdf"), kExtensionRW, "Object"},
    {"getSearchDetails", MemberID("gssp"), kExtensionRW, "Object"},
    {"getSortCriteria", MemberID("gsct"), kExtensionRW, "Object"},
    {"getUserSortOrder", MemberID("gtus"), kExtensionRW, "Object"},
    {"initialize", MemberID("init"), kExtensionRW, "Object"},
    {"linkFrom", MemberID("lfrm"), kExtensionRW, "Object"},
    {"lock", MemberID("lock"), kExtensionRW, "Object"},
    {"moveFrom", MemberID("mfrm"), kExtensionRW, "Object"},
    {"needAuthentication", MemberID("ndid"), kExtensionRW, "Object"},
    {"physicalFileExists", MemberID("pfex"), kExtensionRW, "Object"},
    {"refreshInfoset", MemberID("rinf"), kExtensionRW, "Object"},
    {"registerInterest", MemberID("rint"), kExtensionRW, "Object"},
    {"registerStructuralInterest", MemberID("rsin"), kExtensionRW, ""},
    {"resolveLink", MemberID("rlnk"), kExtensionRW, "Object"},
    {"setName", MemberID("stnm"), kExtensionRW, "Object"},
    {"setUserSortOrder", MemberID("stus"), kExtensionRW, "Object"},
    {"supportsLosslessRotate", MemberID("sllr"), kExtensionRW, "Object"},
    {"supportsUserSortOrder", MemberID("suso"), kExtensionRW, "Object"},
    {"terminate", MemberID("term"), kExtensionRW, "Object"},
    {"unlock", MemberID("ulok"), kExtensionRW, "Object"},
    {"unregisterInterest", MemberID("uint"), kExtensionRW, "Object"},
    {"unregisterStructuralInterest", MemberID("usin"), kExtensionRW, "Object"},
    {"verifyExternalChanges", MemberID("vfxc"), kExtensionRW, "Object"},
    {"wouldAcceptDrop", MemberID("wadp"), kExtensionRW, "Object"},
    {nullptr, 0, 0, nullptr},
};

/// The name of a function-holder row; null for the other rows.
const char* ExtensionHolderName(const NbCore::LivePropertyInfo* table, uint32_t id) {
  // These ids are served by code and not by the holder, for both tables. A new row with handling
  // of its own has to be added here, or it is taken for a function slot before its code is
  // reached. "rota" gives "rotate", while "name" gives null.
  static const uint32_t kOwnRows[] = {MemberID("dpds"), MemberID("infd"), MemberID("infs"), MemberID("mtds"),
                                      MemberID("name"), MemberID("prfs"), MemberID("pdat")};
  for (uint32_t own : kOwnRows) {
    if (own == id) {
      return nullptr;
    }
  }
  for (const NbCore::LivePropertyInfo* row = table; row->name; ++row) {
    if (row->id == id) {
      return row->name;
    }
  }
  return nullptr;
}

Variant NewExtensionHolder() {
  Variant holder(0, String("Object"), nullptr);
  if (RiReravi::Engine* engine = ExtensionEngine()) {
    if (engine->createObject(holder, 1)) {
      return holder;
    }
  }
  // Undefined when there is no engine or it cannot create the object. The helpers below test
  // isObject, so reads then give undefined and writes are dropped.
  return Variant();
}

void ReleaseExtensionHolder(Variant& holder) {
  if (RiReravi::Engine* engine = ExtensionEngine(); engine && holder.isObject()) {
    engine->releaseObject(holder);
  }
  // Cleared with or without an engine, so a second release finds no object and does nothing.
  holder = Variant();
}

Variant ReadExtensionHolder(const Variant& holder, const char* name) {
  Variant value;
  if (RiReravi::Engine* engine = ExtensionEngine(); engine && holder.isObject()) {
    engine->getProperty(holder, Variant(String(name)), value, 0);
  }
  return value;
}

void WriteExtensionHolder(const Variant& holder, const char* name, const Variant& value) {
  if (RiReravi::Engine* engine = ExtensionEngine(); engine && holder.isObject()) {
    engine->putProperty(holder, Variant(String(name)), value, 0);
  }
}

Variant ExtensionStringList(const std::vector<CString>& strings) {
  return StringVectorToArray(strings);
}

} // namespace

// There is no core handler yet; until initialize makes one, GetMember and PutMember answer
// kScriptFailed.
ExtensionHandler::ExtensionHandler() : ScriptClass("ExtensionHandler", kExtensionHandlerMembers), fFunctions(NewExtensionHolder()) {}

// Wraps a handler that already exists, as ReadScriptExtensions does. A later initialize would
// check its name argument but keep this handler.
ExtensionHandler::ExtensionHandler(const KelvraCore::ExtensionHandlerRef& handler)
    : ScriptClass("ExtensionHandler", kExtensionHandlerMembers), fFunctions(NewExtensionHolder()), fHandler(handler) {}

ExtensionHandler::~ExtensionHandler() {
  ReleaseExtensionHolder(fFunctions);
}

int32_t ExtensionHandler::initialize(const Array& arguments, NbCore::Error*) {
  String name;
  if (arguments.length() > 0) {
    name = ToNbString(ExtensionAnswerText(arguments[0]));
  }
  // Checked before anything is made, so a refused name leaves no adapter behind.
  if (!IsValidHandlerName(name)) {
    return kScriptBadArguments;
  }
  if (!fHandler) {
    // The adapter gets this object as its script while fHandler keeps the adapter, so the two
    // refer to each other. ForgetScript parts them when scripting stops.
    Variant self;
    self.setLiveObject(this);
    fHandler = boost::shared_ptr<KelvraCore::ExtensionHandler>(new ScriptExtensionHandler(name, self));
  }
  return 0;
}

int32_t ExtensionHandler::GetMember(uint32_t id, Variant& result) {
  if (!fHandler) {
    return kScriptFailed;
  }
  // Function slots are tried first; null means that the row has its own code in the switch, or
  // that the id is not in the table.
  if (const char* name = ExtensionHolderName(kExtensionHandlerMembers, id)) {
    result = ReadExtensionHolder(fFunctions, name);
    return 0;
  }
  // Null when the handler was not made from a script; both dependency lists then read as empty.
  auto* script = dynamic_cast<ScriptExtensionHandler*>(fHandler.get());
  switch (id) {
  case MemberID("dpds"):
    result = ExtensionStringList(script ? script->GetDependencies() : std::vector<CString>());
    return 0;
  case MemberID("infd"):
    result = ExtensionStringList(script ? script->GetInfosetDependencies() : std::vector<CString>());
    return 0;
  case MemberID("infs"): {
    Array list;
    for (const KelvraCore::InfosetRef& description : fHandler->GetPrototypes()) {
      Variant entry;
      // A new object for each description on each read, with no cache element or node behind it.
      SetNewObject(entry, new Infoset(description, CacheElementRef(), KelvraNodeRef()));
      list.append(entry);
    }
    result.setArray(list);
    return 0;
  }
  case MemberID("mtds"):
    result = fFunctions;
    return 0;
  case MemberID("name"):
    result.setString(ToNbString(fHandler->GetName()));
    return 0;
  case MemberID("prfs"):
    result = ExtensionStringList(KelvraCore::GetExtensionPrefixes(fHandler));
    return 0;
  default:
    return kNotServed;
  }
}

int32_t ExtensionHandler::PutMember(uint32_t id, const Variant& value) {
  if (!fHandler) {
    return kScriptFailed;
  }
  if (const char* name = ExtensionHolderName(kExtensionHandlerMembers, id)) {
    WriteExtensionHolder(fFunctions, name, value);
    return 0;
  }
  switch (id) {
  case MemberID("dpds"):
  case MemberID("infd"): {
    // The dependencies can be set only before the handler is registered; afterwards the write is
    // refused with 46 and the lists stay as they were.
    if (KelvraCore::IsExtensionHandlerRegistered(fHandler)) {
      return 46;
    }
    auto* script = dynamic_cast<ScriptExtensionHandler*>(fHandler.get());
    if (script) {
      Array items;
      value.getArray(items);
      (id == MemberID("dpds") ? script->GetDependencies() : script->GetInfosetDependencies()) =
          ArrayToStringVector(items);
    }
    return 0;
  }
  case MemberID("mtds"):
    fFunctions = value;
    return 0;
  default:
    return kNotServed;
  }
}

ExtensionModel::ExtensionModel() : ScriptClass("ExtensionModel", kExtensionModelMembers), fFunctions(NewExtensionHolder()) {}

ExtensionModel::ExtensionModel(const KelvraCore::ExtensionModelRef& model)
    : ScriptClass("ExtensionModel", kExtensionModelMembers), fFunctions(NewExtensionHolder()), fModel(model) {}

ExtensionModel::~ExtensionModel() {
  ReleaseExtensionHolder(fFunctions);
}

int32_t ExtensionModel::initialize(const Array& arguments, NbCore::Error*) {
  if (arguments.length() < 1) {
    return kScriptBadArguments;
  }
  // The first path wins: calling this again, or on an object that wraps an existing model, changes
  // nothing and still answers 0.
  if (fModel) {
    return 0;
  }
  Variant self;
  self.setLiveObject(this);
  fModel = boost::shared_ptr<KelvraCore::ExtensionModel>(new ScriptExtensionModel(ExtensionAnswerText(arguments[0]), self));
  return 0;
}

int32_t ExtensionModel::GetMember(uint32_t id, Variant& result) {
  if (id == MemberID("pdat")) {
    // Private data lives in the adapter, not in this object. Without a script adapter the result
    // is left as it came, and the read still counts as served.
    if (auto* adapter = dynamic_cast<ScriptExtensionModel*>(fModel.get())) {
      result = adapter->GetPrivateData();
    }
    return 0;
  }
  // Unlike in the handler, no core object is needed here, so a script can fill the slots before
  // initialize has run.
  if (const char* name = ExtensionHolderName(kExtensionModelMembers, id)) {
    result = ReadExtensionHolder(fFunctions, name);
    return 0;
  }
  return kNotServed;
}

int32_t ExtensionModel::PutMember(uint32_t id, const Variant& value) {
  if (id == MemberID("pdat")) {
    if (auto* adapter = dynamic_cast<ScriptExtensionModel*>(fModel.get())) {
      adapter->SetPrivateData(value);
    }
    return 0;
  }
  if (const char* name = ExtensionHolderName(kExtensionModelMembers, id)) {
    WriteExtensionHolder(fFunctions, name, value);
    return 0;
  }
  return kNotServed;
}

// The stop and the app methods ----------------------------------------------------------------

void PartScriptExtensions() {
  // Comes first, so that threads waiting in OnMainThreadUntilStop give up instead of waiting for
  // scripts that are about to be parted.
  ++gExtensionStops;
  if (KelvraDomApp* app = KelvraDomApp::Current()) {
    for (const KelvraCore::ExtensionHandlerRef& handler : app->ScriptExtensions()) {
      // Handlers leave the registry before they lose their scripts, so the core does not look up
      // one that is already empty. The list itself is cleared after the loop, not during it.
      KelvraCore::UnregisterExtensionHandler(handler);
    }
    app->ScriptExtensions().clear();
  }
  // Held while they are parted: an adapter that goes takes the lock.
  std::vector<KelvraCore::ExtensionHandlerRef> handlers;
  std::vector<KelvraCore::ExtensionModelRef> models;
  {
    std::lock_guard<std::mutex> hold(gExtensionAdaptersLock);
    for (ScriptExtensionHandler* handler : gExtensionHandlers) {
      // Gives nothing for an adapter whose last owner is already gone and whose destructor is
      // waiting for this lock; that one gives up its script by itself.
      if (KelvraCore::ExtensionHandlerRef held = handler->weak_from_this().lock()) {
        handlers.push_back(held);
      }
    }
    for (ScriptExtensionModel* model : gExtensionModels) {
      if (KelvraCore::ExtensionModelRef held = model->weak_from_this().lock()) {
        models.push_back(held);
      }
    }
  }
  // Runs after the set's lock is dropped, because forgetting a script may free further adapters,
  // which take that lock to leave the sets.
  for (const KelvraCore::ExtensionHandlerRef& handler : handlers) {
    static_cast<ScriptExtensionHandler*>(handler.get())->ForgetScript();
  }
  for (const KelvraCore::ExtensionModelRef& model : models) {
    static_cast<ScriptExtensionModel*>(model.get())->ForgetScript();
  }
}

namespace {

/// The core handler a script object stands for: its own adapter for an
/// "ExtensionHandler" object, else the registered handler of its "name".
KelvraCore::ExtensionHandlerRef ExtensionHandlerOf(const Variant& object, bool ownFirst) {
  if (ownFirst) {
    if (const auto* handler = dynamic_cast<const ExtensionHandler*>(object.getLiveObject())) {
      return handler->GetCoreHandler();
    }
  }
  Variant name;
  if (RiReravi::Engine* engine = ExtensionEngine(); engine && object.isObject()) {
    engine->getProperty(object, Variant(String("name")), name, 0);
  }
  // The name is matched against registered handlers only, so an object whose handler was not
  // registered gives null on this path.
  return name.isUndefined() ? KelvraCore::ExtensionHandlerRef()
                            : KelvraCore::FindExtensionHandlerByName(VariantToCString(name));
}

int32_t ExtensionAppMethods(KelvraDomApp& app, uint32_t id, const Array& arguments, Variant& result) {
  // The return value is the status of the call, while result is what the script sees: a
  // registration that is refused ends with status 0 and false, a wrong argument with an error
  // code.
  const uint32_t count = arguments.length();
  switch (id) {
  case MemberID("rxtn"): {
    if (count != 1) {
      return kScriptBadArguments;
    }
    result.setBool(false);
    const Variant& object = arguments[0];
    // A name that is already registered is no error: the script gets false and the existing
    // handler stays.
    if (ExtensionHandlerOf(object, false)) {
      return 0;
    }
    KelvraCore::ExtensionHandlerRef handler;
    if (const auto* own = dynamic_cast<const ExtensionHandler*>(object.getLiveObject())) {
      handler = own->GetCoreHandler();
    } else {
      Variant name;
      if (RiReravi::Engine* engine = ExtensionEngine(); engine && object.isObject()) {
        engine->getProperty(object, Variant(String("name")), name, 0);
      }
      if (name.isUndefined()) {
        return kScriptBadValue;
      }
      // A plain script object with a name gets an adapter made for it here; an ExtensionHandler
      // object brings the one its initialize made.
      handler.reset(new ScriptExtensionHandler(ToNbString(VariantToCString(name)), object));
    }
    if (!handler) {
      return kScriptBadValue;
    }
    KelvraCore::RegisterExtensionHandler(handler);
    // The registry is asked whether the handler really went in. Only then does the handler enter
    // the app's list, which PartScriptExtensions uses to take handlers out again at the stop.
    if (KelvraCore::IsExtensionHandlerRegistered(handler)) {
      result.setBool(true);
      app.ScriptExtensions().push_back(handler);
    }
    return 0;
  }
  case MemberID("uxtn"): {
    if (count < 1) {
      return kScriptBadArguments;
    }
    result.setBool(false);
    const KelvraCore::ExtensionHandlerRef handler = ExtensionHandlerOf(arguments[0], false);
    if (handler) {
      KelvraCore::UnregisterExtensionHandler(handler);
      if (!KelvraCore::IsExtensionHandlerRegistered(handler)) {
        result.setBool(true);
        auto& list = app.ScriptExtensions();
        const auto found = std::find(list.begin(), list.end(), handler);
        // The lookup goes by name and may find a handler that no script registered, so a handler
        // missing from the list is a normal case.
        if (found != list.end()) {
          list.erase(found);
        }
      }
    }
    return 0;
  }
  case MemberID("rinf"):
  case MemberID("uinf"): {
    if (count != 2) {
      return kScriptBadArguments;
    }
    // Removing prefers the object's own adapter, registered or not, while adding needs a handler
    // that is registered under the object's name.
    const KelvraCore::ExtensionHandlerRef handler = ExtensionHandlerOf(arguments[0], id == MemberID("uinf"));
    const auto* infoset = dynamic_cast<const Infoset*>(arguments[1].getLiveObject());
    if (!handler || !infoset || !infoset->GetCoreInfoset()) {
      return kScriptBadValue;
    }
    result.setBool(false);
    const KelvraCore::InfosetRef description = infoset->GetCoreInfoset();
    std::vector<KelvraCore::InfosetRef>& list = handler->GetPrototypes();
    if (id == MemberID("rinf")) {
      for (const KelvraCore::InfosetRef& each : list) {
        // Infoset names are unique within a handler: a second one with the same name ends here
        // with false and changes nothing.
        if (each->GetInfosetName() == description->GetInfosetName()) {
          return 0;
        }
      }
      // A script-defined description of the handler's extension.
      *description = KelvraCore::Infoset(handler->GetName(), description->GetInfosetName(),
                                         description->GetMemberTypes());
      list.push_back(description);
      RegisterInfosetMembers(description);
      result.setBool(true);
    } else {
      // Found by identity and not by name, so a different description with an equal name is not
      // removed and the answer stays false.
      const auto found = std::find(list.begin(), list.end(), description);
      if (found != list.end()) {
        list.erase(found);
        UnregisterInfosetMembers(description);
        result.setBool(true);
      }
    }
    return 0;
  }
  case MemberID("enqo"): {
    if (count != 1) {
      return kScriptBadArguments;
    }
    // An object that wraps a core operator starts that operator; another object is taken for an
    // operator written in script and gets an adapter first.
    if (auto* base = dynamic_cast<OperatorBase*>(arguments[0].getLiveObject())) {
      KelvraUI::StartOperator(AppServices().Operators(), base->GetCoreOperator(), nullptr);
      return 0;
    }
    if (!arguments[0].isObject()) {
      return kScriptBadValue;
    }
    const OperatorRef op = CreateScriptOperator(arguments[0]);
    if (!op) {
      return kScriptBadValue;
    }
    KelvraUI::StartOperator(AppServices().Operators(), op, nullptr);
    return 0;
  }
  case MemberID("opch"): {
    if (count < 1 || !arguments[0].isObject()) {
      return kScriptBadArguments;
    }
    NbCore::LiveObject* live = arguments[0].getLiveObject();
    // With a core operator behind the object, its callback is told directly and the pending list
    // is not searched.
    if (auto* base = dynamic_cast<OperatorBase*>(live); base && base->GetOperator()) {
      if (const CallbackRef callback = base->GetOperator()->GetCallback()) {
        callback->Invoke(2, 0, KelvraCore::NoticeRef());
      }
      return 0;
    }
    // Script-written operators are found among the pending ones, matched by live object or, when
    // there is none, by the value itself. The loop goes on after a match, so each pending operator
    // that serves the object gets the notice.
    for (const OperatorRef& op : KelvraUI::GetPendingOperators()) {
      auto* script = dynamic_cast<Operator*>(op.get());
      if (script && script->Serves(live ? Variant() : arguments[0], live)) {
        if (const CallbackRef callback = script->GetCallback()) {
          callback->Invoke(2, 0, KelvraCore::NoticeRef());
        }
      }
    }
    return 0;
  }
  case MemberID("srch"): {
    // One argument is a text query without a scope.
    if (count == 1) {
      const CString query = VariantToCString(arguments[0]);
      SetNewThumbnail(result, KelvraNode::GetNode(CString::FromUTF8("kelvrasearch://query?" + query.UTF8String())));
      return 0;
    }
    // Two arguments are a thumbnail to search in and a specification object. Another count leaves
    // scope null and ends in kScriptBadArguments, as does a thumbnail without a node.
    const auto* scope = count == 2 ? dynamic_cast<const ThumbnailBase*>(arguments[0].getLiveObject()) : nullptr;
    if (!scope || !scope->GetNode() || !arguments[1].isObject()) {
      return kScriptBadArguments;
    }
    SetNewThumbnail(result, scope->GetNode()->GetSearchNode(VariantToSearchSpecification(arguments[1])));
    return 0;
  }
  default:
    // Marks an id that is not one of those above, apart from the 0 and the error codes of the
    // methods served here.
    return INT32_MIN;
  }
}

void ReadScriptExtensions(KelvraDomApp& app, Variant& result) {
  Array list;
  for (const KelvraCore::ExtensionHandlerRef& handler : app.ScriptExtensions()) {
    Variant entry;
    // Each read makes new objects, so two reads of the list give different objects for the same
    // handler.
    SetNewObject(entry, new ExtensionHandler(handler));
    list.append(entry);
  }
  result.setArray(list);
}

/// A scripted model renames its own nodes.
class ScriptModelRenames final : public KelvraUI::ModelRenameServices {
public:
  OperatorRef MakeModelRename(const KelvraCore::ExtensionModelRef& model, const NodeList& files,
                              const CString& title, const std::vector<CString>& names,
                              bool& served) override {
    auto* script = dynamic_cast<ScriptExtensionModel*>(model.get());
    // Tells whether the model is a scripted one, separately from the operator: a script without a
    // rename method gives served true and a null operator.
    served = script != nullptr;
    // No listener is passed, and false makes the ui word "showUi"; the dialog title becomes the
    // progress text.
    return script ? script->Rename(files, CallbackRef(), 1000, false, title, names) : OperatorRef();
  }
};

} // namespace

KelvraUI::ModelRenameServices& GetScriptModelRenames() {
  // One instance without state, made on first use and kept until the program ends, so the returned
  // reference stays valid.
  static ScriptModelRenames renames;
  return renames;
}

void InstallScriptExtensions() {
  KelvraDomApp::SetMethodHook(&ExtensionAppMethods);
  KelvraDomApp::SetExtensionsReader(&ReadScriptExtensions);
  // Without this step nothing here would move gExtensionStops or part the adapters: waiting
  // threads would not see a stop, and adapters would keep script values beyond it.
  AddScriptingStopStep(&PartScriptExtensions);
}

} // namespace KelvraScripting
