//===- scripting/model/ScriptOperator.cpp - Operators written in scripts -===//

#include "scripting/model/ScriptOperator.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <string>

#include "application/shell/PApplication.h"
#include "core/cache/KelvraNode.h"
#include "core/cache/MainThreadCall.h"
#include "framework/runtime/CProcess.h"
#include "platform/sys/PlatSys.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"
#include "scripting/host/ScriptThumbnail.h"
#include "scriptruntime/engine/Engine.h"

namespace KelvraScripting {

using NbCore::Array;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;
using Tarvo::CString;

namespace {

// Lets native code drive file operators written in scripts, and lets scripts build such operators.
// An `Operator` turns each native query or command into a call of the script function of that
// name, run on the main thread through `OnMainThread`, and translates status words to numbers
// through the word tables. `OperatorBase` is the script-visible side: it owns one `Operator`,
// stores data members in it and keeps functions assigned by the script in a separate holder
// object. `CreateScriptOperator` returns the existing operator for an `OperatorBase` and wraps
// other script objects in a new adapter. `initialize` reads the arguments, then lets the concrete
// class fix type and UI flag.
struct WordTable {
  const char* const* words;
  int32_t count;
};

// In this and the tables below, a word's index is its numeric value, so the order has to agree
// with the native constants: `Start` compares the index found for the script's word with
// `kOperatorTypeModal`. Index 0 is "invalid" throughout and doubles as the answer for numbers out
// of range.
const char* const kTypeWords[] = {"invalid", "modal", "progress", "background", "progressBackground"};
const char* const kPurposeWords[] = {"invalid", "copy", "move", "setXmp", "other"};
const char* const kOperationWords[] = {"invalid",  "incomplete", "inCancellation", "inConflict",
                                       "inError",  "succeeded",  "cancelled",      "failed"};
const char* const kProcessingWords[] = {"invalid", "notStarted", "inProgress", "awaitingResume", "completed"};
const char* const kConflictTypeWords[] = {"invalid", "none", "userConfirmationRequired", "fatal"};
const char* const kMethodWords[] = {"invalid", "noOverride", "abort", "override", "overrideConditionally"};
const char* const kPolicyWords[] = {"invalid", "applyForOneConflictOnly", "applyToAllConflicts"};
// These indexes travel in `OperatorConflictInfo::conflictType`, not in the operator's own
// `conflictType`, which uses `kConflictTypeWords`. "fileExists" is 5 and the last word,
// "messageCustom", is 20.
const char* const kMessageWords[] = {"invalid",
                                     "none",
                                     "moveReadOnlyFile",
                                     "targetFolderExists",
                                     "readOnlyFileExists",
                                     "fileExists",
                                     "fatalErrorSameFile",
                                     "fatalErrorSameFolder",
                                     "fatalErrorMoveToChild",
                                     "fatalErrorSourceFileNotAvailable",
                                     "fatalErrorStorageFull",
                                     "fatalErrorSourceAccessDenied",
                                     "fatalErrorTargetAccessDenied",
                                     "fatalErrorUnknown",
                                     "deleteFile",
                                     "deleteMultipleFiles",
                                     "deleteReadOnlyFile",
                                     "noXMPSupport",
                                     "fileIsBusy",
                                     "undoDelete",
                                     "messageCustom"};

// Taking the array by reference lets N be deduced, so a count cannot drift from its table when a
// word is added; `kTypeWords` gives 5.
template <std::size_t N>
constexpr WordTable OperatorTable(const char* const (&words)[N]) {
  return {words, static_cast<int32_t>(N)};
}

WordTable OperatorTableOf(OperatorWords table) {
  switch (table) {
  case OperatorWords::kType: return OperatorTable(kTypeWords);
  case OperatorWords::kPurpose: return OperatorTable(kPurposeWords);
  case OperatorWords::kOperationStatus: return OperatorTable(kOperationWords);
  case OperatorWords::kProcessingStatus: return OperatorTable(kProcessingWords);
  case OperatorWords::kConflictType: return OperatorTable(kConflictTypeWords);
  case OperatorWords::kResolveMethod: return OperatorTable(kMethodWords);
  case OperatorWords::kResolvePolicy: return OperatorTable(kPolicyWords);
  case OperatorWords::kConflictMessage: return OperatorTable(kMessageWords);
  }
  return OperatorTable(kTypeWords);
}

std::string OperatorText(const Variant& value) {
  return ScriptValueText(value).UTF8String();
}

/// The word's value, 0 when none equals.
int32_t OperatorValueOr0(OperatorWords table, const Variant& word) {
  const int32_t value = OperatorWordValue(table, word);
  return value < 0 ? 0 : value;
}

Variant OperatorWordValueOf(OperatorWords table, int32_t value) {
  Variant out;
  out.setString(String(OperatorWord(table, value)));
  return out;
}

/// What a call from another thread waits on.
template <typename T>
struct Pending {
  // Guards `finished` and `value`. The waiter tests `finished` rather than trusting a wakeup,
  // since a condition variable can wake without a notification.
  std::mutex lock;
  std::condition_variable done;
  bool finished = false;
  T value{};
};

RiReravi::Engine* OperatorEngine() {
  return GetScriptEngine();
}

// Yields an undefined value when there is no engine. The engine's error is cleared after the read
// so that a failed lookup does not stay behind as a pending script error.
Variant OperatorMember(const Variant& object, const char* name) {
  Variant value;
  if (RiReravi::Engine* engine = OperatorEngine()) {
    engine->getProperty(object, Variant(String(name)), value, 0);
    engine->clearError();
  }
  return value;
}

// Each field is a separate property read on the script object. `GetConflictInfo` does these reads
// inside its main-thread work, so no script object has to cross threads.
XMP_DateTime OperatorDate(const Variant& object) {
  XMP_DateTime date;
  date.year = OperatorMember(object, "year").getInteger();
  date.month = OperatorMember(object, "month").getInteger();
  date.day = OperatorMember(object, "day").getInteger();
  date.hour = OperatorMember(object, "hour").getInteger();
  date.minute = OperatorMember(object, "minute").getInteger();
  date.second = OperatorMember(object, "second").getInteger();
  date.tzSign = static_cast<int8_t>(OperatorMember(object, "tzSign").getInteger());
  date.tzHour = OperatorMember(object, "tzHour").getInteger();
  date.tzMinute = OperatorMember(object, "tzMinute").getInteger();
  date.nanoSecond = OperatorMember(object, "nanoSecond").getInteger();
  date.hasDate = date.hasTime = date.hasTimeZone = true;
  return date;
}

/// Runs work on the main thread; from another thread it is posted and
/// waited for until it has run, the operator's cancel is requested, or
/// there is no process to run it (fallback).
template <typename T, typename F>
T OnMainThread(const Operator& op, F work, T fallback) {
  // Running inline here is what allows nested use: work already on the main thread, such as that
  // of `Start`, can call `GetType` without waiting for itself.
  if (plat::sys::IsMainThread()) {
    return work();
  }
  if (!Tarvo::CProcess::Get()) {
    return fallback;
  }
  // The result slot is shared because the waiter may leave early with the fallback while the
  // posted work still has to write somewhere valid.
  auto pending = std::make_shared<Pending<T>>();
  // The work captures a bare `this`, so the posted call carries its own reference to the operator.
  // This requires that the operator is already owned by a shared pointer.
  boost::shared_ptr<const Operator> keep = op.shared_from_this();
  KelvraCore::RunOnMainThread([pending, keep, work]() {
    // The work runs before the lock is taken, so a long script call does not stop the waiter from
    // checking for a cancel.
    T value = work();
    std::lock_guard<std::mutex> hold(pending->lock);
    pending->value = value;
    pending->finished = true;
    pending->done.notify_all();
  });
  std::unique_lock<std::mutex> hold(pending->lock);
  while (!pending->finished) {
    // Returning here does not withdraw the posted work, which may still run later with its result
    // unread. Once a cancel is requested, a caller on another thread gets the fallback unless the
    // result is already in.
    if (op.cancelRequested.load() || !Tarvo::CProcess::Get()) {
      return fallback;
    }
    // Neither a cancel nor the end of the process signals `done`, so the wait is cut into 20 ms
    // slices to notice them.
    pending->done.wait_for(hold, std::chrono::milliseconds(20));
  }
  return pending->value;
}

/// Gives up the handle's hold on its script object on the main thread.
struct ReleaseOnMainThread {
  NbCore::LiveObject* object;
  void operator()(KelvraCore::Operator*) const {
    // The pointer is copied to a local so that the posted lambda does not refer to this deleter,
    // which may be gone by the time it runs. The operator itself is not deleted here; it belongs
    // to the script object's `fOperator`.
    NbCore::LiveObject* held = object;
    if (plat::sys::IsMainThread()) {
      held->release();
    } else {
      KelvraCore::RunOnMainThread([held] { held->release(); });
    }
  }
};

/// Deletes a plain object's operator on the main thread (it holds a script value).
struct DeleteOnMainThread {
  void operator()(Operator* op) const {
    if (plat::sys::IsMainThread()) {
      delete op;
    } else {
      KelvraCore::RunOnMainThread([op] { delete op; });
    }
  }
};

} // namespace

// A number outside the table gives the word at index 0: purpose 2 is "move", purpose 9 is
// "invalid".
const char* OperatorWord(OperatorWords table, int32_t value) {
  const WordTable t = OperatorTableOf(table);
  return value >= 0 && value < t.count ? t.words[value] : t.words[0];
}

// The match is exact and case-sensitive. The result -1 means an unknown word and differs from 0,
// the word "invalid"; callers that store the value depend on this to ignore unknown words.
int32_t OperatorWordValue(OperatorWords table, const Variant& word) {
  const WordTable t = OperatorTableOf(table);
  const std::string text = OperatorText(word);
  for (int32_t i = 0; i < t.count; ++i) {
    if (text == t.words[i]) {
      return i;
    }
  }
  return -1;
}

// The adapter -------------------------------------------------------------------------------

Operator::Operator(NbCore::LiveObject* script, bool hold) {
  // `OperatorBase` passes false because it owns this operator through `fOperator`; a hold in the
  // other direction would keep both alive for good. The bare `fOwner` is therefore valid only
  // until `ForgetScript`.
  if (hold) {
    fScript.setLiveObject(script);
  } else {
    fOwner = script;
  }
}

Operator::Operator(const Variant& script) : fScript(script) {}

Operator::~Operator() = default;

// Called when the script object is being destroyed. Posted work can keep the operator alive longer
// than that object, and from here on its calls find no target and return an undefined value.
void Operator::ForgetScript() {
  std::lock_guard<std::mutex> hold(fLock);
  fOwner = nullptr;
  fScript = Variant();
}

// Calls the named script function on the current thread; the getters and commands below reach it
// through `OnMainThread`. With no engine or no script object the result stays undefined, which the
// word getters turn into 0.
Variant Operator::CallHere(const char* name, const Array& arguments) const {
  RiReravi::Engine* engine = OperatorEngine();
  Variant object;
  {
    // The lock covers only the copy of the reference, not the call. The script function may come
    // back into this operator, and `fLock` is not recursive.
    std::lock_guard<std::mutex> hold(fLock);
    if (fOwner) {
      object.setLiveObject(fOwner);
    } else {
      object = fScript;
    }
  }
  Variant result;
  if (!engine || object.isUndefined()) {
    return result;
  }
  // A live object is asked directly first, by member id. If the name is not found or the call
  // reports an error, the result is reset and the engine's general call by name is tried.
  if (NbCore::LiveObject* live = object.getLiveObject()) {
    uint32_t id = 0;
    int32_t kind = 0;
    if (live->getIDForName(String(name), id, kind, 0) == 0 && live->call(id, arguments, result, nullptr) == 0) {
      return result;
    }
    result = Variant();
  }
  engine->callMethod(object, String(name), arguments, &result, 0);
  engine->clearError(); // what the script's own function reports is not examined
  return result;
}

// Tells whether this adapter stands for the given script object, by identity rather than by
// content. When `live` is set, `plain` is not looked at.
bool Operator::Serves(const Variant& plain, const NbCore::LiveObject* live) const {
  std::lock_guard<std::mutex> hold(fLock);
  if (live) {
    return fOwner == live || fScript.getLiveObject() == live;
  }
  const NbCore::ScriptObject* object = plain.getScriptObject();
  return object && fScript.getScriptObject() == object;
}

// Unlike the getters, this makes no switch to the main thread, so the script runs on the caller's
// thread.
Variant Operator::Call(const char* name, const Array& arguments) const {
  return CallHere(name, arguments);
}

int32_t Operator::GetOperationStatus() const {
  return OnMainThread<int32_t>(
      *this, [this] { return OperatorValueOr0(OperatorWords::kOperationStatus, CallHere("getOperationStatus", {})); }, 0);
}

// The script's answer is read as an integer before it is widened, so no fraction gets through.
double Operator::GetPercentageComplete() const {
  return OnMainThread<double>(
      *this, [this] { return static_cast<double>(CallHere("getPercentageComplete", {}).getInteger()); }, 0.0);
}

int32_t Operator::GetProcessingStatus() const {
  return OnMainThread<int32_t>(
      *this, [this] { return OperatorValueOr0(OperatorWords::kProcessingStatus, CallHere("getProcessingStatus", {})); }, 0);
}

CString Operator::GetProgressMessage() const {
  return OnMainThread<CString>(
      *this, [this] { return ToCString(CallHere("getProgressMessage", {}).toString()); }, CString());
}

uint64_t Operator::GetTotalBytesTransferred() const {
  return OnMainThread<uint64_t>(
      *this,
      [this] {
        const int64_t bytes = CallHere("getTotalBytesTransferred", {}).getInteger();
        return static_cast<uint64_t>(bytes);
      },
      0);
}

// The whole answer is unpacked inside the work, so the waiting thread receives a plain struct and
// never touches the script's object.
KelvraCore::OperatorConflictInfo Operator::GetConflictInfo() const {
  return OnMainThread<KelvraCore::OperatorConflictInfo>(
      *this,
      [this] {
        const Variant answer = CallHere("getConflictInfo", {});
        KelvraCore::OperatorConflictInfo info;
        // The word is looked up among the conflict messages, so "fileExists" is stored as 5. A
        // missing or unknown word becomes 0.
        const int32_t type = OperatorWordValue(OperatorWords::kConflictMessage, OperatorMember(answer, "conflictMessage"));
        info.conflictType = type < 0 ? 0 : type;
        info.customConflictMessage = VariantToCString(OperatorMember(answer, "customConflictMessage"));
        info.originalPath = VariantToCString(OperatorMember(answer, "originalPath"));
        info.currentPath = VariantToCString(OperatorMember(answer, "currentPath"));
        info.originalModDate = OperatorDate(OperatorMember(answer, "originalModDate"));
        info.currentModDate = OperatorDate(OperatorMember(answer, "currentModDate"));
        info.originalFileSize = OperatorMember(answer, "originalFileSize").getInteger();
        info.currentFileSize = OperatorMember(answer, "currentFileSize").getInteger();
        return info;
      },
      KelvraCore::OperatorConflictInfo());
}

uint32_t Operator::GetTotalNodeCount() const {
  return OnMainThread<uint32_t>(
      *this, [this] { return static_cast<uint32_t>(CallHere("getTotalNodeCount", {}).getInteger()); }, 0u);
}

uint32_t Operator::GetProcessedNodeCount() const {
  return OnMainThread<uint32_t>(
      *this, [this] { return static_cast<uint32_t>(CallHere("getProcessedNodeCount", {}).getInteger()); }, 0u);
}

int32_t Operator::GetType() const {
  return OnMainThread<int32_t>(*this, [this] { return OperatorValueOr0(OperatorWords::kType, CallHere("getType", {})); }, 0);
}

int32_t Operator::GetPurpose() const {
  return OnMainThread<int32_t>(
      *this, [this] { return OperatorValueOr0(OperatorWords::kPurpose, CallHere("getPurpose", {})); }, 0);
}

void Operator::Start() {
  // The work returns a dummy bool because the shared result slot needs a value type; `Stop` and
  // `ResolveConflict` do the same.
  OnMainThread<bool>(
      *this,
      [this] {
        if (GetType() == KelvraCore::kOperatorTypeModal) {
          // The scope has to stay alive until the script's `start` returns, which is why the call
          // sits in the same block.
          KelvraUI::AppModalUIScope modal;
          CallHere("start", {});
        } else {
          CallHere("start", {});
        }
        return true;
      },
      false);
}

void Operator::Stop() {
  OnMainThread<bool>(
      *this,
      [this] {
        CallHere("stop", {});
        return true;
      },
      false);
}

bool Operator::Resume() {
  return OnMainThread<bool>(*this, [this] { return CallHere("resume", {}).getBool(); }, false);
}

// The script receives words, not numbers: type 5, resolution 3 and scope 2 become "fileExists",
// "override" and "applyToAllConflicts". A number outside its table arrives as "invalid".
void Operator::ResolveConflict(int32_t type, int32_t resolution, int32_t scope) {
  OnMainThread<bool>(
      *this,
      [this, type, resolution, scope] {
        Array arguments;
        AppendString(arguments, String(OperatorWord(OperatorWords::kConflictMessage, type)));
        AppendString(arguments, String(OperatorWord(OperatorWords::kResolveMethod, resolution)));
        AppendString(arguments, String(OperatorWord(OperatorWords::kResolvePolicy, scope)));
        CallHere("resolveConflict", arguments);
        return true;
      },
      false);
}

bool Operator::GetUIPolicy() const {
  return OnMainThread<bool>(*this, [this] { return !CallHere("getUIPolicy", {}).getBool(); }, true);
}

boost::shared_ptr<KelvraCore::Operator> CreateScriptOperator(NbCore::LiveObject* script) {
  // An object built on `OperatorBase` already has an operator with its own state, so that one is
  // handed out rather than a second adapter with separate state.
  if (auto* base = dynamic_cast<OperatorBase*>(script)) {
    return base->GetCoreOperator();
  }
  Variant value;
  value.setLiveObject(script);
  return CreateScriptOperator(value);
}

boost::shared_ptr<KelvraCore::Operator> CreateScriptOperator(const Variant& script) {
  if (auto* base = dynamic_cast<OperatorBase*>(script.getLiveObject())) {
    return base->GetCoreOperator();
  }
  // The last reference may be dropped on any thread, so the deleter moves the destruction to the
  // main thread.
  return boost::shared_ptr<Operator>(new Operator(script), DeleteOnMainThread());
}

// The script classes ------------------------------------------------------------------------

namespace {

constexpr uint32_t kOperatorRW = 0x10062;
constexpr uint32_t kOperatorRWHidden = 0x100e2;

// The type column steers behaviour: rows marked "Object" are functions, served from the holder
// object without further code. Any other new row needs a case in both `GetMember` and `PutMember`,
// or it answers `kNotServed`. Ids must be unique because lookup stops at the first match, and the
// null name ends the scan.
const NbCore::LivePropertyInfo kOperatorMembers[] = {
    {"cancelRequested", MemberID("cnrq"), kOperatorRW, "Boolean"},
    {"conflictType", MemberID("ctyp"), kOperatorRW, "String"},
    {"conflictMessage", MemberID("cmsg"), kOperatorRW, "String"},
    {"description", MemberID("desc"), kOperatorRW, "String"},
    {"errorTarget", MemberID("etgt"), kOperatorRW, "Thumbnail"},
    {"newNames", MemberID("nnms"), kOperatorRW, "Array"},
    {"operationStatus", MemberID("opst"), kOperatorRW, "String"},
    {"percentageComplete", MemberID("pcmp"), kOperatorRW, "Number"},
    {"processingStatus", MemberID("psts"), kOperatorRW, "String"},
    {"progressMessage", MemberID("pmsg"), kOperatorRW, "String"},
    {"resolvePolicy", MemberID("rpol"), kOperatorRW, "String"},
    {"resolveMethod", MemberID("rmet"), kOperatorRW, "String"},
    {"result", MemberID("rslt"), kOperatorRW, "String"},
    {"showUi", MemberID("shui"), kOperatorRW, "Boolean"},
    {"sources", MemberID("srcs"), kOperatorRW, "Array"},
    {"target", MemberID("trgt"), kOperatorRW, "Thumbnail"},
    {"timeout", MemberID("tmot"), kOperatorRW, "Number"},
    {"getOperationStatus", MemberID("gtst"), kOperatorRW, "Object"},
    {"getPercentageComplete", MemberID("gtpc"), kOperatorRW, "Object"},
    {"getProcessingStatus", MemberID("gtps"), kOperatorRW, "Object"},
    {"getProgressMessage", MemberID("gtpm"), kOperatorRW, "Object"},
    {"getPurpose", MemberID("gprp"), kOperatorRW, "Object"},
    {"getTotalBytesTransferred", MemberID("gtbt"), kOperatorRW, "Object"},
    {"getConflictInfo", MemberID("gtci"), kOperatorRW, "Object"},
    {"getUIPolicy", MemberID("gtui"), kOperatorRW, "Object"},
    {"getTotalNodeCount", MemberID("gtnc"), kOperatorRW, "Object"},
    {"getProcessedNodeCount", MemberID("gtpn"), kOperatorRW, "Object"},
    {"getCallbackRef", MemberID("gtcb"), kOperatorRWHidden, "Object"},
    {"getOperationType", MemberID("gopt"), kOperatorRWHidden, "Object"},
    {"getType", MemberID("gttp"), kOperatorRW, "Object"},
    {"start", MemberID("strt"), kOperatorRW, "Object"},
    {"stop", MemberID("stop"), kOperatorRW, "Object"},
    {"resume", MemberID("resm"), kOperatorRW, "Object"},
    {"resolveConflict", MemberID("rcft"), kOperatorRW, "Object"},
    {nullptr, 0, 0, nullptr},
};

/// The function-holder row's name, or null for the other rows.
const char* OperatorFunctionName(uint32_t id) {
  for (const NbCore::LivePropertyInfo* row = kOperatorMembers; row->name; ++row) {
    if (row->id == id) {
      // The conversion to `std::string` makes this compare text; two `const char*` would compare
      // addresses. The id "strt" gives "start", while "desc" gives null because its type is
      // "String".
      return std::string(row->type) == "Object" ? row->name : nullptr;
    }
  }
  return nullptr;
}

// The result is empty for anything that is not a thumbnail, and callers use that to skip the
// value.
boost::shared_ptr<KelvraCore::KelvraNode> OperatorThumbnailNode(const Variant& value) {
  const auto* thumbnail = dynamic_cast<const ThumbnailBase*>(value.getLiveObject());
  return thumbnail ? thumbnail->GetNode() : boost::shared_ptr<KelvraCore::KelvraNode>();
}

} // namespace

// The operator is put into a shared pointer at once, since `OnMainThread` needs
// `shared_from_this`. Without an engine `fFunctions` stays undefined, and then function members
// read as undefined and writes to them are dropped.
OperatorBase::OperatorBase(const char* className) : ScriptClass(className, kOperatorMembers) {
  fOperator = boost::shared_ptr<Operator>(new Operator(this, false));
  if (RiReravi::Engine* engine = OperatorEngine()) {
    Variant holder(0, String("Object"), nullptr);
    if (engine->createObject(holder, 1)) {
      fFunctions = holder;
    }
  }
}

OperatorBase::~OperatorBase() {
  // Cuts the operator's bare pointer to this object first, because posted work may still hold the
  // operator after `fOperator` is gone.
  fOperator->ForgetScript();
  if (RiReravi::Engine* engine = OperatorEngine(); engine && !fFunctions.isUndefined()) {
    engine->releaseObject(fFunctions);
  }
}

// Builds a separate reference count over the same operator pointer. Its deleter releases the
// script object instead of deleting the operator, so a native handle keeps the whole script object
// alive, and every call here needs its own `addRef`.
boost::shared_ptr<KelvraCore::Operator> OperatorBase::GetCoreOperator() {
  addRef(); // given up by the last copy of the handle
  return boost::shared_ptr<KelvraCore::Operator>(static_cast<KelvraCore::Operator*>(fOperator.get()),
                                                 ReleaseOnMainThread{this});
}

// Arguments are positional: type, sources, target, timeout, UI word, description, new names. The
// first two are required and the rest may be left off from the end. With fewer than two nothing is
// changed.
int32_t OperatorBase::Fill(const Array& arguments) {
  Operator& op = *fOperator;
  const uint32_t count = arguments.length();
  if (count < 2) {
    return kScriptBadArguments;
  }
  const int32_t type = OperatorWordValue(OperatorWords::kType, arguments[0]);
  if (type >= 0) {
    op.SetType(type);
  }
  Array sources;
  arguments[1].getArray(sources);
  if (sources.length() == 0) {
    return kScriptBadValue;
  }
  // Entries that are not thumbnails, or have no node, are skipped, so the operator can end up with
  // fewer sources than the script passed.
  for (uint32_t i = 0; i < sources.length(); ++i) {
    if (auto node = OperatorThumbnailNode(sources[i])) {
      op.Sources().push_back(node);
    }
  }
  if (count > 2) {
    if (auto node = OperatorThumbnailNode(arguments[2])) {
      op.Target() = node;
    }
  }
  if (count > 3) {
    op.timeout = arguments[3].getInteger();
  }
  if (count > 4) {
    const std::string policy = OperatorText(arguments[4]);
    // Both spellings are accepted; any other text leaves the flag as it was.
    if (policy == "showUi" || policy == "showUI") {
      op.SetUISuppressed(false);
    } else if (policy == "suppressUi" || policy == "suppressUI") {
      op.SetUISuppressed(true);
    }
  }
  if (count > 5) {
    op.description = ScriptValueText(arguments[5]);
  }
  if (count > 6) {
    Array names;
    arguments[6].getArray(names);
    for (uint32_t i = 0; i < names.length(); ++i) {
      op.NewNames().push_back(ScriptValueText(names[i]));
    }
  }
  return 0;
}

int32_t OperatorBase::initialize(const Array& arguments, NbCore::Error*) {
  Fill(arguments);
  // Has to follow `Fill`, because it overwrites the type and the UI flag that `Fill` may have
  // taken from the arguments.
  Finish();
  return 0;
}

// Functions come from the holder object, data members from the operator. Status, percentage,
// processing status and progress message go through the operator's getters, so merely reading
// those members runs script functions.
int32_t OperatorBase::GetMember(uint32_t id, Variant& result) {
  Operator& op = *fOperator;
  if (const char* name = OperatorFunctionName(id)) {
    if (!fFunctions.isUndefined()) {
      result = OperatorMember(fFunctions, name);
    }
    return 0;
  }
  switch (id) {
  case MemberID("cnrq"): result.setBool(op.cancelRequested.load()); return 0;
  case MemberID("ctyp"): result = OperatorWordValueOf(OperatorWords::kConflictType, op.conflictType); return 0;
  case MemberID("cmsg"): {
    const KelvraCore::OperatorConflictInfo info = op.CoreConflictInfo();
    // Custom text is returned as it was written, not as the word "messageCustom", so a script
    // reads back the message it assigned.
    if (info.conflictType == KelvraCore::kConflictCustomText) {
      result.setString(ToNbString(info.customConflictMessage));
    } else {
      result = OperatorWordValueOf(OperatorWords::kConflictMessage, info.conflictType);
    }
    return 0;
  }
  case MemberID("desc"): result.setString(ToNbString(op.description)); return 0;
  case MemberID("etgt"): SetNewThumbnail(result, op.errorTarget); return 0;
  case MemberID("nnms"): result = StringVectorToArray(op.NewNames()); return 0;
  case MemberID("opst"): result = OperatorWordValueOf(OperatorWords::kOperationStatus, op.GetOperationStatus()); return 0;
  case MemberID("pcmp"): {
    const double value = op.GetPercentageComplete();
    // The value is limited before the cast because converting a double outside the range of
    // `uint32_t` is undefined. The cast drops fractions, and anything at or below 0 gives 0.
    result.setDouble(value <= 0 ? 0 : value >= 4294967295.0 ? 4294967295.0 : static_cast<double>(static_cast<uint32_t>(value)));
    return 0;
  }
  case MemberID("psts"): result = OperatorWordValueOf(OperatorWords::kProcessingStatus, op.GetProcessingStatus()); return 0;
  case MemberID("pmsg"): result.setString(ToNbString(op.GetProgressMessage())); return 0;
  case MemberID("rpol"): result = OperatorWordValueOf(OperatorWords::kResolvePolicy, op.resolvePolicy); return 0;
  case MemberID("rmet"): result = OperatorWordValueOf(OperatorWords::kResolveMethod, op.resolveMethod); return 0;
  case MemberID("rslt"): result.setString(ToNbString(op.result)); return 0;
  case MemberID("shui"): result.setBool(!op.IsUISuppressed()); return 0;
  case MemberID("srcs"): {
    Array items;
    for (const auto& node : op.Sources()) {
      AppendThumbnail(items, node);
    }
    result.setArray(items);
    return 0;
  }
  case MemberID("trgt"): SetNewThumbnail(result, op.Target()); return 0;
  case MemberID("tmot"): result.setInteger(op.timeout); return 0;
  default: return kNotServed;
  }
}

// An unknown word for a status, policy or method keeps the old value and still returns 0, so the
// script sees no error. The word "invalid" is known and does store 0.
int32_t OperatorBase::PutMember(uint32_t id, const Variant& value) {
  Operator& op = *fOperator;
  if (const char* name = OperatorFunctionName(id)) {
    if (RiReravi::Engine* engine = OperatorEngine(); engine && !fFunctions.isUndefined()) {
      engine->putProperty(fFunctions, Variant(String(name)), value, 0);
    }
    return 0;
  }
  switch (id) {
  // `OnMainThread` polls this flag, so setting it also frees threads waiting on this operator's
  // script calls, within about 20 ms.
  case MemberID("cnrq"): op.cancelRequested.store(value.getBool()); return 0;
  case MemberID("ctyp"): {
    const int32_t type = OperatorWordValue(OperatorWords::kConflictType, value);
    if (type >= 0) {
      op.conflictType = type;
    }
    return 0;
  }
  case MemberID("cmsg"): {
    KelvraCore::OperatorConflictInfo info;
    const int32_t type = OperatorWordValue(OperatorWords::kConflictMessage, value);
    // Text that is no known message, and the word "invalid" too, is kept as a custom message.
    // "fileExists" gives type 5, while "Please wait" gives -1 and is stored as text. The info
    // starts out fresh, so paths, dates and sizes set earlier are replaced as well.
    if (type <= 0) {
      info.conflictType = KelvraCore::kConflictCustomText;
      info.customConflictMessage = ScriptValueText(value);
    } else {
      info.conflictType = type;
    }
    op.SetConflictInfo(info);
    return 0;
  }
  case MemberID("desc"): op.description = ScriptValueText(value); return 0;
  case MemberID("etgt"):
    // A value without a node leaves the previous target in place, so this member cannot be cleared
    // by assignment; `target` behaves the same way.
    if (auto node = OperatorThumbnailNode(value)) {
      op.errorTarget = node;
    }
    return 0;
  case MemberID("nnms"): {
    Array names;
    if (value.getArray(names)) {
      // Replaces the whole list, whereas `Fill` appends to it. A value that is not an array
      // changes nothing.
      op.NewNames() = ArrayToStringVector(names);
    }
    return 0;
  }
  case MemberID("opst"): {
    const int32_t status = OperatorWordValue(OperatorWords::kOperationStatus, value);
    if (status >= 0) {
      op.SetOperationStatus(status);
    }
    return 0;
  }
  case MemberID("pcmp"): {
    const int32_t percent = value.getInteger();
    // Limited to 0 through 100: -5 is stored as 0 and 150 as 100.
    op.SetPercentageComplete(percent < 0 ? 0 : percent > 100 ? 100 : percent);
    return 0;
  }
  case MemberID("psts"): {
    const int32_t status = OperatorWordValue(OperatorWords::kProcessingStatus, value);
    if (status >= 0) {
      op.SetProcessingStatus(status);
    }
    return 0;
  }
  case MemberID("pmsg"): op.SetProgressMessage(ScriptValueText(value)); return 0;
  case MemberID("rpol"): {
    const int32_t policy = OperatorWordValue(OperatorWords::kResolvePolicy, value);
    if (policy >= 0) {
      op.resolvePolicy = policy;
    }
    return 0;
  }
  case MemberID("rmet"): {
    const int32_t method = OperatorWordValue(OperatorWords::kResolveMethod, value);
    if (method >= 0) {
      op.resolveMethod = method;
    }
    return 0;
  }
  case MemberID("rslt"): op.result = VariantToCString(value); return 0;
  case MemberID("shui"): op.SetUISuppressed(!value.getBool()); return 0;
  case MemberID("srcs"): {
    Array items;
    // Checked before the list is cleared, so a wrong value leaves the current sources untouched.
    // Unlike most members, this one reports the error to the script.
    if (!value.getArray(items)) {
      return kScriptBadValue;
    }
    op.Sources().clear();
    for (uint32_t i = 0; i < items.length(); ++i) {
      if (auto node = OperatorThumbnailNode(items[i])) {
        op.Sources().push_back(node);
      }
    }
    return 0;
  }
  case MemberID("trgt"):
    if (auto node = OperatorThumbnailNode(value)) {
      op.Target() = node;
    }
    return 0;
  case MemberID("tmot"): {
    const int32_t timeout = value.getInteger();
    // A negative timeout is stored as 0.
    op.timeout = timeout < 0 ? 0 : timeout;
    return 0;
  }
  default: return kNotServed;
  }
}

ModalOperator::ModalOperator() : OperatorBase("ModalOperator") {}

// Runs at the end of `initialize`, so a modal operator has its UI suppressed whatever UI word the
// script passed. The script can still change that later through `showUi`.
void ModalOperator::Finish() {
  GetOperator()->SetUISuppressed(true);
  GetOperator()->SetType(KelvraCore::kOperatorTypeModal);
}

ProgressOperator::ProgressOperator() : OperatorBase("ProgressOperator") {}

// The counterpart for progress operators: the UI is switched on even if the arguments asked to
// suppress it, and the type argument is replaced too.
void ProgressOperator::Finish() {
  GetOperator()->SetUISuppressed(false);
  GetOperator()->SetType(KelvraCore::kOperatorTypeProgress);
}

} // namespace KelvraScripting
