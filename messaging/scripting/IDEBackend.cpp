//===- messaging/scripting/IDEBackend.cpp - The script debugger back end --===//

#include "messaging/scripting/IDEBackend.h"

#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "messaging/core/KelvraTalkContext.h"
#include "messaging/core/Specifier.h"
#include "messaging/runtime/XmlNode.h"
#include "platform/app/PlatBundle.h"
#include "scriptruntime/nbcore/LiveObject.h"
#include "scriptruntime/nbcore/Variant.h"

namespace NbObjects {

using NbCore::String;
using RiReravi::DebugElement;
using Message = KelvraTalk::Message;

namespace {

IDEBackend* gBackend = nullptr;

constexpr int32_t kStatusBusy = 1;
constexpr int32_t kStatusNoSuch = 32;
constexpr int32_t kStatusNoEngine = 57;
constexpr std::size_t kMaxXmlDepth = 64;
constexpr int64_t kMaxResultText = 60000;

std::string Utf8(const String& s) { return s.encode(); }
String FromSo(const SoString& s) { return String(std::string(s.data, std::size_t(s.length)).c_str()); }
SoString ToSo(const String& s) {
  const std::string bytes = s.encode();
  return SoString(bytes.c_str(), static_cast<int>(bytes.size()));
}
String Number(int64_t n) { return String(std::to_string(n).c_str()); }

int64_t HeaderInteger(const Message& m, const char* name) {
  const SoString v = m.getHeader(name);
  return v.length ? std::strtoll(v.data, nullptr, 10) : 0;
}

bool StartsWith(const String& s, const char* prefix) {
  const String p(prefix);
  return s.length() >= p.length() && s.substr(0, p.length()) == p;
}

/// Replaces the first occurrence only.
String ReplaceFirst(const String& text, char16_t from, const String& to) {
  const std::size_t at = text.find(from);
  if (at == String::npos) {
    return text;
  }
  return text.substr(0, at) + to + text.substr(at + 1);
}

/// The type word of a value, as the toolkit reads it.
String TypeWord(const NbCore::Variant& v) {
  switch (v.getType()) {
  case NbCore::Variant::kUndefined: return String("undefined");
  case NbCore::Variant::kNull: return String("null");
  case NbCore::Variant::kBoolean: return String("boolean");
  case NbCore::Variant::kNumber: return String("number");
  case NbCore::Variant::kString: return String("string");
  case NbCore::Variant::kArray: return String("Array");
  case NbCore::Variant::kFile: return String("File");
  default: break;
  }
  if (NbCore::LiveObject* live = v.getLiveObject()) {
    return live->isValid() ? live->getClassName() : String("invalid ") + live->getClassName();
  }
  if (const NbCore::ScriptObject* object = v.getScriptObject()) {
    if (object->isFunction()) {
      return String("Function");
    }
    NbCore::Array items;
    return v.getArray(items) ? String("Array") : String("Object");
  }
  return v.toString();
}

// XML --------------------------------------------------------------------------------------------

struct XmlReader {
  XML_Parser parser;
  std::vector<DebugElement*> open;
  DebugElement root;
  bool haveRoot = false;
  bool refused = false;
};

void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto* r = static_cast<XmlReader*>(data);
  if (r->open.size() >= kMaxXmlDepth || (r->open.empty() && r->haveRoot)) {
    r->refused = true;
    XML_StopParser(r->parser, XML_FALSE);
    return;
  }
  DebugElement* e;
  if (r->open.empty()) {
    r->haveRoot = true;
    e = &r->root;
  } else {
    r->open.back()->children.emplace_back();
    e = &r->open.back()->children.back();
  }
  e->name = String(name);
  for (const XML_Char** a = attributes; a && a[0]; a += 2) {
    e->attributes.emplace_back(String(a[0]), String(a[1]));
  }
  r->open.push_back(e);
}

void XMLCALL EndElement(void* data, const XML_Char*) {
  auto* r = static_cast<XmlReader*>(data);
  if (!r->open.empty()) {
    r->open.pop_back();
  }
}

void XMLCALL CharacterData(void* data, const XML_Char* text, int length) {
  auto* r = static_cast<XmlReader*>(data);
  if (!r->open.empty() && length > 0) {
    r->open.back()->text += String(std::string(text, std::size_t(length)).c_str());
  }
}

void XMLCALL RefuseDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  auto* r = static_cast<XmlReader*>(data);
  r->refused = true;
  XML_StopParser(r->parser, XML_FALSE);
}

void WriteElement(const DebugElement& e, std::string& out) {
  const std::string name = Utf8(e.name);
  out += '<';
  out += name;
  for (const auto& [key, value] : e.attributes) {
    out += ' ';
    const std::string k = Utf8(key);
    appendEscapedXml(out, k.data(), k.size());
    out += "=\"";
    const std::string v = Utf8(value);
    appendEscapedXml(out, v.data(), v.size());
    out += '"';
  }
  if (e.text.empty() && e.children.empty()) {
    out += "/>";
    return;
  }
  out += '>';
  const std::string text = Utf8(e.text);
  appendEscapedXml(out, text.data(), text.size());
  for (const DebugElement& c : e.children) {
    WriteElement(c, out);
  }
  out += "</";
  out += name;
  out += '>';
}

