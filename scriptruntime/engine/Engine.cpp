//===- scriptruntime/engine/Engine.cpp - The script engine over Duktape ---===//
//
// Each engine is one Duktape heap. How the program's values live there:
//   - A live object is a Proxy whose handler traps get, set, has,
//     deleteProperty, ownKeys, apply and construct and forwards them to the
//     object by member id. The proxy's target (a bare object, or a function
//     for a class's factory so that calls and "new" reach it) holds one
//     reference to the live object and gives it back in its finalizer.
//     Every push makes a new proxy; the engine maps each target to its live
//     object and proxy (the traps and the finalizer find them by the
//     target's address, which no other object takes while it lives), and
//     each proxy to its live object, so that a proxy coming back is known
//     again and '==' (a kept change of the interpreter's loose equality,
//     DuktapeBuild.cmake) can ask the class's equality member.
//   - A script object that the program keeps (an NbCore::Variant) is held
//     in the heap stash under a slot of its own until the last copy of the
//     value goes; values protected by the host are counted apart.
//   - Text crosses as CESU-8, the interpreter's own form, so that a
//     character beyond U+FFFF is a pair of code units on both sides.
// Every call into the interpreter from the program goes through a protected
// call: an interpreter error never passes through the program's frames.
//
//===----------------------------------------------------------------------===//

#include "scriptruntime/engine/Engine.h"

#include <malloc.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "duktape.h"
#include "framework/runtime/CSystemTime.h"
#include "platform/app/PlatBundle.h"
#include "platform/loop/PlatLoop.h"
#include "scriptruntime/engine/ScriptPreprocessor.h"
#include "scriptruntime/nbcore/FileSpec.h"
#include "scriptruntime/nbcore/LiveObject.h"
#include "scriptruntime/nbcore/Localizer.h"

using NbCore::Array;
using NbCore::LiveObject;
using NbCore::String;
using NbCore::Variant;

