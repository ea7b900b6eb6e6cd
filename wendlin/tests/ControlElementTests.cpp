// The simple element types from script text: radio groups, value ranges of
// progress bars, sliders and scroll bars, creation properties and the
// buttons a dialog's native window marks.

#include <gtest/gtest.h>

#include "wendlin/tests/ScriptUITest.h"
#include "wendlin/types/ControlElements.h"

using namespace WendlinTest;

namespace {

// Checks controls by running script text and comparing the text it yields with expected values.
// makePrototypes supplies one prototype per element type, each with MakeControlWidget as its
// widget creator, and the scripts then make their elements through w.add. ElementOf leads from a
// script expression to the native element, for flags and widgets that the tests read natively.
// Variables declared in one Run are used by later ones in the same test, so the order of the calls
// matters. The last test does without this fixture, as a prototype would keep the shared groups
// alive.
class Controls : public ScriptUI {
public:
  void makePrototypes(std::vector<NbCore::LiveObject*>& out) override {
    using namespace Wendlin;
    out.push_back(new ButtonElement(&MakeControlWidget));
    out.push_back(new CheckboxElement(&MakeControlWidget));
    out.push_back(new RadioButtonElement(&MakeControlWidget));
    out.push_back(new EditTextElement(&MakeControlWidget));
    out.push_back(new StaticTextElement(&MakeControlWidget));
    out.push_back(new IconButtonElement(&MakeControlWidget));
    out.push_back(new ImageElement(&MakeControlWidget));
    out.push_back(new ProgressbarElement(&MakeControlWidget));
    out.push_back(new ScrollbarElement(&MakeControlWidget));
    out.push_back(new SliderElement(&MakeControlWidget));
    out.push_back(new GroupElement(&MakeControlWidget));
  }
  // Gives null when the evaluation fails or yields no object, and clears the engine's error so
  // that it does not linger. The pointer is borrowed: v ends on return, so a script variable
  // should still hold the element.
  Wendlin::ElementBase* ElementOf(const std::string& text) {
    NbCore::Variant v;
    if (!engine->evaluate(NbCore::String(text.c_str()), &v, 0, 0, 0, nullptr, 0) || !v.getLiveObject()) {
      engine->clearError();
      return nullptr;
    }
    return static_cast<Wendlin::ElementBase*>(v.getLiveObject()->getAs(Wendlin::kElementID));
  }
};

} // namespace

TEST_F(Controls, ARadioButtonClearsOnlyItsAdjacentRadioButtons) {
  // The order of the add calls is the test: r1 and r2 form one run, r3 and r4 another, with c
  // between them.
  Run("var w = new Window('dialog');"
      "var r1 = w.add('radiobutton'), r2 = w.add('radiobutton'), c = w.add('checkbox'),"
      "    r3 = w.add('radiobutton'), r4 = w.add('radiobutton');"
      "function values() { return [r1.value, r2.value, c.value, r3.value, r4.value].join(); }");
  EXPECT_EQ(Run("r1.value = true; r3.value = true; values()"), "true,false,false,true,false");
  EXPECT_EQ(Run("r2.value = true; values()"), "false,true,false,true,false");
  // The check box splits the runs: r4 clears r3 only.
  EXPECT_EQ(Run("c.value = true; r4.value = true; values()"), "false,true,true,false,true");
  // false changes nothing else; true again clears the others again.
  EXPECT_EQ(Run("r2.value = false; values()"), "false,false,true,false,true");
  // Values carry over from the steps above, so c and r4 are still true. r2 turns r1 off, and
  // putting true a second time leaves r2 on.
  EXPECT_EQ(Run("r1.value = true; r2.value = true; r2.value = true; values()"), "false,true,true,false,true");
}

TEST_F(Controls, RangesOfProgressBarsSlidersAndScrollBars) {
  Run("var w = new Window('palette');");
  struct Case {
    const char* script;
    const char* values;
  };
  // A progress bar takes value and maximum after its bounds; the other two take value, minimum and
  // maximum. Omitted limits give 0 to 100, a negative value and maximum both end at 0, and a
  // progress bar's minimum stays 0 even when 20 is put.
  const Case cases[] = {
      // value, minvalue, maxvalue
      {"var e = w.add('progressbar', undefined, -5, -10)", "0,0,0"},
      {"var e = w.add('progressbar', undefined, 30); e.minvalue = 20", "30,0,100"},
      {"var e = w.add('slider')", "0,0,100"},
      {"var e = w.add('slider', undefined, 30, 0, 50)", "30,0,50"},
      {"var e = w.add('scrollbar', undefined, 10, 10, 33)", "10,10,33"},
  };
  // Each script declares e anew, so after the loop e is the last case, the scroll bar from 10 to
  // 33 that the next checks use.
  for (const Case& c : cases) {
    Run(c.script);
    EXPECT_EQ(Run("[e.value, e.minvalue, e.maxvalue].join()"), c.values) << c.script;
  }
  // Scroll bars: a fifth of the range to jump, one to step; a later range
  // change keeps them.
  EXPECT_EQ(Run("[e.jumpdelta, e.stepdelta].join()"), "4,1");
  // The fraction is dropped: 23 / 5 = 4.6 gives 4. A fifth of the new range would be 198, so 4
  // shows that nothing is recomputed.
  EXPECT_EQ(Run("e.maxvalue = 1000; [e.jumpdelta, e.stepdelta].join()"), "4,1");
  EXPECT_EQ(Run("var s = w.add('scrollbar'); [s.value, s.minvalue, s.maxvalue, s.jumpdelta, s.stepdelta].join()"),
            "0,0,100,20,1");
  // A range of 4 has a fifth of 0.8, which becomes 0; there is no lower limit of 1.
  EXPECT_EQ(Run("w.add('scrollbar', undefined, 0, 0, 4).jumpdelta"), "0");
}

