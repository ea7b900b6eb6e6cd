//===- wendlin/object/WendlinBase.cpp - The toolkit's global object -------===//

#include "wendlin/object/WendlinBase.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "wendlin/element/ElementBase.h"
#include "wendlin/element/Environment.h"
#include "wendlin/element/Factory.h"
#include "wendlin/element/FrameworkInfo.h"
#include "wendlin/events/EventObjects.h"
#include "wendlin/fonts/UIFont.h"
#include "wendlin/images/ResourceNameService.h"
#include "wendlin/images/UIImage.h"
#include "wendlin/layout/LayoutManager.h"
#include "wendlin/object/UIWorkspace.h"
#include "wendlin/support/MemberTables.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/types/MenuElement.h"
#include "wendlin/types/WindowElement.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveObject;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;

namespace {

// Set by the constructor that takes gInstances from 0 to 1, so a second instance made meanwhile
// leaves it alone. It holds no reference and does not keep the object alive.
WendlinBase* gWendlin = nullptr;
int32_t gInstances = 0;

// These ids link a row of kRows to its case in get, put or call; an id handled in none of them
// falls through to LiveObject.
constexpr uint32_t kApplicationFonts = 3;
constexpr uint32_t kCompatibility = MemberID("cmpt");
constexpr uint32_t kCoreVersion = MemberID("cver");
constexpr uint32_t kFrameworkName = MemberID("frmw");
constexpr uint32_t kGetResourceText = MemberID("wglt");
constexpr uint32_t kLogFile = 1;
constexpr uint32_t kEnableLogging = 2;
constexpr uint32_t kVersion = MemberID("vers");
constexpr uint32_t kWorkspace = 4;
constexpr uint32_t kWorkspaces = 5;

constexpr uint32_t kReadOnly = 0xff0001;
constexpr uint32_t kReadWrite = 0xff0002;
constexpr uint32_t kMethod = 0xff0005;

// A new member needs a row here, ahead of the null row, and a case in the matching get, put or
// call.
const NbCore::LivePropertyInfo kRows[] = {{"applicationFonts", kApplicationFonts, kReadOnly, nullptr},
                                          {"compatibility", kCompatibility, kReadOnly, nullptr},
                                          {"coreVersion", kCoreVersion, kReadOnly, nullptr},
                                          {"frameworkName", kFrameworkName, kReadOnly, nullptr},
                                          {"getResourceText", kGetResourceText, kMethod, nullptr},
                                          {"logFile", kLogFile, kReadWrite, nullptr},
                                          {"enableLogging", kEnableLogging, kReadWrite, nullptr},
                                          {"version", kVersion, kReadOnly, nullptr},
                                          {"workspace", kWorkspace, kReadOnly, nullptr},
                                          {"workspaces", kWorkspaces, kReadOnly, nullptr},
                                          {nullptr, 0, 0, nullptr}};
// Shared by the instances: the constructor's acquire is matched by relinquish in the destructor.
SharedPropertyManager gManager{kRows};

/// Error 53 of NbCore: the file is read-only.
constexpr int32_t kErrFileReadOnly = 53;
// Answered by setLogFile when the path names an existing folder.
constexpr int32_t kErrFolder = 48;

// Nothing is escaped, so kind must hold no colon if keys are to stay distinct: "a:b" with "c" and
// "a" with "b:c" both give "a:b:c".
String ResourceKey(const String& kind, const String& name) {
  return kind + String(":") + name;
}

/// A new anonymous object holding each live value of table under its key.
LiveObject* TableObject(const NbCore::HashTable& table) {
  // The caller owns the reference this creates; get passes it on through Answer.
  auto* object = new LiveObject(String(), true);
  std::vector<String> keys;
  table.getKeys(keys);
  for (const String& key : keys) {
    object->createProperty(key, *table.find(key, false));
  }
  return object;
}

// Hands a newly made object to result and drops the creator's reference, leaving result to hold
// it. Not for members such as fCompatibility: the release here would give away the reference the
// Wendlin object itself holds.
void Answer(LiveObject* made, Variant& result) {
  result.setLiveObject(made);
  made->release();
}

// Answers code unchanged so that it can wrap a return value; 0 pushes nothing, and a null error is
// allowed.
int32_t Pushed(int32_t code, Error* error) {
  if (code != 0 && error) {
    error->push(code, nullptr);
  }
  return code;
}

} // namespace

