// Custom elements: the property groups each type and registered class
// offers, and how a new type changes them.

#include <gtest/gtest.h>

#include "wendlin/tests/ScriptUITest.h"
#include "wendlin/types/CustomElement.h"

using namespace WendlinTest;
using NbCore::String;

namespace {

class CustomElements : public ScriptUI {
public:
  void makePrototypes(std::vector<NbCore::LiveObject*>& out) override {
    Wendlin::CustomElement::setRegisteredClassCreator(&MakeControlWidget);
    out.push_back(new Wendlin::CustomElement(&MakeControlWidget));
  }
  /// What the element e offers: the types of text, image, value, minvalue,
  /// active and layout (a container's).
  std::string Offers() {
    return Run("[typeof e.text, typeof e.image, typeof e.value, typeof e.minvalue, typeof e.active,"
               " typeof e.layout].join()");
  }
  /// Applies a type to e, as its element does when its type changes.
  void ApplyType(const char* type) {
    NbCore::Variant v;
    ASSERT_TRUE(engine->evaluate(String("e"), &v, 0, 0, 0, nullptr, 0));
    static_cast<Wendlin::ElementBase*>(v.getLiveObject()->getAs(Wendlin::kElementID))->setTypeName(String(type));
  }
};

} // namespace

TEST_F(CustomElements, EachTypeOffersItsGroupsAndANewTypeChangesThem) {
  Run("var w = new Window('palette');");
  struct Case {
    const char* type;
    const char* offers;
  } cases[] = {
      {"customButton", "string,undefined,boolean,undefined,boolean,undefined"},
      {"customView", "undefined,undefined,undefined,undefined,boolean,undefined"},
      {"customBoundedValue", "undefined,undefined,number,number,boolean,undefined"},
  };
  for (const Case& c : cases) {
    Run(std::string("var e = w.add('") + c.type + "');");
    EXPECT_EQ(Offers(), c.offers) << c.type;
  }
  // The image group answers: an image set on a button reads back.
  Run("var e = w.add('customButton');");
  EXPECT_EQ(Run("e.image = 'SystemFolderIcon'; e.image === undefined"), "false");
  Run("var v = w.add('customView');");
  EXPECT_EQ(Run("v.image = 'SystemFolderIcon'; v.image === undefined"), "false");
  EXPECT_EQ(Run("e.text = 'Go'; e.value = true; e.text"), "Go");

  // Another type drops the text and the value.
  Run("var e = w.add('customButton');");
  ApplyType("customView");
  EXPECT_EQ(Offers(), "undefined,undefined,undefined,undefined,boolean,undefined");
  ApplyType("customButton");
  EXPECT_EQ(Offers(), "string,undefined,boolean,undefined,boolean,undefined");
  // A type "Custom" does not know keeps only the control group.
  Run("var e = w.add('customButton');");
  ApplyType("dial");
  EXPECT_EQ(Offers(), "undefined,undefined,undefined,undefined,boolean,undefined");
}

TEST_F(CustomElements, RegisteredClassesTakeTheirGroupsFromTheOptions) {
  Wendlin::ElementBase* custom = root->findElementClass(String("Custom"));
  ASSERT_NE(custom, nullptr);
  // A container with control properties and a value.
  ASSERT_EQ(custom->registerCustomType(String("Dial"), String("dial"), 0x1 | 0x2 | 0x10, nullptr, nullptr), 0);
  // Text only.
  ASSERT_EQ(custom->registerCustomType(String("Label"), String("label"), 0x4, nullptr, nullptr), 0);
  EXPECT_EQ(Wendlin::CustomElement::kindFlagsForOptions(0), 0x400u);
  EXPECT_EQ(Wendlin::CustomElement::kindFlagsForOptions(0x3F), 0x51C46u);

  Run("var w = new Window('palette'); var e = w.add('dial');");
  EXPECT_EQ(Offers(), "undefined,undefined,number,number,boolean,object");
  EXPECT_EQ(Run("e.add('dial'); e.children.length"), "1");
  // Applying the type again keeps the container group.
  ApplyType("dial");
  EXPECT_EQ(Offers(), "undefined,undefined,number,number,boolean,object");
  EXPECT_EQ(Run("e.children.length"), "1");

  Run("var e = w.add('label');");
  EXPECT_EQ(Offers(), "string,undefined,undefined,undefined,undefined,undefined");
  // A second registration of the class's type is refused.
  EXPECT_EQ(custom->registerCustomType(String("Label2"), String("label"), 0x4, nullptr, nullptr), 516);
}

TEST_F(CustomElements, TheSharedGroupsLiveFromTheFirstCustomElementToTheLast) {
  const int32_t prototypes = Wendlin::CustomElement::liveCount();
  EXPECT_EQ(prototypes, 1);
  Run("var w = new Window('palette'); var a = w.add('customView'); var b = w.add('customButton');");
  EXPECT_EQ(Wendlin::CustomElement::liveCount(), 3);
  Run("w.remove(a); w.remove(b); a = b = undefined;");
  engine->collectGarbage();
  EXPECT_EQ(Wendlin::CustomElement::liveCount(), 1);
  // A new one finds working groups.
  Run("var c = w.add('customButton'); c.text = 'x';");
  EXPECT_EQ(Run("c.text"), "x");
}
