//===- messaging/scripting/IDEBackend.h - The script debugger back end ----===//
//
// The suite's script toolkit debugs this program's scripts from outside by
// exchanging "Debug" messages with the back end: the back end tells the
// toolkit when a script stops at a break, ends or prints, asks it to
// connect (launching it through the registry when it does not run), and
// carries out the toolkit's commands (GetInfo, Connect, GetScripts, Eval,
// StepOver, ...), answering a status and a result text.
//
// The back end owns an endpoint of its own, "<own specifier>#cxtk". It
// takes commands only from messages whose digest was verified (the
// transport already refuses peers of another user); the first such
// command that carries "ProtocolVersion" makes its sender the peer that
// notifications go to.
//
// Commands come in two forms: header form (a "Command" header, parameters
// in further headers and the body) and XML form (no "Command" header, the
// body one XML element whose name is the command). The engine's debugging
// interface (scriptruntime/engine/Engine.h) answers the XML vocabulary.
//
// Eval and RunFile read a script by path only from a regular file no larger
// than kMaxScriptFile.
//
// Main thread only: the engine calls it while scripts run, and a stopped
// script's wait loop pumps the endpoint on that thread.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_SCRIPTING_IDEBACKEND_H
#define MESSAGING_SCRIPTING_IDEBACKEND_H

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "messaging/core/KelvraTalk.h"
#include "messaging/core/Message.h"
#include "messaging/core/MsgHandler.h"
#include "scriptruntime/engine/Engine.h"
#include "scriptruntime/nbcore/Error.h"
#include "scriptruntime/nbcore/FileSpec.h"
#include "scriptruntime/nbcore/String.h"

namespace NbObjects {

class IDEBackend;

/// The protocol version the back end speaks.
inline constexpr char kDebugProtocolVersion[] = "4.1.25";
/// The largest script file that Eval and RunFile read by path.
inline constexpr int64_t kMaxScriptFile = 16 * 1024 * 1024;

/// Escapes a text for the back end's lists: cut to limit characters with
/// "..." appended when it was longer (limit < 0: no cut), then "\" as
/// "\\", "," as "\," and a newline as "\n".
NbCore::String EscapeDebugText(const NbCore::String& text, int64_t limit = -1);

/// Reads one XML element (UTF-8); false, with error set, when the text is
/// not one well-formed element. Document type declarations are refused and
/// nesting is capped at 64.
bool ParseDebugXml(std::string_view text, RiReravi::DebugElement& out, NbCore::Error& error);
/// The element's XML text (UTF-8).
std::string WriteDebugXml(const RiReravi::DebugElement& element);

/// The command table: (name, code), searched in order.
struct DebugCommand {
  const char* name;
  int32_t code;
};
const std::vector<DebugCommand>& DebugCommands();
/// The code of the first row of that name; 0x1001 when none.
int32_t DebugCommandCode(const NbCore::String& name);

/// One engine under debugging.
class IDEEngineData {
public:
  IDEEngineData(IDEBackend& owner, RiReravi::Engine* engine, int32_t cookie);
  ~IDEEngineData();
  IDEEngineData(const IDEEngineData&) = delete;
  IDEEngineData& operator=(const IDEEngineData&) = delete;

  IDEBackend& owner;
  RiReravi::Engine* engine;
  NbCore::String name;
  RiReravi::DebugAPI* debug;
  int32_t cookie;
  bool stopRequested = false;
  bool waiting = false;
};

/// The handler of the back end's endpoint: requests run as commands, an
/// "Error" reply aborts a break's wait.
class IDEKTHandler final : public KelvraTalk::MsgHandler {
public:
  explicit IDEKTHandler(IDEBackend& backend) : fBackend(backend) {}
  int handleMessage(int reason, KelvraTalk::Message& message, SoString& result) override;

private:
  IDEBackend& fBackend;
};

class IDEBackend : public RiReravi::Debugger {
public:
  /// ownSpecifier empty: the main endpoint's.
  explicit IDEBackend(const NbCore::String& ownSpecifier);
  ~IDEBackend() override;
  IDEBackend(const IDEBackend&) = delete;
  IDEBackend& operator=(const IDEBackend&) = delete;

  /// The process's back end; null when none.
  static IDEBackend* current();

  // The engine's calls
  void onBreak(RiReravi::Engine& engine) override;
  void onExit(RiReravi::Engine& engine) override;
  void onIdle() override { pollMessages(); }
  void print(RiReravi::Engine& engine, const NbCore::String& text) override;
  /// The engine's question whether to go on.
  bool shouldContinue(RiReravi::Engine& engine) override;