// The compatibility switches ------------------------------------------------------------------

CompatibilityDict::CompatibilityDict() : LiveObject(String(), true) {}

// The value read decides, not whether the member exists or what get answers: one that holds
// undefined can still be assigned.
int32_t CompatibilityDict::put(uint32_t id, const Variant& value, Error* error) {
  Variant current;
  get(id, current, nullptr);
  if (current.isUndefined()) {
    return LiveObject::put(id, value, error);
  }
  // The name and message are built only when there is an error to carry them; the refusal itself
  // is answered either way.
  if (error) {
    String name;
    getNameForID(id, name, 0x10000);
    const String text = String("Cannot redefine ") + name;
    error->push(kErrGeneral, name, &text, true);
  }
  return setError(kErrGeneral, id, error, false);
}

// The Wendlin object -----------------------------------------------------------------------

WendlinBase::WendlinBase() : WendlinObject(String("Wendlin"), true) {
  if (gInstances++ == 0) {
    gWendlin = this;
  }
  fProperties = gManager.acquire();
}

// Also drops what shutDown leaves behind, notably fGroups, whose creation references are released
// nowhere else. Virtual calls made here, such as setLogFile, run this class's version, as the
// subclass part is already gone.
WendlinBase::~WendlinBase() {
  setLogFile(nullptr);
  for (LiveObject* group : fGroups) {
    group->release();
  }
  fGroups.clear();
  fApplicationFonts.clear();
  fNamedResources.clear();
  fWorkspaces.clear();
  if (fCurrentWorkspace) {
    fCurrentWorkspace->release();
    fCurrentWorkspace = nullptr;
  }
  if (fCompatibility) {
    fCompatibility->release();
    fCompatibility = nullptr;
  }
  // Cleared first, so that this object no longer points at the shared table once its claim on it
  // is given up.
  fProperties = nullptr;
  gManager.relinquish();
  if (--gInstances == 0) {
    gWendlin = nullptr;
  }
}

WendlinBase* WendlinBase::get() {
  return gWendlin;
}

// Defined here because gWendlin is private to this file; code that knows only WendlinObject
// reaches the instance this way.
WendlinObject* WendlinObject::current() {
  return gWendlin;
}

// Nulls out before failing, so the caller is not left with a stale pointer.
int32_t WendlinBase::clone(LiveObject*& out) {
  out = nullptr;
  return kErrCannotCopy;
}

// The 0x7FFF mask keeps bit 31, which only adds the "d", out of the first number: 0x80010203 gives
// 1, 2 and 3, hence "1.2.3d".
String WendlinBase::versionText(uint32_t word) {
  char text[48];
  std::snprintf(text, sizeof text, "%u.%u.%u%s", (word >> 16) & 0x7FFF, (word >> 8) & 0xFF, word & 0xFF,
                (word & 0x80000000u) ? "d" : "");
  return String(text);
}

int32_t WendlinBase::get(uint32_t id, Variant& result, Error* error) {
  // Cases that set nothing, such as kCompatibility without a dictionary, succeed with this erased
  // value.
  result.doErase();
  Factory* factory = Factory::get();
  switch (id) {
  case kApplicationFonts: {
    // A fresh object for each read, so a member a script adds to it does not reach
    // fApplicationFonts.
    LiveObject* fonts = TableObject(fApplicationFonts);
    // Both aliases fall back to the "dialog" font. With "dialog" and "window" defined, "window"
    // keeps its own font and "palette" gets dialog's; without "dialog" neither is added.
    for (const char* alias : {"palette", "window"}) {
      Variant present;
      const Variant* dialog = fApplicationFonts.find(String("dialog"), false);
      if (dialog && getMemberByName(fonts, String(alias), present) != 0) {
        fonts->createProperty(String(alias), *dialog);
      }
    }
    Answer(fonts, result);
    return 0;
  }
  case kCompatibility:
    if (fCompatibility) {
      result.setLiveObject(fCompatibility);
    }
    return 0;
  case kCoreVersion:
  case kVersion:
    // Asks the factory directly, without the isStarted test that makes getVersion answer 0 before
    // start-up.
    if (!factory) {
      return setError(kErrNoObject, id, error, false);
    }
    result.setString(versionText(static_cast<uint32_t>(factory->getVersion(id == kCoreVersion))));
    return 0;
  case kFrameworkName: {
    String name;
    if (factory && factory->getFrameworkInfo()) {
      factory->getFrameworkInfo()->getPlatformName(name);
    }
    result.setString(name);
    return 0;
  }
  case kLogFile:
    result.setNull();
    if (fLogFileSpec) {
      result.setFile(fLogFileSpec->getPath());
    }
    return 0;
  case kEnableLogging: result.setInteger(fLogLevel); return 0;
  case kWorkspace:
    result.setNull();
    if (fCurrentWorkspace) {
      result.setLiveObject(fCurrentWorkspace);
    }
    return 0;
  case kWorkspaces: Answer(TableObject(fWorkspaces), result); return 0;
  default: return LiveObject::get(id, result, error);
  }
}

