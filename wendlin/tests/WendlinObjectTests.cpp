// The Wendlin object: start-up and shut-down, versions, compatibility
// switches, application fonts, named resources and workspaces, and the trace
// log on standard error, a callback and a log file.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "wendlin/layout/LayoutManager.h"
#include "wendlin/tests/TestElements.h"

using namespace WendlinTest;
using Wendlin::WendlinBase;

namespace {

// A file that cannot be opened gives empty text, not an error, so a check that something is absent
// should stand beside one that something is present.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/// A private folder that goes with the test.
struct TempFolder {
  // mkdtemp needs the six X characters at the end and replaces them in place, so path holds the
  // real name afterwards.
  std::string path = std::filesystem::temp_directory_path().string() + "/wendlin-XXXXXX";
  TempFolder() {
    if (!::mkdtemp(path.data())) {
      // Stopping the whole run keeps the destructor from removing a path that was never created.
      std::abort();
    }
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
};

Variant FileValue(const std::string& path) {
  Variant v;
  v.setFile(String(path.c_str()));
  return v;
}


/// Puts value into name of object, made as a member of its own when new.
int32_t PutOrCreate(LiveObject* object, const char* name, const Variant& value, NbCore::Error* error = nullptr) {
  uint32_t id = 0;
  // A name that cannot be created ends the call with that code, and no put is tried.
  if (const int32_t code = object->createIDForName(String(name), id)) {
    return code;
  }
  return object->put(id, value, error);
}

} // namespace

TEST(WendlinObject, StartedOnlyOperationsWaitForStartUp) {
  // false leaves start-up to the test, so the refusals with 501 can be seen first.
  Toolkit toolkit(false);
  FakeWendlin* wendlin = toolkit.wendlin;
  EXPECT_EQ(WendlinBase::get(), wendlin);
  NbCore::Error error;
  EXPECT_EQ(wendlin->registerResourceTable(&FakeResourceNames::kTable, &error), 501);
  EXPECT_EQ(error.getCode(), 501);
  EXPECT_EQ(wendlin->getVersion(false), 0);
  EXPECT_EQ(wendlin->configureMenuIds(String("a"), String("b"), String("c"), nullptr), 501);
  EXPECT_EQ(wendlin->defineCompatibilityFlag(String("x"), nullptr), 501);

  ASSERT_EQ(wendlin->startUp(nullptr, nullptr, nullptr), 0);
  wendlin->setResourceNameService(&toolkit.factory.names);
  EXPECT_EQ(LiveObject::getFactory(String("Wendlin")), wendlin);
  // Kept to show that the second startUp leaves the same dictionary in place instead of building a
  // new one.
  Wendlin::CompatibilityDict* switches = wendlin->compatibility();
  EXPECT_EQ(wendlin->startUp(nullptr, nullptr, nullptr), 0); // the second changes nothing
  EXPECT_EQ(wendlin->compatibility(), switches);
  // One byte for each part: 5, 1 and 0x29, which is 41, hence the text 5.1.41.
  EXPECT_EQ(wendlin->getVersion(false), 0x50129);
  EXPECT_EQ(GetByName(wendlin, "version").toString().encode(), "5.1.41");
  EXPECT_EQ(GetByName(wendlin, "coreVersion").toString().encode(), "5.3.13");
  // The low three bytes give 1.2.3, and the top bit adds the d.
  EXPECT_EQ(WendlinBase::versionText(0x80010203u).encode(), "1.2.3d");
  EXPECT_EQ(wendlin->registerResourceTable(&FakeResourceNames::kTable, nullptr), 0);

  Array arguments;
  Variant text;
  // No argument at all is an error, whereas an unknown text below succeeds with an empty answer.
  EXPECT_EQ(CallByName(wendlin, "getResourceText", arguments, text), 20);
  arguments[0] = S("$$$/Test/Hello=Hello");
  EXPECT_EQ(CallByName(wendlin, "getResourceText", arguments, text), 0);
  EXPECT_EQ(text.toString().encode(), "Hallo");
  arguments[0] = S("unknown");
  EXPECT_EQ(CallByName(wendlin, "getResourceText", arguments, text), 0);
  EXPECT_EQ(text.toString().encode(), "");

  LiveObject* copy = nullptr;
  EXPECT_EQ(wendlin->clone(copy), 22);
  // The groups' members answer as the object's own.
  for (const char* member : {"newFont", "FontStyle", "newImage", "Alignment", "environment", "events"}) {
    uint32_t id = 0;
    int32_t kind = 0;
    EXPECT_EQ(wendlin->getIDForName(String(member), id, kind, 0), 0) << member;
  }
  EXPECT_EQ(GetByName(GetByName(wendlin, "Alignment").getLiveObject(), "FILL").toString().encode(), "5");

  wendlin->shutDown(nullptr);
  EXPECT_EQ(LiveObject::getFactory(String("Wendlin")), nullptr);
  // The object itself outlives shutDown, so it can still be asked whether it is valid.
  EXPECT_FALSE(wendlin->isValid());
}

TEST(WendlinObject, ScriptsAddCompatibilitySwitchesButNeverChangeThem) {
  Toolkit toolkit;
  auto* window = new LiveObject(String("Window"), true);
  LiveObject::addFactory(window, 0x10000);
  // The factory stays registered after the test gives up its reference; removeFactory at the end
  // takes it out.
  window->release();
  EXPECT_EQ(toolkit.wendlin->defineCompatibilityFlag(String("hostSwitch"), nullptr), 0);
  EXPECT_NE(toolkit.wendlin->defineCompatibilityFlag(String("hostSwitch"), nullptr), 0);

  LiveObject* switches = GetByName(toolkit.wendlin, "compatibility").getLiveObject();
  ASSERT_NE(switches, nullptr);
  // A switch defined by the host starts out true.
  EXPECT_TRUE(GetByName(switches, "hostSwitch").getBool());
  NbCore::Error error;
  // Refused although the switch exists and the value is a proper boolean: once defined, a switch
  // keeps its value.
  EXPECT_EQ(PutOrCreate(switches, "hostSwitch", Variant(false), &error), 1);
  EXPECT_EQ(error.getMessage().encode(), "Cannot redefine hostSwitch");

  // The first put of a new name is how a script defines a switch. The layout manager's static
  // query follows it at once.
  EXPECT_EQ(PutOrCreate(switches, "wn2LayoutManager", Variant(true)), 0);
  EXPECT_TRUE(Wendlin::LayoutManagerBase::singlePassCompatibility());
  // Cleared so that the message checked next can come from the following put alone.
  error.clear();
  EXPECT_EQ(PutOrCreate(switches, "wn2LayoutManager", Variant(false), &error), 1);
  EXPECT_EQ(error.getMessage().encode(), "Cannot redefine wn2LayoutManager");
  EXPECT_TRUE(toolkit.wendlin->isCompatibilityFlagOn(String("wn2LayoutManager")));
  // Factories are registered through static functions, so this entry would otherwise stay behind
  // for later tests.
  LiveObject::removeFactory(String("Window"));
}

TEST(WendlinObject, ApplicationFontsNamedResourcesAndWorkspaces) {
  Toolkit toolkit;
  FakeWendlin* wendlin = toolkit.wendlin;
  ASSERT_EQ(wendlin->defineApplicationFont(String("Dialog"), String("Lucida Grande-Bold:13"), nullptr), 0);
  // A family that cannot be found gives 510, and an object literal in the next line is accepted as
  // a description too.
  EXPECT_EQ(wendlin->defineApplicationFont(String("broken"), String("Nowhere:12"), nullptr), 510);
  EXPECT_EQ(wendlin->defineApplicationFont(String("literal"), String("{family: 'Times', size: 9}"), nullptr), 0);
  const Variant fontsValue = GetByName(wendlin, "applicationFonts");
  LiveObject* fonts = fontsValue.getLiveObject();
  ASSERT_NE(fonts, nullptr);
  // Defined as Dialog and found as dialog. The palette, window and toolbar names were not defined
  // here and answer with this same object.
  LiveObject* dialog = GetByName(fonts, "dialog").getLiveObject();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GetByName(fonts, "palette").getLiveObject(), dialog);
  EXPECT_EQ(GetByName(fonts, "window").getLiveObject(), dialog);
  EXPECT_EQ(GetByName(GetByName(fonts, "literal").getLiveObject(), "size").toString().encode(), "9");
  EXPECT_EQ(wendlin->findApplicationFont(String("toolbar")), dialog);
  String text;
  dialog->toString(text);
  // The size is written with one decimal, so the text differs from the one the font was defined
  // with.
  EXPECT_EQ(text.encode(), "Lucida Grande-Bold:13.0");

