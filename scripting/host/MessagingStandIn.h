//===- scripting/host/MessagingStandIn.h - Messaging's script side -------===//
//
// STAND-IN until the messaging layer brings its script side: the script
// classes "KelvraTalk" and "ProxyObject", the debugger back end, the
// socket dispatcher and the localiser of script strings. (Messaging
// itself, the program's endpoint and the sending of scripts to other
// programs are real: scripting/host/HostMessaging.h.) Until then:
//   - the script class "KelvraTalk" is a constructor that refuses, so
//     that the handler of received messages ("KelvraTalk.onReceive") can
//     be set (kKelvraTalkStandIn, run once in each new engine);
//   - the debugger back end keeps the commands and the start-up folder it
//     is given and never attaches a session;
//   - the socket dispatcher installs nothing;
//   - the string localiser keeps its file and path specifier and answers
//     every text as it is.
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