/// Splits a listing line at its unescaped commas, undoing the escapes.
std::vector<String> SplitEscaped(const String& line) {
  std::vector<String> parts(1);
  for (std::size_t i = 0; i < line.length(); ++i) {
    const char16_t c = line[i];
    if (c == u'\\' && i + 1 < line.length()) {
      const char16_t n = line[++i];
      parts.back() += n == u'n' ? u'\n' : n;
    } else if (c == u',') {
      parts.emplace_back();
    } else if (c == u'\\') {
      // A folder line's closing mark.
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

} // namespace

String EscapeDebugText(const String& text, int64_t limit) {
  String cut = text;
  if (limit >= 0 && static_cast<int64_t>(text.length()) > limit) {
    cut = text.substr(0, static_cast<std::size_t>(limit)) + String("...");
  }
  std::u16string out;
  out.reserve(cut.length() + 8);
  for (char16_t c : cut.units()) {
    if (c == u'\\') {
      out += u"\\\\";
    } else if (c == u',') {
      out += u"\\,";
    } else if (c == u'\n') {
      out += u"\\n";
    } else {
      out += c;
    }
  }
  return String(std::move(out));
}

bool ParseDebugXml(std::string_view text, DebugElement& out, NbCore::Error& error) {
  XmlReader reader;
  reader.parser = XML_ParserCreate("UTF-8");
  if (!reader.parser) {
    error.push(NbCore::kErrOutOfMemory, nullptr);
    return false;
  }
  XML_SetUserData(reader.parser, &reader);
  XML_SetElementHandler(reader.parser, StartElement, EndElement);
  XML_SetCharacterDataHandler(reader.parser, CharacterData);
  XML_SetStartDoctypeDeclHandler(reader.parser, RefuseDoctype);
  const bool parsed =
      text.size() < static_cast<std::size_t>(INT32_MAX) &&
      XML_Parse(reader.parser, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK;
  const long line = static_cast<long>(XML_GetCurrentLineNumber(reader.parser));
  const char* message = XML_ErrorString(XML_GetErrorCode(reader.parser));
  XML_ParserFree(reader.parser);
  if (!parsed || reader.refused || !reader.haveRoot) {
    const String detail(reader.refused ? "XML element refused" : (message ? message : "XML error"));
    error.push(NbCore::kErrSyntax, String("XML"), &detail, true);
    error.setSource(String(), static_cast<int32_t>(line > 0 ? line - 1 : 0));
    return false;
  }
  out = std::move(reader.root);
  return true;
}

std::string WriteDebugXml(const DebugElement& element) {
  std::string out;
  WriteElement(element, out);
  return out;
}

const std::vector<DebugCommand>& DebugCommands() {
  static const std::vector<DebugCommand> table = {
      {"GetScript", 0x1002},   {"PutScript", 0x1003},       {"Connect", 0x1004},    {"RunFile", 0x1005},
      {"GetInfo", 0x1006},     {"User", 0x1007},            {"ToFront", 0x1008},    {"ProfilerData", 0x1009},
      {"UseXML", 0x1010},      {"get-script", 0x1002},      {"put-script", 0x1003}, {"connect", 0x1004},
      {"execute", 0x1005},     {"GetTOC", 0x1103},          {"get-package", 0x1102}, {"GetClassInfo", 0x1102},
      {"GetScripts", 0x2001},  {"Eval", 0x2002},            {"Variables", 0x2003},  {"get-scripts", 0x2001},
      {"get-breakpoints", 0x2101}, {"breakpoints", 0x2102}, {"get-properties", 0x2104}, {"eval", 0x2105},
      {"SwitchFrame", 0x102},  {"Continue", 0x72},          {"Stop", 0x62},         {"Halt", 0x21},
      {"StepInto", 0x73},      {"StepOver", 0x6f},          {"StepOut", 0x69},      {"continue", 0x72},
      {"break", 0x62},         {"halt", 0x21},              {"stepinto", 0x73},     {"stepover", 0x6f},
      {"stepout", 0x69}};
  return table;
}

int32_t DebugCommandCode(const String& name) {
  for (const DebugCommand& c : DebugCommands()) {
    if (name.cmp(c.name) == 0) {
      return c.code;
    }
  }
  return 0x1001;
}

// Engine records ---------------------------------------------------------------------------------

IDEEngineData::IDEEngineData(IDEBackend& backend, RiReravi::Engine* e, int32_t c)
    : owner(backend), engine(e), name(e ? e->getName() : String()),
      debug(e ? static_cast<RiReravi::DebugAPI*>(e->getInterface(RiReravi::kDebugInterface)) : nullptr), cookie(c) {}

IDEEngineData::~IDEEngineData() {
  if (engine) {
    engine->setProfilingLevel(0);
  }
  owner.detachEngine(engine, cookie);
}

int IDEKTHandler::handleMessage(int reason, KelvraTalk::Message& message, SoString& result) {
  if (reason == kRequest) {
    if (!message.digestVerified) {
      result.assign("ERROR: MESSAGE REJECTED");
      return 53;
    }
    return fBackend.runCommand(message, result);
  }
  if (reason == kError) {
    fBackend.abort();
  }
  return 0;
}

// The back end -----------------------------------------------------------------------------------

struct IDEBackend::PollsDisabled {
  explicit PollsDisabled(IDEBackend& b) : backend(b) { ++backend.fPollDisable; }
  ~PollsDisabled() { --backend.fPollDisable; }
  IDEBackend& backend;
};

IDEBackend::IDEBackend(const String& ownSpecifier) {
  gBackend = this;
  SoString own = ToSo(ownSpecifier);
  if (own.isEmpty()) {
    if (KelvraTalk* main = KelvraTalk::getMainInstance(KelvraTalk::currentContext())) {
      own = main->getName();
    }
  }
  SoString endpointName(own);
  endpointName += "#cxtk";
  KelvraTalk::Specifier peer("cxtoolkit", true);
  peer.setTag("dbg");
  fPeer = peer;
  fOwnSpecifier = ToSo(ownSpecifier);
  fEndpoint = std::make_unique<KelvraTalk>(endpointName.data, new IDEKTHandler(*this), false, nullptr);
  const std::string& executable = plat::app::MainBundle().executable;
  if (!executable.empty()) {
    const std::filesystem::path scripts =
        (std::filesystem::path(executable) / ".." / ".." / ".." / "scripts").lexically_normal();
    fScriptsFolder = NbCore::FileSpec(String(scripts.string().c_str()), false);
  }
}

IDEBackend::~IDEBackend() {
  if (gBackend == this) {
    gBackend = nullptr;
  }
  fEngines.clear();
  fLastBreak.reset();
  fEndpoint.reset();
}

IDEBackend* IDEBackend::current() { return gBackend; }

IDEEngineData* IDEBackend::findRecord(const RiReravi::Engine* engine) const {
  for (const auto& r : fEngines) {
    if (r->engine == engine) {
      return r.get();
    }
  }
  return nullptr;
}

IDEEngineData* IDEBackend::findRecord(const String& name) const {
  for (const auto& r : fEngines) {
    if (r->name == name) {
      return r.get();
    }
  }
  return nullptr;
}

bool IDEBackend::peerIsRunning() { return KelvraTalk::isRunning(fPeer.data); }

bool IDEBackend::launchPeer() {
  return KelvraTalk::launch(fPeer.data, "-RemoteLaunch", false, KelvraTalk::currentContext());
}

bool IDEBackend::sendToPeer(Message& message) { return fEndpoint && fEndpoint->send(message, true, 0, nullptr); }

uint64_t IDEBackend::ticks() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() * 60 / 1000);
}

uint64_t IDEBackend::milliseconds() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

bool IDEBackend::waitIdle(RiReravi::Engine&) {
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return true;
}

void IDEBackend::pollMessages() {
  if (fPollDisable > 0 || !fEndpoint) {
    return;
  }
  fEndpoint->pumpIncoming(-1, true);
  fEndpoint->pumpOutgoing();
}

Message IDEBackend::newNotification(const char* command, const String& engineName) const {
  Message m;
  m.type.assign("Debug");
  m.target = fPeer;
  m.setHeader("ProtocolVersion", kDebugProtocolVersion);
  if (command) {
    m.setHeader("Command", command);
    m.setHeader("Engine", Utf8(engineName).c_str());
  }
  return m;
}

void IDEBackend::sendElement(DebugElement element, const String& engineName) {
  if (!engineName.empty()) {
    element.setAttribute("engine", engineName);
  }
  Message m = newNotification(nullptr, engineName);
  const std::string xml = WriteDebugXml(element);
  m.body.assign(xml.c_str(), static_cast<int>(xml.size()));
  sendToPeer(m);
}

RiReravi::Engine* IDEBackend::findEngine(const String& name) {
  return name.empty() ? nullptr : RiReravi::Engine::findEngine(name);
}

void IDEBackend::listEngines(String& out) {
  out = String();
  const std::vector<RiReravi::Engine*> all = RiReravi::Engine::getAll();
  for (RiReravi::Engine* e : all) {
    if (e->getName().empty() && all.size() == 1) {
      e->setName(String("main"));
    }
    if (e->getName().empty()) {
      continue;
    }
    out += EscapeDebugText(e->getName());
    if (e->isRunning() && e->getDebugger() == this) {
      out += String(",running");
    }
    out += u'\n';
  }
}

String IDEBackend::engineListText() {
  PollsDisabled disabled(*this);
  String text;
  listEngines(text);
  return text;
}

DebugElement IDEBackend::engineListElement() {
  DebugElement list(String("engines"));
  String text = engineListText();
  while (!text.empty()) {
    const String line = text.split(u'\n');
    if (line.empty()) {
      continue;
    }
    const std::vector<String> parts = SplitEscaped(line);
    DebugElement e(String("engine"));
    e.setAttribute("name", parts[0]);
    const String rest = parts.size() > 1 ? parts[1] : String();
    e.setAttribute("state", rest.empty() || rest.cmp("true") == 0 ? String("active") : String("running"));
    list.children.push_back(std::move(e));
  }
  return list;
}

bool IDEBackend::connect(const String& engineName, const String& parameters, const DebugElement* breakInfo) {
  if (!peerIsRunning()) {
    if (!launchPeer()) {
      return false;
    }
    const uint64_t start = milliseconds();
    while (!peerIsRunning()) {
      if (milliseconds() - start >= 120000) {
        return false;
      }
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
  }
  if (fXmlMode) {
    DebugElement request(String("connect-request"));
    request.setAttribute("reason", breakInfo ? String("break") : String("launch"));
    if (!parameters.empty()) {
      DebugElement argument(String("argument"));
      argument.text = parameters;
      request.children.push_back(std::move(argument));
    }
    request.children.push_back(engineListElement());
    if (breakInfo) {
      request.children.push_back(*breakInfo);
    }
    request.setAttribute("engine", engineName);
    Message m = newNotification(nullptr, engineName);
    const std::string xml = WriteDebugXml(request);
    m.body.assign(xml.c_str(), static_cast<int>(xml.size()));
    return sendToPeer(m);
  }
  Message m = newNotification("ConnectRequest", engineName);
  m.setHeader("Parameters", Utf8(parameters).c_str());
  m.body = ToSo(engineListText());
  return sendToPeer(m);
}

void IDEBackend::onBreak(RiReravi::Engine& engine) {
  auto* debug = static_cast<RiReravi::DebugAPI*>(engine.getInterface(RiReravi::kDebugInterface));
  if (!debug) {
    return;
  }
  const DebugElement info = debug->executeXML(DebugElement(String("get-break")));
  IDEEngineData* record = findRecord(&engine);
  if (!record) {
    if (!connect(engine.getName(), String(), &info)) {
      engine.setDebugLevel(0);
      return;
    }
    fEngines.push_back(std::make_unique<IDEEngineData>(*this, &engine, 0));
    record = fEngines.back().get();
  }
  const String engineName = engine.getName();
  if (fXmlMode) {
    DebugElement element = info;
    element.setAttribute("engine", engineName);
    fLastBreak = std::make_unique<Message>(newNotification(nullptr, engineName));
    const std::string xml = WriteDebugXml(element);
    fLastBreak->body.assign(xml.c_str(), static_cast<int>(xml.size()));
  } else {
    const DebugElement* error = info.child("error");
    const DebugElement* frame = info.child("frame");
    fLastBreak = std::make_unique<Message>(newNotification(error ? "Error" : "Break", engineName));
    Message& m = *fLastBreak;
    const String file = frame ? frame->attribute("file") : String();
    if (!file.empty()) {
      m.setHeader("ScriptID", Utf8(file).c_str());
    }
    if (error) {
      m.setHeader("ErrorCode", std::atol(Utf8(error->attribute("id")).c_str()));
      m.setHeader("ErrorMessage", Utf8(ReplaceFirst(error->text, u'\n', String("\\n"))).c_str());
    }
    m.setHeader("CurrentLine", (frame ? std::atol(Utf8(frame->attribute("line")).c_str()) : 0) - 1);
    String body;
    long frames = 0;
    if (const DebugElement* stack = info.child("stack")) {
      for (const DebugElement& f : stack->children) {
        if (f.name.cmp("frameinfo") == 0) {
          ++frames;
          body += f.text + String("\n");
        }
      }
    }
    m.setHeader("Frames", frames);
    m.setHeader("Frame", 0L);
    if (frame) {
      if (const DebugElement* source = frame->child("source")) {
        body += String("\n") + source->text;
      }
    }
    m.body = ToSo(body);
  }
  fLastBreak->responseRequest.assign("Error");
  {
    Message copy(*fLastBreak);
    sendToPeer(copy);
  }
  fAborted = false;
  record->stopRequested = false;
  record->waiting = true;
  uint64_t lastCheck = ticks();
  while (record->waiting) {
    pollMessages();
    if (!record->waiting) {
      break;
    }
    if (fAborted || record->stopRequested || !waitIdle(engine)) {
      record->waiting = false;
      break;
    }
    if (ticks() - lastCheck >= 50) {
      lastCheck = ticks();
      if (!peerIsRunning()) {
        record->waiting = false;
        debug->command('!', true);
      }
    }
  }
}

void IDEBackend::onExit(RiReravi::Engine& engine) {
  for (auto it = fEngines.begin(); it != fEngines.end(); ++it) {
    IDEEngineData& record = **it;
    if (record.engine != &engine || record.waiting) {
      continue;
    }
    if (!fShutdown && peerIsRunning()) {
      if (fXmlMode) {
        sendElement(DebugElement(String("exit")), record.name);
      } else {
        Message m = newNotification("Exit", record.name);
        sendToPeer(m);
      }
    }
    if (!fTemporary.count(&record)) {
      fEngines.erase(it);
    }
    break;
  }
  fShutdown = false;
}

void IDEBackend::print(RiReravi::Engine& engine, const String& text) {
  if (!findRecord(&engine) && !connect(engine.getName(), String(), nullptr)) {
    return;
  }
  if (fXmlMode) {
    DebugElement element(String("print"));
    element.text = text;
    sendElement(std::move(element), engine.getName());
    return;
  }
  Message m = newNotification("Print", engine.getName());
  m.body = ToSo(text);
  sendToPeer(m);
}

bool IDEBackend::shouldContinue(RiReravi::Engine& engine) {
  pollMessages();
  if (IDEEngineData* record = findRecord(&engine); record && record->stopRequested) {
    record->stopRequested = false;
    return false;
  }
  return engine.getError().getCode() != NbCore::kErrHalted;
}

void IDEBackend::listScripts(const String&, String& out) {
  out = String();
  const std::filesystem::path folder(Utf8(fScriptsFolder.getPath()));
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
    return;
  }
  std::vector<std::filesystem::path> folders;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".js") == std::string::npos) {
      continue;
    }
    (entry.is_directory(ec) ? folders : files).push_back(entry.path());
  }
  if (ec) {
    return;
  }
  std::sort(folders.begin(), folders.end());
  std::sort(files.begin(), files.end());
  const auto line = [&](const std::filesystem::path& p, bool isFolder) {
    const NbCore::FileSpec spec(String(p.string().c_str()), false);
    out += EscapeDebugText(String(p.filename().string().c_str())) + String(",") +
           EscapeDebugText(spec.getAbsoluteURI(false));
    out += isFolder ? String("\\\n") : String("\n");
  };
  for (const auto& p : folders) {
    line(p, true);
  }
  for (const auto& p : files) {
    line(p, false);
  }
}

