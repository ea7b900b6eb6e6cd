// ClientUITest.cpp - controls lent to the sink: the handler's search, the common element operations and each kind.
#include "fetchora/engine/clientui/QXFClientUIHandler.h"
#include "fetchora/engine/clientui/QXFWidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The first call builds the one QApplication that Qt allows in a process, and later calls return
// the same pointer. It is not deleted, so it outlives each fixture's widgets.
QApplication* App() {
  // QApplication takes argc by reference and needs argc and argv valid for its whole life, so all
  // three are static.
  static int argc = 1;
  static char name[] = "fetchora_clientui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // The constructor picks the platform plug-in, so the variable has to be set before it runs.
    // Offscreen needs no display, and a platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return app;
}

// The plug-in's callback: records each name, and may run a check from inside.
class Callback : public IUICallback {
public:
  // The tests keep these objects as locals, so the counts are constants and Release deletes
  // nothing. A test must not trigger the control again once its callback has left scope while
  // still set.
  bool QueryInterface(int32_t, void**) override { return false; }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  int32_t HandleUIEvent(const char* name) override {
    names.push_back(name);
    // Runs during the control's notification, with the name already recorded, so a check here sees
    // the state a plug-in would see in its own handler.
    if (inside)
      inside();
    return 7;
  }
  std::vector<std::string> names;
  std::function<void()> inside;
};

// The dialog's settings column with one control of each kind and a few
// that must not be lent.
class ClientUI : public ::testing::Test {
protected:
  // App() has to come first because no QWidget may be built before the QApplication. Every test
  // gets a new tree, so texts, ranges and callbacks don't carry over.
  void SetUp() override {
    App();
    root = new QFrame;
    root->setObjectName(QStringLiteral("options_widget"));
    auto* layout = new QVBoxLayout(root);
    layout->setObjectName(QStringLiteral("column.layout"));
    // addWidget reparents the widget to root. That puts it within reach of the search by name and
    // leaves its deletion to root.
    auto add = [&](QWidget* w, const char* name) {
      w->setObjectName(QString::fromUtf8(name));
      layout->addWidget(w);
      return w;
    };
    add(new QLabel(QStringLiteral("Label")), "c.label");
    add(new QPushButton(QStringLiteral("Push")), "c.push");
    add(new QRadioButton(QStringLiteral("Radio")), "c.radio");
    add(new QCheckBox(QStringLiteral("Check")), "c.check");
    add(new QLineEdit, "c.line");
    add(new QTextEdit, "c.text");
    add(new QSpinBox, "c.spin");
    add(new QSlider, "c.slider");
    add(new QScrollBar, "c.scroll");
    add(new QProgressBar, "c.progress");
    add(new QListWidget, "c.list");
    add(new QComboBox, "c.combo");
    // QCommandLinkButton inherits QPushButton, so a lookup that accepted anything castable to a
    // push button would wrongly lend it.
    add(new QCommandLinkButton(QStringLiteral("Derived")), "c.derived");
    handler = new QXFClientUIHandler(root);
  }
  void TearDown() override {
    // The handler goes first, while the root it was given still exists. Lent wrappers are children
    // of their widgets and go with root.
    delete handler;
    delete root;
  }
  // The cast to T is unchecked, so the caller must name the interface that fits the control's
  // kind, or the common IFxElementBase. The check is an EXPECT because ASSERT can't be used in a
  // function that returns a value.
  template <class T> T* Lend(const char* name) {
    IFxElementBase* element = reinterpret_cast<IFxElementBase*>(0x1);
    EXPECT_EQ(handler->GetUIElement(name, &element), kQuixOk) << name;
    return static_cast<T*>(element);
  }
  int32_t Refuse(const char* name) {
    // Starting from a non-null marker makes the null check below prove that the handler cleared
    // the output itself.
    IFxElementBase* element = reinterpret_cast<IFxElementBase*>(0x1);
    const int32_t result = handler->GetUIElement(name, &element);
    EXPECT_EQ(element, nullptr) << name;
    return result;
  }
  // findChild searches all levels below root but not root itself. It gives null when the name is
  // absent or the object is not a W.
  template <class W> W* Widget(const char* name) { return root->findChild<W*>(QString::fromUtf8(name)); }