namespace RiReravi {

namespace {

// Hidden keys (Duktape's hidden symbols start with byte 0xFF).
#define HIDDEN(name) "\xFF" "kelvra" name
// Runs scripts in a Duktape heap for the program and lets both sides use each other's objects.
// Program calls go through Impl::run, which opens a RunScope, makes a protected call and turns a
// failure into the engine's error and ErrorInfo; values cross in PushVariant and ToVariant. A
// script's access to a live object lands in the Trap functions, which find the object in
// Impl::targets and raise its result codes with ThrowCode. createEngine builds the heap, its stash
// and the globals, and release takes them down in an order that the finalizers and held values
// depend on. The debugger functions and the interpreter's hooks work on the same Impl while a run
// is in progress.
constexpr char kTargetKey[] = HIDDEN("Target");
constexpr char kIDKey[] = HIDDEN("ID");
constexpr char kNameKey[] = HIDDEN("Name");
constexpr char kRefsKey[] = HIDDEN("Refs");
constexpr char kHandlerKey[] = HIDDEN("Handler");
constexpr char kFinalizerKey[] = HIDDEN("Finalizer");
constexpr char kKeyNamesKey[] = HIDDEN("KeyNames");
constexpr char kTargetPrototypeKey[] = HIDDEN("TargetPrototype");
constexpr char kFileKey[] = HIDDEN("File");
constexpr char kFolderKey[] = HIDDEN("Folder");
#undef HIDDEN

// Bounds the recursion through nested arrays, so an array that contains itself still ends. At this
// depth PushVariant leaves an empty array, and ToVariant holds the script's array by reference
// instead of copying it.
constexpr int kMaxDepth = 32;
// An array of up to 65536 entries is copied into a Variant; a longer one is held by reference.
// Argument lists taken from a script array are cut at the same number.
constexpr duk_size_t kMaxArrayCopy = 1u << 16;
constexpr int32_t kMemberFlags = 0x10000;

// createEngine appends to this list and release erases from it. Being local to the function, the
// vector exists from the first call, whatever the order in which static objects are set up.
std::vector<Engine::Impl*>& Engines() {
  static std::vector<Engine::Impl*> engines;
  return engines;
}

// The engine of the innermost run. RunScope sets it and puts the previous one back, so between
// runs it names the first engine created, or the one that release chose in its place.
Engine* gCurrent = nullptr;

// Text ------------------------------------------------------------------------------------------

std::string ToCesu(const String& s) {
  const std::u16string& units = s.units();
  // The ASCII prefix is copied in one step, and pure ASCII text returns without entering the
  // encoder below.
  std::size_t ascii = 0;
  while (ascii < units.size() && units[ascii] < 0x80) {
    ++ascii;
  }
  std::string out(units.begin(), units.begin() + static_cast<std::ptrdiff_t>(ascii));
  if (ascii == units.size()) {
    return out;
  }
  out.reserve(units.size() + 8);
  // Units are encoded one by one, so a surrogate pair becomes two three-byte sequences and not one
  // of four. For example 0x00E9 gives C3 A9, and the lone half 0xD83D gives ED A0 BD.
  for (char16_t u : std::u16string_view(units).substr(ascii)) {
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// Turns the interpreter's bytes into UTF-16 units. Three-byte sequences that carry surrogate
// halves pass through as units, which is how a pair written by ToCesu comes back whole. Malformed
// bytes become U+FFFD instead of failing the conversion.
String FromCesu(const char* p, std::size_t n) {
  std::size_t i = 0;
  while (i < n && static_cast<unsigned char>(p[i]) < 0x80) {
    ++i;
  }
  std::u16string out(p, p + i);
  if (i == n) {
    return String(std::move(out));
  }
  out.reserve(n);
  while (i < n) {
    const unsigned char b = static_cast<unsigned char>(p[i]);
    int extra;
    char32_t c;
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1, c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, c = b & 0x07;
    } else {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    // The whole sequence has to lie inside the n bytes before its trail bytes are read. With n = 3
    // and a two-byte lead at i = 2, 2 + 1 < 3 is false and the lead is replaced.
    bool ok = i + static_cast<std::size_t>(extra) < n;
    for (int k = 1; ok && k <= extra; ++k) {
      const unsigned char t = static_cast<unsigned char>(p[i + k]);
      if ((t & 0xC0) != 0x80) {
        ok = false;
      }
      c = (c << 6) | (t & 0x3F);
    }
    if (!ok || c > 0x10FFFF) {
      // Just the lead byte is skipped, so what follows is read afresh: C3 41 gives U+FFFD and then
      // the letter A.
      out += u'\uFFFD';
      ++i;
      continue;
    }
    // Four-byte input is accepted too and split into a pair. F0 9F 98 80 is 0x1F600; less 0x10000
    // that is 0xF600, which gives 0xD83D and 0xDE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += static_cast<std::size_t>(extra) + 1;
  }
  return String(std::move(out));
}

void PushString(duk_context* ctx, const String& s) {
  const std::string bytes = ToCesu(s);
  duk_push_lstring(ctx, bytes.data(), bytes.size());
}

// Reads a string without converting: a value of another type gives an empty String and stays as it
// was on the stack. SafeText is the variant that converts.
String GetString(duk_context* ctx, duk_idx_t idx) {
  duk_size_t n = 0;
  const char* p = duk_get_lstring(ctx, idx, &n);
  return p ? FromCesu(p, n) : String();
}

/// The text of any value (ToString), for messages.
String SafeText(duk_context* ctx, duk_idx_t idx) {
  duk_size_t n = 0;
  // The conversion replaces the value in its stack slot by the string, and an error thrown by the
  // value's own toString is turned into text too. A caller that still needs the original value has
  // to use it first.
  const char* p = duk_safe_to_lstring(ctx, idx, &n);
  return p ? FromCesu(p, n) : String();
}

} // namespace

// The engine's state ---------------------------------------------------------------------------

struct Engine::Impl {
  explicit Impl(Engine* owner) : self(owner) {}

  Engine* self;
  // Null until createEngine has made the heap and again once release has destroyed it; run answers
  // false in both states.
  duk_context* ctx = nullptr;
  // Shared with the HeldObjects, which may outlive the engine. release sets the flag to false, and
  // from then on they leave the heap and this Impl alone.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  std::thread::id thread = std::this_thread::get_id();
  String name;
  NbCore::Broadcaster broadcaster;
  /// The files of the runs in progress, innermost last ("" for text).
  std::vector<String> files;

  NbCore::Error error;
  ErrorInfo info;
  String lastStack;

  // Runs and their time-out
  int32_t timeoutMs = 0;
  // In seconds on CSystemTime's scale. The outermost run sets it and nested runs share it, so a
  // script cannot gain time by calling back into the program.
  double deadline = 0;
  // Number of nested runs in progress. Per-run state is reset when it leaves 0, and the debugger
  // hears onExit when it returns there.
  int depth = 0;
  // Once set, the time-out hook answers "stop" at each check until the outermost run ends.
  // timedOut and halted record the reason, from which captureError picks the code.
  bool halting = false;
  bool timedOut = false;
  /// The debugger halted the run.
  bool halted = false;
  // Counts the interpreter's time-out checks rather than time; 0 means no budget. budgetLeft is
  // refilled by the outermost run.
  int32_t budget = 0;
  int32_t budgetLeft = 0;

  // The heap's memory: what its blocks take, and the most they may take
  std::size_t heapBytes = 0;
  // The interpreter allocates while its heap is being created, so this limit has to be in place
  // before createEngine calls duk_create_heap.
  std::size_t heapLimit = kDefaultHeapLimit;
  /// The heap was refused memory during the run.
  bool outOfMemory = false;

  // Live objects reached through proxies
  struct ProxyEntry {
    LiveObject* object;
    /// The target whose finalizer forgets the entry: a proxy freed before
    /// its target is finalised may leave its address to a newer proxy.
    void* target;
  };
  // Keyed by the proxy's heap address. The entries own no reference: the one that keeps the object
  // belongs to the entry in targets.
  std::unordered_map<void*, ProxyEntry> proxies;
  /// Each live target: its live object (one reference) and its proxy.
  struct TargetEntry {
    LiveObject* object;
    void* proxy;
  };
  std::unordered_map<void*, TargetEntry> targets;
  /// The proxy handler and the targets' finalizer, which the heap stash
  /// keeps for the heap's life: pushed by address, not looked up.
  void* proxyHandler = nullptr;
  void* targetFinalizer = nullptr;
  /// The prototype of the bare targets, which holds their finalizer: a
  /// target then needs no property of its own. No script reaches it (the
  /// interpreter answers a proxy's own prototype, not its target's).
  void* targetPrototype = nullptr;
  /// The program's text of the member names the traps were given, by the
  /// interpreter's (interned) string: a script names the same members
  /// again and again. Each string is kept in the stash array keyNames so
  /// that its address stays its own; at most kMaxKeyTexts of them.
  static constexpr std::size_t kMaxKeyTexts = 512;
  std::unordered_map<const void*, String> keyTexts;
  void* keyNames = nullptr;

  // Script objects held for the program
  uint32_t nextSlot = 1;
  // Holds one copy per protect call, so a value protected twice has to be unprotected twice.
  std::vector<Variant> protectedValues;

  ScriptPreprocessor preprocessor;
  // Keyed by chunk name, the name under which the interpreter reports lines. captureError uses the
  // map to turn a line of the preprocessed text back into its file and line.
  std::map<String, LineMap> lineMaps;

  struct Task {
    Impl* impl;
    int32_t id;
    String code;
    bool repeat;
    // Set by the timer and cleared by doIdle. Several firings before the next idle call therefore
    // lead to one run of the code.
    bool due = false;
    plat::EventLoopTimerRef timer = nullptr;
  };
  // The tasks are allocated singly because the event loop's timer keeps the Task's address, which
  // must not move when the map changes.
  std::map<int32_t, std::unique_ptr<Task>> tasks;
  // Starts at 1 because scheduleTask answers 0 for failure.
  int32_t nextTask = 1;

  int32_t factoryObserver = 0;
  // Each entry holds one reference, taken in addComponent and given back in release.
  std::vector<NbCore::LiveComponent*> components;
  Debugger* debugger = nullptr;
  String locale = String("en_US");

  // Debugging: the interpreter's debugger protocol is spoken here, with the
  // interpreter on one side and Debugger and DebugAPI on the other.
  struct DebugFrame {
    String file;
    String function;
    int32_t line = 0;
  };
  struct DebugSession {
    // DebugRead hands these bytes out from inAt onwards and clears both once they are used up,
    // which is also the moment at which it decides what to ask next.
    std::string in;  ///< request bytes for the interpreter
    std::size_t inAt = 0;
    std::string out; ///< bytes the interpreter wrote, not yet read
    bool sawVersion = false;
    bool paused = false;
    String file;
    String function;
    int32_t line = 0;
    std::vector<DebugFrame> stack;
    std::deque<bool> awaiting; ///< one per request: true for the call stack
    // At a stop the call stack is requested once, and onBreak waits for stackReady, so the
    // debugger sees a filled stack. A new stop clears both flags.
    bool stackAsked = false;
    bool stackReady = false;
    bool stopped = false; ///< inside Debugger::onBreak
    // What to do when onBreak returns: 'r' resumes, 's' steps into, 'o' steps over, 'i' steps out
    // and '!' halts. Debug::command and halt write it and NextRequests reads it.
    char next = 'r';
    int32_t contextLevel = 0;
    std::size_t heldBreakpoints = 0; ///< breakpoints the interpreter holds
    bool attaching = true;
  } session;
  bool interpreterAttached = false;
  int32_t debugLevel = 0;
  int32_t profilingLevel = 0;
  uint32_t flags = 0;
  std::vector<std::pair<String, int32_t>> breakpoints;
  // Tells the next safe moment, a break or the start of an outermost run, that the interpreter's
  // breakpoints no longer match the list above.
  bool breakpointsChanged = false;
  std::chrono::steady_clock::time_point lastContinueCheck;
  /// (id, text) of the scripts being run, outermost first.
  std::vector<std::pair<String, String>> scripts;

  struct Live final : LiveObjectAPI {
    Impl* impl = nullptr;
    Variant getGlobalObject() override;
    int32_t addComponent(NbCore::LiveComponent* component) override;
  } live;
  struct Parser final : ParserAPI {
    Impl* impl = nullptr;
    const std::vector<String>& getIncludePath() const override { return impl->preprocessor.includePath(); }
    void setIncludePath(const std::vector<String>& folders) override { impl->preprocessor.setIncludePath(folders); }
  } parser;
  struct Debug final : DebugAPI {
    Impl* impl = nullptr;
    String getStackTrace(int32_t first, int32_t count) override;
    DebugElement executeXML(const DebugElement& command) override;
    void command(char code, bool ignoreErrors) override;
    int32_t getContextLevel() const override { return impl->session.contextLevel; }
    void setContextLevel(int32_t level) override;
    int32_t getStackDepth() const override {
      return impl->session.stopped ? static_cast<int32_t>(impl->session.stack.size()) : 0;
    }
    String getCurrentFile() const override;
    int32_t getCurrentLine() const override;
    bool getCurrentScript(String& id, String& source) const override;
    bool isStopped() const override { return impl->session.stopped; }
  } debug;

  // An assertion, so it checks in builds without NDEBUG and costs nothing in the others.
  void checkThread() const { assert(std::this_thread::get_id() == thread && "script engines run on the main thread"); }

  bool run(const std::function<void(duk_context*)>& body, Variant* result);
  void captureError();
  void setError(const NbCore::Error& e);
};

namespace {

// The pointer given to duk_create_heap for the memory functions doubles as the way from a context
// to its engine, so native functions need no global state and work with several engines.
Engine::Impl& ImplOf(duk_context* ctx) {
  duk_memory_functions functions;
  duk_get_memory_functions(ctx, &functions);
  return *static_cast<Engine::Impl*>(functions.udata);
}

// Value conversion ------------------------------------------------------------------------------

class HeldObject final : public NbCore::ScriptObject {
public:
  HeldObject(Engine::Impl* impl, uint32_t slot, void* heapptr, bool function)
      : fImpl(impl), fAlive(impl->alive), fSlot(slot), fHeapPtr(heapptr), fFunction(function) {}
  ~HeldObject() override;

  String toString() const override;
  bool isFunction() const override { return fFunction; }
  void getPropertyNames(std::vector<String>& out, uint32_t flags) const override;
  bool getProperty(const String& name, Variant& out) const override;
  int32_t invoke(const Variant& self, const Array& arguments, Variant& result,
                 NbCore::Error* error) const override;
  const void* identity() const override { return fHeapPtr; }

  // Compares addresses before reading the flag. A heap pointer means something in its own heap
  // alone, so PushVariant must ask this before it pushes heapPtr.
  bool heldBy(const Engine::Impl* impl) const { return impl == fImpl && *fAlive; }
  void* heapPtr() const { return fHeapPtr; }

private:
  Engine::Impl* fImpl;
  std::shared_ptr<bool> fAlive;
  uint32_t fSlot;
  void* fHeapPtr;
  bool fFunction;
};

void PushVariant(duk_context* ctx, Engine::Impl& impl, const Variant& v, int depth);
Variant ToVariant(duk_context* ctx, Engine::Impl& impl, duk_idx_t idx, int depth);

// Keeps the value at idx reachable by storing it in the stash under a fresh slot; without that,
// the garbage collector could free it while the HeldObject still has its address. The stack is
// left as it was found.
Variant Hold(duk_context* ctx, Engine::Impl& impl, duk_idx_t idx) {
  // The pushes below would shift a negative index, so it is made absolute first.
  idx = duk_normalize_index(ctx, idx);
  const uint32_t slot = impl.nextSlot++;
  duk_push_heap_stash(ctx);
  duk_get_prop_literal(ctx, -1, kRefsKey);
  duk_dup(ctx, idx);
  duk_put_prop_index(ctx, -2, slot);
  duk_pop_2(ctx);
  Variant v;
  v.setScriptObject(std::make_shared<HeldObject>(&impl, slot, duk_get_heapptr(ctx, idx),
                                                 duk_is_callable(ctx, idx) != 0));
  return v;
}

// Removes the slot, after which the interpreter may collect the object if no script refers to it.
// Once the engine has been released the heap is gone, and there is nothing left to remove.
HeldObject::~HeldObject() {
  if (!*fAlive) {
    return;
  }
  duk_context* ctx = fImpl->ctx;
  duk_push_heap_stash(ctx);
  duk_get_prop_literal(ctx, -1, kRefsKey);
  duk_del_prop_index(ctx, -1, fSlot);
  duk_pop_2(ctx);
}

String HeldObject::toString() const {
  if (!*fAlive) {
    return String("[object Object]");
  }
  String text;
  // The object's toString may be script code that throws. The text then stays empty and the
  // failure is left in the engine's error.
  fImpl->run(
      [&](duk_context* ctx) {
        duk_push_heapptr(ctx, fHeapPtr);
        duk_to_string(ctx, -1);
        text = GetString(ctx, -1);
      },
      nullptr);
  return text;
}

void HeldObject::getPropertyNames(std::vector<String>& out, uint32_t flags) const {
  if (!*fAlive) {
    return;
  }
  fImpl->run(
      [&](duk_context* ctx) {
        duk_push_heapptr(ctx, fHeapPtr);
        // The top bit of flags adds the names that are not enumerable; inherited names are left
        // out either way.
        duk_enum(ctx, -1, DUK_ENUM_OWN_PROPERTIES_ONLY | ((flags & 0x80000000u) ? DUK_ENUM_INCLUDE_NONENUMERABLE : 0));
        while (duk_next(ctx, -1, 0)) {
          out.push_back(GetString(ctx, -1));
          duk_pop(ctx);
        }
        duk_pop_2(ctx);
        duk_push_undefined(ctx);
      },
      nullptr);
}

bool HeldObject::getProperty(const String& name, Variant& out) const {
  if (!*fAlive) {
    return false;
  }
  Variant value;
  bool read = false;
  // A getter that throws leaves out as it was.
  fImpl->run(
      [&](duk_context* ctx) {
        duk_push_heapptr(ctx, fHeapPtr);
        PushString(ctx, name);
        duk_get_prop(ctx, -2);
        value = ToVariant(ctx, *fImpl, -1, 0);
        read = true;
        duk_pop_2(ctx);
        duk_push_undefined(ctx);
      },
      nullptr);
  if (read) {
    out = value;
  }
  return read;
}

int32_t HeldObject::invoke(const Variant& self, const Array& arguments, Variant& result,
                           NbCore::Error* error) const {
  // A call after the engine's release answers the same code as a call of something that is no
  // function.
  if (!*fAlive || !fFunction) {
    return NbCore::kErrNotAFunction;
  }
  Engine::Impl& impl = *fImpl;
  const bool ok = impl.run(
      [&](duk_context* ctx) {
        // duk_call_method expects the function, then the this value, then the arguments, in
        // exactly this order.
        duk_push_heapptr(ctx, fHeapPtr);
        PushVariant(ctx, impl, self, 0);
        for (uint32_t i = 0; i < arguments.length(); ++i) {
          PushVariant(ctx, impl, arguments[i], 0);
        }
        duk_call_method(ctx, static_cast<duk_idx_t>(arguments.length()));
      },
      &result);
  if (ok) {
    return 0;
  }
  if (error) {
    *error = impl.error;
  }
  // 0 means success to the caller, so a failure whose error carries no code answers kErrGeneral
  // instead.
  return impl.error.getCode() ? impl.error.getCode() : NbCore::kErrGeneral;
}

// Raises a script error that carries the code in its "number" property. Scripts can read it in a
// catch block, and ReadError takes it back out if the error reaches the program, so a member's
// code survives the trip through the interpreter. err's own message is preferred; the general text
// of the code fills in when it is empty.
[[noreturn]] void ThrowCode(duk_context* ctx, int32_t code, const NbCore::Error& err) {
  String text = err.getMessage();
  if (text.empty()) {
    text = NbCore::Error::textOfCode(code);
  }
  const std::string bytes = ToCesu(text);
  // The text goes in as an argument and not as the format, so a percent sign in a message stays a
  // plain character.
  duk_push_error_object(ctx, DUK_ERR_ERROR, "%s", bytes.c_str());
  duk_push_int(ctx, code);
  duk_put_prop_string(ctx, -2, "number");
  (void)duk_throw(ctx);
  std::abort(); // not reached: duk_throw does not return
}

/// Runs a member operation of a live object; exceptions become codes.
template <typename F>
int32_t Guard(F&& f, NbCore::Error& err) {
  // The callers are native functions called by the interpreter, so a C++ exception of a member
  // must stop here and not pass through the interpreter's frames. An Error thrown with code 0
  // becomes kErrGeneral, or it would read as success.
  try {
    return f();
  } catch (const NbCore::Error& e) {
    err = e;
    return e.getCode() ? e.getCode() : NbCore::kErrGeneral;
  } catch (const std::bad_alloc&) {
    return NbCore::kErrOutOfMemory;
  } catch (const std::exception&) {
    return NbCore::kErrFailed;
  }
}

/// The live object of a proxy's target; null for any other value and for
/// a target already finalised.
LiveObject* TargetObject(Engine::Impl& impl, duk_context* ctx, duk_idx_t target) {
  void* at = duk_get_heapptr(ctx, target);
  if (!at) {
    return nullptr;
  }
  const auto it = impl.targets.find(at);
  return it != impl.targets.end() ? it->second.object : nullptr;
}

LiveObject* TargetObject(duk_context* ctx, duk_idx_t target) {
  return TargetObject(ImplOf(ctx), ctx, target);
}

bool IsFactory(LiveObject* obj) {
  return obj->isFactory();
}

/// The finalizer of a proxy's target: forgets the proxy and gives the live
/// object's reference back. One function object serves every target.
duk_ret_t FinalizeTarget(duk_context* c) {
  Engine::Impl& i = ImplOf(c);
  void* target = duk_get_heapptr(c, 0);
  const auto at = target ? i.targets.find(target) : i.targets.end();
  // The prototype of the bare targets carries this finalizer itself and has no entry, so its own
  // end arrives here too.
  if (at == i.targets.end()) {
    return 0;
  }
  LiveObject* o = at->second.object;
  const auto it = i.proxies.find(at->second.proxy);
  // The address of a freed proxy may already belong to a newer one. Erasing without comparing the
  // target would make that newer proxy unknown to ToVariant.
  if (it != i.proxies.end() && it->second.target == target) {
    i.proxies.erase(it);
  }
  // The entry leaves the map before release, which may delete the object: code run by the object's
  // end can then no longer find it here.
  i.targets.erase(at);
  o->release();
  return 0;
}

void PushLive(duk_context* ctx, Engine::Impl& impl, LiveObject* obj) {
  // A proxy can be called or constructed only when its target can, so a factory gets a function as
  // target; the function's own body does nothing because the traps answer first. It keeps its
  // usual prototype and so needs the finalizer set on itself, while a bare target inherits it.
  if (IsFactory(obj)) {
    duk_push_c_function(ctx, [](duk_context*) -> duk_ret_t { return 0; }, 0);
    duk_push_heapptr(ctx, impl.targetFinalizer);
    duk_set_finalizer(ctx, -2);
  } else {
    duk_push_bare_object(ctx);
    duk_push_heapptr(ctx, impl.targetPrototype);
    duk_set_prototype(ctx, -2);
  }
  void* target = duk_get_heapptr(ctx, -1);
  // [ target ] -> [ proxy ]
  duk_push_heapptr(ctx, impl.proxyHandler);
  // Takes the target and the handler off the stack and leaves the proxy in their place.
  duk_push_proxy(ctx, 0);
  void* proxy = duk_get_heapptr(ctx, -1);
  // Entered once the interpreter has made both: its refusal of memory
  // leaves no entry behind.
  impl.targets[target] = Engine::Impl::TargetEntry{obj, proxy};
  // This reference belongs to the target entry. FinalizeTarget gives it back, or release does for
  // targets that were not finalised.
  obj->addRef();
  // Assigning also overwrites an entry left behind by an earlier proxy at the same address.
  impl.proxies[proxy] = Engine::Impl::ProxyEntry{obj, target};
}

// Leaves exactly one value on the stack in each case, which callers rely on when they count
// arguments.
void PushVariant(duk_context* ctx, Engine::Impl& impl, const Variant& v, int depth) {
  switch (v.getType()) {
  case Variant::kUndefined: duk_push_undefined(ctx); return;
  case Variant::kNull: duk_push_null(ctx); return;
  case Variant::kBoolean: duk_push_boolean(ctx, v.getBool()); return;
  case Variant::kNumber: duk_push_number(ctx, v.doGetDouble()); return;
  case Variant::kString: PushString(ctx, v.getString()); return;
  case Variant::kLiveObject: PushLive(ctx, impl, v.getLiveObject()); return;
  case Variant::kScriptObject: {
    const auto* held = dynamic_cast<const HeldObject*>(v.getScriptObject());
    if (held && held->heldBy(&impl)) {
      duk_push_heapptr(ctx, held->heapPtr());
    } else {
      // A script object of another engine, or one whose engine has gone, has no meaning in this
      // heap and arrives as undefined.
      duk_push_undefined(ctx);
    }
    return;
  }
  case Variant::kFile: {
    const NbCore::FileSpec spec(v.getFilePath(), false);
    duk_push_heap_stash(ctx);
    // The constructors come from the stash, so a script that assigns something else to the global
    // File or Folder does not change what a file value becomes. A path without the folder bit,
    // including one that does not exist, becomes a File.
    duk_get_prop_string(ctx, -1, (spec.getAttributes() & NbCore::FileSpec::kFolder) ? kFolderKey : kFileKey);
    duk_remove(ctx, -2);
    PushString(ctx, v.getFilePath());
    duk_new(ctx, 1);
    return;
  }
  case Variant::kArray: {
    // Read in place: every copy of the value shares the entries.
    const Array* items = v.peekArray();
    duk_push_array(ctx);
    if (depth >= kMaxDepth || !items) {
      return;
    }
    for (uint32_t i = 0; i < items->length(); ++i) {
      PushVariant(ctx, impl, (*items)[i], depth + 1);
      duk_put_prop_index(ctx, -2, i);
    }
    return;
  }
  }
  duk_push_undefined(ctx);
}

bool InstanceOfStashed(duk_context* ctx, duk_idx_t idx, const char* key) {
  duk_push_heap_stash(ctx);
  duk_get_prop_string(ctx, -1, key);
  // The function test comes first because duk_instanceof raises an error when its right side
  // cannot be called.
  const bool is = duk_is_function(ctx, -1) && duk_instanceof(ctx, idx, -1);
  duk_pop_2(ctx);
  return is;
}

// Reads the value at idx and leaves the stack as it was. It may run script code, such as a getter
// in an array, and that code may throw, so callers have to be inside a protected call or a native
// function.
Variant ToVariant(duk_context* ctx, Engine::Impl& impl, duk_idx_t idx, int depth) {
  idx = duk_normalize_index(ctx, idx);
  Variant v;
  switch (duk_get_type(ctx, idx)) {
  case DUK_TYPE_NULL: v.setNull(); return v;
  case DUK_TYPE_BOOLEAN: v.setBool(duk_get_boolean(ctx, idx) != 0); return v;
  case DUK_TYPE_NUMBER: v.setDouble(duk_get_number(ctx, idx)); return v;
  case DUK_TYPE_STRING:
    // A symbol has no counterpart among the program's values and stays undefined.
    if (!duk_is_symbol(ctx, idx)) {
      v.setString(GetString(ctx, idx));
    }
    return v;
  case DUK_TYPE_OBJECT: {
    // Asked before anything else about the object, since the tests below read properties and would
    // run the proxy's traps.
    auto it = impl.proxies.find(duk_get_heapptr(ctx, idx));
    if (it != impl.proxies.end()) {
      v.setLiveObject(it->second.object);
      return v;
    }
    if (duk_is_array(ctx, idx) && depth < kMaxDepth) {
      const duk_size_t n = duk_get_length(ctx, idx);
      // Such an array is copied entry by entry, so later changes on one side do not show on the
      // other. Longer or deeper arrays fall through to Hold and stay shared with the script.
      if (n <= kMaxArrayCopy) {
        Array items;
        for (duk_size_t i = 0; i < n; ++i) {
          duk_get_prop_index(ctx, idx, static_cast<duk_uarridx_t>(i));
          items[static_cast<uint32_t>(i)] = ToVariant(ctx, impl, -1, depth + 1);
          duk_pop(ctx);
        }
        v.setArray(std::move(items));
        return v;
      }
    }
    if (InstanceOfStashed(ctx, idx, kFileKey) || InstanceOfStashed(ctx, idx, kFolderKey)) {
      duk_get_prop_string(ctx, idx, "fsName");
      v.setFile(GetString(ctx, -1));
      duk_pop(ctx);
      return v;
    }
    return Hold(ctx, impl, idx);
  }
  case DUK_TYPE_BUFFER:
    return Hold(ctx, impl, idx);
  default:
    return v;
  }
}

// Converts the stack values from first up to but not including end; first = 0 and end = 2 give two
// arguments.
Array ArgumentsFrom(duk_context* ctx, Engine::Impl& impl, duk_idx_t first, duk_idx_t end) {
  Array args;
  for (duk_idx_t i = first; i < end; ++i) {
    args[static_cast<uint32_t>(i - first)] = ToVariant(ctx, impl, i, 0);
  }
  return args;
}

Array ArgumentsFromArray(duk_context* ctx, Engine::Impl& impl, duk_idx_t array) {
  Array args;
  // The apply and construct traps get their arguments as one script array. Anything that is not an
  // object counts as no arguments.
  const duk_size_t n = duk_is_object(ctx, array) ? duk_get_length(ctx, array) : 0;
  for (duk_size_t i = 0; i < n && i < kMaxArrayCopy; ++i) {
    duk_get_prop_index(ctx, array, static_cast<duk_uarridx_t>(i));
    args[static_cast<uint32_t>(i)] = ToVariant(ctx, impl, -1, 0);
    duk_pop(ctx);
  }
  return args;
}

// Proxy traps ----------------------------------------------------------------------------------

duk_ret_t MethodCall(duk_context* ctx) {
  Engine::Impl& impl = ImplOf(ctx);
  // Taken before the pushes below, so it is the number of arguments the script passed.
  const duk_idx_t top = duk_get_top(ctx);
  duk_push_current_function(ctx);
  duk_get_prop_literal(ctx, -1, kTargetKey);
  // The function keeps the proxy's target and not the proxy. A method taken off its object (var f
  // = obj.m) thus keeps the target alive, and with it the reference to the live object.
  LiveObject* obj = TargetObject(ctx, -1);
  duk_get_prop_literal(ctx, -2, kIDKey);
  const uint32_t id = static_cast<uint32_t>(duk_get_number(ctx, -1));
  duk_pop_3(ctx);
  if (!obj || !obj->isValid()) {
    ThrowCode(ctx, NbCore::kErrInvalid, NbCore::Error());
  }
  Array args = ArgumentsFrom(ctx, impl, 0, top);
  Variant result;
  NbCore::Error err;
  const int32_t code = Guard([&] { return obj->call(id, args, result, &err); }, err);
  if (code != 0) {
    ThrowCode(ctx, code, err);
  }
  PushVariant(ctx, impl, result, 0);
  return 1;
}

duk_ret_t BaseToString(duk_context* ctx) {
  Engine::Impl& impl = ImplOf(ctx);
  duk_push_this(ctx);
  // A script may call this function with another this value. What is not a known proxy gets the
  // plain object text instead of an error.
  auto it = impl.proxies.find(duk_get_heapptr(ctx, -1));
  String text("[object Object]");
  if (it != impl.proxies.end()) {
    NbCore::Error err;
    String out;
    const int32_t code = Guard([&] { return it->second.object->toString(out); }, err);
    if (code != 0) {
      ThrowCode(ctx, code, err);
    }
    text = out;
  }
  PushString(ctx, text);
  return 1;
}

/// An array index written as a script writes it ("0", "17"; never "01"
/// or beyond 4294967294).
bool IndexKey(const String& name, uint32_t& index) {
  const std::string digits = name.encode();
  // At most ten digits, so the conversion below cannot overflow its 64 bits. "4294967295" passes
  // this test and is then refused by the range test; "01" fails here because of its leading zero.
  if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos ||
      (digits != "0" && digits[0] == '0')) {
    return false;
  }
  const unsigned long long value = std::strtoull(digits.c_str(), nullptr, 10);
  if (value > 0xFFFFFFFEull) {
    return false;
  }
  index = static_cast<uint32_t>(value);
  return true;
}

/// Pushes obj's member name; target is the proxy target's index.
void PushMember(duk_context* ctx, Engine::Impl& impl, LiveObject* obj, duk_idx_t target, const String& name) {
  if (!obj->isValid()) {
    ThrowCode(ctx, NbCore::kErrInvalid, NbCore::Error());
  }
  uint32_t id = 0;
  int32_t kind = 0;
  // The object's own members come first, then a collection's length and entries, then the built-in
  // toString, and undefined for the rest. A class that defines its own length or toString member
  // therefore wins.
  if (obj->getIDForName(name, id, kind, kMemberFlags) == 0) {
    if (kind == NbCore::kMethod) {
      // Each read of a method makes a new function that carries the target and the member id, so
      // two reads of the same method are not identical to a script.
      duk_push_c_function(ctx, MethodCall, DUK_VARARGS);
      duk_dup(ctx, target);
      // Hidden keys cannot be reached by ordinary script property names, so a script cannot point
      // the function at another object.
      duk_put_prop_literal(ctx, -2, kTargetKey);
      duk_push_number(ctx, id);
      duk_put_prop_literal(ctx, -2, kIDKey);
      return;
    }
    Variant result;
    NbCore::Error err;
    const int32_t code = Guard([&] { return obj->get(id, result, &err); }, err);
    if (code != 0) {
      ThrowCode(ctx, code, err);
    }
    PushVariant(ctx, impl, result, 0);
    return;
  }
  if (auto* collection = dynamic_cast<NbCore::LiveCollection*>(obj)) {
    NbCore::Error err;
    if (name.cmp("length") == 0) {
      uint32_t n = 0;
      const int32_t code = Guard([&] { return collection->getLength(n); }, err);
      if (code != 0) {
        ThrowCode(ctx, code, err);
      }
      duk_push_uint(ctx, n);
      return;
    }
    uint32_t index = 0;
    if (IndexKey(name, index)) {
      Variant result;
      const int32_t code = Guard([&] { return collection->getByIndex(index, result); }, err);
      if (code != 0) {
        ThrowCode(ctx, code, err);
      }
      PushVariant(ctx, impl, result, 0);
      return;
    }
  }
  if (name.cmp("toString") == 0) {
    duk_push_c_function(ctx, BaseToString, 0);
    return;
  }
  duk_push_undefined(ctx);
}

/// The interpreter hands an index key (obj[0]) to a trap as a number: the
/// member name is its text.
void KeyAsString(duk_context* ctx) {
  if (duk_is_number(ctx, 1)) {
    duk_to_string(ctx, 1);
  }
}

/// The text of the trap's key (a string at index 1): the one kept for the
/// same string, or one made in spare. Index keys ("0", "17") are not kept:
/// a walk over a collection would fill the cache with them.
const String& KeyText(Engine::Impl& impl, duk_context* ctx, String& spare) {
  // The result refers either to the cache or to spare, so spare has to live as long as the caller
  // uses the name. References into the map stay valid when it grows.
  const void* key = duk_get_heapptr(ctx, 1);
  if (const auto it = impl.keyTexts.find(key); it != impl.keyTexts.end()) {
    return it->second;
  }
  duk_size_t n = 0;
  const char* p = duk_get_lstring(ctx, 1, &n);
  spare = p ? FromCesu(p, n) : String();
  // Once 512 texts are kept, further names are converted on each use; nothing is evicted, which
  // keeps references already handed out valid.
  if (!key || !impl.keyNames || impl.keyTexts.size() >= Engine::Impl::kMaxKeyTexts || n == 0 ||
      (p[0] >= '0' && p[0] <= '9')) {
    return spare;
  }
  duk_push_heapptr(ctx, impl.keyNames);
  duk_dup(ctx, 1);
  // The current map size is the next free array index. The string is stored before the map entry
  // is made, so an entry's address cannot pass to another string.
  duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(impl.keyTexts.size()));
  duk_pop(ctx);
  return impl.keyTexts.emplace(key, spare).first->second;
}

duk_ret_t TrapGet(duk_context* ctx) { // (target, key, receiver)
  Engine::Impl& impl = ImplOf(ctx);
  LiveObject* obj = TargetObject(impl, ctx, 0);
  KeyAsString(ctx);
  // Members are known by text, so a symbol key reads as undefined, just like a target without an
  // object.
  if (!obj || !duk_is_string(ctx, 1) || duk_is_symbol(ctx, 1)) {
    duk_push_undefined(ctx);
    return 1;
  }
  String spare;
  PushMember(ctx, impl, obj, 0, KeyText(impl, ctx, spare));
  return 1;
}

duk_ret_t TrapSet(duk_context* ctx) { // (target, key, value, receiver)
  Engine::Impl& impl = ImplOf(ctx);
  LiveObject* obj = TargetObject(impl, ctx, 0);
  KeyAsString(ctx);
  if (!obj || !duk_is_string(ctx, 1) || duk_is_symbol(ctx, 1)) {
    // A false answer makes the interpreter raise a TypeError in strict code and ignore the
    // assignment elsewhere.
    duk_push_false(ctx);
    return 1;
  }
  if (!obj->isValid()) {
    ThrowCode(ctx, NbCore::kErrInvalid, NbCore::Error());
  }
  String spare;
  const String& name = KeyText(impl, ctx, spare);
  uint32_t id = 0;
  int32_t kind = 0;
  NbCore::Error err;
  // An entry of a live array is the array's to store (and to pass on to
  // what it stands for), not a new member of that name.
  uint32_t index = 0;
  if (auto* array = dynamic_cast<NbCore::LiveArray*>(obj); array && IndexKey(name, index)) {
    const Variant value = ToVariant(ctx, impl, 2, 0);
    const int32_t code = Guard([&] { return array->putByIndex(index, value); }, err);
    if (code != 0) {
      ThrowCode(ctx, code, err);
    }
    duk_push_true(ctx);
    return 1;
  }
  // A known member is written under its id, except that a method cannot be replaced. An unknown
  // name becomes a dynamic member first. Read-only members are not told apart here: put refuses
  // them with its own code, which is raised below.
  if (obj->getIDForName(name, id, kind, kMemberFlags) == 0) {
    if (kind == NbCore::kMethod) {
      ThrowCode(ctx, NbCore::kErrReadOnly, err);
    }
  } else if (obj->createIDForName(name, id) != 0) {
    ThrowCode(ctx, NbCore::kErrReadOnly, err);
  }
  const Variant value = ToVariant(ctx, impl, 2, 0);
  // put may fail by code or by exception. Guard makes both a code, and the script sees one kind of
  // error.
  const int32_t code = Guard([&] { return obj->put(id, value, &err); }, err);
  if (code != 0) {
    ThrowCode(ctx, code, err);
  }
  duk_push_true(ctx);
  return 1;
}

duk_ret_t TrapHas(duk_context* ctx) { // (target, key)
  Engine::Impl& impl = ImplOf(ctx);
  LiveObject* obj = TargetObject(impl, ctx, 0);
  KeyAsString(ctx);
  uint32_t id = 0;
  int32_t kind = 0;
  String spare;
  // The order of the tests matters: KeyText needs a string at index 1, and getIDForName needs an
  // object.
  const bool has = obj && duk_is_string(ctx, 1) && !duk_is_symbol(ctx, 1) &&
                   obj->getIDForName(KeyText(impl, ctx, spare), id, kind, kMemberFlags) == 0;
  duk_push_boolean(ctx, has);
  return 1;
}

duk_ret_t TrapDelete(duk_context* ctx) { // (target, key)
  LiveObject* obj = TargetObject(ctx, 0);
  KeyAsString(ctx);
  uint32_t id = 0;
  int32_t kind = 0;
  if (obj && duk_is_string(ctx, 1) && !duk_is_symbol(ctx, 1) &&
      obj->getIDForName(GetString(ctx, 1), id, kind, kMemberFlags) == 0) {
    obj->deleteID(id);
  }
  duk_push_true(ctx);
  return 1;
}

duk_ret_t TrapOwnKeys(duk_context* ctx) { // (target)
  LiveObject* obj = TargetObject(ctx, 0);
  std::vector<String> names;
  // An invalid object lists nothing here instead of raising an error, so a loop over its names
  // simply ends.
  if (obj && obj->isValid()) {
    obj->enumerate(names);
  }
  duk_push_array(ctx);
  duk_uarridx_t i = 0;
  for (const String& name : names) {
    // Enumeration checks each key against the target's own properties.
    PushString(ctx, name);
    duk_push_undefined(ctx);
    // The placeholder is configurable and writable because a proxy must report the true value of a
    // target property that is neither. This way the get trap stays free to answer the live value.
    duk_def_prop(ctx, 0,
                 DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_ENUMERABLE | DUK_DEFPROP_SET_CONFIGURABLE |
                     DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_FORCE);
    PushString(ctx, name);
    duk_put_prop_index(ctx, -2, i++);
  }
  return 1;
}

// Serves both "new" and a plain call of a class. The factory is cloned, the clone is initialised
// with the arguments, and the result is a proxy for the clone.
duk_ret_t Construct(duk_context* ctx, LiveObject* obj, duk_idx_t argArray) {
  Engine::Impl& impl = ImplOf(ctx);
  if (!obj->isValid()) {
    ThrowCode(ctx, NbCore::kErrInvalid, NbCore::Error());
  }
  NbCore::Error err;
  LiveObject* made = nullptr;
  int32_t code = Guard([&] { return obj->clone(made); }, err);
  if (code == 0 && !made) {
    // A clone that reports success without an object is a failure too; made is used from here on.
    code = NbCore::kErrFailed;
  }
  if (code != 0) {
    ThrowCode(ctx, code, err);
  }
  Variant holder;
  // The holder takes its own reference, so the maker's can be given back at once. A failing
  // initialize then needs no release of its own, and on success PushLive adds the reference that
  // outlives the holder.
  holder.setLiveObject(made);
  made->release();
  const Array args = ArgumentsFromArray(ctx, impl, argArray);
  code = Guard([&] { return made->initialize(args, &err); }, err);
  if (code != 0) {
    ThrowCode(ctx, code, err);
  }
  PushLive(ctx, impl, made);
  return 1;
}

duk_ret_t TrapApply(duk_context* ctx) { // (target, this, arguments)
  Engine::Impl& impl = ImplOf(ctx);
  LiveObject* obj = TargetObject(ctx, 0);
  if (!obj) {
    return 0;
  }
  // Calling a class without "new" constructs as well. The arguments are at index 2 here and at
  // index 1 in the construct trap.
  if (IsFactory(obj)) {
    return Construct(ctx, obj, 2);
  }
  NbCore::Error err;
  const Array args = ArgumentsFromArray(ctx, impl, 2);
  Variant result;
  const int32_t code = Guard([&] { return obj->apply(args, result, &err); }, err);
  if (code != 0) {
    ThrowCode(ctx, code, err);
  }
  PushVariant(ctx, impl, result, 0);
  return 1;
}

duk_ret_t TrapConstruct(duk_context* ctx) { // (target, arguments, newTarget)
  LiveObject* obj = TargetObject(ctx, 0);
  if (!obj) {
    return 0;
  }
  if (!IsFactory(obj)) {
    ThrowCode(ctx, NbCore::kErrNotAFunction, NbCore::Error());
  }
  return Construct(ctx, obj, 1);
}

// Globals: factories, components, files and the "$" object ------------------------------------

void DefineFactoryGlobal(duk_context* ctx, Engine::Impl& impl, const String& name, LiveObject* prototype) {
  // A null prototype removes the global, which is how the factory observer reports a class that
  // has gone. The property is not enumerable, so a loop over the global object does not list the
  // classes.
  duk_push_global_object(ctx);
  PushString(ctx, name);
  if (prototype) {
    PushLive(ctx, impl, prototype);
    duk_def_prop(ctx, -3,
                 DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_CONFIGURABLE | DUK_DEFPROP_SET_WRITABLE |
                     DUK_DEFPROP_CLEAR_ENUMERABLE | DUK_DEFPROP_FORCE);
  } else {
    duk_del_prop(ctx, -2);
  }
  duk_pop(ctx);
}

// A component's global is an accessor: this reads the member of the same name through the
// component's proxy, so the value is as current as one read from the object itself.
duk_ret_t ComponentGetter(duk_context* ctx) {
  duk_push_current_function(ctx);
  duk_get_prop_literal(ctx, -1, kTargetKey);
  duk_get_prop_literal(ctx, -2, kNameKey);
  duk_get_prop(ctx, -2);
  return 1;
}

duk_ret_t ComponentSetter(duk_context* ctx) { // (value)
  duk_push_current_function(ctx);
  duk_get_prop_literal(ctx, -1, kTargetKey);
  duk_get_prop_literal(ctx, -2, kNameKey);
  duk_dup(ctx, 0);
  // Writing goes through the proxy's set trap, so a read-only member raises its error here as
  // well.
  duk_put_prop(ctx, -3);
  return 0;
}

// Native helpers of the prelude.
duk_ret_t NativeResolve(duk_context* ctx) {
  PushString(ctx, NbCore::FileSpec(GetString(ctx, 0), false).getPath());
  return 1;
}

duk_ret_t NativeExists(duk_context* ctx) {
  duk_push_boolean(ctx, NbCore::FileSpec(GetString(ctx, 0), false).getAttributes() != 0);
  return 1;
}

duk_ret_t NativeStartup(duk_context* ctx) {
  const std::string& folder = plat::app::MainBundle().executable;
  duk_push_lstring(ctx, folder.data(), folder.size());
  return 1;
}

/// localize(text): a "$$$/key=default" text through the top localiser.
duk_ret_t NativeLocalize(duk_context* ctx) {
  const String text = duk_get_top(ctx) > 0 ? SafeText(ctx, 0) : String();
  // With no current localiser a default one handles the text, so the call still answers a string.
  if (const NbCore::Localizer* localizer = NbCore::Localizer::current()) {
    PushString(ctx, localizer->localizeText(text));
  } else {
    PushString(ctx, NbCore::Localizer().localizeText(text));
  }
  return 1;
}

/// print(text): to the debugger's console.
duk_ret_t NativePrint(duk_context* ctx) {
  Engine::Impl& impl = ImplOf(ctx);
  const String text = duk_get_top(ctx) > 0 ? SafeText(ctx, 0) : String();
  // Without a debugger the text has no reader and is dropped.
  if (impl.debugger) {
    impl.debugger->print(*impl.self, text);
  }
  return 0;
}

duk_ret_t NativeLocale(duk_context* ctx) {
  Engine::Impl& impl = ImplOf(ctx);
  // One function serves as getter and setter: without an argument it just answers, with one it
  // stores the new locale first.
  if (duk_get_top(ctx) > 0 && !duk_is_undefined(ctx, 0)) {
    impl.locale = SafeText(ctx, 0);
  }
  PushString(ctx, impl.locale);
  return 1;
}

// Evaluates to a function that takes the native helpers and returns File, Folder and the "$"
// object in that order; createEngine relies on these positions. fsName is fixed when the object is
// made and the other properties are worked out from it: "/a/b.jsx" has the name "b.jsx" and the
// path "/a", while "/a" has the path "/".
const char kPrelude[] = R"JS((function (native) {
  function define(proto) {
    Object.defineProperty(proto, 'name', { get: function () {
      var s = this.fsName; return s.substring(s.lastIndexOf('/') + 1); } });
    Object.defineProperty(proto, 'path', { get: function () {
      var s = this.fsName, i = s.lastIndexOf('/'); return i <= 0 ? '/' : s.substring(0, i); } });
    Object.defineProperty(proto, 'exists', { get: function () { return native.exists(this.fsName); } });
    Object.defineProperty(proto, 'parent', { get: function () {
      return this.fsName === '/' ? null : new Folder(this.path); } });
    proto.toString = function () { return this.fsName; };
  }
  function File(path) {
    if (!(this instanceof File)) { return new File(path); }
    Object.defineProperty(this, 'fsName', { value: native.resolve(path === undefined ? '' : String(path)),
                                            enumerable: true });
  }
  function Folder(path) {
    if (!(this instanceof Folder)) { return new Folder(path); }
    Object.defineProperty(this, 'fsName', { value: native.resolve(path === undefined ? '' : String(path)),
                                            enumerable: true });
  }
  define(File.prototype);
  define(Folder.prototype);
  Object.defineProperty(Folder, 'startup', { get: function () { return new Folder(native.startup()); } });
  var dollar = { level: 0 };
  dollar.write = function () { native.print(Array.prototype.join.call(arguments, '')); };
  dollar.writeln = function () { native.print(Array.prototype.join.call(arguments, '') + '\n'); };
  Object.defineProperty(dollar, 'locale', { get: function () { return native.locale(); },
                                            set: function (v) { native.locale(String(v)); },
                                            enumerable: true });
  return [File, Folder, dollar];
}))JS";

} // namespace