int32_t IDEBackend::getScript(const String& engineName, const String& scriptId, String& out) {
  String id = scriptId;
  const String prefix = FromSo(fOwnSpecifier) + String(":");
  if (!fOwnSpecifier.isEmpty() && StartsWith(id, Utf8(prefix).c_str())) {
    id = id.substr(prefix.length());
  }
  out = String();
  if (fEngines.empty()) {
    return kStatusNoSuch;
  }
  IDEEngineData* record = findRecord(engineName);
  if (!record || !record->debug) {
    return kStatusNoSuch;
  }
  String currentId;
  String source;
  if (record->debug->getCurrentScript(currentId, source) && currentId == id) {
    out = source;
    return 0;
  }
  return kStatusNoSuch;
}

void IDEBackend::runInApplication(const String&, const String& text) {
  Message m;
  m.type.assign("Calyxo");
  m.setHeader("ProtocolVersion", kDebugProtocolVersion);
  m.target = fOwnSpecifier;
  m.body = ToSo(text);
  if (fEndpoint) {
    fEndpoint->send(m, true, 0, nullptr);
  }
}

String IDEBackend::readScriptFile(const String& path, NbCore::Error& error) {
  std::string file = Utf8(path);
  if (!file.empty() && file[0] == '~') {
    const char* home = std::getenv("HOME");
    file = std::string(home ? home : "") + file.substr(1);
  }
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error.push(NbCore::kErrIO, nullptr);
    return String();
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxScriptFile) {
    ::close(fd);
    error.push(NbCore::kErrIO, nullptr);
    return String();
  }
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n <= 0) {
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    bytes.erase(0, 3);
  }
  const NbCore::Encoder* utf8 = NbCore::Encoder::get("UTF-8");
  const NbCore::Encoder* latin1 = NbCore::Encoder::get("BINARY");
  String text = utf8 ? utf8->decode(bytes) : String(bytes.c_str());
  // Not UTF-8: the system's encoding.
  if (latin1 && utf8 && utf8->encode(text) != bytes) {
    text = latin1->decode(bytes);
  }
  return text;
}

