// PlatFileInfoTests.cpp - the File Info dialog's fields, packets and OK/Cancel.
#include <gtest/gtest.h>

#include <QApplication>

#include <functional>
#include <string>

#include "platform/fileinfo/PlatFileInfo.h"
#include "platform/fileinfo/PlatFileInfoTesting.h"
#include "platform/xmp/XMPClient.h"

namespace {

using namespace plat::fileinfo;

// Created on the first call and never deleted, so each dialog test shares one application object;
// Qt allows only one at a time.
QApplication* App() {
  static QApplication* app = [] {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these must
    // outlast the lambda.
    static int argc = 1;
    static char name[] = "fileinfo-tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return app;
}

// Holds one property of each list form, plus xmp:Rating, which no description field shows. It has
// no dc:description, so that field must read as empty.
const char* const kPacket =
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
    "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
    "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Rating='4'>"
    "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Harbour</rdf:li></rdf:Alt></dc:title>"
    "<dc:creator><rdf:Seq><rdf:li>Ann</rdf:li><rdf:li>Bo</rdf:li></rdf:Seq></dc:creator>"
    "<dc:subject><rdf:Bag><rdf:li>sea</rdf:li><rdf:li>boat</rdf:li></rdf:Bag></dc:subject>"
    "</rdf:Description></rdf:RDF></x:xmpmeta>";

// The pointer goes into the vector and dangles once that reallocates. Callers dereference it at
// once, so a label must match one in FIELDS exactly.
Field* Named(std::vector<Field>& fields, const std::string& label) {
  for (Field& f : fields)
    if (f.label == label)
      return &f;
  return nullptr;
}

// Parses the packet afresh on each call. A missing property leaves the value empty, so "" can mean
// absent or empty. Array items in PATH count from 1.
std::string Read(const std::string& packet, const char* ns, const char* path) {
  SXMPMeta meta(packet.data(), unsigned(packet.size()));
  std::string value;
  meta.GetProperty(ns, path, &value, nullptr);
  return value;
}

TEST(FileInfoPacket, ReadsEachFormAndKeepsWhatItDoesNotShow) {
  std::vector<Field> fields = DescriptionFields();
  ASSERT_TRUE(FillFromPacket(fields, kPacket));
  EXPECT_EQ(Named(fields, "Document Title")->text, "Harbour");
  EXPECT_EQ(Named(fields, "Author")->text, "Ann; Bo");
  EXPECT_EQ(Named(fields, "Keywords")->text, "sea; boat");
  EXPECT_EQ(Named(fields, "Description")->text, "");

  // The packet had no description, so writing must create the language alternative with its
  // x-default item and keep the line break.
  Named(fields, "Description")->text = "Two boats\nat dawn";
  Named(fields, "Description")->edited = true;
  // Splits into "sea", "boat", an empty piece that is dropped, and "dawn": three items, so
  // subject[3] is the last and subject[4] is absent.
  Named(fields, "Keywords")->text = "sea, boat ;; dawn ";
  Named(fields, "Keywords")->edited = true;
  Named(fields, "Document Title")->text = "";
  Named(fields, "Document Title")->edited = true;
  std::string out;
  ASSERT_TRUE(WriteToPacket(fields, kPacket, out));
  EXPECT_EQ(Read(out, kXMP_NS_DC, "description[1]"), "Two boats\nat dawn");
  EXPECT_EQ(Read(out, kXMP_NS_DC, "description[1]/?xml:lang"), "x-default");
  EXPECT_EQ(Read(out, kXMP_NS_DC, "subject[3]"), "dawn");
  EXPECT_EQ(Read(out, kXMP_NS_DC, "subject[4]"), "");
  // Asked directly, because Read would give "" for an empty title as well.
  EXPECT_FALSE(SXMPMeta(out.data(), unsigned(out.size())).DoesPropertyExist(kXMP_NS_DC, "title"))
      << "an emptied field removes its property";
  // Unedited fields and properties the dialog does not show stay.
  EXPECT_EQ(Read(out, kXMP_NS_DC, "creator[2]"), "Bo");
  EXPECT_EQ(Read(out, "http://ns.adobe.com/xap/1.0/", "Rating"), "4");
}

TEST(FileInfoPacket, RefusesWhatDoesNotParse) {
  std::vector<Field> fields = DescriptionFields();
  EXPECT_FALSE(FillFromPacket(fields, "<x:xmpmeta"));
  std::string out = "kept";
  // With an edit pending there is something to write, so the refusal comes from the packet alone.
  fields[0].edited = true;
  EXPECT_FALSE(WriteToPacket(fields, "<x:xmpmeta", out));
  EXPECT_EQ(out, "kept");
  // No packet at all: the edits make a new one.
  fields[0].text = "New";
  // The edited flag set above still holds; only the text is new.
  ASSERT_TRUE(WriteToPacket(fields, "", out));
  EXPECT_EQ(Read(out, kXMP_NS_DC, "title[1]"), "New");
}

TEST(FileInfoPacket, SplitsListsAtSemicolonsAndCommas) {
  // Separators and blanks alone give no items, while a space inside an item stays: " x y ;z "
  // gives "x y" and "z".
  const struct {
    const char* text;
    std::vector<std::string> items;
  } cases[] = {{"", {}}, {" ; , ", {}}, {"a", {"a"}}, {"a; b,c", {"a", "b", "c"}}, {" x y ;z ", {"x y", "z"}}};
  for (const auto& c : cases)
    EXPECT_EQ(SplitList(c.text), c.items) << c.text;
}

// Carries a capturing lambda through the hook's void pointer, since ShownHook is a plain function
// pointer.
struct Script {
  std::function<void(void*)> act;
};

void RunScript(void* dialog, void* data) { static_cast<Script*>(data)->act(dialog); }

// Run blocks until the dialog closes, so the hook is set beforehand and ACT must end by calling
// FinishForTesting.
bool RunWith(Dialog& dialog, std::function<void(void*)> act) {
  App();
  Script script{std::move(act)};
  SetShownHookForTesting(&RunScript, &script);
  const bool accepted = Run(dialog);
  // The hook points at the local script, so it is cleared before that goes out of scope.
  SetShownHookForTesting(nullptr, nullptr);
  return accepted;
}

TEST(FileInfoDialog, OkHandsBackTheEditedFieldsAndCancelNothing) {
  Dialog dialog;
  dialog.fields = DescriptionFields();
  dialog.fields[0].text = "Harbour";
  dialog.offerTemplateName = true;
  std::vector<std::string> tabs;
  ASSERT_TRUE(RunWith(dialog, [&](void* d) {
    tabs = TabsForTesting(d);
    EXPECT_TRUE(SetFieldTextForTesting(d, "Description", "Dawn"));
    // Retypes the starting text, which must not count as an edit.
    EXPECT_TRUE(SetFieldTextForTesting(d, "Document Title", "Harbour"));
    EXPECT_TRUE(SetFieldTextForTesting(d, "", "  Studio  "));
    FinishForTesting(d, true);
  }));
  // All description fields name the same panel, so they share one tab.
  EXPECT_EQ(tabs, std::vector<std::string>{"Description"});
  EXPECT_TRUE(Named(dialog.fields, "Description")->edited);
  EXPECT_EQ(Named(dialog.fields, "Description")->text, "Dawn");
  EXPECT_FALSE(Named(dialog.fields, "Document Title")->edited) << "the same text is no edit";
  EXPECT_EQ(dialog.templateName, "Studio");

  Dialog cancelled;
  cancelled.fields = DescriptionFields();
  EXPECT_FALSE(RunWith(cancelled, [&](void* d) {
    SetFieldTextForTesting(d, "Description", "Dawn");
    FinishForTesting(d, false);
  }));
  EXPECT_FALSE(Named(cancelled.fields, "Description")->edited);
  EXPECT_EQ(Named(cancelled.fields, "Description")->text, "");
}

TEST(FileInfoDialog, ReadOnlyFieldsTakeNoTextAndPanelsBecomeTabs) {
  Dialog dialog;
  dialog.readOnly = true;
  dialog.offerTemplateName = true;
  dialog.fields = DescriptionFields();
  Field other;
  // A panel name not used before adds a second tab after the first.
  other.panel = "Camera";
  other.label = "Lens";
  other.ns = kXMP_NS_DC;
  other.property = "source";
  dialog.fields.push_back(other);
  std::vector<std::string> tabs;
  RunWith(dialog, [&](void* d) {
    tabs = TabsForTesting(d);
    EXPECT_FALSE(SetFieldTextForTesting(d, "Description", "Dawn"));
    EXPECT_FALSE(SetFieldTextForTesting(d, "", "Studio")) << "no template name when read-only";
    // Accepts rather than cancels: Cancel would leave the edited flags false anyway and the check
    // below would prove nothing.
    FinishForTesting(d, true);
  });
  EXPECT_EQ(tabs, (std::vector<std::string>{"Description", "Camera"}));
  for (const Field& f : dialog.fields)
    EXPECT_FALSE(f.edited) << f.label;
}

} // namespace