int32_t WendlinBase::put(uint32_t id, const Variant& value, Error* error) {
  switch (id) {
  case kLogFile: {
    if (value.isNull()) {
      return setError(setLogFile(nullptr), id, error, false);
    }
    // Only null or a file value is accepted; a path given as a string is refused.
    if (value.getType() != Variant::kFile) {
      return setError(kErrNotAvailable, id, error, false);
    }
    // This spec ends with the case; setLogFile keeps a FileSpec of its own made from it.
    const NbCore::FileSpec spec(value.getFilePath(), false);
    return setError(Pushed(setLogFile(&spec), error), id, error, false);
  }
  case kEnableLogging: setLogLevel(value.getInteger()); return setError(0, id, error, false);
  default: return LiveObject::put(id, value, error);
  }
}

int32_t WendlinBase::call(uint32_t id, const Array& arguments, Variant& result, Error* error) {
  if (id == kGetResourceText) {
    return setError(Pushed(getResourceText(arguments, result), error), id, error, false);
  }
  return LiveObject::call(id, arguments, result, error);
}

// Goes through the virtual get, so a subclass's override applies. An unknown name returns the
// lookup's code with result and error untouched.
int32_t WendlinBase::getProperty(const String& name, Variant& result, Error* error) {
  uint32_t id = 0;
  int32_t kind = 0;
  if (const int32_t code = getIDForName(name, id, kind, 0)) {
    return code;
  }
  return get(id, result, error);
}

int32_t WendlinBase::callMethod(const String& name, const Array& arguments, Variant& result, Error* error) {
  uint32_t id = 0;
  int32_t kind = 0;
  if (const int32_t code = getIDForName(name, id, kind, 0)) {
    return code;
  }
  return call(id, arguments, result, error);
}

// Does nothing once isStarted, which the subclass answers, is true. If addFactory fails, the modal
// callback and start time are already set, but no groups or workspace are made.
int32_t WendlinBase::startUp(ModalCallback modalCallback, void* modalContext, Error* error) {
  if (isStarted()) {
    return 0;
  }
  if (!fCompatibility) {
    fCompatibility = new CompatibilityDict;
  }
  int32_t code = LiveObject::addFactory(this, 0x10000);
  fModalCallback = modalCallback;
  fModalContext = modalContext;
  // Log stamps count from here, replacing the time taken at construction.
  fStartTime = std::chrono::steady_clock::now();
  // The empty test keeps a later start-up of the same object from adding the groups twice, since
  // shutDown does not clear them.
  if (code == 0 && fGroups.empty()) {
    fGroups = {new WendlinFontProperties, new WendlinImageProperties, new WendlinLayoutProperties,
               new WendlinEnvironmentProperties, new WendlinEventsProperties};
    for (NbCore::LiveComponent* group : fGroups) {
      addComponent(group);
    }
  }
  if (code == 0) {
    auto* workspace = new UIWorkspace(String("default"));
    const int32_t put = putWorkspace(workspace, String("default"));
    // The table's reference keeps the workspace alive after this release, so the pointer is still
    // good for setCurrentWorkspace below.
    workspace->release();
    if (put == 0) {
      setCurrentWorkspace(workspace);
    }
  }
  return Pushed(code, error);
}