String IDEBackend::execute(RiReravi::Engine& engine, Message& message, NbCore::Error& error) {
  engine.clearError();
  if (message.getHeader("Command").isEmpty() && !message.body.isEmpty()) {
    DebugElement element;
    if (!ParseDebugXml(std::string_view(message.body.data, std::size_t(message.body.length)), element, error)) {
      return String();
    }
    IDEEngineData* record = findRecord(engine.getName());
    if (!record || !record->debug) {
      error.push(kStatusNoSuch, nullptr);
      return String();
    }
    const String file = element.attribute("file");
    const DebugElement* source = element.child("source");
    bool run = (source && !source->text.empty()) || file.empty() || StartsWith(file, "/") || StartsWith(file, "~");
    if (!run && !StartsWith(file, "(")) {
      String found;
      run = getScript(engine.getName(), file, found) == 0;
    }
    if (!run) {
      return String();
    }
    const DebugElement reply = record->debug->executeXML(element);
    return reply.name.empty() ? String() : String(WriteDebugXml(reply).c_str());
  }
  const String id = FromSo(message.getHeader("ScriptID"));
  String source = FromSo(message.body);
  if (source.empty() && !id.empty()) {
    if (StartsWith(id, "(")) {
      error.push(kStatusNoSuch, nullptr);
    } else if (StartsWith(id, "/") || StartsWith(id, "~")) {
      source = readScriptFile(id, error);
    } else if (const int32_t status = getScript(engine.getName(), id, source); status != 0) {
      error.push(status, nullptr);
    }
  }
  if (error.isError()) {
    return String();
  }
  auto* parser = static_cast<RiReravi::ParserAPI*>(engine.getInterface(RiReravi::kParserInterface));
  std::vector<String> includePath;
  const bool fromFile = StartsWith(id, "/") || StartsWith(id, "~");
  if (parser) {
    includePath = parser->getIncludePath();
    if (fromFile) {
      std::vector<String> withFolder{String(std::filesystem::path(Utf8(id)).parent_path().string().c_str())};
      withFolder.insert(withFolder.end(), includePath.begin(), includePath.end());
      parser->setIncludePath(withFolder);
    }
  }
  const int64_t timeout = HeaderInteger(message, "ScriptTimeout");
  const int32_t debugLevel = engine.getDebugLevel();
  const int32_t profiling = engine.getProfilingLevel();
  const uint32_t flags = engine.getFlags();
  engine.setDebugLevel(static_cast<int32_t>(HeaderInteger(message, "DebugLevel")));
  engine.setProfilingLevel(static_cast<int32_t>(HeaderInteger(message, "Profiling")));
  engine.setFlags((flags & ~0x403u) | static_cast<uint32_t>(HeaderInteger(message, "DebugFlags")));
  engine.setTimeout(timeout > 0 ? static_cast<int32_t>(std::min<int64_t>(timeout, INT32_MAX / 1000) * 1000) : 0);
  NbCore::Variant value;
  const bool ok = engine.evaluate(source, &value, 0, 0, 0, &id, 0);
  engine.setTimeout(0);
  engine.setFlags(flags);
  engine.setProfilingLevel(profiling);
  engine.setDebugLevel(debugLevel);
  if (parser && fromFile) {
    parser->setIncludePath(includePath);
  }
  if (!ok || engine.getError().isError()) {
    const NbCore::Error& engineError = engine.getError();
    const String text = engineError.getMessage();
    error.push(engineError.getCode() ? engineError.getCode() : NbCore::kErrGeneral, String("script"), &text, true);
    error.setSource(engineError.getSource(), engineError.getLine());
    engine.clearError();
    return String();
  }
  return TypeWord(value) + String(",") + EscapeDebugText(value.toString(), kMaxResultText);
}