  QFrame* root = nullptr;
  QXFClientUIHandler* handler = nullptr;
};

//===-- The handler ---------------------------------------------------------===//

TEST_F(ClientUI, OnlyTheTwelveKindsBelowTheRootAreLent) {
  EXPECT_EQ(Refuse("options_widget"), kQuixErrFail); // the root is not searched
  EXPECT_EQ(Refuse("c.derived"), kQuixErrFail);      // a subclass of a lent kind
  EXPECT_EQ(Refuse("column.layout"), kQuixErrFail);  // found, but not a lent kind
  EXPECT_EQ(Refuse("C.LABEL"), kQuixErrFail);        // names compare exactly
  EXPECT_EQ(Refuse("nothing"), kQuixErrFail);
  EXPECT_EQ(Refuse(nullptr), kQuixErrFail);
  // A null output pointer is accepted for a name that exists, and the lookup still reports
  // success.
  EXPECT_EQ(handler->GetUIElement("c.label", nullptr), kQuixOk);

  const char* names[] = {"c.label", "c.push", "c.radio", "c.check", "c.line",     "c.text",
                         "c.spin",  "c.slider", "c.scroll", "c.progress", "c.list", "c.combo"};
  // Matched to names by index, so a new kind has to be inserted at the same place in both arrays.
  const char* wrappers[] = {"QXFLabel",  "QXFPushButton", "QXFRadioButton", "QXFCheckBox",
                            "QXFLineEdit", "QXFTextEdit", "QXFSpinBox",     "QXFSlider",
                            "QXFScrollBar", "QXFProgressBar", "QXFListBox", "QXFComboBox"};
  for (size_t i = 0; i < std::size(names); ++i) {
    IFxElementBase* element = nullptr;
    ASSERT_EQ(handler->GetUIElement(names[i], &element), kQuixOk) << names[i];
    QObject* widget = Widget<QWidget>(names[i]);
    // Children are kept in the order they were added, so the wrapper just lent is the last one.
    // The first would not do, since some widgets, such as the spin box with its line edit, have
    // children of their own.
    QObject* wrapper = widget->children().back();
    EXPECT_STREQ(wrapper->metaObject()->className(), wrappers[i]);
    EXPECT_EQ(wrapper->objectName(), QString::fromUtf8(names[i]));
    EXPECT_NE(wrapper->qt_metacast(wrappers[i]), nullptr);
  }
  // The element part answers to its own class name.
  IFxLabel* label = Lend<IFxLabel>("c.label");
  QObject* wrapper = Widget<QLabel>("c.label")->children().back();
  // The element part is a separate base of the wrapper and may lie at another address than the
  // QObject. The expected pointer therefore goes down to QXFLabel and up to that base before it
  // becomes void*.
  EXPECT_EQ(wrapper->qt_metacast("QXFElementBase<IFxLabel>"),
            static_cast<void*>(static_cast<QXFElementBase<IFxLabel>*>(static_cast<QXFLabel*>(wrapper))));
  EXPECT_EQ(static_cast<IFxElementBase*>(label), static_cast<IFxElementBase*>(static_cast<QXFLabel*>(wrapper)));

  // The handler's own counting.
  EXPECT_EQ(handler->AddRef(), 2);
  // The count starts at 1 and the pair returns it there, which leaves the handler for TearDown to
  // delete.
  EXPECT_EQ(handler->Release(), 1);
  // A refused query must leave the output as it was, unlike GetUIElement, which sets it to null on
  // failure.
  void* out = reinterpret_cast<void*>(0x2);
  EXPECT_FALSE(handler->QueryInterface(kIdFxBase, &out));
  EXPECT_EQ(out, reinterpret_cast<void*>(0x2));
}

