// Fonts: the argument forms of "newFont", font texts with substitutes,
// styles and sizes, application fonts, the members and the names.

#include <gtest/gtest.h>

#include "wendlin/tests/TestElements.h"

using namespace WendlinTest;
using Wendlin::UIFont;

namespace {

// A fresh Toolkit for each test keeps application fonts defined in one test out of the next.
class Fonts : public ::testing::Test {
protected:
  /// The code of newFont(arguments); font gets the font.
  int32_t Make(std::initializer_list<Variant> arguments, Variant* font = nullptr, NbCore::Error* error = nullptr) {
    Array args;
    for (const Variant& v : arguments) {
      args.append(v);
    }
    Variant result;
    uint32_t id = 0;
    int32_t kind = 0;
    // Calls go by member id, so the name is resolved first, and the call then takes the route a
    // script call by name would.
    toolkit.wendlin->getIDForName(String("newFont"), id, kind, 0);
    const int32_t code = toolkit.wendlin->call(id, args, result, error);
    if (font) {
      *font = result;
    }
    return code;
  }
  /// "family/style/size/substitute" of a font made from the arguments, or
  /// "error N".
  std::string Describe(std::initializer_list<Variant> arguments) {
    Variant font;
    // A failed call may leave no font behind, so this returns before the result is dereferenced.
    if (const int32_t code = Make(arguments, &font)) {
      return "error " + std::to_string(code);
    }
    LiveObject* f = font.getLiveObject();
    // The substitute comes last and is empty without one, hence the trailing slash in texts such
    // as "Arial//10/".
    return GetByName(f, "family").toString().encode() + "/" + GetByName(f, "style").toString().encode() + "/" +
           GetByName(f, "size").toString().encode() + "/" + GetByName(f, "substitute").toString().encode();
  }

  Toolkit toolkit;
};

Variant True() {
  return Variant(true);
}

} // namespace

TEST_F(Fonts, FontTextsAndArgumentForms) {
  // Case has to stay a plain aggregate: the arrays behind its initializer lists then live as long
  // as cases. A constructor taking the list would leave it dangling.
  struct Case {
    std::initializer_list<Variant> arguments;
    const char* expected;
  } cases[] = {
      {{S("Arial")}, "Arial//10/"},
      {{S("  Arial  ")}, "Arial//10/"},
      {{S("Arial-Italic:0")}, "error 19"},
      {{S("Arial:-3")}, "error 19"},
      {{S("Arial:12.5")}, "Arial//12.5/"},
      {{S("Arial-Bold")}, "Arial/Bold/10/"},
      {{S("Arial-bolditalic:9")}, "Arial/BoldItalic/9/"},
      {{S("Arial-Heavy")}, "error 511"},
      {{S("Arial:12"), N(14)}, "Arial//14/"},
      {{S("Arial"), S("14")}, "Arial//14/"},
      {{S("Arial"), S("big")}, "error 19"},
      {{S("Nowhere||Times-Italic:8")}, "Times/Italic/8/"},
      {{S("Nowhere||Elsewhere")}, "error 510"},
      {{S("Nowhere")}, "error 510"},
      // A style and a size of their own: the text names the families only.
      {{S("Arial-Narrow"), S("BOLD"), N(9)}, "Arial-Narrow/Bold/9/"},
      {{S("Arial-Narrow")}, "error 511"},
      {{S("Arial||Times"), S("Italic"), N(9)}, "Arial/Italic/9/Times"},
      {{S("Arial"), N(4), N(9)}, "error 511"},
      {{S("Arial"), N(-1), N(9)}, "error 41"},
      {{S("Arial"), N(1.5), N(9)}, "error 41"},
      {{S("Arial"), True(), N(9)}, "error 19"},
      {{S("Arial"), S(""), N(9)}, "Arial//9/"},
      {{S("Arial"), Variant(), N(-2)}, "error 19"},
      {{}, "error 20"},
      {{Variant()}, "error 20"},
      {{N(3)}, "error 19"},
      {{True()}, "error 19"},
  };
  for (const Case& c : cases) {
    // The joined arguments only label a failing case in the test output.
    std::string args;
    for (const Variant& v : c.arguments) {
      args += v.toString().encode() + ",";
    }
    // A size argument beats the size in the text, so "Arial:12" with 14 gives 14. In
    // "Nowhere||Times-Italic:8" the first name is unknown, so the second applies with its own
    // style and size.
    EXPECT_EQ(Describe(c.arguments), c.expected) << args;
  }
  // A "-" stays in the family when style and size come separately.
  NbCore::Error error;
  EXPECT_EQ(Make({S("Lucida-Grande"), S("BOLD"), N(9)}, nullptr, &error), 510);
  // The error carries the whole name, which shows that "Grande" was not split off as a style.
  EXPECT_EQ(error.getArgument().toString().encode(), "Lucida-Grande");
  // Every font made by the cases above must be gone by now, including those from the calls that
  // succeeded.
  EXPECT_EQ(UIFont::liveCount(), 0);
}

