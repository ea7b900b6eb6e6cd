//===- application/shell/ShellEvents.cpp - The application's event handlers ===//
//
// The application object's answers to the framework: Apple events (the
// script event, quit), the process's name, window classes and fonts, the
// commands it enables, and the in-app-modal scope.
//
//===----------------------------------------------------------------------===//
#include <cinttypes>
#include <cstring>
#include <fstream>
#include <iterator>

#include "application/shell/ApplicationServices.h"
#include "application/shell/BrowserServices.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/PApplication.h"
#include "application/shell/ScriptServices.h"
#include "application/shell/UILanguage.h"
#include "framework/drawing/CFont.h"
#include "framework/files/CVolEntry.h"
#include "framework/runtime/CAppleEvent.h"
#include "framework/runtime/CMessage.h"
#include "framework/windows/CDesktop.h"
#include "platform/fs/PlatFS.h"

namespace KelvraUI {

using Tarvo::CString;
namespace ae = plat::appevents;

namespace {

// A sender must use this class and ID pair for HandleApple to route its event to
// HandleDoScriptEvent; the script is the direct parameter, and the optional argument list sits
// under kArgumentsKey.
constexpr uint32_t kScriptEventClass = plat::FourCharCode("Klvr");
constexpr uint32_t kScriptEventID = plat::FourCharCode("dojs");
constexpr ae::AEKeyword kArgumentsKey = plat::FourCharCode("jsar");
constexpr ae::DescType kTypeText = plat::FourCharCode("TEXT");

// Replied when the script that sets the arguments fails; the sender's own script is then not run
// at all. kScriptFailed means that the sender's script did run and failed.
constexpr ae::OSErr kBadArguments = -50;
constexpr ae::OSErr kScriptFailed = -10000;

// Separate from the desktop's modal state: SetInAppModalUI changes this flag alone,
// AppModalUIScope changes both, and IsInBackgroundOrModal asks the desktop and not this flag.
bool gInAppModal = false;

std::string FourChars(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

/// The bytes of a plain descriptor.
bool DescBytes(const ae::AEDesc& desc, std::vector<uint8_t>& out) {
  const size_t size = ae::AEGetDescDataSize(&desc);
  out.assign(size, 0);
  // An empty descriptor succeeds without the copy, so callers that need content must test for an
  // empty vector themselves, as ScriptText does.
  return size == 0 || ae::AEGetDescData(&desc, out.data(), size) == ae::noErr;
}

template <typename T> bool Read(const std::vector<uint8_t>& bytes, T& value) {
  // The size must match exactly. In ArgumentText a mismatch makes the branch's condition false, no
  // later branch accepts the type, and the item is left out of the arguments.
  if (bytes.size() != sizeof(T))
    return false;
  // Copied rather than cast, because a byte buffer promises no alignment or object of type T.
  std::memcpy(&value, bytes.data(), sizeof(T));
  return true;
}

/// One argument's text; false to leave the item out.
bool ArgumentText(const ae::AEDesc& item, std::string& out) {
  std::vector<uint8_t> bytes;
  const uint32_t type = item.descriptorType;
  // File references go first because their raw bytes mean nothing to a script; the script receives
  // the file's path as a quoted string.
  if (type == ae::typeFSRef || type == ae::typeFileURL || type == plat::FourCharCode("alis")) {
    plat::fs::Ref ref;
    if (ae::AEGetFSRef(&item, ref) != ae::noErr)
      return false;
    out = ScriptStringLiteral(ref.path);
    return true;
  }
  if (!DescBytes(item, bytes))
    return false;
  if (type == kTypeText || type == ae::typeUTF8Text) {
    out = ScriptStringLiteral(std::string(bytes.begin(), bytes.end()));
    return true;
  }
  char number[64];
  // Each condition pairs the type with a successful Read, so a number is formatted only from a
  // value that was really filled in. "magn" shares the signed read and is cast back to unsigned:
  // the bits of -1 print as 4294967295.
  if (int32_t l = 0; (type == ae::typeSInt32 || type == plat::FourCharCode("magn")) && Read(bytes, l)) {
    if (type == plat::FourCharCode("magn"))
      std::snprintf(number, sizeof number, "%" PRIu32, static_cast<uint32_t>(l));
    else
      std::snprintf(number, sizeof number, "%" PRId32, l);
  } else if (int16_t sh = 0; type == plat::FourCharCode("shor") && Read(bytes, sh)) {
    std::snprintf(number, sizeof number, "%d", sh);
  } else if (int64_t c = 0; type == plat::FourCharCode("comp") && Read(bytes, c)) {
    std::snprintf(number, sizeof number, "%" PRId64, c);
  } else if (double d = 0; type == plat::FourCharCode("doub") && Read(bytes, d)) {
    // Seventeen significant digits bring a double back unchanged when the script parses it; nine
    // do the same for a float below.
    std::snprintf(number, sizeof number, "%.17g", d);
  } else if (float f = 0; type == plat::FourCharCode("sing") && Read(bytes, f)) {
    std::snprintf(number, sizeof number, "%.9g", static_cast<double>(f));
  } else if (int32_t fx = 0; type == plat::FourCharCode("fixd") && Read(bytes, fx)) {
    // The value is 16.16 fixed point: a raw 98304 divided by 65536.0 gives 1.5. Dividing by a
    // floating-point number keeps the fraction.
    std::snprintf(number, sizeof number, "%.17g", fx / 65536.0);
  } else if (type == plat::FourCharCode("true") || type == plat::FourCharCode("fals")) {
    std::snprintf(number, sizeof number, "%s", type == plat::FourCharCode("true") ? "true" : "false");
  } else if (uint8_t b = 0; type == plat::FourCharCode("bool") && Read(bytes, b)) {
    std::snprintf(number, sizeof number, "%s", b != 0 ? "true" : "false");
  } else if (type == plat::FourCharCode("enum") || type == ae::typeType || type == ae::typeKeyword ||
             type == plat::FourCharCode("prop")) {
    if (bytes.size() != 4)
      return false;
    out = ScriptStringLiteral(FourChars(bytes));
    return true;
  } else {
    return false;
  }
  // The branches that format into number arrive here; its text goes out unquoted, so the script
  // sees a number or a boolean and not a string.
  out = number;
  return true;
}

/// The text of the direct parameter, else of the file it names; false when
/// neither can be read (err then tells why, 0 when there was nothing).
bool ScriptText(const ae::AppleEvent& event, std::string& text, ae::OSErr& err) {
  err = ae::noErr;
  // Text is preferred to a file. A type that cannot be had, or whose text is empty, moves on to
  // the next one, and after both the parameter is tried as a file.
  for (ae::DescType type : {kTypeText, ae::typeUTF8Text}) {
    ae::AEDesc desc;
    if (ae::AEGetParamDesc(&event, ae::keyDirectObject, type, &desc) != ae::noErr)
      continue;
    std::vector<uint8_t> bytes;
    const bool read = DescBytes(desc, bytes);
    // Disposed before the result is looked at, so the descriptor is released whether or not its
    // bytes could be read.
    ae::AEDisposeDesc(&desc);
    if (read && !bytes.empty()) {
      text.assign(bytes.begin(), bytes.end());
      return true;
    }
  }
  ae::AEDesc file;
  // err is still noErr here: an event with neither text nor a file runs nothing, and
  // HandleDoScriptEvent puts no error in the reply.
  if (ae::AEGetParamDesc(&event, ae::keyDirectObject, ae::typeFSRef, &file) != ae::noErr)
    return false;
  plat::fs::Ref ref;
  err = ae::AEGetFSRef(&file, ref);
  ae::AEDisposeDesc(&file);
  if (err != ae::noErr)
    return false;
  // Binary mode hands the file's bytes over without line-end translation. An empty file still
  // counts as success and runs as an empty script.
  std::ifstream in(ref.path, std::ios::binary);
  if (!in) {
    err = -43; // the file is gone
    return false;
  }
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool RunScript(ScriptServices& scripts, const std::string& text, CString* result = nullptr) {
  return scripts.ExecuteScript(CString::FromUTF8(text), result);
}

} // namespace

// In-app-modal flag ------------------------------------------------------------------------------

void SetInAppModalUI(bool on) { gInAppModal = on; }
bool IsInAppModalUI() { return gInAppModal; }

// Scopes may nest: each one saves the flag it found and puts it back. An inner scope opened while
// the flag is true leaves it true, and only the outermost one restores false.
AppModalUIScope::AppModalUIScope() : fSaved(gInAppModal) {
  if (Tarvo::CDesktop* desktop = Tarvo::CDesktop::Get(true))
    desktop->EnterModalState();
  gInAppModal = true;
}

// Gives back the one modal level that the constructor entered; a scope must therefore end in the
// reverse order of its start for the flag to come out right.
AppModalUIScope::~AppModalUIScope() {
  gInAppModal = fSaved;
  if (Tarvo::CDesktop* desktop = Tarvo::CDesktop::Get(false))
    desktop->LeaveModalState();
}

bool IsInBackgroundOrModal() {
  const Tarvo::CProcess* process = Tarvo::CProcess::Get();
  // Without a process object the answer is the cautious one, true, which makes UpdateHICommand
  // disable its commands.
  if (process == nullptr || !process->IsFrontProcess())
    return true;
  const Tarvo::CDesktop* desktop = Tarvo::CDesktop::Get(false);
  return desktop != nullptr && desktop->InModalState();
}

// Script arguments -------------------------------------------------------------------------------

std::string ScriptStringLiteral(const std::string& text) {
  // Works on bytes, not characters. UTF-8 sequences pass through whole, except the two separators,
  // and what could end the literal early is escaped.
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    // Unsigned, because with a signed char each byte from 0x80 up would be negative, pass the c <
    // 0x20 test and be escaped as a control character.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default:
      // Two hex digits are written even for small values, so a digit that follows in the text is
      // not taken into the escape: byte 0x1B and then "1" becomes \x1B1, which reads as two
      // characters. A zero byte becomes \x00.
      if (c < 0x20 || c == 0x7F) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        out += hex;
      } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                 (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                  static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
        // The line and paragraph separators end a line of script.
        out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
        // Steps over the two continuation bytes; the loop's own increment passes the first. The
        // bound check above lets a sequence cut off at the end of the text fall through and be
        // copied as it is.
        i += 2;
      } else {
        out += static_cast<char>(c);
      }
    }
  }
  out += '"';
  return out;
}