TEST_F(ClientUI, TheFirstInDepthFirstOrderWinsAndEachCallGivesANewWrapper) {
  // A nested label added before a sibling of the same name is found first.
  auto* group = new QFrame(root);
  // The nested label is one level deeper, but its group was added to root before the sibling. A
  // breadth-first search would return "sibling" instead.
  auto* nested = new QLabel(QStringLiteral("nested"), group);
  nested->setObjectName(QStringLiteral("shared"));
  auto* sibling = new QLabel(QStringLiteral("sibling"), root);
  sibling->setObjectName(QStringLiteral("shared"));
  EXPECT_STREQ(Lend<IFxLabel>("shared")->text(), "nested");

  // Twice the same name: two wrappers of one widget, each with its own callback.
  IFxPushButton* first = Lend<IFxPushButton>("c.push");
  IFxPushButton* second = Lend<IFxPushButton>("c.push");
  EXPECT_NE(first, second);
  Callback a, b;
  // The first click reaches only a, as the second wrapper has no callback yet, and the second
  // click reaches both. So a records two calls and b one, which shows that setting b did not
  // replace a.
  first->setCallbackInterface(&a);
  Widget<QPushButton>("c.push")->click();
  second->setCallbackInterface(&b);
  Widget<QPushButton>("c.push")->click();
  EXPECT_EQ(a.names, (std::vector<std::string>{"c.push", "c.push"}));
  EXPECT_EQ(b.names, (std::vector<std::string>{"c.push"}));
  // Both die with the widget.
  delete Widget<QPushButton>("c.push");
  EXPECT_EQ(root->findChildren<QXFPushButton*>().size(), 0);
}

//===-- The common element operations ---------------------------------------===//

TEST_F(ClientUI, FontFamilyWeightAndDecorations) {
  QLabel* widget = Widget<QLabel>("c.label");
  // A known family is set first so that the result does not depend on the platform's default font.
  QFont start = widget->font();
  start.setFamily(QStringLiteral("DejaVu Serif"));
  widget->setFont(start);
  IFxLabel* e = Lend<IFxLabel>("c.label");
  EXPECT_STREQ(e->family(), "DejaVu Serif");
  const char* family = e->family();

  e->setUnderline(true);
  EXPECT_TRUE(e->underline());
  e->setFont("DejaVu Sans", 12, true, false);
  EXPECT_TRUE(e->bold());
  EXPECT_EQ(e->pointSize(), 12);
  EXPECT_FALSE(e->underline()); // a new font
  EXPECT_EQ(widget->font().weight(), QFont::Bold);
  EXPECT_STREQ(e->family(), "DejaVu Sans");
  // EXPECT_EQ on two char pointers compares addresses, where EXPECT_STREQ compares text. The
  // pointer taken before the family changed is still the one returned, so its old contents are
  // gone.
  EXPECT_EQ(family, e->family()); // one buffer
  e->setFont("DejaVu Sans", 12, false, true);
  EXPECT_FALSE(e->bold());
  EXPECT_TRUE(e->italic());
  e->setFamily("DejaVu Sans Mono");
  EXPECT_STREQ(e->family(), "DejaVu Sans Mono");
  EXPECT_EQ(widget->font().family(), QStringLiteral("DejaVu Sans Mono"));
  EXPECT_EQ(e->pointSize(), 12); // the other attributes stay

  QFont demi = widget->font();
  demi.setWeight(QFont::DemiBold); // weight 63 of the plug-in's scale
  widget->setFont(demi);
  EXPECT_TRUE(e->bold());
  // Clearing bold goes to Normal whatever the weight was. DemiBold also reads as bold, so it is
  // lost here too.
  e->setBold(false);
  EXPECT_EQ(widget->font().weight(), QFont::Normal);
  e->setOverline(true);
  e->setStrikeOut(true);
  EXPECT_TRUE(e->overline() && e->strikeOut());
  e->setPointSize(9);
  EXPECT_EQ(widget->font().pointSize(), 9);
}