int32_t IDEBackend::runCommand(Message& message, SoString& result) {
  NbCore::Error error;
  // The first command that carries a protocol version fixes the peer.
  if (fPeerVersion.isEmpty()) {
    const SoString version = message.getHeader("ProtocolVersion");
    if (!version.isEmpty()) {
      fPeer = message.sender;
      fPeerVersion = version;
    }
  }
  String name = FromSo(message.getHeader("Command"));
  bool xml = false;
  DebugElement element(String("xml"));
  if (name.empty() && !message.body.isEmpty()) {
    if (!ParseDebugXml(std::string_view(message.body.data, std::size_t(message.body.length)), element, error)) {
      String full;
      error.getFullText(full);
      result = ToSo(full);
      return error.getCode();
    }
    xml = true;
    name = element.name;
  }
  const int32_t code = DebugCommandCode(name);
  int32_t status = 0;
  if (code == 0x1001 && !xml) {
    status = kStatusNoSuch;
  }
  const String engineName = xml ? element.attribute("engine") : FromSo(message.getHeader("Engine"));
  IDEEngineData* record = findRecord(engineName);
  IDEEngineData* temporary = nullptr;
  if (status == 0 && !record) {
    if (code >= 0x2000 || (code == 0x1005 && !engineName.empty())) {
      RiReravi::Engine* engine = nullptr;
      {
        PollsDisabled disabled(*this);
        engine = findEngine(engineName);
      }
      if (engine) {
        fEngines.push_back(std::make_unique<IDEEngineData>(*this, engine, attachEngine(engine)));
        record = temporary = fEngines.back().get();
        fTemporary.insert(temporary);
      } else {
        status = kStatusNoEngine;
      }
    } else if (code < 0x1000) {
      RiReravi::Engine* current = RiReravi::Engine::getCurrent();
      if (current && current->isRunning() && current->getName() == engineName) {
        fEngines.push_back(std::make_unique<IDEEngineData>(*this, current, attachEngine(current)));
        record = fEngines.back().get();
      } else {
        status = kStatusNoSuch;
      }
    }
  }
  String text;
  DebugElement reply;
  if (status == 0) {
    status = runCommandCode(code, xml, element, message, record, engineName, text, reply, error);
  }
  if (!reply.name.empty()) {
    if (!engineName.empty()) {
      reply.setAttribute("engine", engineName);
    }
    text = String(WriteDebugXml(reply).c_str());
  }
  if (code != 0x1007) {
    if (status != 0 && !error.isError()) {
      const String busy("ENGINE BUSY");
      if (status == kStatusBusy) {
        error.push(status, String(), &busy, true);
      } else {
        error.push(status, nullptr);
      }
    }
    if (error.isError()) {
      error.getFullText(text);
    }
  }
  if (temporary) {
    RiReravi::Engine* engine = temporary->engine;
    fTemporary.erase(temporary);
    fEngines.erase(std::find_if(fEngines.begin(), fEngines.end(),
                                [&](const std::unique_ptr<IDEEngineData>& r) { return r.get() == temporary; }));
    PollsDisabled disabled(*this);
    releaseEngine(engine);
  }
  result = ToSo(text);
  return code == 0x1007 ? status : error.getCode();
}