// The order matters to listeners: when the exit broadcast arrives, the font, resource and
// workspace tables are already empty and the class is no longer registered, but get() still
// answers this object, since only the destructor clears gWendlin.
int32_t WendlinBase::shutDown(Error*) {
  if (!isStarted()) {
    return 0;
  }
  fApplicationFonts.clear();
  fNamedResources.clear();
  fWorkspaces.clear();
  if (fCurrentWorkspace) {
    setCurrentWorkspace(nullptr);
  }
  if (LiveObject* window = LiveObject::getFactory(String("Window"))) {
    // A "Window" factory that is not an element is left alone.
    if (window->getAs(kElementID)) {
      window->invalidate();
    }
  }
  if (fMenusConfigured) {
    MenuElement::shutdownMenus();
    fMenusConfigured = false;
  }
  // Removes the registration only if it is still this object, so another factory put under the
  // same name survives.
  if (LiveObject::getFactory(getClassName()) == this) {
    LiveObject::removeFactory(getClassName());
  }
  broadcast(kMsgWendlinExit);
  invalidate();
  // Released after the broadcast, so listeners can still query the switches while they react to
  // it.
  if (fCompatibility) {
    fCompatibility->release();
    fCompatibility = nullptr;
  }
  return 0;
}

// Needs both start-up and a service given by setResourceNameService. getResourceText asks the
// factory's service instead, so the table shows up there only when both are the same object.
int32_t WendlinBase::registerResourceTable(const ResourceTable* table, Error* error) {
  if (!isStarted()) {
    return Pushed(kErrNotInitialized, error);
  }
  if (!fResourceNameService) {
    return Pushed(kErrNoObject, error);
  }
  fResourceNameService->appendTable(table);
  return 0;
}

// A "{" anywhere in specification selects the object form; other text goes to "newFont" as it is.
// Since "newFont" comes from a group, this works only after startUp has added the groups.
int32_t WendlinBase::defineApplicationFont(const String& name, const String& specification, Error* error) {
  Array arguments;
  if (specification.find(u'{') != String::npos) {
    auto* object = new LiveObject(String("ApplicationFont"), true);
    const int32_t code = object->parse(specification, 0x10000);
    if (code != 0) {
      // The object has not reached a Variant yet, so its creation reference must be dropped by
      // hand.
      object->release();
      return Pushed(code, error);
    }
    Variant value;
    Answer(object, value);
    arguments[0] = value;
  } else {
    arguments[0] = Variant(specification);
  }
  Variant font;
  // Takes the report when the caller passes no error, so the callee is still given one; only the
  // code then goes back.
  Error local;
  const int32_t code = callMethod(String("newFont"), arguments, font, error ? error : &local);
  if (code != 0) {
    return code;
  }
  // A result without an object is not kept, yet 0 is answered. Names differing only in case share
  // an entry, and a later font replaces the earlier one.
  if (font.getLiveObject()) {
    fApplicationFonts[name.toLower()] = font;
  }
  return 0;
}

int32_t WendlinBase::registerNamedResource(const String& kind, const String& name, const Variant& value) {
  fNamedResources[ResourceKey(kind, name)] = value;
  return 0;
}

// On a miss, out keeps what it held.
bool WendlinBase::findNamedResource(const String& kind, const String& name, Variant& out) {
  const Variant* found = fNamedResources.find(ResourceKey(kind, name), false);
  if (!found) {
    return false;
  }
  out = *found;
  return true;
}

int32_t WendlinBase::setInvokeScriptObjMethodFunction(ScriptMethodHook hook, void* context) {
  if (!isStarted()) {
    return kErrNotInitialized;
  }
  setScriptMethodHook(hook, context);
  return 0;
}

int32_t WendlinBase::putWorkspace(LiveObject* workspace, const String& name) {
  // Holds the old workspace through the rebuild, so it cannot be freed before it is compared with
  // fCurrentWorkspace below.
  Variant removed;
  if (const Variant* old = fWorkspaces.find(name, false)) {
    removed = *old;
  }
  // The table has no erase of one entry: build it again without the name.
  NbCore::HashTable kept;
  std::vector<String> keys;
  fWorkspaces.getKeys(keys);
  for (const String& key : keys) {
    if (key != name) {
      kept[key] = *fWorkspaces.find(key, false);
    }
  }
  fWorkspaces = kept;
  if (workspace) {
    fWorkspaces[name].setLiveObject(workspace);
  }
  // Replacing or removing the current workspace leaves none current; the new one is not chosen in
  // its place. With A current under "default", putting C there clears the current workspace, while
  // putting A there again keeps it.
  if (removed.getLiveObject() && removed.getLiveObject() == fCurrentWorkspace && removed.getLiveObject() != workspace) {
    setCurrentWorkspace(nullptr);
  }
  return 0;
}