TEST_F(ClientUI, StateSizeColoursToolTipsAndCounting) {
  QSpinBox* widget = Widget<QSpinBox>("c.spin");
  IFxSpinBox* e = Lend<IFxSpinBox>("c.spin");
  e->setEnabled(false);
  EXPECT_FALSE(widget->isEnabled() || e->isEnabled());
  e->setEnabled(true);
  e->setHidden(true);
  // isHidden is tested because root is not shown in these tests. isVisible would stay false even
  // after show().
  EXPECT_TRUE(e->isHidden());
  e->show();
  EXPECT_FALSE(e->isHidden());
  e->setFixedWidth(77);
  e->setFixedHeight(33);
  EXPECT_EQ(e->width(), 77);
  EXPECT_EQ(e->height(), 33);
  e->setMinimumHeight(20);
  e->setMaximumWidth(500);
  EXPECT_EQ(widget->minimumHeight(), 20);
  EXPECT_EQ(widget->maximumWidth(), 500);

  // Colours are 0xAARRGGBB and the alpha passed in is ignored: 0x00 and 0x80 both read back as
  // 0xFF, so a colour given without alpha is opaque rather than invisible.
  e->setForegroundColor(0x00123456);
  e->setBackgroundColor(0x80ABCDEF);
  EXPECT_EQ(e->foregroundColor(), 0xFF123456u);
  EXPECT_EQ(e->backgroundColor(), 0xFFABCDEFu);
  EXPECT_EQ(widget->palette().color(QPalette::WindowText), QColor(0x12, 0x34, 0x56));

  e->addToolTip("Vorschau f\xC3\xBCr \xFF");
  EXPECT_EQ(widget->toolTip(), QStringLiteral("Vorschau f\u00FCr \uFFFD")); // bad UTF-8 shows a replacement
  e->removeToolTip();
  EXPECT_TRUE(widget->toolTip().isEmpty());

  for (int i = 0; i < 3; ++i) {
    // The element's counts stay at 0 because the widget owns the wrapper. A Release that deleted
    // at 0 would break the setValue further down.
    EXPECT_EQ(e->AddRef(), 0);
    EXPECT_EQ(e->Release(), 0);
  }
  void* out = reinterpret_cast<void*>(0x3);
  EXPECT_FALSE(e->QueryInterface(kIdFxBase, &out));
  EXPECT_EQ(out, reinterpret_cast<void*>(0x3));
  e->setValue(4); // still alive and working
  EXPECT_EQ(widget->value(), 4);
}

//===-- Each kind -------------------------------------------------------------===//

