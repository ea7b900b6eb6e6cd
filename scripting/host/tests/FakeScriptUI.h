//===- scripting/host/tests/FakeScriptUI.h - Script-UI objects for tests ---===//
//
// Test doubles of the two script-UI objects the wrapper drives: a platform
// object whose groups are FakeGroup elements (a "visible" property and an
// "add" method that counts its calls) and a framework object whose window
// elements are FakeGroups too. Both log what they are asked, in order.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_TESTS_FAKESCRIPTUI_H
#define SCRIPTING_HOST_TESTS_FAKESCRIPTUI_H

#include <string>
#include <vector>

#include "framework/runtime/CMessage.h"
#include "framework/runtime/CValueMessage.h"
#include "scripting/host/ScriptClass.h"
#include "scripting/host/WendlinWrapper.h"
#include "scriptruntime/nbcore/Error.h"

namespace KelvraScripting::testing {

// Stands in for both halves of the script UI, so that a test can see what the wrapper asks for and
// choose some of the answers. FakeScriptUI installs the two makers and starts the wrapper; the
// objects they make write to the one log that FakeLog() returns. A test reads that log and sets
// its switches, which has to happen after FakeScriptUI is constructed, since the constructor puts
// the defaults back.
struct FakeScriptUILog {
  std::vector<std::string> heard;
  // What FakePlatform::start returns; the default 0 is also what the framework's start answers.
  int32_t platformStart = 0;
  // When true, setDefaultFont answers 1 instead of 0, but the request is still logged.
  bool refuseFont = false;
  // One count for all groups together, not one for each.
  int adds = 0;
  /// Whether the dispatcher takes commands and values.
  bool takeMessages = true;
  /// The senders of the commands heard, in order.
  std::vector<const void*> commandSenders;
};
inline FakeScriptUILog& FakeLog() {
  // A static local of an inline function is a single object for the whole program, so each test
  // file that includes this header sees the same log.
  static FakeScriptUILog log;
  return log;
}

// Member IDs are four characters long, so "add " ends in a space, which CallMember has to compare
// too.
inline const NbCore::LivePropertyInfo kFakeGroupMembers[] = {
    {"visible", NbCore::MemberID("vsbl"), 0x10062, "Boolean"},
    {"add", NbCore::MemberID("add "), 0x10065, "Object"},
    {nullptr, 0, 0, nullptr},
};

class FakeGroup : public ScriptClass {
public:
  FakeGroup() : ScriptClass("Group", kFakeGroupMembers) {}
  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<FakeGroup>(out); }
  int32_t initialize(const NbCore::Array&, NbCore::Error*) override { return 0; }
  bool visible = false;

protected:
  int32_t GetMember(uint32_t id, NbCore::Variant& result) override {
    if (id != NbCore::MemberID("vsbl"))
      return kNotServed;
    result.setBool(visible);
    return 0;
  }
  int32_t PutMember(uint32_t id, const NbCore::Variant& value) override {
    if (id != NbCore::MemberID("vsbl"))
      return kNotServed;
    visible = value.getBool();
    return 0;
  }
  int32_t CallMember(uint32_t id, const NbCore::Array&, NbCore::Variant& result) override {
    if (id != NbCore::MemberID("add "))
      return kNotServed;
    // Counts before answering: the first call returns 1, and a first call on a second group then
    // returns 2.
    result.setInteger(++FakeLog().adds);
    return 0;
  }
};

class FakePlatform : public PlatformScriptUI {
public:
  int32_t start(NbCore::Error*) override {
    FakeLog().heard.push_back("platform start");
    return FakeLog().platformStart;
  }
  void stop(NbCore::Error*) override { FakeLog().heard.push_back("platform stop"); }
  int32_t setDefaultFont(const NbCore::String& kind, const NbCore::String& font, NbCore::Error*) override {
    FakeLog().heard.push_back("font " + kind.encode() + " " + font.encode());
    return FakeLog().refuseFont ? 1 : 0;
  }
  NbCore::LiveObject* createContainerElement(NbCore::LiveObject* window, const NbCore::String& kind,
                                             plat::ControlRef container, const NbCore::String& title) override {
    // The suffixes show which pointers were given: kind "group" and title "Tools" with a window
    // but no view log "container group Tools in window".
    FakeLog().heard.push_back("container " + kind.encode() + " " + title.encode() + (window ? " in window" : "") +
                              (container ? " with view" : ""));
    return new FakeGroup();
  }
};

class FakeFramework : public FrameworkScriptUI {
public:
  int32_t start(Tarvo::CApplication*) override {
    FakeLog().heard.push_back("framework start");
    return 0;
  }
  void stop() override { FakeLog().heard.push_back("framework stop"); }
  NbCore::LiveObject* createHostWindowElement(const NbCore::String& kind, Tarvo::CWindow&) override {
    FakeLog().heard.push_back("host window " + kind.encode());
    return new FakeGroup();
  }
  void disposeHostWindowElement(NbCore::LiveObject& element) override {
    FakeLog().heard.push_back("dispose host window");
    // Gives up the reference that createHostWindowElement returned; the caller must not use the
    // element afterwards unless it holds another.
    element.release();
  }
  void attachSystemPaneWidget(NbCore::LiveObject&, KelvraUI::KelvraWendlinPane&, bool background,
                              bool foreground) override {
    // Background first, then foreground: a background widget alone logs "attach 10".
    FakeLog().heard.push_back(std::string("attach ") + (background ? "1" : "0") + (foreground ? "1" : "0"));
  }
  bool hasEventDispatcher() const override { return true; }
  // Menus and keys are taken whatever takeMessages says, and leave no entry in the log.
  bool dispatchMenu(const Tarvo::CMenuMessage&) override { return true; }
  bool dispatchCommand(const Tarvo::CCommandMessage& message) override {
    FakeLog().heard.push_back("command " + message.ID().GetNameString().UTF8String());
    // Added together with the "command" entry, so the nth sender belongs to the nth command heard.
    // It is kept for comparing addresses only.
    FakeLog().commandSenders.push_back(message.Messenger());
    // The entry is already written, so a message that is refused still shows in the log.
    return FakeLog().takeMessages;
  }
  bool dispatchValue(const Tarvo::CValueMessage& message) override {
    FakeLog().heard.push_back("value " + message.ID().GetNameString().UTF8String());
    return FakeLog().takeMessages;
  }
  bool dispatchKeyboard(const Tarvo::CKeyboardMessage&) override { return true; }
};

inline PlatformScriptUI* MakeFakePlatform(const PlatformHostServices&) { return new FakePlatform(); }
inline FrameworkScriptUI* MakeFakeFramework(const FrameworkHostServices&) { return new FakeFramework(); }

/// Starts the wrapper over the fakes for a test's life.
class FakeScriptUI {
public:
  FakeScriptUI() {
    // The log is emptied before the wrapper starts, so it holds the start-up calls of this test
    // and nothing from an earlier one.
    FakeLog() = FakeScriptUILog();
    SetScriptUIMakers(&MakeFakePlatform, &MakeFakeFramework);
    StartWendlinWrapper();
  }
  ~FakeScriptUI() {
    // The wrapper stops while the makers are still installed. The log is left alone, so the stop
    // entries can be read after this object is gone.
    StopWendlinWrapper();
    SetScriptUIMakers(nullptr, nullptr);
  }
  // A copy's destructor would stop the wrapper a second time.
  FakeScriptUI(const FakeScriptUI&) = delete;
  FakeScriptUI& operator=(const FakeScriptUI&) = delete;
};

} // namespace KelvraScripting::testing

#endif
