//===- scriptruntime/engine/Engine.h - The script engine ------------------===//
//
// RiReravi::Engine runs scripts. Each engine is one interpreter heap with
// its own global object; the script classes registered with the script
// library (NbCore::LiveObject::addFactory) are globals of every engine, and
// live objects reach scripts as objects whose members are read, written and
// called by member id. A non-zero code from a member reaches the script as
// a thrown error whose "number" is the code; '==' between two live objects
// asks the class's equality member (id 0x1ff10112).
//
// A run (evaluate, execute, callFunction, callMethod) stops with the
// time-out error (NbCore::kErrTimeout) when it takes longer than the
// engine's time-out; the time comes from the framework's clock. A time-out
// cannot be caught by the script. After a failed run the engine holds the
// error (getError, getErrorInfo) until clearError or the next run.
//
// Script text run with non-zero options goes through the preprocessor
// (ScriptPreprocessor.h) first. Main thread only; debug builds check it.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTRUNTIME_ENGINE_ENGINE_H
#define SCRIPTRUNTIME_ENGINE_ENGINE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "scriptruntime/nbcore/Error.h"
#include "scriptruntime/nbcore/String.h"
#include "scriptruntime/nbcore/Variant.h"

namespace NbCore {
class Broadcaster;
class LiveComponent;
} // namespace NbCore

namespace RiReravi {

class Engine;

namespace InitTerm {
int32_t init();
void exit();
} // namespace InitTerm

/// What the engine knows of its current error.
struct ErrorInfo {
  int32_t code = 0;
  /// Counted from 0; -1 when unknown.
  int32_t line = -1;
  NbCore::String file;
  NbCore::String message;
};

/// A compiled script (execute runs it). Owned by its maker, ended by
/// release.
class Script {
public:
  Script(NbCore::String text, NbCore::String file) : fText(std::move(text)), fFile(std::move(file)) {}
  virtual ~Script() = default;
  void release() { delete this; }
  const NbCore::String& text() const { return fText; }
  const NbCore::String& file() const { return fFile; }

private:
  NbCore::String fText;
  NbCore::String fFile;
};

/// Gives an engine globals of its own when it is added (addDispatcher).
class Dispatcher {
public:
  virtual ~Dispatcher() = default;
  /// Defines the dispatcher's globals in engine.
  virtual void install(Engine& engine) = 0;
};

/// The file dispatcher: File and Folder. Every engine has them from its
/// start, so adding it changes nothing.
class FileDisp final : public Dispatcher {
public:
  void install(Engine&) override {}
};

/// One element of the debugger's command vocabulary (DebugAPI::executeXML):
/// a name, attributes in order, text, and child elements.
struct DebugElement {
  NbCore::String name;
  std::vector<std::pair<NbCore::String, NbCore::String>> attributes;
  NbCore::String text;
  std::vector<DebugElement> children;