TEST_F(ClientUI, CallbacksComeFromUserActionsAndFromSetters) {
  // A spin box's setValue calls back from inside the setter.
  IFxSpinBox* spin = Lend<IFxSpinBox>("c.spin");
  Callback cb;
  // The box's range starts at 0, so -1 can't be mistaken for a value read inside the callback.
  int valueInside = -1;
  cb.inside = [&] { valueInside = spin->value(); };
  spin->setCallbackInterface(&cb);
  // Lowering the maximum to 50 leaves the value at 0, so it causes no callback and the only one
  // recorded comes from setValue(12).
  spin->setMaxValue(50);
  spin->setValue(12);
  EXPECT_EQ(cb.names, (std::vector<std::string>{"c.spin"}));
  EXPECT_EQ(valueInside, 12);
  spin->setCallbackInterface(nullptr);
  spin->setValue(13);
  EXPECT_EQ(cb.names.size(), 1u);
  // With the callback cleared there is nothing to run, and a direct call reports that as a
  // failure.
  EXPECT_EQ(static_cast<QXFSpinBox*>(spin)->executeCallback(), kQuixErrFail);

  // Typing into a line edit: one call per change, text() current inside.
  IFxLineEdit* line = Lend<IFxLineEdit>("c.line");
  Callback typed;
  std::vector<std::string> seen;
  typed.inside = [&] { seen.push_back(line->text()); };
  line->setCallbackInterface(&typed);
  QTest::keyClicks(Widget<QLineEdit>("c.line"), QStringLiteral("ab"));
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "ab"}));

  // Labels and progress bars never call back.
  Callback silent;
  Lend<IFxLabel>("c.label")->setCallbackInterface(&silent);
  Lend<IFxProgressBar>("c.progress")->setCallbackInterface(&silent);
  // Each Lend makes another wrapper, so the setter is called on a different one from the wrapper
  // that holds the callback. Both stand for the same widget, so a change signal that was connected
  // would still be noticed.
  Lend<IFxLabel>("c.label")->setText("changed");
  Lend<IFxProgressBar>("c.progress")->setProgress(5, 10);
  EXPECT_TRUE(silent.names.empty());

  // Clicks, activations and selections.
  Callback clicks;
  for (const char* name : {"c.push", "c.radio", "c.check"})
    Lend<IFxElementBase>(name)->setCallbackInterface(&clicks);
  Widget<QPushButton>("c.push")->click();
  Widget<QRadioButton>("c.radio")->click();
  Widget<QCheckBox>("c.check")->click();
  EXPECT_EQ(clicks.names, (std::vector<std::string>{"c.push", "c.radio", "c.check"}));

  IFxComboBox* combo = Lend<IFxComboBox>("c.combo");
  Callback chosen;
  combo->setCallbackInterface(&chosen);
  // The first insertion into an empty combo box makes that item current. The single "c.combo"
  // expected below shows that this change does not call back, only the activation does.
  combo->insertItem("one", -1);
  combo->insertItem("two", -1);
  // Qt emits activated for a user's choice and not for a change made in code, so the test emits it
  // by hand, as it does itemActivated for the list.
  emit Widget<QComboBox>("c.combo")->activated(1);
  IFxListBox* list = Lend<IFxListBox>("c.list");
  list->setCallbackInterface(&chosen);
  list->insertItem("x", -1);
  QListWidget* listWidget = Widget<QListWidget>("c.list");
  emit listWidget->itemActivated(listWidget->item(0));
  IFxTextEdit* text = Lend<IFxTextEdit>("c.text");
  text->setCallbackInterface(&chosen);
  text->setText("note");
  IFxSlider* slider = Lend<IFxSlider>("c.slider");
  slider->setCallbackInterface(&chosen);
  // The new value has to differ from the current 0 and lie within the default range, as Qt emits
  // no change signal for a value that stays the same.
  Widget<QSlider>("c.slider")->setValue(30);
  IFxScrollBar* scroll = Lend<IFxScrollBar>("c.scroll");
  scroll->setCallbackInterface(&chosen);
  Widget<QScrollBar>("c.scroll")->setValue(40);
  // The whole vector is compared, so a missing, repeated or misplaced call from any of the five
  // fails the test.
  EXPECT_EQ(chosen.names, (std::vector<std::string>{"c.combo", "c.list", "c.text", "c.slider", "c.scroll"}));
}

// The list operations that list boxes and combo boxes share.
template <class T> void ExerciseItems(T* items) {
  // Index -1 reads the current item. The controls passed in must be empty, as the indexes below
  // count from the first insertion.
  EXPECT_STREQ(items->text(-1), ""); // no current item
  items->insertItem("b", -1);
  items->insertItem("a", 0);
  // Any negative index tried here appends and 0 puts the item in front, so the list grows from b
  // to a, b and then a, b, c.
  items->insertItem("c", -7);
  EXPECT_STREQ(items->text(0), "a");
  EXPECT_STREQ(items->text(2), "c");
  EXPECT_STREQ(items->text(3), ""); // past the end
  items->setCurrentItem(1);
  EXPECT_EQ(items->currentItem(), 1);
  EXPECT_STREQ(items->text(-1), "b");
  // Removing the item before it moves "b" from index 1 to 0.
  items->removeItem(0);
  EXPECT_STREQ(items->text(0), "b");
}