  Variant brush;
  EXPECT_FALSE(wendlin->findNamedResource(String("brush"), String("background"), brush));
  wendlin->registerNamedResource(String("brush"), String("background"), N(49));
  // Registering the same type and name again replaces the value, so the lookup gives 50 and not
  // 49. The type is part of the key: a pen called background is not found.
  wendlin->registerNamedResource(String("brush"), String("background"), N(50));
  ASSERT_TRUE(wendlin->findNamedResource(String("brush"), String("background"), brush));
  EXPECT_EQ(brush.getInteger(), 50);
  EXPECT_FALSE(wendlin->findNamedResource(String("pen"), String("background"), brush));

  auto* first = new LiveObject(String("Workspace"), true);
  wendlin->putWorkspace(first, String("default"));
  wendlin->setCurrentWorkspace(first);
  // The workspace table keeps the object alive from here on, and first serves for comparing
  // pointers.
  first->release();
  EXPECT_EQ(GetByName(wendlin, "workspace").getLiveObject(), first);
  EXPECT_EQ(GetByName(GetByName(wendlin, "workspaces").getLiveObject(), "default").getLiveObject(), first);
  // Putting null removes the entry. Since it was also the current workspace, that is cleared too:
  // workspace then reads as null, the missing entry as undefined.
  wendlin->putWorkspace(nullptr, String("default"));
  EXPECT_TRUE(GetByName(wendlin, "workspace").isNull());
  EXPECT_EQ(wendlin->getCurrentWorkspace(), nullptr);
  EXPECT_TRUE(GetByName(GetByName(wendlin, "workspaces").getLiveObject(), "default").isUndefined());
}