// Runs ----------------------------------------------------------------------------------------

namespace {

void AttachInterpreter(Engine::Impl& impl);
void DetachInterpreter(Engine::Impl& impl);

// Marks one run as in progress for as long as it lives. Only the outermost one resets the stop
// flags, the budget and the deadline; nested ones count towards the same limits.
struct RunScope {
  explicit RunScope(Engine::Impl& impl) : fImpl(impl), fPrevious(gCurrent) {
    if (fImpl.depth == 0) {
      AttachInterpreter(fImpl);
    }
    if (fImpl.depth++ == 0) {
      fImpl.halting = false;
      fImpl.timedOut = false;
      fImpl.halted = false;
      fImpl.budgetLeft = fImpl.budget;
      fImpl.outOfMemory = false;
      // With a time-out of 1500 ms the deadline is 1.5 seconds from now. It is computed without a
      // time-out as well, but the hook looks at it only when timeoutMs is above 0.
      fImpl.deadline = Tarvo::CSystemTime::Now().Seconds() + fImpl.timeoutMs / 1000.0;
    }
    gCurrent = fImpl.self;
  }
  ~RunScope() {
    if (--fImpl.depth == 0) {
      fImpl.halting = false;
      gCurrent = fPrevious;
      // The previous engine is current again before the debugger is told. The alive flag keeps the
      // call from reaching an engine that release has already marked as ended.
      if (fImpl.debugger && *fImpl.alive) {
        fImpl.debugger->onExit(*fImpl.self);
      }
      return;
    }
    gCurrent = fPrevious;
  }
  Engine::Impl& fImpl;
  Engine* fPrevious;
};

struct RunRecord {
  const std::function<void(duk_context*)>* body;
  Variant* result;
  Engine::Impl* impl;
};

duk_ret_t RunTrampoline(duk_context* ctx, void* udata) {
  auto* record = static_cast<RunRecord*>(udata);
  (*record->body)(ctx);
  // The protected call takes one value as its result, so an empty stack gets an undefined.
  if (duk_get_top(ctx) == 0) {
    duk_push_undefined(ctx);
  }
  // Converted inside the protected call, because reading an array or a file object can run script
  // code that throws.
  if (record->result) {
    *record->result = ToVariant(ctx, *record->impl, -1, 0);
  }
  return 1;
}

/// Reads the error at the stack top (inside a protected call).
struct ErrorRecord {
  Engine::Impl* impl;
  int32_t code = NbCore::kErrGeneral;
  bool hasNumber = false;
  String name;
  String message;
  String file;
  int32_t line = -1;
  String stack;
};

// Takes an error value apart. A script may throw anything, including an object whose getters
// throw, so captureError runs this in a protected call of its own; what was read before such a
// failure stays in the record.
duk_ret_t ReadError(duk_context* ctx, void* udata) {
  auto* r = static_cast<ErrorRecord*>(udata);
  const duk_idx_t e = duk_normalize_index(ctx, -1);
  if (duk_is_object(ctx, e)) {
    if (duk_get_prop_string(ctx, e, "number") && duk_is_number(ctx, -1)) {
      r->hasNumber = true;
      // A "number" property marks an error raised by ThrowCode, or by a script that follows the
      // same form, and goes before the code derived from the error's name.
      r->code = static_cast<int32_t>(duk_get_number(ctx, -1));
    }
    duk_pop(ctx);
    if (duk_get_prop_string(ctx, e, "name") && duk_is_string(ctx, -1)) {
      r->name = GetString(ctx, -1);
    }
    duk_pop(ctx);
    if (duk_get_prop_string(ctx, e, "message") && duk_is_string(ctx, -1)) {
      r->message = GetString(ctx, -1);
    } else {
      r->message = SafeText(ctx, e);
    }
    duk_pop(ctx);
    if (duk_get_prop_string(ctx, e, "fileName") && duk_is_string(ctx, -1)) {
      r->file = GetString(ctx, -1);
    }
    duk_pop(ctx);
    if (duk_get_prop_string(ctx, e, "lineNumber") && duk_is_number(ctx, -1)) {
      // The interpreter counts lines from 1 and the engine's errors from 0: lineNumber 3 is stored
      // as 2, and -1 stands for unknown.
      r->line = static_cast<int32_t>(duk_get_number(ctx, -1)) - 1;
    }
    duk_pop(ctx);
    if (duk_get_prop_string(ctx, e, "stack") && duk_is_string(ctx, -1)) {
      r->stack = GetString(ctx, -1);
    }
    duk_pop(ctx);
  } else {
    // For something like throw 'text' there is just the value's own text, and the code stays
    // kErrGeneral.
    r->message = SafeText(ctx, e);
  }
  return 0;
}

} // namespace

