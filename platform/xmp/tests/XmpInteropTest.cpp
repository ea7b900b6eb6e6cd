//===- platform/xmp/tests/XmpInteropTest.cpp ------------------------------===//
//
// Packets we write, read by exiftool and exiv2 (the reference readers listed in
// tools/packages.txt). Skipped when a tool is not installed.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/xmp/XMPClient.h"
#include "Exiftool.h"

namespace {

namespace fs = std::filesystem;

// Serializes one sample XMP packet to a temporary file, runs an external reader on it and searches
// the printed text for the expected values, so a mistake in our writer can't be hidden by our own
// parser. The fixture supplies the scratch directory and the sample; the tests write the packet,
// pass its path to RunTool and match substrings of the listing. A tool probe comes first and skips
// the test when the shell can't find the reader.
bool XmpInteropHaveTool(const char* name) {
  std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// Runs `tool` with `args` on `file` (a path we made: no quotes in it).
std::string RunTool(const std::string& tool, const std::string& args, const fs::path& file) {
  return kelvra_testing::ShellOutput(tool + " " + args + " '" + file.string() + "'", kelvra_testing::ErrTo::Output);
}

class XmpInterop : public ::testing::Test {
protected:
  void SetUp() override {
    // A writable array, not a pointer to a literal, because mkdtemp replaces the X's in place;
    // dir_ must be taken from it afterwards.
    char tmpl[] = "/tmp/kelvra-xmp-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, const std::string& text) {
    fs::path p = dir_ / name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a tool opens it. An existing file of that name is truncated.
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }

  static SXMPMeta Sample() {
    SXMPMeta meta;
    meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Sunset & <Sea> \"quoted\"");
    // The literal is split after \xBC because a hex escape takes in every hex digit that follows,
    // and "be" would join it.
    meta.SetLocalizedText(kXMP_NS_DC, "title", "de", "de-DE",
                          "Sonnenuntergang \xC3\xBC"
                          "ber dem Meer");
    meta.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, "Ana Lima");
    // The comma inside the name shows whether a reader still sees two creators, not three.
    meta.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, "Bo, Jr.");
    // The quotes protect the inner semicolon, so this yields three items: beach, sun; set and
    // Zürich.
    SXMPUtils::SeparateArrayItems(&meta, kXMP_NS_DC, "subject", kXMP_PropValueIsArray,
                                  "beach; \"sun; set\"; Z\xC3\xBCrich");
    meta.SetProperty(kXMP_NS_XMP, "Rating", "4");
    meta.SetProperty(kXMP_NS_XMP, "Label", "Line\nbreak\ttab");
    meta.SetProperty(kXMP_NS_Tessaline, "City", "Lisboa");
    meta.SetStructField(kXMP_NS_IPTCCore, "CreatorContactInfo", kXMP_NS_IPTCCore, "CiAdrCity",
                        "Porto");
    // Appends an empty struct, hence the null value; it must exist before the next call can
    // address it as item 1, as XMP arrays count from one.
    meta.AppendArrayItem(kXMP_NS_IPTCExt, "LocationShown", kXMP_PropValueIsArray, nullptr,
                         kXMP_PropValueIsStruct);
    meta.SetStructField(kXMP_NS_IPTCExt, "LocationShown[1]", kXMP_NS_IPTCExt, "City", "Faro");
    meta.SetProperty(kXMP_NS_XMP_Rights, "WebStatement", "http://example.org/rights",
                     kXMP_PropValueIsURI);
    return meta;
  }

  fs::path dir_;
};