TEST(WendlinObject, TheModalCallbackHearsEveryDepthChange) {
  Toolkit toolkit(false);
  std::vector<int32_t> depths;
  // The context pointer comes back with each call, so the lambda needs no capture to reach depths.
  toolkit.wendlin->startUp([](int32_t depth, void* context) { static_cast<std::vector<int32_t>*>(context)->push_back(depth); },
                           &depths, nullptr);
  toolkit.wendlin->changeModalDepth(1);
  toolkit.wendlin->changeModalDepth(0);
  toolkit.wendlin->changeModalDepth(-1);
  // Three calls but two reports: a call that leaves the depth as it was is not passed on.
  EXPECT_EQ(depths, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(toolkit.wendlin->modalDepth(), 0);
}

TEST(WendlinObject, ErrorsReachStandardErrorEvenWithoutALog) {
  Toolkit toolkit;
  FakeWendlin* wendlin = toolkit.wendlin;
  EXPECT_EQ(PutOrCreate(wendlin, "enableLogging", N(0)), 0);
  EXPECT_FALSE(wendlin->isLogEnabled(Wendlin::kLogError));
  EXPECT_EQ(wendlin->writeLog(Wendlin::kLogError, String("broken")), 0);
  // Dropped because logging is off, yet the call still returns 0, so the code does not tell
  // whether a line was written.
  EXPECT_EQ(wendlin->writeLog(Wendlin::kLogHandler, String("quiet")), 0);
  ASSERT_EQ(wendlin->standardError.size(), 1u);
  EXPECT_EQ(LogRecorder::TextOf(wendlin->standardError[0]), "broken");
  // rfind with position 0 tests for a prefix. The number in brackets is the indent level.
  EXPECT_EQ(wendlin->standardError[0].rfind("1[0]: ", 0), 0u);
}

TEST(WendlinObject, TheLogFileTakesEnabledLinesIndented) {
  Toolkit toolkit;
  FakeWendlin* wendlin = toolkit.wendlin;
  TempFolder folder;
  const std::string path = folder.path + "/trace.log";
  NbCore::Error error;
  // A folder is refused with 48 and a value that is no file with 2, and neither leaves a log file
  // set.
  EXPECT_EQ(PutOrCreate(wendlin, "logFile", FileValue(folder.path), &error), 48);
  EXPECT_EQ(PutOrCreate(wendlin, "logFile", N(1)), 2);
  EXPECT_TRUE(GetByName(wendlin, "logFile").isNull());
  { std::ofstream(path) << "kept\n"; }
  // The block above has closed its stream, so its line is on disk before the log takes the file
  // over. Setting the property appends to it.
  ASSERT_EQ(PutOrCreate(wendlin, "logFile", FileValue(path)), 0);
  EXPECT_EQ(GetByName(wendlin, "logFile").getFilePath().encode(), path);
  // 32 turns on the handler lines but not the property lines, as the two writes below show.
  EXPECT_EQ(PutOrCreate(wendlin, "enableLogging", N(32)), 0);
  EXPECT_EQ(GetByName(wendlin, "enableLogging").getInteger(), 32);
  wendlin->changeLogIndent(true);
  EXPECT_EQ(wendlin->writeLog(Wendlin::kLogHandler, String("clicked")), 0);
  EXPECT_EQ(wendlin->writeLog(Wendlin::kLogProperty, String("not enabled")), 0);
  wendlin->changeLogIndent(false);
  // Read while the log file is still set, so each line must already have reached the disk when
  // writeLog returns.
  const std::string written = ReadAll(path);
  EXPECT_EQ(written.rfind("kept\n  1[1]: ", 0), 0u) << written; // appended, two spaces per level
  EXPECT_NE(written.find(" clicked\n"), std::string::npos);
  EXPECT_EQ(written.find("not enabled"), std::string::npos);
  // The enabled line goes to standard error as well, with the same indent and prefix.
  ASSERT_EQ(wendlin->standardError.size(), 1u);
  EXPECT_EQ(wendlin->standardError[0].rfind("  1[1]: ", 0), 0u);

  // openLogFile starts the file anew; null closes it.
  ASSERT_EQ(wendlin->openLogFile(String(path.c_str())), 0);
  wendlin->writeLog(Wendlin::kLogHandler, String("fresh"));
  const std::string fresh = ReadAll(path);
  EXPECT_NE(fresh.find(" fresh\n"), std::string::npos);
  // Opening through openLogFile empties the file, whereas setting the logFile property kept what
  // was there.
  EXPECT_EQ(fresh.find("clicked"), std::string::npos);
  Variant none;
  none.setNull();
  EXPECT_EQ(PutOrCreate(wendlin, "logFile", none), 0);
  EXPECT_EQ(wendlin->getLogFile(), nullptr);
  // Without a file the handler lines count as disabled, although enableLogging was not set again.
  EXPECT_FALSE(wendlin->isLogEnabled(Wendlin::kLogHandler));
}

TEST(WendlinObject, ShutDownTellsFontsAndImagesToLetGo) {
  Toolkit toolkit;
  Array arguments;
  arguments[0] = S("Arial");
  Variant font;
  ASSERT_EQ(CallByName(toolkit.wendlin, "newFont", arguments, font), 0);
  auto* image = new LiveObject(String("Picture"), true);
  const Variant keep = Live(image);
  arguments[0] = keep;
  Variant made;
  ASSERT_EQ(CallByName(toolkit.wendlin, "newImage", arguments, made), 0);
  // The array still refers to the picture, and that extra reference would spoil the count checked
  // next.
  arguments.clear();
  EXPECT_EQ(image->refCount(), 2); // kept here and by the image
  EXPECT_EQ(toolkit.wendlin->listenerCount(), 3u) << "the font, the image and the default workspace";
  toolkit.wendlin->shutDown(nullptr);
  EXPECT_EQ(toolkit.wendlin->listenerCount(), 0u);
  // made still holds the image object, so its state can be looked at after shut-down.
  auto* state = static_cast<Wendlin::UIImage*>(made.getLiveObject()->getAs(Wendlin::kImageID));
  EXPECT_EQ(state->getObject(0), nullptr);
  // Shut-down makes the image drop its picture but not the record of its kind, and the picture's
  // count falls back to the one kept here.
  EXPECT_EQ(state->getKind(0), Wendlin::kImageObject);
  EXPECT_EQ(image->refCount(), 1);
}