// Runs body in a protected call and answers whether it succeeded. On failure the error and
// ErrorInfo are set and the stack is put back, so callers need no clean-up. A null result means
// that the value left by body is ignored.
bool Engine::Impl::run(const std::function<void(duk_context*)>& body, Variant* result) {
  checkThread();
  if (!ctx) {
    return false;
  }
  // A nested run leaves the earlier error alone until it fails itself; an outermost one starts
  // clean.
  if (depth == 0) {
    error.clear();
    info = ErrorInfo();
  }
  RunScope scope(*this);
  RunRecord record{&body, result, this};
  // The protected call leaves one value, the result or the error. Cutting the stack back to this
  // height removes it in both cases.
  const duk_idx_t top = duk_get_top(ctx);
  const duk_int_t rc = duk_safe_call(ctx, RunTrampoline, &record, 0, 1);
  if (rc != DUK_EXEC_SUCCESS) {
    captureError();
  } else if (halted && depth == 1) {
    // Halted where no time-out check came before the end.
    duk_set_top(ctx, top);
    setError(NbCore::Error(NbCore::kErrHalted, NbCore::Error::textOfCode(NbCore::kErrHalted)));
    if (result) {
      *result = Variant();
    }
    return false;
  }
  duk_set_top(ctx, top);
  return rc == DUK_EXEC_SUCCESS;
}

// Builds the engine's error from the value at the stack top: read it, choose the code, correct the
// line, then translate the line through the chunk's LineMap.
void Engine::Impl::captureError() {
  ErrorRecord r;
  r.impl = this;
  // ReadError consumes its argument, so it gets a copy and the original stays for run to remove.
  duk_dup_top(ctx);
  if (duk_safe_call(ctx, ReadError, &r, 1, 0) != DUK_EXEC_SUCCESS) {
    r.message = String("Unreadable error");
  }
  // A stop reaches this point as an ordinary interpreter error, so the flags decide first and
  // replace its code and message. A halt goes before a time-out, and that before exhausted memory.
  if (halted) {
    r.code = NbCore::kErrHalted;
    r.message = NbCore::Error::textOfCode(NbCore::kErrHalted);
  } else if (timedOut) {
    r.code = NbCore::kErrTimeout;
    r.message = NbCore::Error::textOfCode(NbCore::kErrTimeout);
  } else if (outOfMemory) {
    r.code = NbCore::kErrOutOfMemory;
    r.message = NbCore::Error::textOfCode(NbCore::kErrOutOfMemory);
  } else if (!r.hasNumber) {
    // Errors the interpreter raised itself have no number; their class name selects the code.
    if (r.name.cmp("SyntaxError") == 0) {
      r.code = NbCore::kErrSyntax;
    } else if (r.name.cmp("ReferenceError") == 0) {
      r.code = NbCore::kErrReference;
    } else if (r.name.cmp("TypeError") == 0) {
      r.code = NbCore::kErrObjectExpected;
    } else if (r.name.cmp("RangeError") == 0) {
      r.code = NbCore::kErrRange;
    } else {
      r.code = NbCore::kErrGeneral;
    }
  }
  // The compiler names the line in its message: "... (line 3)".
  const std::size_t at = r.message.units().rfind(u"(line ");
  if (at != String::npos && r.name.cmp("SyntaxError") == 0) {
    const std::string digits = r.message.substr(at + 6).encode();
    r.line = std::atoi(digits.c_str()) - 1;
  }
  if (r.line >= 0) {
    auto it = lineMaps.find(r.file);
    // Only text that went through the preprocessor has a map. For other chunks the file and line
    // already are the source's own.
    if (it != lineMaps.end()) {
      const LineMap::Origin origin = it->second.lookup(r.line);
      r.file = origin.file;
      r.line = origin.line;
    }
  }
  NbCore::Error e(r.code, r.message);
  e.setSource(r.file, r.line);
  setError(e);
  lastStack = r.stack;
}

// Keeps both forms of the last error in step, as getError and getErrorInfo hand them out
// separately.
void Engine::Impl::setError(const NbCore::Error& e) {
  error = e;
  info.code = e.getCode();
  info.line = e.getLine();
  info.file = e.getSource();
  info.message = e.getMessage();
}

// Interfaces ----------------------------------------------------------------------------------

Variant Engine::Impl::Live::getGlobalObject() {
  Variant out;
  // The result is converted while the run lasts, so the caller gets an ordinary value that holds
  // the global object.
  impl->run([](duk_context* c) { duk_push_global_object(c); }, &out);
  return out;
}

int32_t Engine::Impl::Live::addComponent(NbCore::LiveComponent* component) {
  if (!component) {
    return NbCore::kErrBadArgument;
  }
  std::vector<String> names;
  // The names are taken once, now: members that the component gains later do not become globals.
  // Hidden members are not enumerated and so do not either.
  component->enumerate(names);
  const bool ok = impl->run(
      [&](duk_context* c) {
        duk_push_global_object(c);
        const duk_idx_t global = duk_get_top_index(c);
        // A single proxy serves the accessors of all the names; they keep it alive, and so the
        // component.
        PushLive(c, *impl, component);
        const duk_idx_t proxy = duk_get_top_index(c);
        for (const String& name : names) {
          PushString(c, name);
          // duk_def_prop expects the key, the getter and the setter on the stack in this order, so
          // the order of this list matters.
          for (duk_c_function fn : {ComponentGetter, ComponentSetter}) {
            duk_push_c_function(c, fn, fn == ComponentGetter ? 0 : 1);
            duk_dup(c, proxy);
            duk_put_prop_literal(c, -2, kTargetKey);
            PushString(c, name);
            duk_put_prop_literal(c, -2, kNameKey);
          }
          duk_def_prop(c, global,
                       DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_SET_CONFIGURABLE |
                           DUK_DEFPROP_SET_ENUMERABLE | DUK_DEFPROP_FORCE);
        }
        duk_pop_2(c);
        duk_push_undefined(c);
      },
      nullptr);
  if (!ok) {
    return impl->error.getCode();
  }
  // Taken after success alone, so a failed attempt leaves neither a reference nor an entry behind.
  component->addRef();
  impl->components.push_back(component);
  return 0;
}