TEST_F(Controls, CreationPropertiesOfTheTypes) {
  Run("var w = new Window('palette');"
      "var on = w.add('iconbutton', undefined, undefined, {toggle: true});"
      "var off = w.add('iconbutton');"
      "var edit = w.add('edittext', undefined, 'typed', {multiline: true, readonly: true, noecho: false});"
      "var text = w.add('statictext', undefined, 'label', {scrolling: true});"
      "var g = w.add('group', undefined, {name: 'inner'});");
  // Without toggle the button has no value member at all, rather than a false one.
  EXPECT_EQ(Run("typeof on.value + ',' + on.value + ',' + typeof off.value"), "boolean,false,undefined");
  // Two of the three options are true, so exactly two bits may be set under the mask; noecho:
  // false must add none.
  EXPECT_EQ(ElementOf("edit")->getCreationFlags() & 0x3F0, 0x40u | 0x100u);
  EXPECT_EQ(Run("edit.text + ',' + text.text"), "typed,label");
  // The mask includes 0x80 as well, so the check also fails if that bit is set.
  EXPECT_EQ(ElementOf("text")->getKindFlags() & 0x2080, 0x2000u);
  // A group has no text and reads its creation properties from its first
  // argument.
  EXPECT_EQ(Run("typeof g.text + ',' + (w.inner == g)"), "undefined,true");
  EXPECT_EQ(Run("var b = g.add('button', undefined, 'Press'); [b.type, b.text, b.parent == g].join()"),
            "button,Press,true");
}

TEST_F(Controls, AnImageThatCannotBeMadeMakesNoElement) {
  Run("var w = new Window('palette');");
  // The script's last value is 'made' or the error number, so one comparison tells both that add
  // threw and with which code.
  EXPECT_EQ(Run("try { w.add('image', undefined, '/no/such/file.png'); 'made' } catch (e) { e.number }"), "48");
  EXPECT_EQ(Run("w.children.length"), "0");
}

TEST_F(Controls, TheDialogsNativeWindowMarksItsDefaultAndCancelButtons) {
  Run("var d = new Window('dialog', 'Ask'); var ok = d.add('button', undefined, 'OK', {name: 'ok'});"
      "var no = d.add('button', undefined, 'Cancel', {name: 'cancel'});");
  Wendlin::UIWidget* defaultButton = nullptr;
  Wendlin::UIWidget* cancelButton = nullptr;
  // Must be set up before d.show(), during which it runs. It captures the two pointers by
  // reference, so they have to outlive that call.
  ThenDo([&] {
    Wendlin::ElementBase* d = ElementOf("d");
    defaultButton = NativeOf(d).defaultButton;
    cancelButton = NativeOf(d).cancelButton;
    EXPECT_EQ(defaultButton, ElementOf("ok")->widget());
    EXPECT_EQ(cancelButton, ElementOf("no")->widget());
    NativeOf(d).click(true);
  });
  EXPECT_EQ(Run("d.show()"), "1");
  // Both pointers start as null, so these checks also prove that the callback ran; otherwise its
  // expectations would be skipped unnoticed.
  EXPECT_NE(defaultButton, nullptr);
  EXPECT_NE(cancelButton, nullptr);
}


TEST_F(Controls, TitleLayoutsReachTheWidgetAndWindowsUpdate) {
  Run("var w = new Window('palette'); var b = w.add('iconbutton', undefined, undefined, {toggle: true});"
      "b.titleLayout = {alignment: ['right', 'center']};");
  Wendlin::ElementBase* button = ElementOf("b");
  auto* widget = static_cast<ControlWidget*>(button->widget());
  NbCore::Variant layout;
  button->get(NbCore::MemberID("ttll"), layout, nullptr);
  ASSERT_NE(layout.getLiveObject(), nullptr);
  // Compares addresses: the widget has to hold the very object that the member reads back, not an
  // equal one.
  EXPECT_EQ(widget->titleLayout, layout.getLiveObject());
  EXPECT_EQ(Run("w.update(); w.update()"), "undefined");
  // Two calls in one script count as two updates; they are not merged.
  EXPECT_EQ(NativeOf(WindowOf("w")).updates, 2);
}

TEST(ControlTypes, TheLastElementOfATypeTakesItsSharedGroupsAlong) {
  // No prototype keeps the slider's groups: each round makes them anew with
  // their class defaults.
  Toolkit toolkit;
  // Releasing the slider in round 0 drops the last user of the groups, so round 1 passes only if
  // they are built again with their defaults.
  for (int round = 0; round < 2; ++round) {
    auto* slider = new Wendlin::SliderElement(nullptr, NbCore::String("slider"));
    NbCore::Variant maximum;
    slider->get(NbCore::MemberID("mxvl"), maximum, nullptr);
    EXPECT_EQ(maximum.toString().encode(), "1") << round; // the class default, not the 100 "add" gives
    slider->release();
  }
}