TEST_F(Fonts, ObjectsNameTheirMembers) {
  auto* spec = new LiveObject(String("Spec"), true);
  spec->createProperty(String("family"), S("Courier"));
  spec->createProperty(String("style"), S("Bold"));
  // The size is given as text on purpose; it is read as the number 11.
  spec->createProperty(String("size"), S("11"));
  const Variant value = Live(spec);
  EXPECT_EQ(Describe({value}), "Courier/Bold/11/");
  // Separate arguments win over the object's members: 20 replaces 11, and in the next line style 2
  // gives Italic in place of Bold.
  EXPECT_EQ(Describe({value, N(20)}), "Courier/Bold/20/");
  EXPECT_EQ(Describe({value, N(2), N(7)}), "Courier/Italic/7/");

  auto plain = std::make_shared<FakeObject>();
  plain->props = {{String("size"), 8}};
  Variant noFamily;
  noFamily.setScriptObject(plain);
  // A size alone is not enough; an object without a family is refused.
  EXPECT_EQ(Describe({noFamily}), "error 19");
}

TEST_F(Fonts, ApplicationFontsLendFamilyStyleAndSize) {
  ASSERT_EQ(toolkit.wendlin->defineApplicationFont(String("dialog"), String("Times-Bold:13"), nullptr), 0);
  EXPECT_EQ(Describe({S("dialog")}), "Times/Bold/13/");
  // The lookup ignores case.
  EXPECT_EQ(Describe({S("Dialog")}), "Times/Bold/13/");
  // This test defines only "dialog", yet "palette" answers with that font's family and style,
  // while the size 9 comes from the text.
  EXPECT_EQ(Describe({S("palette:9")}), "Times/Bold/9/");
  EXPECT_EQ(Describe({S("dialog-Italic")}), "Times/Italic/13/");
  // Named after "||", an application font lends its family only: the style stays empty and the
  // size is 10 instead of 13.
  EXPECT_EQ(Describe({S("Nowhere||dialog")}), "Times//10/");
}

TEST_F(Fonts, NamesTextsAndEquality) {
  Variant a;
  Variant b;
  Variant c;
  // The fonts a and b reach the same style by different forms, the text "BoldItalic" and the
  // number 3; c has no style.
  ASSERT_EQ(Make({S("lucida grande-BoldItalic:12")}, &a), 0);
  ASSERT_EQ(Make({S("lucida grande"), N(3), N(12)}, &b), 0);
  ASSERT_EQ(Make({S("lucida grande:12")}, &c), 0);
  auto* font = static_cast<UIFont*>(a.getLiveObject()->getAs(Wendlin::kFontID));
  EXPECT_EQ(font->getFamily().encode(), "lucida grande");
  // The family stays as it was written, while the full name has capitals and the style appended.
  EXPECT_EQ(font->getFullName().encode(), "Lucida Grande-BoldItalic");
  EXPECT_EQ(font->getStyle(), 3);
  EXPECT_EQ(a.toString().encode(), "Lucida Grande-BoldItalic:12.0");
  EXPECT_EQ(c.toString().encode(), "Lucida Grande:12.0");
  // Scripts read the style as text, although getStyle() answers the number 3.
  EXPECT_EQ(GetByName(a.getLiveObject(), "style").getType(), Variant::kString);
  EXPECT_TRUE(*a.getLiveObject() == *b.getLiveObject());
  // These two differ in their style alone, which is enough to make them unequal.
  EXPECT_FALSE(*a.getLiveObject() == *c.getLiveObject());

  // The value stays in a named variable so that the raw pointer taken from it remains valid.
  const Variant stylesValue = GetByName(toolkit.wendlin, "FontStyle");
  LiveObject* styles = stylesValue.getLiveObject();
  ASSERT_NE(styles, nullptr);
  EXPECT_EQ(GetByName(styles, "BOLDITALIC").getInteger(), 3);
  EXPECT_EQ(GetByName(styles, "REGULAR").getInteger(), 0);
}