String Engine::Impl::Debug::getStackTrace(int32_t first, int32_t count) {
  // With nothing running there is no call stack to walk, so the stack text of the last captured
  // error answers.
  if (impl->depth == 0) {
    return impl->lastStack;
  }
  String out;
  duk_context* c = impl->ctx;
  int32_t written = 0;
  // The interpreter numbers the innermost call -1, so first = 2 starts at -3 and leaves out the
  // two innermost calls. The walk ends at count entries or where the stack does.
  for (duk_int_t level = -1 - first; written < count; --level) {
    duk_inspect_callstack_entry(c, level);
    if (duk_is_undefined(c, -1)) {
      duk_pop(c);
      break;
    }
    duk_get_prop_string(c, -1, "lineNumber");
    const int line = static_cast<int>(duk_get_number_default(c, -1, 0));
    duk_pop(c);
    duk_get_prop_string(c, -1, "function");
    String function;
    String file;
    if (duk_is_function(c, -1)) {
      duk_get_prop_string(c, -1, "name");
      function = duk_is_string(c, -1) ? GetString(c, -1) : String();
      duk_pop(c);
      duk_get_prop_string(c, -1, "fileName");
      file = duk_is_string(c, -1) ? GetString(c, -1) : String();
      duk_pop(c);
    }
    duk_pop_2(c);
    if (!out.empty()) {
      out += u'\n';
    }
    out += file + String(":") + String(std::to_string(line).c_str()) + String(" ") + function;
    ++written;
  }
  return out;
}

// Engine --------------------------------------------------------------------------------------

namespace {

// The interpreter must not go on after a fatal error and this handler may not return, so the
// process ends here.
void FatalHandler(void*, const char* message) {
  std::fprintf(stderr, "script engine: fatal error: %s\n", message ? message : "");
  std::fflush(stderr);
  std::abort();
}

void TaskTimerFired(plat::EventLoopTimerRef, void* userData) {
  // Merely marks the task. The script runs later from doIdle and not inside the event loop's timer
  // callback.
  static_cast<Engine::Impl::Task*>(userData)->due = true;
}

} // namespace

Engine::Engine() : fImpl(std::make_unique<Impl>(this)) {
  fImpl->live.impl = fImpl.get();
  fImpl->parser.impl = fImpl.get();
  fImpl->debug.impl = fImpl.get();
}

Engine::~Engine() = default;

namespace {

// The heap's memory functions: every block counts against the heap's
// limit, by the size the C library gave it, and a request that would pass
// the limit is refused, which the interpreter raises as a RangeError.
void* HeapAlloc(void* udata, duk_size_t size) {
  auto* impl = static_cast<Engine::Impl*>(udata);
  // Written as a subtraction so that the sum cannot overflow; the first test keeps the subtraction
  // from wrapping. With a limit of 1000 and 900 in use, a request for 200 is refused because 900 >
  // 800.
  if (size > impl->heapLimit || impl->heapBytes > impl->heapLimit - size) {
    impl->outOfMemory = true;
    return nullptr;
  }
  void* block = std::malloc(size);
  if (block != nullptr)
    impl->heapBytes += ::malloc_usable_size(block);
  return block;
}

void HeapFree(void* udata, void* block) {
  if (block == nullptr)
    return;
  // The size is asked before the block is freed, and by the same function that counted it, so the
  // total returns to where it was.
  static_cast<Engine::Impl*>(udata)->heapBytes -= ::malloc_usable_size(block);
  std::free(block);
}

// Follows the rules of the C function: no block means allocate, and size 0 means free.
void* HeapRealloc(void* udata, void* block, duk_size_t size) {
  auto* impl = static_cast<Engine::Impl*>(udata);
  if (block == nullptr)
    return HeapAlloc(udata, size);
  if (size == 0) {
    HeapFree(udata, block);
    return nullptr;
  }
  const std::size_t old = ::malloc_usable_size(block);
  // The block's old size does not count against the new request, since it is given up in the
  // exchange.
  const std::size_t others = impl->heapBytes - old;
  if (size > impl->heapLimit || others > impl->heapLimit - size) {
    impl->outOfMemory = true;
    return nullptr;
  }
  // If this fails, the old block and its count stay as they were.
  void* moved = std::realloc(block, size);
  if (moved != nullptr)
    impl->heapBytes = others + ::malloc_usable_size(moved);
  return moved;
}

} // namespace

// A limit below the present use frees nothing; it makes later requests fail until enough has been
// given back.
void Engine::setMemoryLimit(std::size_t bytes) { fImpl->heapLimit = bytes; }

std::size_t Engine::heapBytes() const { return fImpl->heapBytes; }

// Answers null when the heap cannot be made, and otherwise an engine that its owner ends with
// release.
Engine* Engine::createEngine(int32_t) {
  auto* engine = new Engine();
  Impl& impl = *engine->fImpl;
  impl.ctx = duk_create_heap(HeapAlloc, HeapRealloc, HeapFree, &impl, FatalHandler);
  if (!impl.ctx) {
    delete engine;
    return nullptr;
  }
  duk_context* ctx = impl.ctx;
  // Stash: held values, the proxy handler and the targets' finalizer.
  duk_push_heap_stash(ctx);
  // The slots of held values. A bare object has no prototype, so it contains nothing but the
  // slots.
  duk_push_bare_object(ctx);
  duk_put_prop_literal(ctx, -2, kRefsKey);
  duk_push_bare_object(ctx);
  const struct {
    const char* name;
    duk_c_function fn;
    duk_idx_t nargs;
  } traps[] = {{"get", TrapGet, 3},          {"set", TrapSet, 4},         {"has", TrapHas, 2},
               {"deleteProperty", TrapDelete, 2}, {"ownKeys", TrapOwnKeys, 1}, {"apply", TrapApply, 3},
               {"construct", TrapConstruct, 3}};
  for (const auto& trap : traps) {
    duk_push_c_function(ctx, trap.fn, trap.nargs);
    duk_put_prop_string(ctx, -2, trap.name);
  }
  // The address stays good because the stash takes the object in the next step and keeps it for
  // the heap's life; PushLive then needs no lookup.
  impl.proxyHandler = duk_get_heapptr(ctx, -1);
  duk_put_prop_literal(ctx, -2, kHandlerKey);
  duk_push_c_function(ctx, FinalizeTarget, 2);
  impl.targetFinalizer = duk_get_heapptr(ctx, -1);
  duk_put_prop_literal(ctx, -2, kFinalizerKey);
  duk_push_bare_array(ctx);
  impl.keyNames = duk_get_heapptr(ctx, -1);
  duk_put_prop_literal(ctx, -2, kKeyNamesKey);
  duk_push_bare_object(ctx);
  duk_push_heapptr(ctx, impl.targetFinalizer);
  // The finalizer goes on the prototype and is inherited by the bare targets, which have this
  // object as their prototype.
  duk_set_finalizer(ctx, -2);
  impl.targetPrototype = duk_get_heapptr(ctx, -1);
  duk_put_prop_literal(ctx, -2, kTargetPrototypeKey);
  duk_pop(ctx);
  Engines().push_back(&impl);

  // File, Folder and "$".
  impl.run(
      [&](duk_context* c) {
        duk_push_string(c, kPrelude);
        duk_push_string(c, "prelude");
        duk_compile(c, DUK_COMPILE_EVAL);
        // This first call evaluates the prelude's text to its function; the later call, with the
        // helpers as argument, runs that function.
        duk_call(c, 0);
        duk_push_object(c);
        const struct {
          const char* name;
          duk_c_function fn;
          duk_idx_t nargs;
        } natives[] = {{"resolve", NativeResolve, 1},
                       {"exists", NativeExists, 1},
                       {"startup", NativeStartup, 0},
                       {"locale", NativeLocale, DUK_VARARGS},
                       {"print", NativePrint, 1}};
        for (const auto& n : natives) {
          duk_push_c_function(c, n.fn, n.nargs);
          duk_put_prop_string(c, -2, n.name);
        }
        duk_call(c, 1);
        duk_push_heap_stash(c);
        duk_push_global_object(c);
        const char* names[] = {"File", "Folder", "$"};
        for (duk_uarridx_t i = 0; i < 3; ++i) {
          duk_get_prop_index(c, -3, i);
          if (i < 2) {
            duk_dup_top(c);
            // A second copy goes to the stash under a hidden key, for PushVariant and
            // InstanceOfStashed. "$" needs none.
            duk_put_prop_string(c, -4, i == 0 ? kFileKey : kFolderKey);
          }
          duk_put_prop_string(c, -2, names[i]);
        }
        duk_pop_3(c);
        duk_push_c_function(c, NativeLocalize, DUK_VARARGS);
        duk_put_global_string(c, "localize");
        duk_push_undefined(c);
      },
      nullptr);
  if (const NbCore::Localizer* localizer = NbCore::Localizer::current()) {
    impl.locale = localizer->getLocale();
  }

  // The registered classes, now and as they come and go.
  std::vector<String> names;
  // The classes registered so far are defined now, and the observer installed below keeps the
  // globals in step from here on.
  LiveObject::getFactoryNames(names);
  impl.run(
      [&](duk_context* c) {
        for (const String& name : names) {
          DefineFactoryGlobal(c, impl, name, LiveObject::getFactory(name));
        }
      },
      nullptr);
  Impl* implPtr = &impl;
  impl.factoryObserver = LiveObject::addFactoryObserver([implPtr](const String& name, LiveObject* prototype) {
    implPtr->run([&](duk_context* c) { DefineFactoryGlobal(c, *implPtr, name, prototype); }, nullptr);
  });
  // The host starts with no error, whatever the set-up runs left.
  impl.error.clear();
  impl.info = ErrorInfo();
  if (!gCurrent) {
    gCurrent = engine;
  }
  return engine;
}

Engine* Engine::getCurrent() {
  return gCurrent;
}

// Reaches the objects of the class that some engine holds through a proxy, and the factory. They
// stay alive, but a script that reads or writes a member then gets kErrInvalid, and the class can
// no longer be constructed until it is validated again.
void Engine::invalidateClassAll(const String& className) {
  for (Impl* impl : Engines()) {
    for (auto& [proxy, entry] : impl->proxies) {
      if (entry.object->getClassName() == className) {
        entry.object->invalidate();
      }
    }
  }
  if (LiveObject* factory = LiveObject::getFactory(className)) {
    factory->invalidate();
  }
}

Engine* Engine::findEngine(const String& name) {
  // Engines without a name are not to be found by asking for an empty one.
  if (name.empty()) {
    return nullptr;
  }
  for (Impl* impl : Engines()) {
    if (impl->name == name) {
      return impl->self;
    }
  }
  return nullptr;
}

std::vector<Engine*> Engine::getAll() {
  std::vector<Engine*> all;
  for (Impl* impl : Engines()) {
    all.push_back(impl->self);
  }
  return all;
}

NbCore::Broadcaster& Engine::getBroadcaster() {
  return fImpl->broadcaster;
}

void Engine::setName(const String& name) {
  fImpl->name = name;
}

const String& Engine::getName() const {
  return fImpl->name;
}

// Ends the engine and deletes it. The order is part of the contract: listeners are told while the
// engine still works, callbacks into it are removed, held values are dropped, and then the heap
// goes.
void Engine::release() {
  Impl& impl = *fImpl;
  impl.checkThread();
  impl.broadcaster.broadcast(kEngineEnding, this);
  impl.broadcaster.broadcast(NbCore::kMsgDeleted, this);
  // The observer holds a raw pointer to this Impl, so it must go before the Impl does.
  LiveObject::removeFactoryObserver(impl.factoryObserver);
  for (auto& [id, task] : impl.tasks) {
    // The timer holds the Task's address and has to be removed before the tasks are destroyed.
    plat::RemoveEventLoopTimer(task->timer);
  }
  impl.tasks.clear();
  DetachInterpreter(impl);
  impl.debugger = nullptr;
  // Done while alive is still true, so that the values can take their slots out of the heap.
  // Copies held elsewhere find the flag false later and leave the heap alone.
  impl.protectedValues.clear();
  *impl.alive = false;
  auto& engines = Engines();
  engines.erase(std::remove(engines.begin(), engines.end(), &impl), engines.end());
  if (gCurrent == this) {
    gCurrent = engines.empty() ? nullptr : engines.back()->self;
  }
  // Destroying the heap runs finalizers, which look up impl.targets and release objects, so the
  // maps must still be there.
  duk_destroy_heap(impl.ctx);
  impl.ctx = nullptr;
  // Targets the heap did not finalise still hold a reference.
  impl.proxies.clear();
  for (auto& [target, entry] : impl.targets) {
    entry.object->release();
  }
  impl.targets.clear();
  for (NbCore::LiveComponent* component : impl.components) {
    component->release();
  }
  impl.components.clear();
  delete this;
}

void Engine::clearError() {
  fImpl->error.clear();
  fImpl->info = ErrorInfo();
}

const ErrorInfo& Engine::getErrorInfo() const {
  return fImpl->info;
}

const NbCore::Error& Engine::getError() const {
  return fImpl->error;
}

void Engine::protect(const Variant& value, int32_t) {
  // Only objects need to be kept from the garbage collector; other values are copied whole into
  // the Variant.
  if (value.isObject()) {
    fImpl->protectedValues.push_back(value);
  }
}

void Engine::unprotect(const Variant& value) {
  auto& values = fImpl->protectedValues;
  for (auto it = values.begin(); it != values.end(); ++it) {
    // Removes the first match and stops, as each protect call added one entry.
    if (*it == value) {
      values.erase(it);
      return;
    }
  }
}

void Engine::collectGarbage() {
  fImpl->checkThread();
  duk_gc(fImpl->ctx, 0);
}

bool Engine::getProperty(const Variant& object, const Variant& name, Variant& result, int32_t) {
  bool found = false;
  // Cleared first, so a failed read does not leave an earlier value in result.
  result.doErase();
  const bool ok = fImpl->run(
      [&](duk_context* c) {
        PushVariant(c, *fImpl, object, 0);
        if (!duk_is_object(c, -1)) {
          duk_push_undefined(c);
          return;
        }
        PushVariant(c, *fImpl, name, 0);
        // Both calls below consume a copy of the name: the first asks whether the property exists,
        // the second reads it. A property whose value is undefined thus still counts as found.
        duk_dup_top(c);
        found = duk_has_prop(c, -3) != 0;
        duk_get_prop(c, -2);
      },
      &result);
  return ok && found;
}