// Builds a statement for RunScript: a list of the text a and the 32-bit integer 7 gives arguments
// = new Array("a",7); and a list that cannot be counted gives an empty array.
std::string MakeScriptArguments(const ae::AEDesc& list) {
  std::string script = "arguments = new Array(";
  long count = 0;
  if (ae::AECountItems(&list, &count) != ae::noErr)
    count = 0;
  // Commas follow what was written, not the index, so an item left out at the front or in the
  // middle leaves no stray comma and no hole; later arguments move up one place.
  bool first = true;
  // Apple event lists count from 1, so the last item is number count. The wildcard type below
  // keeps each item in its own type, which ArgumentText needs to choose its form.
  for (long i = 1; i <= count; ++i) {
    ae::AEKeyword keyword = 0;
    ae::AEDesc item;
    if (ae::AEGetNthDesc(&list, i, ae::typeWildCard, &keyword, &item) != ae::noErr)
      continue;
    std::string text;
    if (ArgumentText(item, text)) {
      if (!first)
        script += ",";
      script += text;
      first = false;
    }
    ae::AEDisposeDesc(&item);
  }
  script += ");";
  return script;
}

// Events -----------------------------------------------------------------------------------------

bool PApplication::HandleApple(const Tarvo::CAppleEventMessage& msg) {
  // While a browser document runs an operation, the quit event is answered here and never reaches
  // the framework's handler, so the program stays open.
  if (msg.EventClass() == ae::kCoreEventClass && msg.EventID() == ae::kAEQuitApplication &&
      !CanQuitNow())
    return true;
  if (msg.EventClass() == plat::FourCharCode("GURL") && msg.EventID() == plat::FourCharCode("GURL")) {
    HandleOpenPathEvent(msg);
    return true;
  }
  if (msg.EventClass() == kScriptEventClass && msg.EventID() == kScriptEventID) {
    HandleDoScriptEvent(msg);
    return true;
  }
  return Tarvo::CApplication::HandleApple(msg);
}