int32_t IDEBackend::runCommandCode(int32_t code, bool xml, DebugElement& element, Message& message,
                                   IDEEngineData* record, const String& engineName, String& text,
                                   DebugElement& reply, NbCore::Error& error) {
  const auto executeElement = [&](const DebugElement& e) {
    reply = record && record->debug ? record->debug->executeXML(e) : RiReravi::DebugAPI::executeStaticXML(e);
  };
  switch (code) {
  case 0x1002: { // GetScript
    const String id = xml ? element.attribute("id") : FromSo(message.getHeader("ScriptID"));
    String source;
    const int32_t status = getScript(engineName, id, source);
    if (xml) {
      reply = DebugElement(String("script"));
      reply.setAttribute("id", id);
      reply.text = source;
    } else {
      text = source;
    }
    return status;
  }
  case 0x1003: { // PutScript
    const String id = xml ? element.attribute("id") : FromSo(message.getHeader("ScriptID"));
    const DebugElement* source = element.child("source");
    const String body = xml ? (source ? source->text : String()) : FromSo(message.body);
    const int32_t status = putScript(engineName, id, body);
    if (status != 0) {
      error.push(status, String(), &id, true);
    }
    return status;
  }
  case 0x1004: // Connect
    if (xml) {
      fXmlMode = true;
      reply = engineListElement();
    } else {
      text = engineListText();
    }
    return 0;
  case 0x1005: { // RunFile
    if (record) {
      if (record->engine->isRunning() && !record->waiting) {
        return kStatusBusy;
      }
      if (record->engine->isRunning()) {
        return kStatusBusy;
      }
      if (xml) {
        DebugElement e = element;
        e.name = String("eval");
        executeElement(e);
        return 0;
      }
      Message eval;
      eval.type.assign("Debug");
      eval.setHeader("Command", "Eval");
      eval.setHeader("ScriptID", message.getHeader("File").data);
      eval.target = fOwnSpecifier;
      eval.sender = fPeer;
      eval.body = message.body;
      text = execute(*record->engine, eval, error);
      return error.getCode();
    }
    RiReravi::Engine* current = RiReravi::Engine::getCurrent();
    if (current && current->isRunning()) {
      return kStatusBusy;
    }
    const DebugElement* source = element.child("source");
    const String script = xml ? (source ? source->text : String()) : FromSo(message.body);
    const String file = xml ? element.attribute("file") : FromSo(message.getHeader("File"));
    runInApplication(file, script);
    return 0;
  }
  case 0x1006: { // GetInfo
    text = String(kDebugProtocolVersion) + String("\n");
    bool first = true;
    for (const DebugCommand& c : DebugCommands()) {
      if (!first) {
        text += u',';
      }
      first = false;
      text += String(c.name);
    }
    text += u'\n';
    return 0;
  }
  case 0x1007: // User
    return userCommand(message, text);
  case 0x1008: { // ToFront
    DebugElement e = element;
    e.name = String("tofront");
    if (!xml) {
      e.setAttribute("id", FromSo(message.getHeader("ID")));
    }
    executeElement(e);
    return 0;
  }
  case 0x1009: // ProfilerData: the engine gives none.
    return 0;
  case 0x1010: // UseXML
    fXmlMode = true;
    return 0;
  case 0x1102:
  case 0x1103: {
    DebugElement e = element;
    e.name = String(code == 0x1102 ? "get-package" : "get-map");
    executeElement(e);
    return 0;
  }
  case 0x2001: { // GetScripts
    String listing;
    listScripts(engineName, listing);
    String include;
    if (auto* parser = static_cast<RiReravi::ParserAPI*>(
            record && record->engine ? record->engine->getInterface(RiReravi::kParserInterface) : nullptr)) {
      for (const String& folder : parser->getIncludePath()) {
        if (!include.empty()) {
          include += u';';
        }
        include += folder;
      }
    }
    if (!xml) {
      text = listing;
      if (!listing.empty() && listing[listing.length() - 1] != u'\n') {
        text += u'\n';
      }
      text += u'\n';
      text += EscapeDebugText(include) + String("\n");
      return 0;
    }
    reply = DebugElement(String("scripts"));
    reply.setAttribute("includepath", include);
    while (!listing.empty()) {
      const String line = listing.split(u'\n');
      if (line.empty()) {
        continue;
      }
      const std::vector<String> parts = SplitEscaped(line);
      DebugElement script(String("script"));
      script.setAttribute("name", parts[0]);
      const String id = parts.size() > 1 ? parts[1] : String();
      script.setAttribute("id", id);
      script.setAttribute("state", parts.size() > 2 && !parts[2].empty() ? parts[2] : String("exec"));
      String rest = parts.size() > 3 ? parts[3] : String();
      if (rest.empty() && (StartsWith(id, "/") || StartsWith(id, "~"))) {
        if (::access(Utf8(id).c_str(), W_OK) != 0 && ::access(Utf8(id).c_str(), F_OK) == 0) {
          rest = String("true");
        }
      }
      if (!rest.empty()) {
        script.setAttribute("readonly", String("true"));
      }
      reply.children.push_back(std::move(script));
    }
    return 0;
  }
  case 0x2002:
  case 0x2105: // Eval
    if (record->engine->isRunning() && !record->waiting) {
      return kStatusBusy;
    }
    text = execute(*record->engine, message, error);
    return error.getCode();
  case 0x2003: { // Variables
    if (!record->debug) {
      return kStatusNoSuch;
    }
    DebugElement e(String("get-properties"));
    e.setAttribute("engine", record->name);
    e.setAttribute("object", FromSo(message.body));
    e.setAttribute("exclude", FromSo(message.getHeader("Exclude")));
    e.setAttribute("max", Number(HeaderInteger(message, "MaxArrayElements")));
    e.setAttribute("all", String("true"));
    const DebugElement answer = record->debug->executeXML(e);
    for (const DebugElement& p : answer.children) {
      text += p.attribute("type") + String(",") + p.attribute("name") + String(",") + EscapeDebugText(p.text);
      text += p.attribute("readonly").cmp("true") == 0 ? String(",true\n") : String("\n");
    }
    return 0;
  }
  case 0x2101:
  case 0x2102:
  case 0x2104:
    if (xml) {
      executeElement(element);
    }
    return 0;
  case 0x102: { // SwitchFrame
    if (!record->debug) {
      return kStatusNoSuch;
    }
    record->debug->setContextLevel(static_cast<int32_t>(std::strtol(Utf8(FromSo(message.body)).c_str(), nullptr, 10)));
    Message m = newNotification("Frame", record->name);
    m.setHeader("ScriptID", Utf8(record->debug->getCurrentFile()).c_str());
    m.setHeader("CurrentLine", static_cast<long>(record->debug->getCurrentLine()));
    m.setHeader("Frames", static_cast<long>(record->debug->getStackDepth()));
    m.setHeader("Frame", static_cast<long>(record->debug->getContextLevel()));
    sendToPeer(m);
    return 0;
  }
  case 0x72:
  case 0x62:
  case 0x21:
  case 0x73:
  case 0x6f:
  case 0x69: { // Stepping
    record->stopRequested = code == 0x62 || code == 0x21;
    if (xml) {
      fShutdown = element.attribute("shutdown").cmp("true") == 0;
      if (record->debug) {
        record->debug->executeXML(element);
      }
    } else {
      fShutdown = HeaderInteger(message, "Shutdown") != 0;
      record->engine->setProfilingLevel(static_cast<int32_t>(HeaderInteger(message, "Profiling")));
      record->engine->setFlags((record->engine->getFlags() & ~0x403u) |
                               static_cast<uint32_t>(HeaderInteger(message, "DebugFlags")));
      if (record->debug) {
        record->debug->command(static_cast<char>(code), HeaderInteger(message, "IgnoreErrors") != 0);
      }
    }
    record->waiting = false;
    return 0;
  }
  default:
    if (xml) {
      executeElement(element);
      return 0;
    }
    return kStatusNoSuch;
  }
}

