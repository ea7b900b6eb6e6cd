//===- scripting/host/AppleEvents.h - "MacOS" and "AEApp" for scripts -----===//
//
// KelvraDomMacOS ("MacOS") hands out application objects by their
// four-character creator signature (appBySignature, finder, desktop);
// KelvraDomAEApp ("AEApp") is one such application, to which scripts send
// events with sendAE(suite, event [, parameters]) and sendAENoReply. The
// methods give no value, only their code, which surfaces as the member's
// error.
//
// Linux has no Apple events and no process manager: the Finder is never
// asked to open an application (there is none), and no process answers to
// a signature, so a send that passes its argument checks answers -600 (no
// such process) at once instead of waiting ten seconds for one. Scripts
// reach the other suite programs through the messaging layer. The event
// record and AddParameters, which fills it from a script value, stay as
// the events would be built, for their checks.
//
// Both factories answer their classes' methods themselves (the AEApp
// factory stands for the signature "????"). Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_APPLEEVENTS_H
#define SCRIPTING_HOST_APPLEEVENTS_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/text/CString.h"
#include "scriptruntime/nbcore/LiveObject.h"

namespace KelvraScripting {

/// Result codes of the event calls.
enum : int32_t {
  kAEParamErr = -50,
  kAEProcessNotFound = -600,
  kAEUnexpectedFailure = -29,
};

/// The parameters of an event as it is built before it is sent: TEXT
/// values by keyword, in the order they were put.
struct AppleEventRecord {
  std::vector<std::pair<uint32_t, std::string>> parameters;
};

class KelvraDomMacOS : public NbCore::LiveObject {
public:
  KelvraDomMacOS();
  /// The class's member table.
  static const NbCore::LivePropertyInfo* MemberTable();
  int32_t clone(NbCore::LiveObject*& out) override;
  int32_t initialize(const NbCore::Array&, NbCore::Error*) override { return 0; }
  int32_t call(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result, NbCore::Error* error) override;

private:
  NbCore::LivePropertyManager fManager;
};

class KelvraDomAEApp : public NbCore::LiveObject {
public:
  /// The factory's: the signature "????".
  KelvraDomAEApp();
  /// The class's member table.
  static const NbCore::LivePropertyInfo* MemberTable();
  explicit KelvraDomAEApp(const Tarvo::CString& signature);

  const Tarvo::CString& Signature() const { return fSignature; }

  int32_t initialize(const NbCore::Array&, NbCore::Error*) override { return 0; }
  int32_t call(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result, NbCore::Error* error) override;

  /// 0 for the Finder itself; otherwise what asking the Finder to open the
  /// application answers (nothing to ask here: 0).
  int32_t LaunchThroughFinder();
  /// The process of the signature: -600, none exists.
  int32_t FindProcess();
  /// Checks the suite and event codes, finds the process and sends.
  int32_t SendEvent(const NbCore::Array& arguments, bool withReply);
  /// Puts value into the event as its TEXT parameters: a boolean, number
  /// or string as the direct parameter '----'; a script object's
  /// properties under the keywords that bytes 4 to 7 of their keys give
  /// (keys shorter than 7 bytes: -50); anything else -50.
  static int32_t AddParameters(AppleEventRecord* event, const NbCore::Variant& value);

private:
  NbCore::LivePropertyManager fManager;
  Tarvo::CString fSignature;
  uint32_t fProcessHigh = 0;
  uint32_t fProcessLow = 0;
};

} // namespace KelvraScripting

#endif