bool Engine::putProperty(const Variant& object, const Variant& name, const Variant& value, int32_t) {
  return fImpl->run(
      [&](duk_context* c) {
        PushVariant(c, *fImpl, object, 0);
        if (!duk_is_object(c, -1)) {
          // Unlike getProperty, which just answers false, writing to something that is no object
          // leaves kErrObjectExpected in the engine's error.
          ThrowCode(c, NbCore::kErrObjectExpected, NbCore::Error());
        }
        PushVariant(c, *fImpl, name, 0);
        PushVariant(c, *fImpl, value, 0);
        duk_put_prop(c, -3);
        duk_push_undefined(c);
      },
      nullptr);
}

bool Engine::callMethod(const Variant& object, const String& method, const Array& arguments,
                        Variant* result, int32_t) {
  // Tells a missing method from one that failed: both answer false, but a missing one leaves no
  // error in the engine.
  bool missing = false;
  const bool ok = fImpl->run(
      [&](duk_context* c) {
        PushVariant(c, *fImpl, object, 0);
        if (!duk_is_object(c, -1)) {
          missing = true;
          duk_push_undefined(c);
          return;
        }
        const duk_idx_t self = duk_get_top_index(c);
        PushString(c, method);
        duk_get_prop(c, self);
        if (!duk_is_callable(c, -1)) {
          missing = true;
          duk_push_undefined(c);
          return;
        }
        // The object goes on the stack again as the this value of the call.
        duk_dup(c, self);
        for (uint32_t i = 0; i < arguments.length(); ++i) {
          PushVariant(c, *fImpl, arguments[i], 0);
        }
        duk_call_method(c, static_cast<duk_idx_t>(arguments.length()));
      },
      result);
  return ok && !missing;
}

bool Engine::callFunction(const Variant& function, const Array& arguments, Variant* result,
                          const Variant* self, int32_t) {
  return fImpl->run(
      [&](duk_context* c) {
        PushVariant(c, *fImpl, function, 0);
        if (!duk_is_callable(c, -1)) {
          // Raised inside the run, so the caller finds the code in the engine's error like that of
          // any failing script.
          ThrowCode(c, NbCore::kErrNotAFunction, NbCore::Error());
        }
        if (self) {
          PushVariant(c, *fImpl, *self, 0);
        } else {
          duk_push_undefined(c);
        }
        for (uint32_t i = 0; i < arguments.length(); ++i) {
          PushVariant(c, *fImpl, arguments[i], 0);
        }
        duk_call_method(c, static_cast<duk_idx_t>(arguments.length()));
      },
      result);
}

Script* Engine::compileBinary(const String&, int32_t, int32_t) {
  return nullptr;
}

namespace {

/// The text to compile for source and its chunk name; source goes through
/// the preprocessor when options are given. False, with the engine's error
/// set, when the preprocessor refuses it.
bool PrepareSource(Engine::Impl& impl, const String& source, int32_t options, const String* fileName,
                   String& text, String& chunk) {
  impl.checkThread();
  const String file = fileName ? *fileName : String();
  // Text without a file still needs a chunk name, which appears in error positions and is the key
  // of its line map.
  chunk = file.empty() ? String("(script)") : file;
  text = source;
  if (options == 0) {
    // An earlier run under this name may have left a map that belongs to other text; it would move
    // the lines of this one.
    impl.lineMaps.erase(chunk);
    return true;
  }
  String prepared;
  LineMap map;
  NbCore::Error failure;
  if (!impl.preprocessor.process(source, file, prepared, map, failure)) {
    if (impl.depth == 0) {
      // This failure has no call stack, so the one of an earlier error must not be shown with it.
      impl.lastStack = String();
    }
    impl.setError(failure);
    return false;
  }
  text = prepared;
  impl.lineMaps[chunk] = map;
  return true;
}

/// Compiles source (see PrepareSource) and, when run, runs it into result.
bool CompileSource(Engine::Impl& impl, const String& source, int32_t options, const String* fileName,
                   Variant* result, bool run) {
  String text;
  String chunk;
  if (!PrepareSource(impl, source, options, fileName, text, chunk)) {
    return false;
  }
  // Records the file and its original text, not the preprocessed one, for as long as the run
  // lasts. getScriptPath reads the file names, and the debugger shows the text.
  struct FileScope {
    FileScope(Engine::Impl& i, const String* file, const String& text) : impl(i) {
      impl.files.push_back(file ? *file : String());
      impl.scripts.emplace_back(file ? *file : String(), text);
    }
    ~FileScope() {
      impl.files.pop_back();
      impl.scripts.pop_back();
    }
    Engine::Impl& impl;
  } scope(impl, fileName, source);
  return impl.run(
      [&](duk_context* c) {
        PushString(c, text);
        PushString(c, chunk);
        duk_compile(c, DUK_COMPILE_EVAL);
        // A syntax check stops after compiling, so no statement of the source is executed.
        if (run) {
          duk_call(c, 0);
        } else {
          duk_pop(c);
          duk_push_undefined(c);
        }
      },
      result);
}

} // namespace

bool Engine::evaluate(const String& source, Variant* result, int32_t, int32_t options, int32_t,
                      const String* fileName, int32_t) {
  return CompileSource(*fImpl, source, options, fileName, result, true);
}

bool Engine::checkSyntax(const String& source, int32_t options, const String* fileName) {
  return CompileSource(*fImpl, source, options, fileName, nullptr, false);
}

bool Engine::execute(Script* script, Variant* result, int32_t, int32_t options, int32_t) {
  if (!script) {
    fImpl->setError(NbCore::Error(NbCore::kErrBadArgument));
    return false;
  }
  return evaluate(script->text(), result, 0, options, 0, &script->file(), 0);
}

// Appends up to max values to out: an array's entries by index, or another object's own enumerable
// properties. Should a getter throw on the way, the values collected so far stay and are counted.
int32_t Engine::collectValues(const Variant& value, Array& out, int32_t, int32_t max) {
  int32_t count = 0;
  fImpl->run(
      [&](duk_context* c) {
        PushVariant(c, *fImpl, value, 0);
        const duk_idx_t obj = duk_get_top_index(c);
        if (!duk_is_object(c, obj)) {
          return;
        }
        if (duk_is_array(c, obj)) {
          const duk_size_t n = duk_get_length(c, obj);
          for (duk_size_t i = 0; i < n && count < max; ++i) {
            duk_get_prop_index(c, obj, static_cast<duk_uarridx_t>(i));
            out.append(ToVariant(c, *fImpl, -1, 0));
            duk_pop(c);
            ++count;
          }
        } else {
          duk_enum(c, obj, DUK_ENUM_OWN_PROPERTIES_ONLY);
          while (count < max && duk_next(c, -1, 1)) {
            out.append(ToVariant(c, *fImpl, -1, 0));
            duk_pop_2(c);
            ++count;
          }
          duk_pop(c);
        }
        duk_push_undefined(c);
      },
      nullptr);
  return count;
}

int32_t Engine::scheduleTask(const String& code, int32_t delay, bool repeat) {
  Impl& impl = *fImpl;
  impl.checkThread();
  auto task = std::make_unique<Impl::Task>();
  task->impl = &impl;
  task->id = impl.nextTask;
  task->code = code;
  task->repeat = repeat;
  const double seconds = delay > 0 ? delay / 1000.0 : 0.0;
  // The delay is turned from milliseconds into seconds: 1500 becomes 1.5. A repeating task without
  // a delay gets an interval of 0.001, because an interval of 0 is what a single firing uses.
  if (plat::InstallEventLoopTimer(plat::GetMainEventLoop(), seconds, repeat ? (seconds > 0 ? seconds : 0.001) : 0.0,
                                  TaskTimerFired, task.get(), &task->timer) != 0) {
    return 0;
  }
  // The number is used up only when the timer could be installed.
  const int32_t id = impl.nextTask++;
  impl.tasks[id] = std::move(task);
  return id;
}

void Engine::cancelTask(int32_t id, bool) {
  auto it = fImpl->tasks.find(id);
  if (it != fImpl->tasks.end()) {
    // The timer still refers to the Task, so it goes first.
    plat::RemoveEventLoopTimer(it->second->timer);
    fImpl->tasks.erase(it);
  }
}

void Engine::addDispatcher(Dispatcher* dispatcher, int32_t) {
  if (dispatcher) {
    dispatcher->install(*this);
  }
}

void Engine::setTimeout(int32_t milliseconds) {
  fImpl->timeoutMs = milliseconds > 0 ? milliseconds : 0;
}

bool Engine::hasTasks() const { return !fImpl->tasks.empty(); }

void Engine::doIdle() {
  Impl& impl = *fImpl;
  impl.checkThread();
  // Called from inside a run, this does nothing; the marks stay, and the tasks run at the next
  // idle call outside.
  if (impl.depth > 0) {
    return;
  }
  // The ids are gathered first because a task's script may schedule or cancel tasks, which would
  // disturb a walk over the map.
  std::vector<int32_t> due;
  for (const auto& [id, task] : impl.tasks) {
    if (task->due) {
      due.push_back(id);
    }
  }
  for (int32_t id : due) {
    auto it = impl.tasks.find(id);
    if (it == impl.tasks.end()) {
      continue; // an earlier task cancelled it
    }
    // A copy, since a task that runs once is erased before its code is evaluated.
    const String code = it->second->code;
    // Cleared before the run, so a firing that comes during it is kept for the next idle call.
    it->second->due = false;
    if (!it->second->repeat) {
      plat::RemoveEventLoopTimer(it->second->timer);
      impl.tasks.erase(it);
    }
    const String name("(task)");
    evaluate(code, nullptr, 0, 0, 0, &name, 0);
  }
}