TEST_F(ClientUI, TextsBuffersAndStates) {
  IFxLabel* label = Lend<IFxLabel>("c.label");
  // The pointer is valid as this text only until the next text() on the same wrapper, so a caller
  // that needs the old text must copy it first.
  const char* before = label->text();
  EXPECT_STREQ(before, "Label");
  // The literal is split because e is a hex digit and would otherwise be read as part of the \x9F
  // escape.
  label->setText("Gr\xC3\xBC\xC3\x9F" "e");
  EXPECT_EQ(Widget<QLabel>("c.label")->text(), QStringLiteral("Gr\u00FC\u00DFe"));
  const char* after = label->text();
  EXPECT_STREQ(after, "Gr\xC3\xBC\xC3\x9F" "e");
  EXPECT_EQ(before, after); // the second call refilled the first one's buffer
  // A null text counts as an empty one.
  label->setText(nullptr);
  EXPECT_STREQ(label->text(), "");

  IFxPushButton* push = Lend<IFxPushButton>("c.push");
  push->setText("Go");
  EXPECT_EQ(Widget<QPushButton>("c.push")->text(), QStringLiteral("Go"));
  EXPECT_STREQ(push->text(), "Go");

  IFxCheckBox* check = Lend<IFxCheckBox>("c.check");
  check->setTristate(true);
  EXPECT_TRUE(check->isTristate());
  // The partial state is set on the widget, and isChecked reports it as true. setChecked then
  // picks one of the two full states even though tristate is on.
  Widget<QCheckBox>("c.check")->setCheckState(Qt::PartiallyChecked);
  EXPECT_TRUE(check->isChecked());
  check->setChecked(false);
  EXPECT_EQ(Widget<QCheckBox>("c.check")->checkState(), Qt::Unchecked);
  check->setChecked(true);
  EXPECT_EQ(Widget<QCheckBox>("c.check")->checkState(), Qt::Checked);

  IFxRadioButton* radio = Lend<IFxRadioButton>("c.radio");
  radio->setChecked(true);
  EXPECT_TRUE(radio->isChecked() && Widget<QRadioButton>("c.radio")->isChecked());

  IFxLineEdit* line = Lend<IFxLineEdit>("c.line");
  line->setText("hello world");
  // Five characters from position 6 of "hello world" select "world".
  Widget<QLineEdit>("c.line")->setSelection(6, 5);
  EXPECT_TRUE(line->hasSelectedText());
  const char* selection = line->selectedText();
  EXPECT_STREQ(line->text(), "hello world"); // the text buffer leaves the selection's alone
  EXPECT_STREQ(selection, "world");
  line->setReadOnly(true);
  EXPECT_TRUE(line->isReadOnly());

  IFxTextEdit* text = Lend<IFxTextEdit>("c.text");
  text->setText("one\ntwo");
  EXPECT_STREQ(text->text(), "one\ntwo");
  Widget<QTextEdit>("c.text")->selectAll();
  EXPECT_TRUE(text->hasSelectedText());
  // Qt's text cursor separates selected paragraphs with U+2029, and the wrapper has to hand out a
  // newline instead.
  EXPECT_STREQ(text->selectedText(), "one\ntwo");

  IFxSlider* slider = Lend<IFxSlider>("c.slider");
  slider->setMinValue(-5);
  slider->setMaxValue(5);
  slider->setLineStep(2);
  // The range is -5 to 5, so 99 is cut to 5, the last number expected below.
  slider->setValue(99); // the widget's own range applies
  EXPECT_EQ(std::vector<int>({slider->minValue(), slider->maxValue(), slider->lineStep(), slider->value()}),
            std::vector<int>({-5, 5, 2, 5}));

  IFxProgressBar* progress = Lend<IFxProgressBar>("c.progress");
  progress->setProgress(3, 8);
  EXPECT_EQ(progress->totalSteps(), 8);
  EXPECT_EQ(progress->progress(), 3);
  // The total has to be raised before the progress: QProgressBar ignores a value outside its
  // range, and 15 is beyond the earlier total of 8.
  progress->setTotalSteps(20);
  progress->setProgress(15);
  EXPECT_EQ(Widget<QProgressBar>("c.progress")->maximum(), 20);
  EXPECT_EQ(progress->progress(), 15);

  // Neither control has been filled earlier in this test, which the shared steps rely on.
  ExerciseItems(Lend<IFxListBox>("c.list"));
  ExerciseItems(Lend<IFxComboBox>("c.combo"));
}

} // namespace