void PApplication::HandleDoScriptEvent(const Tarvo::CAppleEventMessage& msg) {
  const ae::AppleEvent* event = msg.Event().Desc();
  if (event == nullptr)
    return;
  std::string text;
  ae::OSErr err = ae::noErr;
  // When no text can be read, neither the arguments nor the script run, and the error from
  // ScriptText goes straight to the reply below.
  if (ScriptText(*event, text, err)) {
    ScriptServices& scripts = Services().Scripts();
    bool argumentsSet = false;
    CString savedArguments;
    ae::AEDesc list;
    // The list is optional; without it the script runs with arguments left as they were. It must
    // be set before the script that reads it runs.
    if (ae::AEGetParamDesc(event, kArgumentsKey, ae::typeAEList, &list) == ae::noErr) {
      if (RunScript(scripts, MakeScriptArguments(list))) {
        argumentsSet = true;
        RunScript(scripts, "arguments", &savedArguments);
      } else {
        err = kBadArguments;
      }
      ae::AEDisposeDesc(&list);
    }
    // The test of err comes first, so rejected arguments keep the script from running and their
    // error is not overwritten.
    if (err == ae::noErr && !RunScript(scripts, text))
      err = kScriptFailed;
    if (argumentsSet)
      RunScript(scripts, "arguments = " + savedArguments.UTF8String());
  }
  ae::AppleEvent* reply = msg.Reply().Desc();
  // A sender that wants no answer supplies a null reply descriptor, which cannot take parameters.
  // On success nothing is written, so a missing error number means success.
  if (err != ae::noErr && reply != nullptr && reply->descriptorType != ae::typeNull) {
    // Widened to 32 bits because the parameter is declared as typeSInt32 and the size passed must
    // agree with it.
    const int32_t number = err;
    ae::AEPutParamPtr(reply, ae::keyErrorNumber, ae::typeSInt32, &number, sizeof number);
  }
}