namespace {

// The interpreter's debugger protocol: requests go in as bytes the
// interpreter reads, its replies and notifications come out as bytes it
// writes. A message is a marker (request 0x01, reply 0x02, error 0x03,
// notification 0x04) followed by values up to the end marker 0x00.

constexpr int kCmdStatus = 0x01;
constexpr int kCmdPause = 0x12;
constexpr int kCmdResume = 0x13;
constexpr int kCmdStepInto = 0x14;
constexpr int kCmdStepOver = 0x15;
constexpr int kCmdStepOut = 0x16;
constexpr int kCmdAddBreak = 0x18;
constexpr int kCmdDelBreak = 0x19;
constexpr int kCmdGetCallStack = 0x1c;
constexpr int kCmdDetach = 0x1f;

// Uses the shortest of the protocol's integer forms. 5 is the byte 85, 300 is C1 2C, and negative
// or larger numbers take the marker 10 and four bytes, high byte first.
void PutInt(std::string& out, int64_t v) {
  if (v >= 0 && v < 64) {
    out += static_cast<char>(0x80 + v);
  } else if (v >= 0 && v < 16384) {
    out += static_cast<char>(0xc0 + (v >> 8));
    out += static_cast<char>(v & 0xff);
  } else {
    const auto u = static_cast<uint32_t>(v);
    out += '\x10';
    for (int shift = 24; shift >= 0; shift -= 8) {
      out += static_cast<char>((u >> shift) & 0xff);
    }
  }
}

// The length decides the form: up to 31 bytes fit into the marker itself, so five bytes start with
// 65, and longer text has a two-byte or four-byte length before it.
void PutText(std::string& out, const std::string& text) {
  const std::size_t n = text.size();
  if (n < 32) {
    out += static_cast<char>(0x60 + n);
  } else if (n < 65536) {
    out += '\x12';
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(n & 0xff);
  } else {
    out += '\x11';
    for (int shift = 24; shift >= 0; shift -= 8) {
      out += static_cast<char>((n >> shift) & 0xff);
    }
  }
  out += text;
}

// Queues one request and notes whether its reply will be the call stack. Replies carry no name of
// their own and come in the order of the requests, so each request must add one entry to awaiting.
void Request(Engine::Impl::DebugSession& s, int command, bool stack = false) {
  s.in += '\x01';
  PutInt(s.in, command);
  s.in += '\x00';
  s.awaiting.push_back(stack);
}

void QueueBreakpoints(Engine::Impl& impl) {
  auto& s = impl.session;
  // Replaces the interpreter's whole list. Deleting number 0 once per held breakpoint empties it,
  // because the rest move down after each deletion.
  for (; s.heldBreakpoints > 0; --s.heldBreakpoints) {
    s.in += '\x01';
    PutInt(s.in, kCmdDelBreak);
    PutInt(s.in, 0);
    s.in += '\x00';
    s.awaiting.push_back(false);
  }
  for (const auto& [file, line] : impl.breakpoints) {
    s.in += '\x01';
    PutInt(s.in, kCmdAddBreak);
    PutText(s.in, ToCesu(file));
    PutInt(s.in, line);
    s.in += '\x00';
    s.awaiting.push_back(false);
    ++s.heldBreakpoints;
  }
  impl.breakpointsChanged = false;
}

/// One value the interpreter wrote.
struct DebugValue {
  enum Kind { kEnd, kMarker, kInt, kText, kOther } kind = kOther;
  int64_t number = 0;
  std::string text;
};

/// Reads the value at at; false (at unchanged) when its bytes have not all
/// come yet.
bool ReadValue(const std::string& b, std::size_t& at, DebugValue& v) {
  const std::size_t n = b.size();
  if (at >= n) {
    return false;
  }
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
  const unsigned c = byte(at);
  std::size_t need = 1;
  // Puts count bytes together with the high byte first. Callers check beforehand that the bytes
  // have arrived.
  auto be = [&](std::size_t from, int count) {
    uint64_t x = 0;
    for (int i = 0; i < count; ++i) {
      x = (x << 8) | byte(from + static_cast<std::size_t>(i));
    }
    return x;
  };
  v = DebugValue();
  if (c == 0x00) {
    v.kind = DebugValue::kEnd;
  } else if (c <= 0x04) {
    v.kind = DebugValue::kMarker;
    v.number = c;
  } else if (c == 0x10) {
    need = 5;
    if (at + need > n) return false;
    v.kind = DebugValue::kInt;
    v.number = static_cast<int32_t>(be(at + 1, 4));
  } else if (c == 0x11 || c == 0x13) {
    if (at + 5 > n) return false;
    // The marker and the length field take five bytes and the content follows. The length may be
    // read only once those five are there, hence the separate test before it.
    need = 5 + be(at + 1, 4);
    if (at + need > n) return false;
    v.kind = c == 0x11 ? DebugValue::kText : DebugValue::kOther;
    v.text = b.substr(at + 5, need - 5);
  } else if (c == 0x12 || c == 0x14) {
    if (at + 3 > n) return false;
    need = 3 + be(at + 1, 2);
    if (at + need > n) return false;
    v.kind = c == 0x12 ? DebugValue::kText : DebugValue::kOther;
    v.text = b.substr(at + 3, need - 3);
  } else if (c >= 0x15 && c <= 0x19) {
    // These values are a single byte; their kind stays kOther, which keeps their place in the
    // message without a content.
    need = 1;
  } else if (c == 0x1a) {
    need = 9;
  } else if (c == 0x1b) {
    if (at + 3 > n) return false;
    need = 3 + byte(at + 2);
  } else if (c == 0x1c || c == 0x1e) {
    if (at + 2 > n) return false;
    need = 2 + byte(at + 1);
  } else if (c == 0x1d) {
    if (at + 4 > n) return false;
    need = 4 + byte(at + 3);
  } else if (c >= 0x60 && c < 0x80) {
    need = 1 + (c - 0x60);
    if (at + need > n) return false;
    v.kind = DebugValue::kText;
    v.text = b.substr(at + 1, need - 1);
  } else if (c >= 0x80 && c < 0xc0) {
    v.kind = DebugValue::kInt;
    v.number = c - 0x80;
  } else if (c >= 0xc0) {
    need = 2;
    if (at + need > n) return false;
    v.kind = DebugValue::kInt;
    v.number = ((c - 0xc0) << 8) | byte(at + 1);
  }
  // Covers the forms above that set need without a check of their own. at moves only after this,
  // so a value cut off in the middle is read again from its start.
  if (at + need > n) {
    return false;
  }
  at += need;
  return true;
}

void TakeMessage(Engine::Impl& impl, const std::vector<DebugValue>& values) {
  auto& s = impl.session;
  // A message without its leading marker cannot be told apart and is ignored.
  if (values.empty() || values[0].kind != DebugValue::kMarker) {
    return;
  }
  const auto text = [&](std::size_t i) {
    return i < values.size() && values[i].kind == DebugValue::kText
               ? FromCesu(values[i].text.data(), values[i].text.size())
               : String();
  };
  const auto number = [&](std::size_t i) {
    return i < values.size() && values[i].kind == DebugValue::kInt ? values[i].number : 0;
  };
  switch (values[0].number) {
  case 0x04: // notification
    if (number(1) == kCmdStatus) {
      const bool paused = number(2) == 1;
      // On the change from running to stopped the old call stack is out of date and has to be
      // requested again. A repeated "stopped" status leaves it alone.
      if (paused && !s.paused) {
        s.stackAsked = false;
        s.stackReady = false;
      }
      s.paused = paused;
      s.file = text(3);
      s.function = text(4);
      s.line = static_cast<int32_t>(number(5));
    }
    break;
  case 0x02: // reply
  case 0x03: { // error
    // Replies and errors both use up the oldest entry of awaiting, or later replies would be
    // matched with the wrong requests.
    const bool stack = !s.awaiting.empty() && s.awaiting.front();
    if (!s.awaiting.empty()) {
      s.awaiting.pop_front();
    }
    if (stack) {
      s.stack.clear();
      if (values[0].number == 0x02) {
        // The stack comes as groups of four values, of which the first three are the file, the
        // function and the line; the fourth is stepped over.
        for (std::size_t i = 1; i + 3 < values.size() + 1 && i + 3 <= values.size(); i += 4) {
          Engine::Impl::DebugFrame f;
          f.file = text(i);
          f.function = text(i + 1);
          f.line = static_cast<int32_t>(number(i + 2));
          s.stack.push_back(std::move(f));
        }
      }
      // Set after an error reply too, so the break goes ahead with an empty stack.
      s.stackReady = true;
    }
    break;
  }
  default: break;
  }
}

void ReadOutput(Engine::Impl& impl) {
  auto& s = impl.session;
  if (!s.sawVersion) {
    // The interpreter opens its stream with one line of text that names the protocol version; the
    // coded values begin after it.
    const std::size_t eol = s.out.find('\n');
    if (eol == std::string::npos) {
      return;
    }
    s.out.erase(0, eol + 1);
    s.sawVersion = true;
  }
  std::size_t at = 0;
  for (;;) {
    std::size_t pos = at;
    std::vector<DebugValue> values;
    bool complete = false;
    DebugValue v;
    while (ReadValue(s.out, pos, v)) {
      if (v.kind == DebugValue::kEnd) {
        complete = true;
        break;
      }
      values.push_back(std::move(v));
    }
    // The bytes of an unfinished message stay in out, and the next write tries it again from its
    // start. Only messages that were complete are removed below.
    if (!complete) {
      break;
    }
    at = pos;
    TakeMessage(impl, values);
  }
  s.out.erase(0, at);
}

/// What the interpreter reads next, while it waits for a request.
void NextRequests(Engine::Impl& impl) {
  auto& s = impl.session;
  // Without a stop there is nothing to ask: the script goes on, or the session ends when the
  // debugger has been removed.
  if (!s.paused || !impl.debugger) {
    Request(s, impl.debugger ? kCmdResume : kCmdDetach);
    return;
  }
  // The interpreter starts its sessions stopped: that is no break.
  if (s.attaching) {
    s.attaching = false;
    // The breakpoints go in ahead of the resume request, so they are in force before the first
    // statement runs.
    if (impl.breakpointsChanged) {
      QueueBreakpoints(impl);
    }
    Request(s, kCmdResume);
    return;
  }
  if (!s.stackAsked) {
    s.stackAsked = true;
    s.stackReady = false;
    Request(s, kCmdGetCallStack, true);
    return;
  }
  // The reply to the stack request should have come before the interpreter reads again. If it has
  // not, the script goes on instead of waiting here.
  if (!s.stackReady) {
    Request(s, kCmdResume);
    return;
  }
  // Nested calls may ask, while onBreak runs, whether the script is stopped: halt, setDebugger and
  // the time-out hook all behave differently then.
  s.stopped = true;
  s.next = 'r';
  s.contextLevel = 0;
  if (impl.debugLevel > 0) {
    try {
      impl.debugger->onBreak(*impl.self);
    } catch (...) {
      // An exception must not travel through the interpreter that called DebugRead. The level of 0
      // makes the code below end the session.
      impl.debugLevel = 0;
    }
  }
  s.stopped = false;
  s.stackAsked = false;
  // onBreak may itself have removed the debugger or lowered the level; the detaching they left
  // undone happens here.
  if (impl.debugLevel <= 0 || !impl.debugger) {
    Request(s, kCmdDetach);
    return;
  }
  if (impl.breakpointsChanged) {
    QueueBreakpoints(impl);
  }
  switch (s.next) {
  case '!':
    // A halt resumes the interpreter, and its next time-out check then finds halting set and stops
    // the script.
    impl.halting = true;
    impl.halted = true;
    Request(s, kCmdResume);
    break;
  case 's': Request(s, kCmdStepInto); break;
  case 'o': Request(s, kCmdStepOver); break;
  case 'i': Request(s, kCmdStepOut); break;
  default: Request(s, kCmdResume); break;
  }
}

// The interpreter calls this when it wants request bytes. Once the queue is empty NextRequests
// fills it, and that adds at least one request on each path, so there is something to return; 0
// bytes would mean a broken connection.
duk_size_t DebugRead(void* udata, char* buffer, duk_size_t length) {
  auto& impl = *static_cast<Engine::Impl*>(udata);
  auto& s = impl.session;
  if (s.inAt >= s.in.size()) {
    s.in.clear();
    s.inAt = 0;
    NextRequests(impl);
  }
  const std::size_t n = std::min<std::size_t>(length, s.in.size() - s.inAt);
  std::memcpy(buffer, s.in.data() + s.inAt, n);
  s.inAt += n;
  return n;
}

duk_size_t DebugWrite(void* udata, const char* buffer, duk_size_t length) {
  auto& impl = *static_cast<Engine::Impl*>(udata);
  impl.session.out.append(buffer, length);
  // Read at once, so the state of the session is current when the interpreter next asks for a
  // request.
  ReadOutput(impl);
  return length;
}

duk_size_t DebugPeek(void* udata) {
  auto& s = static_cast<Engine::Impl*>(udata)->session;
  // A number above 0 tells a running interpreter that a request waits, which is how a pause or new
  // breakpoints reach a script in progress.
  return s.in.size() - s.inAt;
}

void DebugDetached(duk_context*, void* udata) {
  auto* impl = static_cast<Engine::Impl*>(udata);
  impl->interpreterAttached = false;
  impl->session = Engine::Impl::DebugSession();
}

void AttachInterpreter(Engine::Impl& impl) {
  if (!impl.debugger || impl.debugLevel <= 0 || !impl.ctx) {
    return;
  }
  // Attaching is put off until a run starts and the session then stays over later runs, until the
  // debugger goes or its level drops to 0.
  if (!impl.interpreterAttached) {
    impl.session = Engine::Impl::DebugSession();
    impl.interpreterAttached = true;
    duk_debugger_attach(impl.ctx, DebugRead, DebugWrite, DebugPeek, nullptr, nullptr, nullptr, DebugDetached,
                        &impl);
    // A new session holds no breakpoints, so a list that is not empty has to be sent.
    impl.breakpointsChanged = !impl.breakpoints.empty();
  }
  // For a session that already exists: breakpoints changed between runs are queued, and the
  // interpreter is made to read them before the script starts.
  if (impl.breakpointsChanged && impl.interpreterAttached && !impl.session.attaching) {
    QueueBreakpoints(impl);
    duk_debugger_cooperate(impl.ctx);
  }
}

void DetachInterpreter(Engine::Impl& impl) {
  if (impl.interpreterAttached) {
    // Detaching calls DebugDetached, which resets the session as well.
    duk_debugger_detach(impl.ctx);
    impl.interpreterAttached = false;
    impl.session = Engine::Impl::DebugSession();
  }
}

} // namespace

void Engine::setDebugger(Debugger* debugger) {
  Impl& impl = *fImpl;
  impl.checkThread();
  // Inside onBreak the interpreter is in the middle of reading a request, so it cannot be detached
  // here. The change is noted, and NextRequests acts on it when onBreak returns.
  if (impl.session.stopped) {
    impl.debugger = debugger;
    if (!debugger) {
      impl.debugLevel = 0;
    }
    return;
  }
  DetachInterpreter(impl);
  impl.debugger = debugger;
  impl.debugLevel = debugger ? 1 : 0;
}

Debugger* Engine::getDebugger() const { return fImpl->debugger; }

void Engine::setDebugLevel(int32_t level) {
  fImpl->debugLevel = level;
  // During a run or a break the session is left alone; NextRequests sees the new level at the next
  // stop.
  if (level <= 0 && !fImpl->session.stopped && fImpl->depth == 0) {
    DetachInterpreter(*fImpl);
  }
}

int32_t Engine::getDebugLevel() const { return fImpl->debugLevel; }
void Engine::setProfilingLevel(int32_t level) { fImpl->profilingLevel = level; }
int32_t Engine::getProfilingLevel() const { return fImpl->profilingLevel; }
void Engine::setFlags(uint32_t flags) { fImpl->flags = flags; }
uint32_t Engine::getFlags() const { return fImpl->flags; }
bool Engine::isRunning() const { return fImpl->depth > 0; }

void Engine::halt() {
  // At a break no script code runs that a flag could stop, so the halt becomes the command that
  // follows the break. With no run in progress there is nothing to do.
  if (fImpl->session.stopped) {
    fImpl->session.next = '!';
  } else if (fImpl->depth > 0) {
    fImpl->halting = true;
    fImpl->halted = true;
  }
}

// The debugging interface ---------------------------------------------------------------------

String DebugElement::attribute(const char* key) const {
  for (const auto& [k, v] : attributes) {
    if (k.cmp(key) == 0) {
      return v;
    }
  }
  return String();
}

bool DebugElement::hasAttribute(const char* key) const {
  for (const auto& a : attributes) {
    if (a.first.cmp(key) == 0) {
      return true;
    }
  }
  return false;
}

// Replaces the value of an existing name, so a name set through this call occurs once.
void DebugElement::setAttribute(const char* key, const String& value) {
  for (auto& a : attributes) {
    if (a.first.cmp(key) == 0) {
      a.second = value;
      return;
    }
  }
  attributes.emplace_back(String(key), value);
}

const DebugElement* DebugElement::child(const char* childName) const {
  for (const DebugElement& c : children) {
    if (c.name.cmp(childName) == 0) {
      return &c;
    }
  }
  return nullptr;
}

DebugElement DebugAPI::executeStaticXML(const DebugElement&) { return DebugElement(String("error")); }

namespace {

String NumberText(int64_t n) { return String(std::to_string(n).c_str()); }

/// The type word and text of the value at the stack top.
void DescribeTop(duk_context* c, Engine::Impl& impl, String& type, String& text) {
  switch (duk_get_type(c, -1)) {
  case DUK_TYPE_UNDEFINED: type = String("undefined"); break;
  case DUK_TYPE_NULL: type = String("null"); break;
  case DUK_TYPE_BOOLEAN: type = String("boolean"); break;
  case DUK_TYPE_NUMBER: type = String("number"); break;
  case DUK_TYPE_STRING: type = String("string"); break;
  case DUK_TYPE_OBJECT: {
    // Passing the greatest depth keeps an array from being copied: it is held by reference, which
    // is enough to find out whether the value is a live object.
    const Variant v = ToVariant(c, impl, -1, kMaxDepth);
    if (LiveObject* live = v.getLiveObject()) {
      type = live->isValid() ? live->getClassName() : String("invalid ") + live->getClassName();
    } else {
      // Object.prototype.toString gives the class word even where the object has its own toString.
      duk_get_global_string(c, "Object");
      duk_get_prop_string(c, -1, "prototype");
      duk_get_prop_string(c, -1, "toString");
      duk_dup(c, -4);
      duk_pcall_method(c, 0);
      String word = duk_is_string(c, -1) ? GetString(c, -1) : String("[object Object]");
      duk_pop_3(c);
      if (word.length() > 9) {
        // Drops the eight characters of "[object " and the closing bracket: "[object Date]" has 13
        // characters, so 13 - 9 = 4 are taken from position 8 and leave "Date".
        word = word.substr(8, word.length() - 9);
      }
      type = word;
    }
    break;
  }
  default: type = String("undefined"); break;
  }
  // Last, because it replaces the value at the stack top by its text.
  text = SafeText(c, -1);
}

/// Runs body at a break with the engine's error put back after.
bool RunAtBreak(Engine::Impl& impl, const std::function<void(duk_context*)>& body, String& errorText,
                int32_t& errorCode) {
  // An expression that fails in the debugger must not replace the error of the script being
  // debugged, so both forms are saved and put back.
  const NbCore::Error savedError = impl.error;
  const ErrorInfo savedInfo = impl.info;
  const bool ok = impl.run(body, nullptr);
  if (!ok) {
    errorCode = impl.info.code ? impl.info.code : NbCore::kErrGeneral;
    errorText = impl.info.message;
  }
  impl.error = savedError;
  impl.info = savedInfo;
  return ok;
}

String CommandText(const DebugElement& command, const char* attributeName) {
  // The expression is taken from the attribute, then from a source child, then from the command's
  // own text.
  String text = command.attribute(attributeName);
  if (text.empty()) {
    if (const DebugElement* source = command.child("source")) {
      text = source->text;
    } else {
      text = command.text;
    }
  }
  return text;
}

} // namespace