  DebugElement() = default;
  explicit DebugElement(NbCore::String elementName) : name(std::move(elementName)) {}
  /// The attribute's value; empty when it has none.
  NbCore::String attribute(const char* key) const;
  bool hasAttribute(const char* key) const;
  /// Replaces the attribute's value, or adds it at the end.
  void setAttribute(const char* key, const NbCore::String& value);
  /// The first child of that name; null when none.
  const DebugElement* child(const char* childName) const;
};

/// The engine's debugger: the debugger back end derives from it. The engine
/// calls it on the thread that runs scripts.
class Debugger {
public:
  virtual ~Debugger() = default;
  /// The engine has stopped (a "debugger" statement, a breakpoint, a
  /// step, or a break command): the script waits until this returns, then
  /// goes on as the engine's debugging interface was told meanwhile
  /// (DebugAPI::command), continuing when it was told nothing. Inside, the
  /// debugging interface answers for the stopped script.
  virtual void onBreak(Engine&) {}
  /// The engine's outermost run ended.
  virtual void onExit(Engine&) {}
  /// The engine is idle between scripts.
  virtual void onIdle() {}
  /// A script wrote text to the debugger's console ($.write, $.writeln).
  virtual void print(Engine&, const NbCore::String&) {}
  /// Asked now and then while a script runs (at most every 50 ms); false
  /// halts the run.
  virtual bool shouldContinue(Engine&) { return true; }
};

/// The engine's live-object interface ('live').
class LiveObjectAPI {
public:
  virtual ~LiveObjectAPI() = default;
  /// The engine's global object as a script object value.
  virtual NbCore::Variant getGlobalObject() = 0;
  /// Makes the component's members globals; the engine takes a reference.
  virtual int32_t addComponent(NbCore::LiveComponent* component) = 0;
};

/// The engine's parser interface ('pars').
class ParserAPI {
public:
  virtual ~ParserAPI() = default;
  virtual const std::vector<NbCore::String>& getIncludePath() const = 0;
  virtual void setIncludePath(const std::vector<NbCore::String>& folders) = 0;
};

/// The engine's debugging interface ('debg').
///
/// The command vocabulary of executeXML (attributes not listed are
/// ignored; an unknown command answers an empty element named "error"):
///   get-break: <break file= line= function=> with a <frame file= line=>
///     child (line counted from 1), <stack> holding one <frameinfo> per
///     call, innermost first ("file:line function"), and <source> with the
///     current script's text; at a break for an error an <error id=> child
///     holding the message.
///   eval, with the text to run as attribute "expr" or child <source>:
///     <eval type=>value</eval>, or <error id=>message</error>. At a break
///     the text runs at the global level.
///   get-properties object= (an expression) max= exclude= (names, comma-
///     separated): <properties> with <property type= name= readonly=>value
///     </property> per own property.
///   breakpoints, children <breakpoint file= line=>: replaces the
///     breakpoints; get-breakpoints lists them the same way.
///   continue, break, halt, stepinto, stepover, stepout: as command.
class DebugAPI {
public:
  virtual ~DebugAPI() = default;
  /// The script call stack, innermost first, one "file:line function"
  /// entry per line, from entry first at most count entries; during a run
  /// the current stack, otherwise the stack of the last error.
  virtual NbCore::String getStackTrace(int32_t first, int32_t count) = 0;
  virtual DebugElement executeXML(const DebugElement& command) = 0;
  /// What an engine-less command answers: an empty element named "error".
  static DebugElement executeStaticXML(const DebugElement& command);
  /// 'r' continue, 'b' break at the next statement, '!' halt the run,
  /// 's' step into, 'o' step over, 'i' step out; others are ignored.
  virtual void command(char code, bool ignoreErrors) = 0;
  /// The frame that eval and the frame queries look at (0: innermost).
  virtual int32_t getContextLevel() const = 0;
  virtual void setContextLevel(int32_t level) = 0;
  /// The calls on the stack while stopped (0 otherwise).
  virtual int32_t getStackDepth() const = 0;
  /// File and line (from 1) of the selected frame while stopped.
  virtual NbCore::String getCurrentFile() const = 0;
  virtual int32_t getCurrentLine() const = 0;
  /// The id and text of the outermost script running; false when none.
  virtual bool getCurrentScript(NbCore::String& id, NbCore::String& source) const = 0;
  /// True while the engine is stopped in Debugger::onBreak.
  virtual bool isStopped() const = 0;
};

/// Interface codes of getInterface.
constexpr uint32_t kLiveInterface = 0x6c697665; // 'live'
constexpr uint32_t kParserInterface = 0x70617273; // 'pars'
constexpr uint32_t kDebugInterface = 0x64656267; // 'debg'

class Engine {
public:
  /// A new engine; the first one made becomes the current engine.
  static Engine* createEngine(int32_t flags);
  /// The engine running a script, else the last one made; null when none.
  static Engine* getCurrent();
  /// Invalidates every live object of the class in every engine, and its
  /// factory.
  static void invalidateClassAll(const NbCore::String& className);
  /// The engine of that name; null when no engine has it (an empty name
  /// finds none).
  static Engine* findEngine(const NbCore::String& name);
  /// Every engine, oldest first.
  static std::vector<Engine*> getAll();

  /// Sends kEngineEnding and then NbCore::kMsgDeleted (data: the engine)
  /// to its listeners as the engine is released.
  NbCore::Broadcaster& getBroadcaster();
  /// Broadcast as the engine ends, before its values go: 'enSh'.
  static constexpr uint32_t kEngineEnding = 0x656E5368;

  void setName(const NbCore::String& name);
  const NbCore::String& getName() const;

