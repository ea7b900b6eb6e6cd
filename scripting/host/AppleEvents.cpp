//===- scripting/host/AppleEvents.cpp - "MacOS" and "AEApp" for scripts ---===//

#include "scripting/host/AppleEvents.h"

#include "scripting/host/ScriptClass.h"
#include "scripting/host/ScriptConversions.h"

namespace KelvraScripting {

using NbCore::Array;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;
using Tarvo::CString;

namespace {

// The second column holds the ids that call switches on, so a new method needs a row here and a
// case there. The row with the null name ends the table.
const NbCore::LivePropertyInfo kMacOSMembers[] = {
    {"finder", MemberID("find"), 0x10065, "undefined"},
    {"desktop", MemberID("desk"), 0x10065, "undefined"},
    {"appBySignature", MemberID("appS"), 0x10065, "signature: string"},
    {nullptr, 0, 0, nullptr},
};

const NbCore::LivePropertyInfo kAEAppMembers[] = {
    {"sendAE", MemberID("seAE"), 0x10065, "suiteID: string, eventID: string"},
    {"sendAENoReply", MemberID("sAEn"), 0x10065, "suiteID: string, eventID: string"},
    {nullptr, 0, 0, nullptr},
};

constexpr uint32_t kDirectObject = MemberID("----");

/// The first four bytes of the text as a big-endian code; missing bytes
/// are zero.
uint32_t FourCharCode(const std::string& bytes) {
  uint32_t code = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    // The first byte ends up highest: "ab" gives 0x61620000. The cast keeps bytes above 0x7F from
    // sign-extending over those already shifted in.
    code = code << 8 | (i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u);
  }
  return code;
}

} // namespace

// MacOS --------------------------------------------------------------------------------------

const NbCore::LivePropertyInfo* KelvraDomMacOS::MemberTable() {
  return kMacOSMembers;
}

const NbCore::LivePropertyInfo* KelvraDomAEApp::MemberTable() {
  return kAEAppMembers;
}

KelvraDomMacOS::KelvraDomMacOS() : NbCore::LiveObject(String("MacOS"), true), fManager(kMacOSMembers) {
  // The base class's pointer refers to a member of this same object, which is why clone builds a
  // fresh object instead of copying this one.
  fProperties = &fManager;
}

int32_t KelvraDomMacOS::clone(NbCore::LiveObject*& out) {
  out = new KelvraDomMacOS();
  return 0;
}

// Failures, thrown or not, are gathered in code and leave through the one setError call, so no
// exception from the switch reaches the caller.
int32_t KelvraDomMacOS::call(uint32_t id, const Array& args, Variant& result, NbCore::Error* error) {
  result.doErase();
  int32_t code = 0;
  try {
    switch (id) {
    case MemberID("appS"): {
      if (args.length() != 1) {
        code = kScriptBadArguments;
        break;
      }
      const CString signature = VariantToCString(args[0]);
      // Exactly four characters are required: "abc" and "abcde" both end in kScriptBadArguments.
      if (signature.Count() != 4) {
        code = kScriptBadArguments;
        break;
      }
      SetNewObject(result, new KelvraDomAEApp(signature));
      break;
    }
    // Both names yield a new object with the same signature, and arguments are ignored.
    case MemberID("find"):
    case MemberID("desk"):
      SetNewObject(result, new KelvraDomAEApp(CString("MACS")));
      break;
    default:
      code = kScriptNoSuchMethod;
    }
  } catch (...) {
    result.doErase();
    code = kAEUnexpectedFailure;
  }
  return setError(code, id, error, false);
}

// AEApp --------------------------------------------------------------------------------------

KelvraDomAEApp::KelvraDomAEApp() : KelvraDomAEApp(CString("????")) {}

KelvraDomAEApp::KelvraDomAEApp(const CString& signature)
    : NbCore::LiveObject(String("AEApp"), true), fManager(kAEAppMembers), fSignature(signature) {
  fProperties = &fManager;
}

int32_t KelvraDomAEApp::call(uint32_t id, const Array& args, Variant& result, NbCore::Error* error) {
  result.doErase();
  int32_t code = 0;
  try {
    switch (id) {
    case MemberID("seAE"):
    case MemberID("sAEn"):
      // A nonzero code from the launch step would become the member's error and skip the send.
      code = LaunchThroughFinder();
      if (code == 0) {
        code = SendEvent(args, id == MemberID("seAE"));
      }
      break;
    default:
      code = kScriptNoSuchMethod;
    }
  } catch (...) {
    code = kAEUnexpectedFailure;
  }
  result.doErase();
  return setError(code, id, error, false);
}

int32_t KelvraDomAEApp::LaunchThroughFinder() {
  // The Finder is never asked to open itself; on Linux there is no Finder
  // to ask for any other application either.
  return 0;
}

int32_t KelvraDomAEApp::FindProcess() {
  // Zeroed first, so no process number from an earlier lookup can remain beside the failure code.
  fProcessHigh = 0;
  fProcessLow = 0;
  return kAEProcessNotFound;
}

// Only the first two arguments are examined, and the reply flag changes nothing: one string alone
// gives -50, two strings give -600 from either method.
int32_t KelvraDomAEApp::SendEvent(const Array& args, bool) {
  if (args.length() < 2 || args[0].getType() != Variant::kString || args[1].getType() != Variant::kString) {
    return kAEParamErr;
  }
  // No process answers to a signature here: the send ends before the
  // event is built, without waiting for one to appear.
  return FindProcess();
}

// Parameters are appended and never replaced. When a short key ends the loop with -50, those added
// before it stay in the event.
int32_t KelvraDomAEApp::AddParameters(AppleEventRecord* event, const Variant& value) {
  if (!event) {
    return kAEParamErr;
  }
  switch (value.getType()) {
  case Variant::kBoolean:
  case Variant::kNumber:
  case Variant::kString: {
    // Works on a copy, because the conversion to text happens in place and value belongs to the
    // caller.
    Variant text = value;
    if (text.getType() != Variant::kString) {
      text.doToString(10);
    }
    event->parameters.emplace_back(kDirectObject, ToStdString(text.getString()));
    return 0;
  }
  case Variant::kScriptObject: {
    NbCore::HashTable properties;
    if (!value.getObjectProperties(properties, 0x60010000u, nullptr)) {
      return kAEParamErr;
    }
    std::vector<String> keys;
    properties.getKeys(keys);
    for (const String& key : keys) {
      const std::string bytes = ToStdString(key);
      // Seven is three skipped bytes plus the four of the keyword: "xx_name" gives 'name'. Bytes
      // after the seventh are ignored, so "xx_name2" adds a second parameter under the same
      // keyword.
      if (bytes.size() < 7) {
        return kAEParamErr;
      }
      const Variant* entry = properties.find(key, false);
      event->parameters.emplace_back(FourCharCode(bytes.substr(3, 4)),
                                     VariantToCString(entry ? *entry : Variant()).UTF8String());
    }
    return 0;
  }
  default:
    return kAEParamErr;
  }
}

} // namespace KelvraScripting