// Answers one debugger command, chosen by the element's name. Commands that give data reply with
// an element of their own, steps reply with an empty one, and an unknown name or a failed
// evaluation with "error".
DebugElement Engine::Impl::Debug::executeXML(const DebugElement& command) {
  Engine::Impl& I = *impl;
  auto& s = I.session;
  const String& name = command.name;
  if (name.cmp("get-break") == 0) {
    DebugElement reply(String("break"));
    reply.setAttribute("file", getCurrentFile());
    reply.setAttribute("line", NumberText(getCurrentLine()));
    const std::size_t level = static_cast<std::size_t>(std::max(0, s.contextLevel));
    // A level outside the known stack falls back to the function that the last status message
    // named; getCurrentFile and getCurrentLine do the same.
    reply.setAttribute("function", level < s.stack.size() ? s.stack[level].function : s.function);
    DebugElement frame(String("frame"));
    frame.setAttribute("file", getCurrentFile());
    frame.setAttribute("line", NumberText(getCurrentLine()));
    DebugElement stack(String("stack"));
    for (const DebugFrame& f : s.stack) {
      DebugElement info(String("frameinfo"));
      info.text = f.file + String(":") + NumberText(f.line) + String(" ") + f.function;
      stack.children.push_back(std::move(info));
    }
    String id;
    String source;
    if (getCurrentScript(id, source)) {
      DebugElement src(String("source"));
      src.text = source;
      frame.children.push_back(std::move(src));
    }
    reply.children.push_back(std::move(frame));
    reply.children.push_back(std::move(stack));
    return reply;
  }
  if (name.cmp("eval") == 0) {
    const String text = CommandText(command, "expr");
    String type;
    String value;
    String errorText;
    int32_t errorCode = 0;
    const bool ok = RunAtBreak(
        I,
        [&](duk_context* c) {
          PushString(c, text);
          duk_push_string(c, "(debug)");
          // Compiled apart from the stopped script under a name of its own, so a mistake in the
          // expression is reported against "(debug)" and not against the script's file.
          duk_compile(c, DUK_COMPILE_EVAL);
          duk_call(c, 0);
          DescribeTop(c, I, type, value);
        },
        errorText, errorCode);
    if (!ok) {
      DebugElement error(String("error"));
      error.setAttribute("id", NumberText(errorCode));
      error.text = errorText;
      return error;
    }
    DebugElement reply(String("eval"));
    reply.setAttribute("type", type);
    reply.text = value;
    return reply;
  }
  if (name.cmp("get-properties") == 0) {
    const String object = command.attribute("object");
    const String excludeText = command.attribute("exclude");
    // A missing, unreadable or negative limit becomes 0, which the loop below takes as no limit.
    const int64_t max = std::max<int64_t>(0, std::atoll(command.attribute("max").encode().c_str()));
    const bool all = command.attribute("all").cmp("true") == 0;
    std::vector<String> exclude;
    for (String rest = excludeText; !rest.empty();) {
      // split takes the text up to the next comma out of rest, so the loop ends when nothing is
      // left. Empty words are dropped: "a,,b" excludes a and b.
      String word = rest.split(u',');
      if (!word.empty()) {
        exclude.push_back(word);
      }
    }
    DebugElement reply(String("properties"));
    String errorText;
    int32_t errorCode = 0;
    const bool ok = RunAtBreak(
        I,
        [&](duk_context* c) {
          // Without an expression the global object is listed, which is what "this" means in code
          // run this way.
          PushString(c, object.empty() ? String("this") : object);
          duk_push_string(c, "(debug)");
          duk_compile(c, DUK_COMPILE_EVAL);
          duk_call(c, 0);
          const duk_idx_t target = duk_get_top_index(c);
          // A value that is no object has no properties to list, and the reply stays empty without
          // an error.
          if (!duk_is_object(c, target)) {
            return;
          }
          duk_enum(c, target, DUK_ENUM_OWN_PROPERTIES_ONLY | (all ? DUK_ENUM_INCLUDE_NONENUMERABLE : 0));
          int64_t count = 0;
          while ((max == 0 || count < max) && duk_next(c, -1, 1)) {
            const String key = SafeText(c, -2);
            // Excluded names are passed over before the count goes up, so they do not use up the
            // limit.
            if (std::find(exclude.begin(), exclude.end(), key) == exclude.end()) {
              DebugElement property(String("property"));
              String type;
              String text;
              DescribeTop(c, I, type, text);
              property.setAttribute("type", type);
              property.setAttribute("name", key);
              duk_get_global_string(c, "Object");
              duk_get_prop_string(c, -1, "getOwnPropertyDescriptor");
              duk_dup(c, target);
              duk_dup(c, -6);
              bool readOnly = false;
              if (duk_pcall(c, 2) == DUK_EXEC_SUCCESS && duk_is_object(c, -1)) {
                readOnly = duk_get_prop_string(c, -1, "writable") && !duk_to_boolean(c, -1) &&
                           !duk_has_prop_string(c, -2, "set");
                duk_pop(c);
              }
              duk_pop_2(c);
              if (readOnly) {
                property.setAttribute("readonly", String("true"));
              }
              property.text = text;
              reply.children.push_back(std::move(property));
              ++count;
            }
            duk_pop_2(c);
          }
          duk_pop(c);
        },
        errorText, errorCode);
    if (!ok) {
      DebugElement error(String("error"));
      error.setAttribute("id", NumberText(errorCode));
      error.text = errorText;
      return error;
    }
    return reply;
  }
  if (name.cmp("breakpoints") == 0) {
    // The command carries the complete list: what it does not name is gone.
    I.breakpoints.clear();
    for (const DebugElement& c : command.children) {
      if (c.name.cmp("breakpoint") == 0) {
        I.breakpoints.emplace_back(c.attribute("file"),
                                   static_cast<int32_t>(std::atol(c.attribute("line").encode().c_str())));
      }
    }
    I.breakpointsChanged = true;
    // A running interpreter gets the change at once. Otherwise the mark above stays set until the
    // break ends or the next outermost run starts.
    if (I.interpreterAttached && !s.stopped && I.depth > 0) {
      QueueBreakpoints(I);
    }
    return DebugElement(String("breakpoints"));
  }
  if (name.cmp("get-breakpoints") == 0) {
    DebugElement reply(String("breakpoints"));
    for (const auto& [file, line] : I.breakpoints) {
      DebugElement b(String("breakpoint"));
      b.setAttribute("file", file);
      b.setAttribute("line", NumberText(line));
      reply.children.push_back(std::move(b));
    }
    return reply;
  }
  const struct {
    const char* name;
    char code;
  } steps[] = {{"continue", 'r'}, {"break", 'b'}, {"halt", '!'}, {"stepinto", 's'}, {"stepover", 'o'}, {"stepout", 'i'}};
  for (const auto& step : steps) {
    if (name.cmp(step.name) == 0) {
      this->command(step.code, command.attribute("ignoreErrors").cmp("true") == 0);
      return DebugElement();
    }
  }
  return DebugElement(String("error"));
}

void Engine::Impl::Debug::command(char code, bool) {
  Engine::Impl& I = *impl;
  auto& s = I.session;
  if (s.stopped) {
    // During a break the command is just remembered; the interpreter goes on when onBreak returns.
    if (code == 'r' || code == '!' || code == 's' || code == 'o' || code == 'i') {
      s.next = code;
    } else if (code == 'b') {
      s.next = 'r';
    }
    return;
  }
  if (code == '!') {
    I.self->halt();
  } else if (code == 'b' && I.interpreterAttached && I.depth > 0) {
    // The request waits in the queue until the running interpreter finds it through DebugPeek, so
    // the script stops a little later and not here.
    Request(s, kCmdPause);
  }
}

void Engine::Impl::Debug::setContextLevel(int32_t level) {
  const auto depth = static_cast<int32_t>(impl->session.stack.size());
  // Keeps the level inside the stack: with three frames it may be 0 to 2, and with none it is 0.
  impl->session.contextLevel = std::clamp(level, 0, depth > 0 ? depth - 1 : 0);
}

String Engine::Impl::Debug::getCurrentFile() const {
  const auto& s = impl->session;
  const auto level = static_cast<std::size_t>(s.contextLevel);
  return level < s.stack.size() ? s.stack[level].file : s.file;
}

int32_t Engine::Impl::Debug::getCurrentLine() const {
  const auto& s = impl->session;
  const auto level = static_cast<std::size_t>(s.contextLevel);
  return level < s.stack.size() ? s.stack[level].line : s.line;
}

bool Engine::Impl::Debug::getCurrentScript(String& id, String& source) const {
  if (impl->scripts.empty()) {
    return false;
  }
  // The text belongs to the file of the chosen frame. When that file is not among the running
  // scripts, the outermost one answers instead.
  const String file = getCurrentFile();
  for (const auto& [scriptId, text] : impl->scripts) {
    if (scriptId == file) {
      id = scriptId;
      source = text;
      return true;
    }
  }
  id = impl->scripts.front().first;
  source = impl->scripts.front().second;
  return true;
}

void* Engine::getInterface(uint32_t code) {
  switch (code) {
  // Cast to the interface before becoming void*, so the caller can cast the pointer back to that
  // same interface type.
  case kLiveInterface: return static_cast<LiveObjectAPI*>(&fImpl->live);
  case kParserInterface: return static_cast<ParserAPI*>(&fImpl->parser);
  case kDebugInterface: return static_cast<DebugAPI*>(&fImpl->debug);
  default: return nullptr;
  }
}

bool Engine::createObject(Variant& seed, int32_t) {
  const String className = seed.getSeedClass();
  // Only a value that is still undefined and names a class can be turned into an object.
  if (className.empty() || !seed.isUndefined()) {
    return false;
  }
  Variant made;
  const bool ok = fImpl->run(
      [&](duk_context* c) {
        if (className.cmp("Object") == 0) {
          duk_push_object(c);
          return;
        }
        duk_push_global_object(c);
        PushString(c, className);
        duk_get_prop(c, -2);
        // The class is looked up among the globals and constructed without arguments, so script
        // classes work as well as registered ones.
        duk_new(c, 0);
      },
      &made);
  if (!ok || !made.isObject()) {
    // seed is left as it was when the construction fails or gives something other than an object.
    return false;
  }
  seed = made;
  return true;
}

void Engine::releaseObject(Variant& value) {
  value.doErase();
}

bool Engine::getGlobal(const String& name, Variant& out) {
  bool found = false;
  const bool ok = fImpl->run(
      [&](duk_context* c) {
        duk_push_global_object(c);
        // The name is pushed twice because the existence test consumes it. The answer tells a
        // missing global from one whose value is undefined.
        PushString(c, name);
        found = duk_has_prop(c, -2) != 0;
        PushString(c, name);
        duk_get_prop(c, -2);
      },
      &out);
  return ok && found;
}

void Engine::reportError(const NbCore::Error& error) {
  fImpl->setError(error);
}

// While a script runs this is the line of the innermost call, counted from 0, or -1 when there is
// no call to inspect. Otherwise it is the line of the last error.
int32_t Engine::getLine() const {
  Impl& impl = *fImpl;
  if (impl.depth > 0 && impl.ctx) {
    duk_inspect_callstack_entry(impl.ctx, -1);
    int32_t line = -1;
    if (!duk_is_undefined(impl.ctx, -1)) {
      duk_get_prop_string(impl.ctx, -1, "lineNumber");
      line = static_cast<int32_t>(duk_get_number_default(impl.ctx, -1, 0)) - 1;
      duk_pop(impl.ctx);
    }
    duk_pop(impl.ctx);
    return line;
  }
  return impl.info.line;
}

// Counted in interpreter checks and not in milliseconds, so a stop does not depend on the speed of
// the machine. It takes effect with the next outermost run.
void Engine::setInterruptBudget(int32_t checks) {
  fImpl->budget = checks > 0 ? checks : 0;
}

std::size_t Engine::protectedCount() const {
  return fImpl->protectedValues.size();
}

std::size_t Engine::liveObjectCount() const {
  // Counts proxies and not objects: an object pushed twice counts twice until the garbage
  // collector has taken one of the proxies.
  return fImpl->proxies.size();
}

namespace {

/// The library's questions about the running script, answered from the
/// runs of the current engine.
class EngineCallbacks final : public NbCore::Callbacks {
public:
  String getScriptPath() const override {
    if (!gCurrent) {
      return String();
    }
    const std::vector<String>& files = gCurrent->runningFiles();
    // Searched from the innermost run outwards past runs of plain text: text evaluated by a script
    // from a file answers that file.
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
      if (!it->empty()) {
        return *it;
      }
    }
    return String();
  }
};

} // namespace

const std::vector<String>& Engine::runningFiles() const {
  return fImpl->files;
}

namespace InitTerm {

int32_t init() {
  static EngineCallbacks callbacks;
  // Callbacks that the program has set already are kept. The object is static because the library
  // holds on to its address.
  if (!NbCore::Callbacks::get()) {
    NbCore::Callbacks::set(&callbacks);
  }
  return NbCore::InitTerm::init();
}

void exit() {}

} // namespace InitTerm

} // namespace RiReravi

// The interpreter's hooks (DuktapeBuild.cmake) -------------------------------------------------

duk_bool_t kelvra_duk_exec_timeout_check(void* udata) {
  auto* impl = static_cast<RiReravi::Engine::Impl*>(udata);
  // Script code that runs outside a run, such as a finalizer during a requested collection, is not
  // subject to the limits.
  if (!impl || impl->depth == 0) {
    return 0;
  }
  if (impl->halting) {
    return 1;
  }
  if (impl->debugger && !impl->session.stopped) {
    const auto now = std::chrono::steady_clock::now();
    // The debugger is asked at most every 50 ms, since the interpreter comes here far more often
    // than that.
    if (now - impl->lastContinueCheck >= std::chrono::milliseconds(50)) {
      impl->lastContinueCheck = now;
      if (!impl->debugger->shouldContinue(*impl->self)) {
        impl->halting = true;
        impl->halted = true;
        return 1;
      }
    }
  }
  bool stop = false;
  // A budget of 3 lets two checks pass and stops at the third, when budgetLeft reaches 0.
  if (impl->budget > 0 && --impl->budgetLeft <= 0) {
    stop = true;
  } else if (impl->timeoutMs > 0 && Tarvo::CSystemTime::Now().Seconds() > impl->deadline) {
    stop = true;
  }
  if (stop) {
    // Kept for the later checks as well, so a script that catches the error is stopped again at
    // its next check.
    impl->halting = true;
    impl->timedOut = true;
  }
  return stop ? 1 : 0;
}

// Stays true from the first stop until the outermost run ends, so the answer is the same however
// many calls are being unwound.
duk_bool_t kelvra_duk_halting(void* udata) {
  auto* impl = static_cast<RiReravi::Engine::Impl*>(udata);
  return impl && impl->halting ? 1 : 0;
}

int kelvra_duk_loose_equals(void* udata, void* x, void* y) {
  auto* impl = static_cast<RiReravi::Engine::Impl*>(udata);
  if (!impl) {
    return -1;
  }
  // Decides loose equality when a live object is involved. -1 means that neither side is one and
  // this function has no answer; 1 and 0 are equal and not equal.
  const auto a = impl->proxies.find(x);
  const auto b = impl->proxies.find(y);
  const bool liveA = a != impl->proxies.end();
  const bool liveB = b != impl->proxies.end();
  if (!liveA && !liveB) {
    return -1;
  }
  // A live object is not equal to anything that is not one.
  if (!liveA || !liveB) {
    return 0;
  }
  NbCore::LiveObject* left = a->second.object;
  NbCore::LiveObject* right = b->second.object;
  // Each push makes a new proxy, so two proxies may stand for one object. Comparing the objects
  // settles that without calling the class.
  if (left == right) {
    return 1;
  }
  uint32_t id = 0;
  int32_t kind = 0;
  // The class's own "==" member is asked on the left object, with the right one as its argument.
  // An invalid left object is not called and goes to the comparison at the end.
  if (left->isValid() && left->getIDForName(NbCore::String("=="), id, kind, 0x10000) == 0 &&
      kind == NbCore::kMethod) {
    NbCore::Array args;
    args[0].setLiveObject(right);
    NbCore::Variant result;
    NbCore::Error err;
    const int32_t code = RiReravi::Guard([&] { return left->call(id, args, result, &err); }, err);
    // A comparison that fails counts as not equal; no script error is raised from here.
    return code == 0 && result.getBool() ? 1 : 0;
  }
  return *left == *right ? 1 : 0;
}