  // Operations as the host uses them.
  /// Ends the engine; the values it holds read as empty objects after.
  virtual void release();
  virtual void clearError();
  virtual const ErrorInfo& getErrorInfo() const;
  virtual const NbCore::Error& getError() const;
  /// Keeps an object value in the engine until unprotect; counted per call.
  virtual void protect(const NbCore::Variant& value, int32_t unused);
  virtual void unprotect(const NbCore::Variant& value);
  virtual void collectGarbage();
  /// Reads object[name]; true when the property was found (live objects:
  /// when the class knows the member).
  virtual bool getProperty(const NbCore::Variant& object, const NbCore::Variant& name,
                           NbCore::Variant& result, int32_t unused);
  virtual bool putProperty(const NbCore::Variant& object, const NbCore::Variant& name,
                           const NbCore::Variant& value, int32_t unused);
  /// Calls object[method] with object as "this"; false, without an error,
  /// when there is no such function.
  virtual bool callMethod(const NbCore::Variant& object, const NbCore::String& method,
                          const NbCore::Array& arguments, NbCore::Variant* result, int32_t unused);
  virtual bool callFunction(const NbCore::Variant& function, const NbCore::Array& arguments,
                            NbCore::Variant* result, const NbCore::Variant* self, int32_t unused);
  /// The engine keeps no compiled form: always null.
  virtual Script* compileBinary(const NbCore::String& text, int32_t unused1, int32_t unused2);
  /// Runs source; true on success. fileName names it in errors.
  virtual bool evaluate(const NbCore::String& source, NbCore::Variant* result, int32_t unused1,
                        int32_t options, int32_t unused2, const NbCore::String* fileName,
                        int32_t unused3);
  /// Compiles source as evaluate would, without running it; false, with
  /// the error held, when it does not compile.
  virtual bool checkSyntax(const NbCore::String& source, int32_t options, const NbCore::String* fileName);
  virtual bool execute(Script* script, NbCore::Variant* result, int32_t unused1, int32_t options,
                       int32_t unused2);
  /// The value's entries (an array's items, an object's property values) in
  /// order, at most max of them; answers how many.
  virtual int32_t collectValues(const NbCore::Variant& value, NbCore::Array& out, int32_t unused,
                                int32_t max);
  /// Runs code after delay milliseconds (again every delay when repeat) from
  /// doIdle; answers the task's id (> 0), 0 when it cannot be scheduled.
  virtual int32_t scheduleTask(const NbCore::String& code, int32_t delay, bool repeat);
  virtual void cancelTask(int32_t id, bool unused);
  virtual void addDispatcher(Dispatcher* dispatcher, int32_t unused);
  /// The time-out of one run, in milliseconds (0: none). Regular
  /// expressions are held to it too.
  virtual void setTimeout(int32_t milliseconds);
  /// The most memory the engine's heap may take (kDefaultHeapLimit unless
  /// set): a request past it fails, and a run that makes one ends with
  /// kErrOutOfMemory unless the script catches it.
  void setMemoryLimit(std::size_t bytes);
  static constexpr std::size_t kDefaultHeapLimit = std::size_t(1) << 30;
  /// What the heap's blocks take now.
  std::size_t heapBytes() const;
  /// Runs the tasks that are due.
  virtual void doIdle();
  /// True while a task is scheduled.
  bool hasTasks() const;
  /// Attaches the debugger back end (null detaches).
  virtual void setDebugger(Debugger* debugger);
  Debugger* getDebugger() const;
  /// Breaks stop the engine only while the debug level is above 0 (1 once a
  /// debugger is attached). Profiling is kept and read back only; the
  /// engine gives no profiler data.
  void setDebugLevel(int32_t level);
  int32_t getDebugLevel() const;
  void setProfilingLevel(int32_t level);
  int32_t getProfilingLevel() const;
  /// The engine's flag word (kept for the debugger).
  void setFlags(uint32_t flags);
  uint32_t getFlags() const;
  /// True while a run is in progress.
  bool isRunning() const;
  /// Ends the run in progress with kErrHalted as soon as it can.
  void halt();
  /// kLiveInterface, kParserInterface or kDebugInterface; null for others.
  virtual void* getInterface(uint32_t code);

  // Further operations of the script classes.
  /// seed is Variant(0, class name, null) for "Object": it comes to hold a
  /// new empty script object. false for other seeds.
  virtual bool createObject(NbCore::Variant& seed, int32_t unused);
  /// Ends the value's hold on its object (the value becomes undefined).
  virtual void releaseObject(NbCore::Variant& value);
  /// The global of that name; false when there is none.
  virtual bool getGlobal(const NbCore::String& name, NbCore::Variant& out);
  /// Makes error the engine's current error (the host reports it like a
  /// script's error).
  virtual void reportError(const NbCore::Error& error);
  /// The line (from 0) the current run is at, or of the current error.
  virtual int32_t getLine() const;

  // For tests and fuzzing
  /// Stops each run at its nth time-out check, whatever the clock says
  /// (0: the clock alone decides).
  void setInterruptBudget(int32_t checks);
  /// Values held by protect.
  std::size_t protectedCount() const;
  /// Live objects that scripts of this engine can still reach.
  std::size_t liveObjectCount() const;

  struct Impl;
  /// The files of the runs in progress, innermost last.
  const std::vector<NbCore::String>& runningFiles() const;

protected:
  Engine();
  virtual ~Engine();

private:
  std::unique_ptr<Impl> fImpl;
};

} // namespace RiReravi

#endif
