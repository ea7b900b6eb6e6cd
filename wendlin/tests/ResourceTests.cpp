// Resource text applied to elements, creation strings split into a type and
// its text, source text, and the creation-argument helpers.

#include <gtest/gtest.h>

#include "wendlin/support/ValueRoutines.h"
#include "wendlin/tests/TestElements.h"

using namespace WendlinTest;
using Wendlin::ElementBase;
using Wendlin::RuntimeError;

namespace {

Variant Value(ElementBase* e, uint32_t id) {
  Variant v;
  e->get(id, v, nullptr);
  return v;
}

class Resources : public ::testing::Test {
protected:
  void SetUp() override {
    button = new TestElement("Button", Wendlin::kButtonElementID, "", 0, nullptr);
    groupClass = new TestElement("Group", Wendlin::kGroupElementID, "", Wendlin::kKindContainer, nullptr);
    window = new TestWindow("");
    for (ElementBase* p : {button, groupClass, static_cast<ElementBase*>(window)}) {
      p->registerElementClass(p->getClassName(), p);
    }
    button->registerType("button", nullptr);
    groupClass->registerType("group", nullptr);
    window->registerType("window", nullptr);
    group = AddGroup(nullptr, "g");
  }
  void TearDown() override {
    group->release();
    ElementBase::releaseRegistry();
    for (ElementBase* p : {button, groupClass, static_cast<ElementBase*>(window)}) {
      p->release();
    }
    EXPECT_EQ(ElementCount(), 0);
  }

  /// The argument text of the 19 that applying text throws; "" without.
  std::string Failure(const char* text, bool withError = true) {
    NbCore::Error error;
    try {
      group->parseResource(String(text), withError ? &error : nullptr);
      return "";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.getCode(), 19);
      if (withError) {
        EXPECT_EQ(error.getCode(), 19);
      }
      return e.getArgument().toString().encode();
    }
  }

  ElementBase* button;
  ElementBase* groupClass;
  TestWindow* window;
  TestElement* group;
};

} // namespace

TEST_F(Resources, NestedClassNamesBecomeChildren) {
  group->parseResource(String("{text: 'Hi', ok: Button { text: 'OK', value: 3 }, inner: Group {b: Button {}}}"),
                       nullptr);
  EXPECT_EQ(Value(group, MemberID("text")).toString().encode(), "Hi");
  ASSERT_EQ(group->getChildren().size(), 2);
  ElementBase* ok = group->getChildren()[0];
  EXPECT_EQ(ok->typeName().encode(), "button");
  EXPECT_EQ(ok->parentElement(), group);
  EXPECT_EQ(Value(ok, MemberID("text")).toString().encode(), "OK");
  EXPECT_EQ(GetByName(group, "ok").getLiveObject(), ok);
  ElementBase* inner = group->getChildren()[1];
  ASSERT_EQ(inner->getChildren().size(), 1);
  EXPECT_EQ(inner->getChildren()[0]->getClassName().encode(), "Button");
  // A braced value without a class name is a plain object.
  group->parseResource(String("{value: {a: 1}}"), nullptr);
  EXPECT_EQ(Value(group, MemberID("valu")).getLiveObject()->getAs(Wendlin::kElementID), nullptr);
}

TEST_F(Resources, FailuresAreErrorNineteenWithTheirPlace) {
  // No braces at all ("button x" gives the text "x"): the second form.
  EXPECT_EQ(Failure("x"), ": Invalid resource format. Error: " + NbCore::Error::textOfCode(19).encode() + " in 'x'");
  // A syntax error, with an error object: line and offset.
  EXPECT_EQ(Failure("{text: 'a',\n value: }"),
            ": Invalid resource format. Error in line 1, at character offset 20, in '{text: 'a',\n value: }'");
  // Without one: the code's text.
  EXPECT_EQ(Failure("{text: }", false).rfind(": Invalid resource format. Error: ", 0), 0u);
  // A window is no child of a group: 502's text names the type.
  NbCore::Error::defineError(502, String("UI element type '%1' is unknown or invalid in this context"));
  const std::string nested = Failure("{w: Window {}}");
  NbCore::Error::undefineError(502);
  EXPECT_NE(nested.find("Error: UI element type '%1' is unknown"), std::string::npos) << nested;
  EXPECT_EQ(group->getChildren().size(), 0);
  // What came before the error stays applied.
  Failure("{text: 'kept', value: ?}");
  EXPECT_EQ(Value(group, MemberID("text")).toString().encode(), "kept");
  // Nesting beyond the cap fails without exhausting the stack.
  std::string deep;
  for (int i = 0; i < 10000; ++i) {
    deep += "{a:";
  }
  EXPECT_NE(Failure(("{a:" + deep).c_str()), "");
  std::string deepChildren = "{";
  for (int i = 0; i < 200; ++i) {
    deepChildren += "g: Group {";
  }
  EXPECT_NE(Failure(deepChildren.c_str()), "");
}

TEST_F(Resources, CreationStringsSplitAtTheFirstBlankOrBrace) {
  struct Case {
    const char* text;
    bool splits;
    const char* type;
    const char* rest;
  } cases[] = {
      {"dialog{text: 'a'}", true, "dialog", "{text: 'a'}"},
      {"dialog { text: 'a' } ", true, "dialog", "{ text: 'a' }"},
      {"button x", true, "button", "x"},
      {"button", false, "button", ""},
      {" dialog {}", false, " dialog {}", ""},
      {"{text: 1}", false, "{text: 1}", ""},
  };
  for (const Case& c : cases) {
    String head, rest;
    EXPECT_EQ(Wendlin::splitTypeWord(String(c.text), head, rest), c.splits) << c.text;
    EXPECT_EQ(head.encode(), c.type) << c.text;
    if (c.splits) {
      EXPECT_EQ(rest.encode(), c.rest) << c.text;
    }
  }
}

TEST_F(Resources, SourceTextAndCreationArguments) {
  TestElement* b = AddButton(nullptr, "");
  String source;
  b->toSource(source);
  EXPECT_EQ(source.encode(), "Button {}");
  Array args;
  args[0] = Variant(String("Go"));
  int32_t code = 9;
  EXPECT_TRUE(b->putArgument(MemberID("text"), 0, args, &code));
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(b->putArgument(MemberID("valu"), 1, args, &code));
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(b->putArgument(MemberID("valu"), 5, args, &code));
  b->put(MemberID("valu"), Variant(2.0), nullptr);
  b->toSource(source);
  EXPECT_EQ(source.encode(), "Button {text:Go,value:2}");
  // A plain script object is copied into the creation properties; other
  // values are ignored.
  auto props = std::make_shared<FakeObject>();
  props->props = {{String("answer"), 42}};
  Array creation;
  creation[0] = Variant(1.0);
  creation[1].setScriptObject(props);
  EXPECT_FALSE(b->putElementArgument(0, creation));
  EXPECT_TRUE(b->putElementArgument(1, creation));
  LiveObject* stored = Value(b, MemberID("cprp")).getLiveObject();
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(GetByName(stored, "answer").getInteger(), 42);
  b->release();
}
