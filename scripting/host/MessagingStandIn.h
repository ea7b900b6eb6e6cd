//===- scripting/host/MessagingStandIn.h - The messaging layer's place ----===//
//
// STAND-IN until the inter-application messaging layer brings the
// messaging object of this application, its debugger back end, its socket
// dispatcher and the sending of a script file to another application.
// Until then:
//   - SetUpScripting and ShutDownScripting only count the set-ups (a hook
//     stands for the layer's own shutdown);
//   - a messaging object has no messages waiting and pumping does nothing;
//   - the debugger back end keeps the commands and the start-up folder it
//     is given and never attaches a session;
//   - RunFileInTarget hands the request to a hook (tests record it) and,
//     without one, answers that nothing was sent;
//   - the script class "KelvraTalk" is a constructor that refuses, so
//     that the handler of received messages ("KelvraTalk.onReceive") can
//     be set (kKelvraTalkStandIn, run once in each new engine);
//   - the string localiser keeps its file and path specifier and answers
//     every text as it is.
// The stand-in class is KelvraTalkStandIn, named apart from the messaging
// layer's own NbObjects::KelvraTalk, which the same program links.
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_MESSAGINGSTANDIN_H
#define SCRIPTING_HOST_MESSAGINGSTANDIN_H

#include <cstdint>
#include <vector>

#include "scripting/engine/Engine.h"
#include "scripting/nbcore/Localizer.h"
#include "scripting/nbcore/FileSpec.h"
#include "scripting/nbcore/String.h"

namespace NbObjects {

inline constexpr char kKelvraTalkStandIn[] =
    "if (typeof KelvraTalk == 'undefined') {"
    "  KelvraTalk = function KelvraTalk() {"
    "    throw new Error('Messages to other applications cannot be sent yet');"
    "  };"
    "}";

class SocketDispatcher final : public RiReravi::Dispatcher {
public:
  void install(RiReravi::Engine&) override {}
};

class KelvraTalkStandIn {
public:
  /// (application specifier, flag) -> 1.
  static int32_t SetUpScripting(const NbCore::String& specifier, bool flag);
  static void ShutDownScripting();
  /// Called by ShutDownScripting (tests make the messaging layer fail).
  static void SetShutDownHook(void (*hook)());
  /// Set-ups not yet shut down.
  static int32_t SetUpCount();

  KelvraTalkStandIn(const NbCore::String& specifier, RiReravi::Engine* handlerEngine);
  const NbCore::String& specifier() const { return fSpecifier; }

  static bool HasPendingMessages(KelvraTalkStandIn* talk);
  static bool PumpMessages(int32_t flags, void* owner);

  /// Sends the file's text (text, or the file's own when null) to the
  /// target application; 0 when it was sent.
  static int32_t RunFileInTarget(const NbCore::String& target, const NbCore::FileSpec& file,
                                 const NbCore::String* text, KelvraTalkStandIn* talk);
  using RunFileHook = int32_t (*)(const NbCore::String& target, const NbCore::FileSpec& file);
  /// Installs the hook RunFileInTarget hands its requests to; answers the
  /// previous one.
  static RunFileHook SetRunFileHook(RunFileHook hook);

private:
  NbCore::String fSpecifier;
  RiReravi::Engine* fEngine;
};

class IDEBackend2 final : public RiReravi::Debugger {
public:
  explicit IDEBackend2(const NbCore::String& specifier) : fSpecifier(specifier) {}
  /// Executes one command text (flag as the host passes it).
  void executeCommand(const NbCore::String& xml, int32_t flag);
  /// Handles waiting debugger messages: none here.
  void poll() { ++fPolls; }
  void setStartupFolder(const NbCore::FileSpec& folder) { fStartupFolder = folder; }
  const NbCore::FileSpec& startupFolder() const { return fStartupFolder; }
  const std::vector<NbCore::String>& commands() const { return fCommands; }
  int32_t polls() const { return fPolls; }

  std::size_t read(char*, std::size_t) override { return 0; }
  std::size_t write(const char*, std::size_t) override { return 0; }
  std::size_t peek() override { return 0; }

private:
  NbCore::String fSpecifier;
  NbCore::FileSpec fStartupFolder;
  std::vector<NbCore::String> fCommands;
  int32_t fPolls = 0;
};

class ZStringLocalizer : public NbCore::Localizer {
public:
  explicit ZStringLocalizer(const NbCore::String& path) : fPath(path) {}
  ~ZStringLocalizer() override = default;
  const NbCore::String& path() const { return fPath; }
  /// The pattern of the files the strings are read from.
  void setPathSpecifier(const NbCore::String& specifier) { fSpecifier = specifier; }
  const NbCore::String& pathSpecifier() const { return fSpecifier; }

private:
  NbCore::String fPath;
  NbCore::String fSpecifier;
};

} // namespace NbObjects

#endif