void PApplication::BroadcastLastSender() {
  fBroadcaster.SendBroadcast(Tarvo::CBroadcast(Tarvo::CObjID("Note/LastSender")));
}

bool PApplication::CanQuitNow() const {
  // One busy document is enough to refuse; with no browser documents the answer is true.
  for (ShellDocument* document : fBrowserDocs)
    if (Services().Browser().RunsOperation(document))
      return false;
  return true;
}

bool PApplication::RegisterURLHandler() {
  Tarvo::CDirectory folder;
  GetExecutableDirectory(folder);
  return Get() != nullptr;
}

// The process's answers --------------------------------------------------------------------------

void PApplication::GetProcessName(CString& name) const {
  name = CString("$$$/private/Kelvra/ProcessName=Tovik Kelvra");
  name.ConvertZString();
}

double PApplication::GetBrightness() const { return GetUIBrightnessLevel(); }

// Kinds outside 2 to 8 share the default class. The names are string literals, so callers may keep
// the pointer and must not free it.
const char* PApplication::GetWindowClassName(int kind) const {
  switch (kind) {
  case 2: return "Kelvra_ModalClass";
  case 3: return "Kelvra_FloatingClass";
  case 4: return "Kelvra_PopupClass";
  case 5: return "Kelvra_LayeredClass";
  case 6: return "Kelvra_MDIFrameClass";
  case 7: return "Kelvra_MDIChildClass";
  case 8: return "Kelvra_ChildClass";
  default: return "Kelvra_WindowClass";
  }
}

bool PApplication::MakeFont(Tarvo::EFont kind, Tarvo::CFont& font) {
  // False leaves font untouched. Only an Asian interface gets the replacement, and only for the
  // kinds from small to micro bold italic.
  if (kind < Tarvo::kFont_UISmall || kind > Tarvo::kFont_UIMicroBoldItalic || !IsAsianUI())
    return false;
  // Relies on the enumeration running in groups of four in one style order. A kind six past
  // kFont_UISmall gives 6 % 4 = 2, the italic, and so the medium italic; the size changes but the
  // style stays.
  const int style = (kind - Tarvo::kFont_UISmall) % 4; // plain, bold, italic, bold italic
  font = Tarvo::GetDrawToolsFont(static_cast<Tarvo::EFont>(Tarvo::kFont_UIMedium + style));
  return true;
}

bool PApplication::UpdateHICommand(const plat::HICommand& command, bool& enabled) {
  if (command.commandID == plat::FourCharCode("pref") ||
      command.commandID == plat::FourCharCode("quit")) {
    // True is returned even when the command is disabled: it says that enabled has been set, not
    // that the command may run.
    enabled = !IsInBackgroundOrModal();
    return true;
  }
  return Tarvo::CApplication::UpdateHICommand(command, enabled);
}

void PApplication::HandlePrintFile(const Tarvo::CFile& file) {
  // A print request takes the same path as opening the file, and is dropped while the application
  // is not open.
  if (IsOpen())
    HandleOpenFile(file);
}

} // namespace KelvraUI