TEST_F(XmpInterop, ExiftoolReadsWhatWeWrite) {
  if (!XmpInteropHaveTool("exiftool"))
    GTEST_SKIP() << "exiftool not installed";
  SXMPMeta meta = Sample();
  // The expectations are the same for both option values: the serialized form may differ, the data
  // read back may not.
  for (unsigned options : {0u, 0x50u}) {
    SCOPED_TRACE(options);
    std::string text;
    meta.SerializeToBuffer(&text, options, 0);
    // -struct keeps structures nested as {field=value}, and -G1 prints the namespace group that
    // the searches below begin with.
    std::string out = RunTool("exiftool", "-S -G1 -struct -n", Write("sample.xmp", text));
    EXPECT_NE(out.find("[XMP-dc] Title: Sunset & <Sea> \"quoted\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[XMP-dc] Title-de-DE: Sonnenuntergang \xC3\xBC"
                       "ber dem Meer\n"),
              std::string::npos);
    // In this listing a comma belonging to a value is escaped with a bar, unlike the one between
    // items.
    EXPECT_NE(out.find("[XMP-dc] Creator: [Ana Lima,Bo|, Jr.]\n"), std::string::npos);
    EXPECT_NE(out.find("[XMP-dc] Subject: [beach,sun; set,Z\xC3\xBCrich]\n"), std::string::npos);
    EXPECT_NE(out.find("[XMP-xmp] Rating: 4\n"), std::string::npos);
    EXPECT_NE(out.find("[XMP-xmp] Label: Line.break.tab\n"), std::string::npos);
    EXPECT_NE(out.find("[XMP-photoshop] City: Lisboa\n"), std::string::npos);
    EXPECT_NE(out.find("[XMP-iptcCore] CreatorContactInfo: {CiAdrCity=Porto}\n"),
              std::string::npos);
    EXPECT_NE(out.find("[XMP-iptcExt] LocationShown: [{City=Faro}]\n"), std::string::npos);
    EXPECT_NE(out.find("[XMP-xmpRights] WebStatement: http://example.org/rights\n"),
              std::string::npos);
  }
}

TEST_F(XmpInterop, Exiv2ReadsWhatWeWrite) {
  if (!XmpInteropHaveTool("exiv2"))
    GTEST_SKIP() << "exiv2 not installed";
  SXMPMeta meta = Sample();
  for (unsigned options : {0u, 0x50u}) {
    SCOPED_TRACE(options);
    std::string text;
    meta.SerializeToBuffer(&text, options, 0);
    std::string out = RunTool("exiv2", "-px", Write("sample.xmp", text));
    // Looks only at the first line holding the key. The added space stops a key from matching a
    // longer one that starts with it, and without a final newline substr simply runs to the end.
    auto has = [&out](const std::string& key, const std::string& tail) {
      size_t at = out.find(key + " ");
      if (at == std::string::npos)
        return false;
      size_t end = out.find('\n', at);
      return out.substr(at, end - at).find(tail) != std::string::npos;
    };
    EXPECT_TRUE(has("Xmp.dc.title", "lang=\"x-default\" Sunset & <Sea> \"quoted\", lang=\"de-DE\" "
                                    "Sonnenuntergang \xC3\xBC"
                                    "ber dem Meer"))
        << out;
    // The items are joined by an unescaped comma, so the count of 2 is what proves the second name
    // stayed whole.
    EXPECT_TRUE(has("Xmp.dc.creator", "XmpSeq      2  Ana Lima, Bo, Jr."));
    EXPECT_TRUE(has("Xmp.dc.subject", "XmpBag      3  beach, sun; set, Z\xC3\xBCrich"));
    EXPECT_TRUE(has("Xmp.xmp.Rating", " 4"));
    // 14 is the full length, 4 + 1 + 5 + 1 + 3, so the newline and tab are counted; the text match
    // stops at "Line" because has cuts at the first newline.
    EXPECT_TRUE(has("Xmp.xmp.Label", "XmpText    14  Line"));
    EXPECT_TRUE(has("Xmp.photoshop.City", "Lisboa"));
    EXPECT_TRUE(has("Xmp.iptc.CreatorContactInfo/Iptc4xmpCore:CiAdrCity", "Porto"));
    EXPECT_TRUE(has("Xmp.iptcExt.LocationShown[1]/Iptc4xmpExt:City", "Faro"));
    EXPECT_TRUE(has("Xmp.xmpRights.WebStatement", "http://example.org/rights"));
  }
}

} // namespace