// The new reference is taken before the old one is dropped: setting the same object again could
// otherwise free it when this was its last reference.
int32_t WendlinBase::setCurrentWorkspace(LiveObject* workspace) {
  if (workspace) {
    workspace->addRef();
  }
  if (fCurrentWorkspace) {
    fCurrentWorkspace->release();
  }
  fCurrentWorkspace = workspace;
  return 0;
}

int32_t WendlinBase::configureMenuIds(const String& first, const String& second, const String& third, Error* error) {
  if (!isStarted()) {
    return Pushed(kErrNotInitialized, error);
  }
  // The first call wins until shutDown resets the flag; later ids are ignored and 0 is answered.
  if (!fMenusConfigured) {
    MenuElement::configureMenuIds(first, second, third);
    fMenusConfigured = true;
  }
  return 0;
}

int32_t WendlinBase::defineCompatibilityFlag(const String& name, Error* error) {
  if (!isStarted() || !LiveObject::getFactory(String("Window")) || !fCompatibility) {
    return Pushed(kErrNotInitialized, error);
  }
  // A name already there, whether from the host or a script, is refused, so its value is not
  // overwritten.
  Variant current;
  if (getMemberByName(fCompatibility, name, current) == 0) {
    return Pushed(kErrNotInitialized, error);
  }
  return fCompatibility->createProperty(name, Variant(true));
}

// A missing dictionary or member counts as off; a switch a script added counts by the truth of its
// value.
bool WendlinBase::isCompatibilityFlagOn(const String& name) const {
  Variant on;
  return fCompatibility && getMemberByName(fCompatibility, name, on) == 0 && on.getBool();
}

int32_t WendlinBase::getVersion(bool core) {
  Factory* factory = Factory::get();
  return isStarted() && factory ? factory->getVersion(core) : 0;
}

// An empty table in static storage, so the pointer stays good; a subclass with resources overrides
// this.
const ResourceTable* WendlinBase::getBuiltInResourceTable() {
  static const ResourcePair kNone[] = {{nullptr, 0, 0}};
  static const ResourceTable kBuiltIn = {0, nullptr, kNone, kNone};
  return &kBuiltIn;
}

// An unknown name falls back to "dialog", and null means that is missing too. No reference is
// added: the pointer is borrowed from the table, which may drop it on redefinition or shutDown.
LiveObject* WendlinBase::findApplicationFont(const String& name) {
  const Variant* font = fApplicationFonts.find(name.toLower(), false);
  if (!font) {
    font = fApplicationFonts.find(String("dialog"), false);
  }
  return font ? font->getLiveObject() : nullptr;
}

// Pushes or pops one disable per call whatever the size of delta, so callers should pass 1 or -1
// to keep the depth in step. The callback runs last and sees the new depth; a delta of 0 does not
// call it.
void WendlinBase::changeModalDepth(int32_t delta) {
  fModalDepth += delta;
  if (delta == 0) {
    return;
  }
  if (delta > 0) {
    WindowElement::pushModalDisable();
  } else {
    WindowElement::popModalDisable();
  }
  if (fModalCallback) {
    fModalCallback(fModalDepth, fModalContext);
  }
}

// The previous context is not answered, so a caller that means to restore the old callback must
// know its context.
WendlinBase::LogCallback WendlinBase::setLogCallback(LogCallback callback, void* context) {
  LogCallback previous = fLogCallback;
  fLogCallback = callback;
  fLogContext = context;
  return previous;
}

// A folder is not deleted but left for setLogFile to refuse. If the removal fails, the current log
// file stays in use.
int32_t WendlinBase::openLogFile(const String& path) {
  const NbCore::FileSpec spec(path, false);
  const uint32_t attributes = spec.getAttributes();
  if ((attributes & NbCore::FileSpec::kExists) && !(attributes & NbCore::FileSpec::kFolder)) {
    if (const int32_t code = spec.remove()) {
      return code;
    }
  }
  return setLogFile(&spec);
}

