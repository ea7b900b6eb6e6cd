//===- scripting/host/MessagingStandIn.h - Messaging's script side -------===//
//
// STAND-IN until the messaging layer brings the debugger back end (the
// rest of the script side is real: messaging/scripting/): it keeps the
// commands and the start-up folder it is given and never attaches a
// session. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_MESSAGINGSTANDIN_H
#define SCRIPTING_HOST_MESSAGINGSTANDIN_H

#include <cstdint>
#include <vector>

#include "scripting/engine/Engine.h"
#include "scripting/nbcore/FileSpec.h"
#include "scripting/nbcore/String.h"

namespace NbObjects {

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

} // namespace NbObjects

#endif