// IDEBackend2 ------------------------------------------------------------------------------------

void IDEBackend2::handleNotification(const DebugElement& element) {
  if (element.name.cmp("poll") == 0) {
    if (element.attribute("disable").cmp("true") == 0) {
      ++fPollDisable;
    } else if (fPollDisable > 0) {
      --fPollDisable;
    }
  } else if (element.name.cmp("use-xml") == 0) {
    fXmlMode = true;
  } else if (peerIsRunning()) {
    sendElement(element, String());
  }
}

void IDEBackend2::handleNotificationText(const String& text, NbCore::Error* error) {
  NbCore::Error local;
  DebugElement element;
  if (ParseDebugXml(Utf8(text), element, error ? *error : local)) {
    handleNotification(element);
  }
}

bool IDEBackend2::runFileInTarget(const String& target, const NbCore::FileSpec& file, const String* text,
                                  KelvraTalk* endpoint) {
  if (!endpoint) {
    endpoint = KelvraTalk::getMainInstance(KelvraTalk::currentContext());
  }
  if (!endpoint) {
    return false;
  }
  String script;
  if (text && !text->empty()) {
    script = *text;
  } else {
    NbCore::Error error;
    script = readScriptFile(file.getPath(), error);
    if (error.isError()) {
      return false;
    }
  }
  String rest = target;
  String specifier = rest.split(u',');
  if (specifier.find(String("#cxtk")) == String::npos) {
    specifier += String("#cxtk");
  }
  Message m;
  m.type.assign("Debug");
  m.target = ToSo(specifier);
  m.setHeader("ProtocolVersion", kDebugProtocolVersion);
  m.setHeader("Command", "RunFile");
  if (!rest.empty()) {
    m.setHeader("Engine", Utf8(rest).c_str());
  }
  m.setHeader("File", Utf8(file.getAbsoluteURI(false)).c_str());
  m.body = ToSo(script);
  return endpoint->send(m, true, 0, nullptr);
}

} // namespace NbObjects