int32_t WendlinBase::setLogFile(const NbCore::FileSpec* specification) {
  if (!specification) {
    fLogFile.reset();
    fLogFileSpec.reset();
    // Only closing restarts the numbering; switching straight to another file carries it on.
    fLogLineCount = 0;
    return 0;
  }
  const uint32_t attributes = specification->getAttributes();
  const bool exists = (attributes & NbCore::FileSpec::kExists) != 0;
  if (exists && (attributes & NbCore::FileSpec::kFolder)) {
    return kErrFolder;
  }
  if (attributes & NbCore::FileSpec::kReadOnly) {
    return kErrFileReadOnly;
  }
  // Opened in a local first, so a failure leaves the present log file and its spec in place.
  auto file = std::make_unique<NbCore::File>(*specification);
  if (const int32_t code = file->open(exists ? "e" : "w", 0, 0)) {
    return code;
  }
  fLogFile = std::move(file);
  fLogFileSpec = std::make_unique<NbCore::FileSpec>(*specification);
  return 0;
}

int32_t WendlinBase::setLogLevel(int32_t mask) {
  const int32_t previous = fLogLevel;
  fLogLevel = mask;
  // Sent after the mask is stored, so listeners read the new one; it goes out even when the mask
  // is unchanged.
  broadcast(kMsgLogLevelChanged);
  return previous;
}

bool WendlinBase::isLogEnabled(int32_t level) const {
  // With a mask of 5, level 4 passes but level 6 does not, as 5 & 6 is 4. Level 0 passes the mask
  // test always and depends on the file or callback alone.
  return (fLogLevel & level) == level && (fLogFile || fLogCallback);
}

// Calls must be paired: there is no lower limit, and a negative indent adds no spaces in writeLog.
int32_t WendlinBase::changeLogIndent(bool increase) {
  fLogIndent += increase ? 1 : -1;
  return fLogIndent;
}

void WendlinBase::writeToStandardError(const String& line) {
  std::fputs(("Wendlin: " + line.encode()).c_str(), stderr);
}

int32_t WendlinBase::writeLog(int32_t level, const String& text) {
  // Counted before the level is tested, so a gap in the logged numbers means lines were held back.
  ++fLogLineCount;
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - fStartTime).count();
  char stamp[96];
  std::snprintf(stamp, sizeof stamp, "%d[%d]: %.6f ", fLogLineCount, fLogIndent, double(micros) / 1000000.0);
  String line = String(stamp) + text + String("\n");
  // These exact levels reach standard error even when logging is off, and without indentation.
  // Combined bits such as 3 do not count and are treated like other levels.
  const bool onStandardError = level == 1 || level == 2 || level == 4;
  if (onStandardError) {
    writeToStandardError(line);
  }
  if (!isLogEnabled(level)) {
    return 0;
  }
  // The spaces go ahead of the stamp, two for each step of indentation.
  for (int32_t i = 0; i < fLogIndent; ++i) {
    line = String("  ") + line;
  }
  if (fLogCallback) {
    fLogCallback(line, fLogContext);
  }
  // Only file trouble is reported; the callback has already had the line, and standard error still
  // gets it below.
  int32_t code = 0;
  if (fLogFile) {
    code = fLogFile->seek(0, 2);
    if (code == 0) {
      code = fLogFile->write(line);
    }
  }
  if (!onStandardError) {
    writeToStandardError(line);
  }
  return code;
}

int32_t WendlinBase::getResourceText(const Array& arguments, Variant& result) {
  result.doErase();
  if (arguments.length() == 0 || arguments[0].isUndefined()) {
    return kErrMissingArgument;
  }
  String text;
  Factory* factory = Factory::get();
  // Without a factory or service, text stays "" and the call succeeds. What findString answers is
  // ignored too.
  if (ResourceNameService* names = factory ? factory->getResourceNameService() : nullptr) {
    names->findString(arguments[0].toString(), text);
  }
  result.setString(text);
  return 0;
}

// Element lines --------------------------------------------------------------------------

bool isElementLogEnabled(int32_t level) {
  // False while no Wendlin object exists, so element code can ask at any time.
  return gWendlin && gWendlin->isLogEnabled(level);
}

int32_t writeElementLog(int32_t level, const String& text) {
  // Stricter than writeLog: a level that is not enabled is dropped here, so even levels 1, 2 and 4
  // do not reach standard error, and the line is not counted.
  return isElementLogEnabled(level) ? gWendlin->writeLog(level, text) : 0;
}

} // namespace Wendlin