  // The back end's operations
  /// One pass over the endpoint's incoming then outgoing messages, unless
  /// polling is disabled.
  virtual void pollMessages();
  virtual void listScripts(const NbCore::String& engineName, NbCore::String& out);
  /// 0, or 32 with out empty when the engine's current script is not id.
  virtual int32_t getScript(const NbCore::String& engineName, const NbCore::String& id, NbCore::String& out);
  virtual int32_t putScript(const NbCore::String&, const NbCore::String&, const NbCore::String&) { return 0; }
  virtual void listEngines(NbCore::String& out);
  virtual RiReravi::Engine* findEngine(const NbCore::String& name);
  virtual void releaseEngine(RiReravi::Engine*) {}
  virtual int32_t attachEngine(RiReravi::Engine*) { return 0; }
  virtual void detachEngine(RiReravi::Engine*, int32_t) {}
  /// One turn of a break's wait: false ends it. Here: 50 ms.
  virtual bool waitIdle(RiReravi::Engine& engine);
  /// Sends text to this program's own main endpoint to be run.
  virtual void runInApplication(const NbCore::String& file, const NbCore::String& text);
  virtual int32_t userCommand(KelvraTalk::Message&, NbCore::String& out) {
    out = NbCore::String();
    return 0;
  }
  /// Runs the script of an Eval or RunFile command and answers its result.
  virtual NbCore::String execute(RiReravi::Engine& engine, KelvraTalk::Message& message, NbCore::Error& error);

  /// Runs a command message; answers its status, result the text.
  int32_t runCommand(KelvraTalk::Message& message, SoString& result);
  /// Asks the peer to connect (launching it when needed).
  bool connect(const NbCore::String& engineName, const NbCore::String& parameters,
               const RiReravi::DebugElement* breakInfo);

  void setScriptsFolder(const NbCore::FileSpec& folder) { fScriptsFolder = folder; }
  const NbCore::FileSpec& getScriptsFolder() const { return fScriptsFolder; }
  const SoString& getPeer() const { return fPeer; }
  const SoString& getPeerProtocolVersion() const { return fPeerVersion; }
  bool isXmlMode() const { return fXmlMode; }
  int32_t getPollDisableCount() const { return fPollDisable; }
  KelvraTalk* getEndpoint() const { return fEndpoint.get(); }
  const std::vector<std::unique_ptr<IDEEngineData>>& engines() const { return fEngines; }
  IDEEngineData* findRecord(const RiReravi::Engine* engine) const;
  IDEEngineData* findRecord(const NbCore::String& name) const;
  /// Sets the aborted flag (an "Error" reply came).
  void abort() { fAborted = true; }

protected:
  /// Whether the peer runs; whether it could be launched. Seams for tests.
  virtual bool peerIsRunning();
  virtual bool launchPeer();
  /// Sends from the back end's endpoint, launching allowed, not waiting.
  virtual bool sendToPeer(KelvraTalk::Message& message);
  /// NbCore ticks (sixtieths of a second) and UTC milliseconds.
  virtual uint64_t ticks();
  virtual uint64_t milliseconds();

  friend class IDEBackend2;
  /// A script read by path: a regular file of at most kMaxScriptFile bytes.
  NbCore::String readScriptFile(const NbCore::String& path, NbCore::Error& error);

  SoString fOwnSpecifier;
  SoString fPeer;
  SoString fPeerVersion;
  NbCore::FileSpec fScriptsFolder;
  std::unique_ptr<KelvraTalk> fEndpoint;
  std::vector<std::unique_ptr<IDEEngineData>> fEngines;
  std::unique_ptr<KelvraTalk::Message> fLastBreak;
  int32_t fPollDisable = 0;
  bool fAborted = false;
  bool fShutdown = false;
  bool fXmlMode = false;

private:
  struct PollsDisabled;
  KelvraTalk::Message newNotification(const char* command, const NbCore::String& engineName) const;
  void sendElement(RiReravi::DebugElement element, const NbCore::String& engineName);
  RiReravi::DebugElement engineListElement();
  NbCore::String engineListText();
  int32_t runCommandCode(int32_t code, bool xml, RiReravi::DebugElement& element, KelvraTalk::Message& message,
                         IDEEngineData* record, const NbCore::String& engineName, NbCore::String& text,
                         RiReravi::DebugElement& reply, NbCore::Error& error);
  /// The records made for one command only.
  std::set<const IDEEngineData*> fTemporary;

};

class IDEBackend2 : public IDEBackend {
public:
  explicit IDEBackend2(const NbCore::String& ownSpecifier) : IDEBackend(ownSpecifier) {}
  /// "poll" (attribute disable) counts polling down or up; "use-xml" sets
  /// the XML mode; anything else goes to the peer when it runs.
  void handleNotification(const RiReravi::DebugElement& element);
  /// Parses text as XML and passes the element on.
  void handleNotificationText(const NbCore::String& text, NbCore::Error* error = nullptr);
  /// Sends a script file to another program for running ("specifier" or
  /// "specifier,engine"); text empty: the file's content. endpoint null:
  /// the process's main endpoint.
  bool runFileInTarget(const NbCore::String& target, const NbCore::FileSpec& file, const NbCore::String* text,
                       KelvraTalk* endpoint);
};

} // namespace NbObjects

#endif
