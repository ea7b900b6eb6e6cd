// Tests of the colour engine: profiles, strings, the CMYK builder, the
// database, settings, presets, the workflow record and transforms.
#include "platform/colour/ColourSettingsFile.h"
#include "platform/colour/PlatColour.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <fstream>
#include <string>
#include <vector>

using namespace plat::colour;
namespace fs = std::filesystem;

namespace {

// Takes only four-character literals, because the parameter is an array of five with the
// terminator. A wrong length fails to compile.
uint32_t C4(const char (&s)[5]) { return uint32_t(YCXCode(s)); }
// The same packing for codes known only as pointers, such as table entries. The first character
// lands in the top byte: "GRAY" gives 0x47524159. Going through uint8_t keeps a negative char from
// spreading its sign over the other bytes. Needs four readable characters.
uint32_t CodeOf(const char* s) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 | uint8_t(s[3]);
}

// Owns one reference to a profile and gives it back on leaving scope, also when an ASSERT returns
// early. Copying is deleted because two holders would release the same reference twice.
struct Profile {
  YCX_Profile p = nullptr;
  Profile() = default;
  explicit Profile(YCX_Profile q) : p(q) {}
  ~Profile() {
    if (p)
      YCX_UnReferenceProfileProc2(p);
  }
  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;
};

// A failed lookup is recorded but does not stop the caller, which then gets an empty holder. The
// result is built directly in the caller's variable, so the deleted copy constructor is not
// needed.
Profile FromCode(const char (&code)[5]) {
  YCX_Profile p = nullptr;
  EXPECT_EQ(YCX_ProfileFromCodeProc2(C4(code), &p), 0);
  return Profile(p);
}

// Asks for the size first, then has the profile written into a buffer of exactly that size.
std::vector<uint8_t> BytesOf(YCX_Profile p) {
  uint32_t size = 0;
  EXPECT_EQ(YCX_ProfileSizeProc2(p, &size), 0);
  std::vector<uint8_t> bytes(size);
  EXPECT_EQ(YCX_ProfileDataProc2(p, bytes.data(), size), 0);
  return bytes;
}

// The text is copied into the local buffer, so the engine's string can be released before
// returning. Descriptions are expected to fit in 256 units; count leaves out the terminator.
std::u16string Description(YCX_Profile p) {
  YCX_String s = nullptr;
  EXPECT_EQ(YCX_ProfileDescriptionProc2(p, &s), 0);
  uint16_t buffer[256];
  uint32_t count = 0;
  YCX_StringUnicodeProc2(s, buffer, 256, &count);
  YCX_UnReferenceStringProc2(s);
  return std::u16string(buffer, buffer + count);
}

/// The description the built-in CMYK press uses.
YCX_CalCMYK BuiltInPress() {
  // Everything starts at zero. The table fills values 0 to 26 and the four assignments fill 54 to
  // 57, so 27 to 53 stay zero.
  YCX_CalCMYK d{};
  const double v[] = {0.9505, 0.99989, 1.0891, 0, 0, 0, 0.34454, 0.48733, 0.80418, 0.51828, 0.25587, 0.48379,
                      0.77058, 0.91659, 0.1664, 0.12578, 0.06302, 0.45325, 0.20898, 0.37558, 0.27542, 0, 0, 0,
                      0.44971, 0.24461, 0.02522};
  // The bound follows the table's own length, so adding numbers to v needs no other change here.
  for (size_t i = 0; i < sizeof v / sizeof v[0]; ++i)
    d.values[i] = v[i];
  d.values[54] = 1.83;
  d.values[55] = 0.9505;
  d.values[56] = 1.0;
  d.values[57] = 1.089;
  return d;
}

// A folder of its own for each test, removed with its contents at the end of the scope, so that
// tests neither see each other's files nor leave any behind.
class TempFolder {
public:
  TempFolder() {
    // mkdtemp replaces the six X characters in place, so it needs the writable buffer of t, and it
    // creates the folder under the resulting unique name.
    std::string t = (fs::temp_directory_path() / "kelvra-colour-XXXXXX").string();
    path_ = mkdtemp(t.data());
  }
  ~TempFolder() {
    // The error_code form of remove_all reports failure without throwing, which matters inside a
    // destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  // name may contain folders, which are made first: "icc/sub/screen.ICM" creates icc/sub. The
  // stream is a temporary that closes at the end of its statement, so the file is complete when
  // the engine reads it.
  void Write(const std::string& name, const void* bytes, size_t size) const {
    fs::create_directories(fs::path(path_ / fs::path(name)).parent_path());
    std::ofstream(path_ + "/" + name, std::ios::binary).write(static_cast<const char*>(bytes), std::streamsize(size));
  }
  // Writes the characters without a terminating null, as a text file would hold them.
  void Write(const std::string& name, const std::string& text) const { Write(name, text.data(), text.size()); }

private:
  std::string path_;
};

} // namespace

TEST(PlatColourProfiles, BuiltInCodesHaveTheirSpacesAndShareOneProfile) {
  struct Case {
    const char* code;
    uint32_t space;
  } cases[] = {{"sRGB", C4("RGB ")}, {"ZQ98", C4("RGB ")}, {"GG22", C4("GRAY")}, {"LD50", C4("Lab ")},
               {"fXYZ", C4("XYZ ")}};
  // Each code is looked up twice without releasing the first result, so the comparison is between
  // two references held at the same time. Both are released by hand because the raw pointers have
  // no holder.
  for (const Case& c : cases) {
    YCX_Profile a = nullptr, b = nullptr;
    // c.code is a pointer, which C4 cannot take, hence CodeOf.
    ASSERT_EQ(YCX_ProfileFromCodeProc2(CodeOf(c.code), &a), 0) << c.code;
    ASSERT_EQ(YCX_ProfileFromCodeProc2(CodeOf(c.code), &b), 0);
    uint32_t space = 0;
    EXPECT_EQ(YCX_ProfileColorSpaceProc2(a, &space), 0);
    EXPECT_EQ(space, c.space) << c.code;
    bool equal = false;
    EXPECT_EQ(YCX_ProfilesEqualProc2(a, b, &equal), 0);
    EXPECT_TRUE(equal);
    YCX_UnReferenceProfileProc2(a);
    YCX_UnReferenceProfileProc2(b);
  }
  YCX_Profile none = nullptr;
  // An unknown code is a parameter error and leaves the caller's pointer null, so there is nothing
  // to release.
  EXPECT_EQ(YCX_ProfileFromCodeProc2(C4("nope"), &none), kYCXParamErr);
  EXPECT_EQ(none, nullptr);
}

TEST(PlatColourProfiles, TheMakersRGBHasItsPrimariesAndGamma) {
  Profile zq = FromCode("ZQ98");
  // The profile is examined through its serialised bytes, opened by the library on its own, so the
  // test sees what any other reader of the profile would see.
  const std::vector<uint8_t> bytes = BytesOf(zq.p);
  cmsHPROFILE h = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
  ASSERT_TRUE(h);
  // Colorants adapted to D50, as the ICC form stores them.
  auto* red = static_cast<cmsCIEXYZ*>(cmsReadTag(h, cmsSigRedColorantTag));
  auto* green = static_cast<cmsCIEXYZ*>(cmsReadTag(h, cmsSigGreenColorantTag));
  ASSERT_TRUE(red && green);
  EXPECT_NEAR(red->X, 0.6097, 0.002);
  EXPECT_NEAR(red->Y, 0.3111, 0.002);
  EXPECT_NEAR(green->Y, 0.6257, 0.002);
  // Tag data read from h belongs to h: the colorants and this curve may be used only until
  // cmsCloseProfile.
  auto* curve = static_cast<cmsToneCurve*>(cmsReadTag(h, cmsSigRedTRCTag));
  ASSERT_TRUE(curve);
  // 563/256 is 2.19921875, the nearest value to 2.2 in steps of 1/256. cmsEstimateGamma returns -1
  // for a curve that is not close to a pure power, so the check also covers the curve's shape.
  EXPECT_NEAR(cmsEstimateGamma(curve, 0.001), 563.0 / 256.0, 0.01);
  cmsCloseProfile(h);
  EXPECT_EQ(Description(zq.p), u"Tovik RGB (1998)");
}

TEST(PlatColourProfiles, ProfileBytesRoundTripAndBadBytesAreRefused) {
  Profile srgb = FromCode("sRGB");
  std::vector<uint8_t> bytes = BytesOf(srgb.p);
  YCX_Profile copy = nullptr;
  // Equality is asked of a profile made from the bytes and the one they came from, so this covers
  // both the writing and the reading side.
  ASSERT_EQ(YCX_MakeBufferProfileProc2(bytes.data(), uint32_t(bytes.size()), &copy), 0);
  bool equal = false;
  YCX_ProfilesEqualProc2(srgb.p, copy, &equal);
  EXPECT_TRUE(equal);
  YCX_UnReferenceProfileProc2(copy);

  std::vector<uint8_t> garbage(bytes.size(), 0x5A);
  YCX_Profile bad = nullptr;
  EXPECT_EQ(YCX_MakeBufferProfileProc2(garbage.data(), uint32_t(garbage.size()), &bad), kYCXBadProfile);
  // An ICC header alone takes 128 bytes, so 100 bytes of a good profile cannot even hold that.
  EXPECT_EQ(YCX_MakeBufferProfileProc2(bytes.data(), 100, &bad), kYCXBadProfile);
  EXPECT_EQ(bad, nullptr);
  // One byte over the limit, with a real profile at the start. The result must be the size error,
  // distinct from the one for bytes that are not a profile.
  std::vector<uint8_t> huge(kMaxProfileBytes + 1, 0);
  std::copy(bytes.begin(), bytes.end(), huge.begin());
  EXPECT_EQ(YCX_MakeBufferProfileProc2(huge.data(), uint32_t(huge.size()), &bad), kYCXProfileTooBig);
}

TEST(PlatColourProfiles, LibraryErrorsReachTheHandler) {
  std::vector<std::string> seen;
  // The handler refers to the local vector, so it may not stay installed after this test returns.
  SetErrorHandler([&](const char* text) { seen.emplace_back(text); });
  Profile srgb = FromCode("sRGB");
  // Starts from a good profile and damages one byte of the signature that the ICC header keeps at
  // offset 36, so that the library itself has something to complain about.
  std::vector<uint8_t> bytes = BytesOf(srgb.p);
  bytes[36] = 'x'; // no 'acsp' signature
  YCX_Profile bad = nullptr;
  EXPECT_NE(YCX_MakeBufferProfileProc2(bytes.data(), uint32_t(bytes.size()), &bad), 0);
  // Removes the handler before seen goes out of scope; a later library error would otherwise write
  // to a dead vector.
  SetErrorHandler(nullptr);
  EXPECT_FALSE(seen.empty());
}

TEST(PlatColourStrings, UnicodeTextIsCutWithStrOAndEmptyTextIsNoU) {
  YCX_String s = nullptr;
  ASSERT_EQ(YCX_MakeStringProc2("U.S. Web Coated (SWOP) v2", &s, 0), 0);
  uint16_t small[4];
  uint32_t count = 0;
  // The text has 25 units and the buffer takes 4. On overflow count reports what the buffer holds,
  // not the length that would be needed, and the beginning of the text is still delivered.
  EXPECT_EQ(YCX_StringUnicodeProc2(s, small, 4, &count), kYCXStringOverflow);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(small[0], u'U');
  uint16_t big[64];
  EXPECT_EQ(YCX_StringUnicodeProc2(s, big, 64, &count), 0);
  EXPECT_EQ(count, 25u);
  // The terminator follows the 25 counted units, at index 25, and is not itself counted.
  EXPECT_EQ(big[25], 0);
  YCX_UnReferenceStringProc2(s);

  // ISO Latin 1 when the bytes are not UTF-8.
  ASSERT_EQ(YCX_MakeStringProc2("caf\xe9", &s, 0), 0);
  // A lone 0xE9 at the end would open a three-byte UTF-8 sequence that never continues, so the
  // text is not UTF-8. As Latin 1 the byte becomes the unit of the same value.
  EXPECT_EQ(YCX_StringUnicodeProc2(s, big, 64, &count), 0);
  EXPECT_EQ(big[3], 0xE9);
  YCX_UnReferenceStringProc2(s);

  Profile xyz = FromCode("fXYZ");
  YCX_Profile noText = nullptr;
  // A profile without a description tag.
  cmsHPROFILE h = cmsCreateXYZProfile();
  // Writing a null pointer removes the tag from the profile.
  cmsWriteTag(h, cmsSigProfileDescriptionTag, nullptr);
  cmsUInt32Number size = 0;
  // With no buffer the call only reports the size needed; the second call fills a buffer of that
  // size.
  cmsSaveProfileToMem(h, nullptr, &size);
  std::vector<uint8_t> bytes(size);
  cmsSaveProfileToMem(h, bytes.data(), &size);
  cmsCloseProfile(h);
  ASSERT_EQ(YCX_MakeBufferProfileProc2(bytes.data(), size, &noText), 0);
  YCX_String d = nullptr;
  ASSERT_EQ(YCX_ProfileDescriptionProc2(noText, &d), 0);
  // Asking for the description still succeeds and gives a string object that must be released; the
  // lack of text shows only when its Unicode form is read.
  EXPECT_EQ(YCX_StringUnicodeProc2(d, big, 64, &count), kYCXNoUnicode);
  YCX_UnReferenceStringProc2(d);
  YCX_UnReferenceProfileProc2(noText);
}

TEST(PlatColourCMYK, ThePressGivesACMYKProfileThatConvertsBothWays) {
  const YCX_CalCMYK press = BuiltInPress();
  YCX_Profile a = nullptr, b = nullptr;
  // Built twice from the same numbers: the two results must compare equal, so the builder has to
  // give the same profile for the same input.
  ASSERT_EQ(YCX_MakeCalCMYKProc2(&press, 0, 0, 0, &a), 0);
  ASSERT_EQ(YCX_MakeCalCMYKProc2(&press, 0, 0, 0, &b), 0);
  uint32_t space = 0;
  YCX_ProfileColorSpaceProc2(a, &space);
  EXPECT_EQ(space, C4("CMYK"));
  bool equal = false;
  YCX_ProfilesEqualProc2(a, b, &equal);
  EXPECT_TRUE(equal);

  const std::vector<uint8_t> bytes = BytesOf(a);
  cmsHPROFILE cmyk = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  // The double formats use natural units, ink in percent from 0 to 100 and Lab as L, a, b, so the
  // numbers below need no scaling.
  cmsHTRANSFORM toLab = cmsCreateTransform(cmyk, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  cmsHTRANSFORM toCMYK = cmsCreateTransform(lab, TYPE_Lab_DBL, cmyk, TYPE_CMYK_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  ASSERT_TRUE(toLab && toCMYK);
  const double paper[4] = {0, 0, 0, 0}, black[4] = {0, 0, 0, 100}, cyan[4] = {100, 0, 0, 0};
  cmsCIELab l;
  cmsDoTransform(toLab, paper, &l, 1);
  // Relative colorimetric intent measures against the paper, so no ink at all comes out as L near
  // 100 with no tint, whatever the paper's own colour.
  EXPECT_NEAR(l.L, 100, 1);
  EXPECT_NEAR(l.a, 0, 1);
  cmsDoTransform(toLab, black, &l, 1);
  EXPECT_LT(l.L, 30);
  cmsCIELab c;
  cmsDoTransform(toLab, cyan, &c, 1);
  EXPECT_LT(c.a, -20); // cyan is green-blue
  EXPECT_LT(c.b, -20);
  // Mid-tones come back to the same colour through the inverse table.
  const double mid[4] = {40, 30, 20, 0};
  // Goes from inks to Lab, back to inks and to Lab again. The two Lab values are compared and not
  // the inks, because different ink mixtures can print the same colour. The limit of 3 leaves room
  // for the error of interpolating in tables.
  cmsCIELab m;
  cmsDoTransform(toLab, mid, &m, 1);
  double back[4];
  cmsDoTransform(toCMYK, &m, back, 1);
  cmsCIELab m2;
  cmsDoTransform(toLab, back, &m2, 1);
  EXPECT_LT(cmsDeltaE(&m, &m2), 3.0);
  // The raw library handles and profile references have no holder here, so they are released by
  // hand.
  cmsDeleteTransform(toLab);
  cmsDeleteTransform(toCMYK);
  cmsCloseProfile(cmyk);
  cmsCloseProfile(lab);
  YCX_UnReferenceProfileProc2(a);
  YCX_UnReferenceProfileProc2(b);
}

TEST(PlatColourDatabase, CMYKListAndDescriptionsComeFromTheProfileFolders) {
  TempFolder root;
  const YCX_CalCMYK press = BuiltInPress();
  YCX_Profile cmyk = nullptr;
  ASSERT_EQ(YCX_MakeCalCMYKProc2(&press, 0, 0, 0, &cmyk), 0);
  // The bytes are copied out, so the profile itself can go before the files are written.
  std::vector<uint8_t> cmykBytes = BytesOf(cmyk);
  YCX_UnReferenceProfileProc2(cmyk);
  Profile srgb = FromCode("sRGB");
  std::vector<uint8_t> rgbBytes = BytesOf(srgb.p);
  // Four files, each for one case: a CMYK profile, an RGB profile in a subfolder with an
  // upper-case extension, a text file, and an .icc file too short to be a profile.
  root.Write("icc/press.icc", cmykBytes.data(), cmykBytes.size());
  root.Write("icc/sub/screen.ICM", rgbBytes.data(), rgbBytes.size());
  root.Write("icc/notes.txt", "not a profile");
  root.Write("icc/broken.icc", "short");
  // The folders must be set before the database is built, since the build is what searches them.
  SetProfileFolders({root.path() + "/icc"});
  ASSERT_EQ(YCX_BuildDatabaseProc2(0, 0), 0);

  YCX_ProfileList list = nullptr;
  ASSERT_EQ(YCX_MakeProfileListProc2(C4("cSIn"), &list), 0);
  uint32_t count = 0;
  YCX_ProfileListCountProc2(list, &count);
  // Only press.icc may appear: the RGB profile does not belong in this list, and the broken file
  // must neither be listed nor make the build fail.
  ASSERT_EQ(count, 1u);
  YCX_String d = nullptr;
  ASSERT_EQ(YCX_ProfileListItemDescriptionProc2(list, 0, &d), 0);
  YCX_Profile found = nullptr;
  // The description taken from the list must lead back to a profile. This is the round trip a menu
  // makes, which shows descriptions and later opens the one chosen.
  ASSERT_EQ(YCX_ProfileFromDescriptionProc2(d, &found), 0);
  uint32_t space = 0;
  YCX_ProfileColorSpaceProc2(found, &space);
  EXPECT_EQ(space, C4("CMYK"));
  YCX_UnReferenceProfileProc2(found);
  YCX_UnReferenceStringProc2(d);
  YCX_UnReferenceProfileListProc2(list);

  YCX_String missing = nullptr;
  YCX_MakeStringProc2("U.S. Web Coated (SWOP) v2", &missing, 0);
  EXPECT_EQ(YCX_ProfileFromDescriptionProc2(missing, &found), kYCXNotFound);
  YCX_UnReferenceStringProc2(missing);
  // The folder list is shared by the whole process, so it is emptied before the temporary folder
  // disappears.
  SetProfileFolders({});
}

TEST(PlatColourSettingsFile, ParserAcceptsTheFormatAndRefusesEveryFault) {
  ColourSettingsEntries e;
  std::string error;
  // A comment may precede the header line, and CRLF and LF endings may be mixed. Keys have exactly
  // four characters, so the space in 'kpc ' is part of the key.
  ASSERT_TRUE(ParseColourSettings("# comment\r\nKelvraColorSettings 1\r\nName: Test\n'wRGB' profile code sRGB\n"
                                  "'wCMY' profile description U.S. Web Coated (SWOP) v2\n'wGry' profile file g.icc\n"
                                  "'kpc ' u32 1\n'cInt' u32 4294967295\n",
                                  e, &error))
      << error;
  EXPECT_EQ(e.name, "Test");
  EXPECT_EQ(e.numbers.at(C4("kpc ")), 1u);
  // 4294967295 is the largest value of 32 bits and must be read whole; the list of bad texts holds
  // the next number, 4294967296.
  EXPECT_EQ(e.numbers.at(C4("cInt")), 4294967295u);
  EXPECT_EQ(e.profiles.at(C4("wRGB")).code, C4("sRGB"));
  EXPECT_EQ(e.profiles.at(C4("wCMY")).text, "U.S. Web Coated (SWOP) v2");
  // Kind 2 marks a profile given by file name.
  EXPECT_EQ(e.profiles.at(C4("wGry")).kind, 2);
  ASSERT_TRUE(ParseColourSettings("KelvraColorSettings 1\nDescription: For the web.\nName[de]: Netz\n"
                                  "Description[de_CH]: Fürs Netz.\nDescription[de]: Für das Netz.\n",
                                  e, &error))
      << error;
  EXPECT_EQ(e.description, "For the web.");
  // Compares the whole map, so the plain entries must not turn up among the translated ones.
  EXPECT_EQ(e.localizedNames, (std::map<std::string, std::string>{{"de", "Netz"}}));
  EXPECT_EQ(e.localizedDescriptions,
            (std::map<std::string, std::string>{{"de", "Für das Netz."}, {"de_CH", "Fürs Netz."}}));

  // Each text is refused for one thing, among them a missing, late or unknown header, a key of
  // three characters, a missing space, a number out of range, a repeated key and a malformed
  // language tag. In 'w\x01GB' the escape ends before G, which is no hexadecimal digit, so the key
  // has four characters and fails on the control character alone.
  const char* bad[] = {
      "",
      "KelvraColorSettings 2\n",
      "'wRGB' u32 1\nKelvraColorSettings 1\n",
      "KelvraColorSettings 1\n'wRG' u32 1\n",
      "KelvraColorSettings 1\n'wRGB'u32 1\n",
      "KelvraColorSettings 1\n'wRGB' u32 4294967296\n",
      "KelvraColorSettings 1\n'wRGB' u32 -1\n",
      "KelvraColorSettings 1\n'wRGB' u32 \n",
      "KelvraColorSettings 1\n'wRGB' u32 1\n'wRGB' u32 2\n",
      "KelvraColorSettings 1\n'wRGB' profile code sRG\n",
      "KelvraColorSettings 1\n'wRGB' profile description \n",
      "KelvraColorSettings 1\n'wRGB' profile url x\n",
      "KelvraColorSettings 1\n'wRGB' float 1\n",
      "KelvraColorSettings 1\n'w\x01GB' u32 1\n",
      "KelvraColorSettings 1\nName: a\nName: b\n",
      "KelvraColorSettings 1\nDescription: a\nDescription: b\n",
      "KelvraColorSettings 1\nName[de]: a\nName[de]: b\n",
      "KelvraColorSettings 1\nName[DE]: a\n",
      "KelvraColorSettings 1\nName[de_ch]: a\n",
      "KelvraColorSettings 1\nName[../x]: a\n",
      "KelvraColorSettings 1\nDescription[de] a\n",
  };
  // The text is printed on failure, since the loop would otherwise not tell which entry was
  // accepted.
  for (const char* text : bad)
    EXPECT_FALSE(ParseColourSettings(text, e, &error)) << text;
  // The explicit length carries the null character into the parser: 22 characters of header line,
  // 12 of entry and the null make 35. Built from a plain literal, the view would stop before the
  // null and the case would not be tested.
  EXPECT_FALSE(ParseColourSettings(std::string_view("KelvraColorSettings 1\n'wRGB' u32 1\0\n", 35), e, &error));
  // Well-formed but too long: 1100 characters of file name here, and 300 of description in the
  // next check.
  EXPECT_FALSE(ParseColourSettings("KelvraColorSettings 1\n'wRGB' profile file " + std::string(1100, 'x'), e, &error));
  EXPECT_FALSE(ParseColourSettings("KelvraColorSettings 1\n'wRGB' profile description " + std::string(300, 'x'),
                                   e, &error));
}

TEST(PlatColourSettings, LoadedSettingsAnswerKeysProfilesAndMissingKeys) {
  TempFolder root;
  Profile srgb = FromCode("sRGB");
  std::vector<uint8_t> rgbBytes = BytesOf(srgb.p);
  // The file holds sRGB bytes although the settings use it for 'wGry'. The lookup below succeeds
  // all the same, so the test covers finding the file and not its colour space.
  root.Write("presets/gray.icc", rgbBytes.data(), rgbBytes.size());
  // Covers the three ways to name a profile: by code, by a file beside the settings file, and by a
  // description that no profile has, since the profile folders are empty.
  root.Write("presets/A.csf", "KelvraColorSettings 1\n'wRGB' profile code ZQ98\n'wGry' profile file gray.icc\n"
                              "'wCMY' profile description Nothing Installed\n'cInt' u32 2\n");
  root.Write("presets/bad.csf", "not settings");
  root.Write("presets/skip.txt", "KelvraColorSettings 1\n");
  SetProfileFolders({});
  SetPresetFolders({root.path() + "/presets"});
  // Static, so the bytes outlive the test in case the registry keeps the pointer. The size passed
  // leaves out the terminating null, which is not part of the settings text.
  static const char builtin[] = "KelvraColorSettings 1\n'cInt' u32 0\n";
  RegisterBuiltinPreset(C4("ZqCs"), "Built In.csf", builtin, sizeof builtin - 1);

  YCX_PresetList presets = nullptr;
  ASSERT_EQ(YCX_MakePresetListProc2(C4("ZqCs"), &presets), 0);
  uint32_t count = 0;
  YCX_PresetListCountProc2(presets, &count);
  ASSERT_EQ(count, 3u); // A.csf, bad.csf, then the built-in one
  YCX_FileSpec file;
  // The presets found in folders come before the built-in one, so index 0 is A.csf and index 2 is
  // the built-in preset. bad.csf takes a place too, as contents are checked only on loading.
  YCX_PresetListItemFileProc2(presets, 0, &file);
  EXPECT_EQ(fs::path(file.path).filename(), "A.csf");
  YCX_FileSpec builtinFile;
  YCX_PresetListItemFileProc2(presets, 2, &builtinFile);
  // A built-in preset has a path under a reserved folder name, so callers can pass it to
  // YCX_LoadSettingsProc2 like any file.
  EXPECT_EQ(builtinFile.path, std::string(kBuiltinPresetFolder) + "/Built In.csf");
  YCX_UnReferencePresetListProc2(presets);

  YCX_Settings s = nullptr;
  ASSERT_EQ(YCX_MakeSettingsProc2(C4("ZqCs"), &s), 0);
  ASSERT_EQ(YCX_LoadSettingsProc2(s, &file), 0);
  YCX_Profile p = nullptr;
  ASSERT_EQ(YCX_GetSettingsProfileProc2(s, C4("wRGB"), &p), 0);
  Profile zq = FromCode("ZQ98");
  bool equal = false;
  YCX_ProfilesEqualProc2(p, zq.p, &equal);
  EXPECT_TRUE(equal);
  YCX_UnReferenceProfileProc2(p);
  ASSERT_EQ(YCX_GetSettingsProfileProc2(s, C4("wGry"), &p), 0); // relative to the file
  YCX_UnReferenceProfileProc2(p);
  // The key is there but its profile cannot be found, which is a different answer from the
  // kYCXMissingKey given for a key the file does not hold.
  EXPECT_EQ(YCX_GetSettingsProfileProc2(s, C4("wCMY"), &p), kYCXNotFound);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(YCX_GetSettingsProfileProc2(s, C4("xxxx"), &p), kYCXMissingKey);
  // Starts at a value that is not the expected one, so the check passes only if the call writes
  // its result.
  uint32_t value = 7;
  EXPECT_EQ(YCX_GetSettingsUnsigned32Proc2(s, C4("cInt"), &value), 0);
  EXPECT_EQ(value, 2u);
  EXPECT_EQ(YCX_GetSettingsUnsigned32Proc2(s, C4("dith"), &value), kYCXMissingKey);

  // Loads into the same object: the new file replaces the old values, so cInt goes from 2 to 0.
  ASSERT_EQ(YCX_LoadSettingsProc2(s, &builtinFile), 0);
  EXPECT_EQ(YCX_GetSettingsUnsigned32Proc2(s, C4("cInt"), &value), 0);
  EXPECT_EQ(value, 0u);
  YCX_FileSpec badFile{root.path() + "/presets/bad.csf"};
  // A file that exists but does not parse and a file that is absent give different errors.
  EXPECT_EQ(YCX_LoadSettingsProc2(s, &badFile), kYCXBadSettings);
  YCX_FileSpec noFile{root.path() + "/presets/none.csf"};
  EXPECT_EQ(YCX_LoadSettingsProc2(s, &noFile), kYCXFileNotFound);
  YCX_UnReferenceSettingsProc2(s);
  EXPECT_EQ(YCX_MakeSettingsProc2(C4("othr"), &s), kYCXParamErr);
  SetPresetFolders({});
}

TEST(PlatColourWorkflow, TheRecordIsRenamedIntoPlaceAndReportsChanges) {
  TempFolder root;
  // Sends the workflow record into the temporary folder. It must be set before the calls below, so
  // that the user's own record is neither read nor overwritten.
  setenv("XDG_CONFIG_HOME", root.path().c_str(), 1);
  YCX_Application one = 0, two = 0;
  // Two registrations in one process stand for two programs sharing the record, so each one's view
  // of a change can be checked.
  ASSERT_EQ(YCX_RegisterApplicationProc(&one, "one", 1), 0);
  ASSERT_EQ(YCX_RegisterApplicationProc(&two, "two", 1), 0);
  YCX_FileSpec file;
  uint32_t v1 = 9, v2 = 9, v3 = 9;
  // No record has been written yet, which is reported as a missing file and not as an empty
  // setting.
  EXPECT_EQ(YCX_GetColorWorkflowProc(one, &file, &v1, &v2, &v3), kYCXFileNotFound);

  // The path need not exist: the record stores it as text and does not open it.
  YCX_FileSpec chosen{"/some/where/My Settings.csf"};
  ASSERT_EQ(YCX_SetColorWorkflowProc(one, &chosen, 0, 0), 0);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(root.path() + "/kelvra"))
    names.push_back(e.path().filename().string());
  // Compares the complete listing of the folder, so any extra file fails the test.
  EXPECT_EQ(names, std::vector<std::string>{"ColorWorkflow"}); // no temporary left behind

  ASSERT_EQ(YCX_GetColorWorkflowProc(one, &file, &v1, &v2, &v3), 0);
  EXPECT_EQ(file.path, chosen.path);
  EXPECT_EQ(v1, 0u);
  EXPECT_EQ(v2, 0u);
  EXPECT_EQ(v3, 0u); // its own change
  // The change is reported per application and only once: the first read by the other one gives 1,
  // and the next read gives 0.
  ASSERT_EQ(YCX_GetColorWorkflowProc(two, &file, &v1, &v2, &v3), 0);
  EXPECT_EQ(v3, 1u); // news to the other application
  ASSERT_EQ(YCX_GetColorWorkflowProc(two, &file, &v1, &v2, &v3), 0);
  EXPECT_EQ(v3, 0u);
  // A path with a line break is refused.
  YCX_FileSpec bad{"two\nlines"};
  EXPECT_EQ(YCX_SetColorWorkflowProc(one, &bad, 0, 0), kYCXParamErr);
  unsetenv("XDG_CONFIG_HOME");
}

namespace {

// Reads either form of a string. count starts at 0, so a call that delivers nothing gives an empty
// text. The error goes to status when the caller wants it and is otherwise not checked.
std::u16string Text(YCX_String s, bool localized, YCX_Error* status = nullptr) {
  uint16_t buffer[256];
  uint32_t count = 0;
  const YCX_Error e = localized ? YCX_StringLocalizedProc2(s, buffer, 256, &count)
                                : YCX_StringUnicodeProc2(s, buffer, 256, &count);
  if (status)
    *status = e;
  return std::u16string(buffer, buffer + count);
}

} // namespace

TEST(PlatColourSettingsDialogCalls, ListsNamesDescriptionsLanguagesFolderAndTheSuitesState) {
  TempFolder root;
  setenv("XDG_CONFIG_HOME", root.path().c_str(), 1);
  // b.csf has a name with two translations, a.CSF has only the header, and c.csf lies in the
  // subfolder Other, which belongs to a different list.
  root.Write("presets/b.csf", "KelvraColorSettings 1\nName: Web\nName[de]: Netz\nName[de_CH]: Netz CH\n"
                              "Description: For the web.\n");
  root.Write("presets/a.CSF", "KelvraColorSettings 1\n");
  root.Write("presets/Other/c.csf", "KelvraColorSettings 1\nName: Press\n");
  root.Write("presets/notes.txt", "x");
  // The second folder does not exist; it must be passed over without failing the list.
  SetPresetFolders({root.path() + "/presets", root.path() + "/gone"});

  // Gives the file names of one list in its order, cut after the last slash because the temporary
  // folder has a different name in every run. The parameter is an array reference because C4
  // accepts nothing else.
  auto listed = [](const char (&kind)[5]) {
    std::vector<std::string> paths;
    YCX_PresetList list = nullptr;
    EXPECT_EQ(YCX_MakePresetListProc2(C4(kind), &list), 0);
    uint32_t count = 0;
    YCX_PresetListCountProc2(list, &count);
    for (uint32_t i = 0; i < count; ++i) {
      YCX_FileSpec file;
      YCX_PresetListItemFileProc2(list, i, &file);
      paths.push_back(file.path.substr(file.path.rfind('/') + 1));
    }
    YCX_UnReferencePresetListProc2(list);
    return paths;
  };
  const std::vector<std::string> standard = listed("AsCR");
  // A lower bound and not an exact count, because built-in presets registered earlier in the same
  // process may follow the files. The extension is accepted in either case.
  ASSERT_GE(standard.size(), 2u);
  EXPECT_EQ(standard[0], "a.CSF");
  EXPECT_EQ(standard[1], "b.csf");
  EXPECT_EQ(standard, listed("ZqCs"));
  EXPECT_EQ(listed("AsCO"), std::vector<std::string>{"c.csf"});
  YCX_PresetList none = nullptr;
  EXPECT_EQ(YCX_MakePresetListProc2(C4("Asxx"), &none), kYCXParamErr);

  // Names: the file's, translated by the engine's language and country;
  // the file name without ".csf" when the file gives none.
  const YCX_FileSpec web{root.path() + "/presets/b.csf"}, plain{root.path() + "/presets/a.CSF"};
  YCX_String name = nullptr;
  ASSERT_EQ(YCX_PresetFileToNameProc2(&web, &name), 0);
  YCX_Error status = 0;
  ASSERT_EQ(YCX_SetOptionProc2(C4("lang"), 0), 0);
  // With the language set to 0 there is no translation to give, and the caller is told so, while
  // the plain form still answers.
  EXPECT_EQ(Text(name, true, &status), u"");
  EXPECT_EQ(status, kYCXNoLocalized);
  EXPECT_EQ(Text(name, false), u"Web");
  // A language is two letters in one number, the first in the higher byte: 'd' * 256 + 'e' is
  // 25701.
  ASSERT_EQ(YCX_SetOptionProc2(C4("lang"), 'd' * 256 + 'e'), 0);
  EXPECT_EQ(Text(name, true), u"Netz");
  ASSERT_EQ(YCX_SetOptionProc2(C4("ctry"), 'C' * 256 + 'H'), 0);
  // The string was made before the language was set, so the translation is picked when the text is
  // read and not when the string is made.
  EXPECT_EQ(Text(name, true), u"Netz CH");
  ASSERT_EQ(YCX_SetOptionProc2(C4("ctry"), 'A' * 256 + 'T'), 0);
  // There is no text for de_AT, so the one for the language alone is used.
  EXPECT_EQ(Text(name, true), u"Netz");
  EXPECT_EQ(YCX_SetOptionProc2(C4("dith"), 1), kYCXParamErr);
  // The options belong to the engine and not to a string, so they are set back for the tests that
  // follow.
  YCX_SetOptionProc2(C4("lang"), 0);
  YCX_SetOptionProc2(C4("ctry"), 0);
  char ascii[4];
  // Four bytes hold "Web" and its terminator exactly. With three the text is cut to "We", still
  // terminated, and the overflow is reported.
  EXPECT_EQ(YCX_StringASCIIProc2(name, ascii, 4), 0);
  EXPECT_STREQ(ascii, "Web");
  EXPECT_EQ(YCX_StringASCIIProc2(name, ascii, 3), kYCXStringOverflow);
  EXPECT_STREQ(ascii, "We");
  YCX_UnReferenceStringProc2(name);
  ASSERT_EQ(YCX_PresetFileToNameProc2(&plain, &name), 0);
  // The extension is removed in upper case as well.
  EXPECT_EQ(Text(name, false), u"a");
  YCX_UnReferenceStringProc2(name);

  YCX_Settings settings = nullptr;
  ASSERT_EQ(YCX_MakeSettingsProc2(C4("ZqCs"), &settings), 0);
  ASSERT_EQ(YCX_LoadSettingsProc2(settings, &web), 0);
  YCX_String description = nullptr;
  ASSERT_EQ(YCX_GetSettingsStringProc2(settings, C4("desc"), &description), 0);
  EXPECT_EQ(Text(description, false), u"For the web.");
  YCX_UnReferenceStringProc2(description);
  ASSERT_EQ(YCX_LoadSettingsProc2(settings, &plain), 0);
  // The previous file had a description. Loading one without it must clear the old text, so the
  // key is now missing.
  EXPECT_EQ(YCX_GetSettingsStringProc2(settings, C4("desc"), &description), kYCXMissingKey);
  YCX_UnReferenceSettingsProc2(settings);

  // The colour-settings folder is the first preset folder, made on asking.
  SetPresetFolders({root.path() + "/mine/settings"});
  YCX_FileSpec folder;
  // The last argument decides whether the folder is made. With 0 an absent folder is an error;
  // with 1 it is created together with its missing parent "mine".
  EXPECT_EQ(YCX_FindDirectoryProc2(C4("cSet"), &folder, 0), kYCXFileNotFound);
  ASSERT_EQ(YCX_FindDirectoryProc2(C4("cSet"), &folder, 1), 0);
  EXPECT_EQ(folder.path, root.path() + "/mine/settings");
  EXPECT_TRUE(fs::is_directory(folder.path));
  EXPECT_EQ(YCX_FindDirectoryProc2(C4("prof"), &folder, 1), kYCXParamErr);

  // Synchronised while the workflow record names a settings file that reads.
  YCX_Application app = 0;
  ASSERT_EQ(YCX_RegisterApplicationProc(&app, "dialog", 1), 0);
  uint32_t state = 9;
  EXPECT_EQ(YCX_GetCentralConfigStateProc(app, &state), kYCXFileNotFound);
  ASSERT_EQ(YCX_SetColorWorkflowProc(app, &web, 0, 0), 0);
  ASSERT_EQ(YCX_GetCentralConfigStateProc(app, &state), 0);
  EXPECT_EQ(state, 1u);
  const YCX_FileSpec gone{root.path() + "/presets/gone.csf"};
  // Recording a file that does not exist succeeds; only the state read afterwards drops from 1 to
  // 0.
  ASSERT_EQ(YCX_SetColorWorkflowProc(app, &gone, 0, 0), 0);
  ASSERT_EQ(YCX_GetCentralConfigStateProc(app, &state), 0);
  EXPECT_EQ(state, 0u);
  SetPresetFolders({});
  unsetenv("XDG_CONFIG_HOME");
}

namespace {

// Describes pixels of n one-byte samples, with the colour starting after skip of them. With n 4
// and skip 1 the channels start at bytes 1, 2 and 3 and the next pixel is 4 bytes on, so byte 0 of
// each pixel belongs to no channel.
YCX_PackingSpec Chunky(uint32_t space, uint8_t* first, int32_t rowBytes, uint32_t n, int skip) {
  YCX_PackingSpec s{};
  s.space = space;
  // The channel count has to match the colour space, or LayoutOf refuses the specification.
  s.channels = space == C4("GRAY") ? 1 : space == C4("CMYK") ? 4 : 3;
  s.bytesPerSample = 1;
  for (uint32_t k = 0; k < s.channels; ++k)
    s.channel[k] = {first + skip + k, rowBytes, int32_t(n), 0};
  return s;
}

// Intent 1 is relative colorimetric and 'kptc' with a non-zero value turns on black point
// compensation, the same settings as the reference transform that the results are compared with.
YCX_Transform MakeTransform(YCX_Profile a, YCX_Profile b) {
  YCX_Options options{1, {{C4("kptc"), 1}}};
  YCX_Transform t = nullptr;
  EXPECT_EQ(YCX_MakeColorTransformProc2(a, b, 1, &options, &t), 0);
  return t;
}

} // namespace

TEST(PlatColourTransforms, ChunkyPlanarAndScatteredLayoutsGiveTheLibrarysBytes) {
  Profile srgb = FromCode("sRGB");
  Profile zq = FromCode("ZQ98");
  YCX_Transform t = MakeTransform(srgb.p, zq.p);
  ASSERT_TRUE(t);
  const uint32_t w = 37, h = 5;
  std::vector<uint8_t> chunky(w * 3 * h);
  // Spreads the samples over the whole byte range without a short repeat: index 100 gives 700 + 33
  // = 733, stored as 221.
  for (size_t i = 0; i < chunky.size(); ++i)
    chunky[i] = uint8_t(i * 7 + i / 3);
  // The library's own answer.
  const std::vector<uint8_t> bytes = BytesOf(srgb.p), zqBytes = BytesOf(zq.p);
  cmsHPROFILE a = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
  cmsHPROFILE b = cmsOpenProfileFromMem(zqBytes.data(), cmsUInt32Number(zqBytes.size()));
  // ARGB puts the unused sample first, which is how the destination below is laid out: four bytes
  // a pixel with the colour from the second on.
  cmsHTRANSFORM ref = cmsCreateTransform(a, TYPE_RGB_8, b, TYPE_ARGB_8, INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_NOCACHE | cmsFLAGS_BLACKPOINTCOMPENSATION);
  // Both the expected and the actual buffer start as 0xEE, so comparing them whole also shows that
  // the unused byte of each pixel was not written.
  std::vector<uint8_t> expected(w * 4 * h, 0xEE);
  cmsDoTransformLineStride(ref, chunky.data(), expected.data(), w, h, w * 3, w * 4, 0, 0);
  cmsDeleteTransform(ref);
  cmsCloseProfile(a);
  cmsCloseProfile(b);

  // Chunky three to chunky four: the first byte of each pixel is left.
  std::vector<uint8_t> out(w * 4 * h, 0xEE);
  // Source rows are 111 bytes and destination rows 148. LayoutOf finds both directly readable, the
  // destination with its base one byte in and one extra sample after the colour, so the call goes
  // to the library in one piece.
  YCX_PackingSpec src = Chunky(C4("RGB "), chunky.data(), w * 3, 3, 0);
  YCX_PackingSpec dst = Chunky(C4("RGB "), out.data(), w * 4, 4, 1);
  ASSERT_EQ(YCX_ApplyGeneralProc2(t, &src, &dst, h, w, nullptr), 0);
  EXPECT_EQ(out, expected);

  // Planar three (planes one after another) to chunky four.
  std::vector<uint8_t> planar(w * h * 3);
  for (uint32_t i = 0; i < w * h; ++i)
    for (int k = 0; k < 3; ++k)
      planar[k * w * h + i] = chunky[i * 3 + k];
  YCX_PackingSpec psrc{};
  psrc.space = C4("RGB ");
  psrc.channels = 3;
  psrc.bytesPerSample = 1;
  // Each plane takes 37 * 5 = 185 bytes, so the channels start at 0, 185 and 370. The equal
  // distance and the pixel step of one sample make LayoutOf choose the planar format.
  for (int k = 0; k < 3; ++k)
    psrc.channel[k] = {planar.data() + k * w * h, int32_t(w), 1, 0};
  // Clears the previous answer, which would otherwise satisfy the comparison even if nothing were
  // converted.
  std::fill(out.begin(), out.end(), 0xEE);
  ASSERT_EQ(YCX_ApplyGeneralProc2(t, &psrc, &dst, h, w, nullptr), 0);
  EXPECT_EQ(out, expected);

  // Channels in reverse order in memory: gathered and scattered.
  std::vector<uint8_t> bgr(chunky.size());
  for (uint32_t i = 0; i < w * h; ++i)
    for (int k = 0; k < 3; ++k)
      bgr[i * 3 + (2 - k)] = chunky[i * 3 + k];
  // Keeps the row and pixel steps and changes only where the channels start, at bytes 2, 1 and 0.
  // That is neither chunky order nor planar, so Gather puts each row in order before the
  // conversion.
  YCX_PackingSpec rsrc = src;
  for (int k = 0; k < 3; ++k)
    rsrc.channel[k].base = bgr.data() + (2 - k);
  std::fill(out.begin(), out.end(), 0xEE);
  ASSERT_EQ(YCX_ApplyGeneralProc2(t, &rsrc, &dst, h, w, nullptr), 0);
  EXPECT_EQ(out, expected);

  // A packing of the wrong colour space converts nothing.
  YCX_PackingSpec gray = Chunky(C4("GRAY"), chunky.data(), w * 3, 3, 0);
  // The gray layout is valid in itself; it is refused because the transform's source profile is
  // RGB.
  EXPECT_EQ(YCX_ApplyGeneralProc2(t, &gray, &dst, h, w, nullptr), kYCXBadPacking);
  YCX_PackingSpec none{};
  // An all-zero specification has no known colour space, so it fails before any channel pointer is
  // looked at.
  EXPECT_EQ(YCX_ApplyGeneralProc2(t, &none, &dst, h, w, nullptr), kYCXBadPacking);

  YCX_Transform optimized = nullptr;
  // The optimised transform is the same object with one more reference, so two releases are needed
  // and the second one deletes it.
  ASSERT_EQ(YCX_OptimizeTransformProc2(t, &optimized, 0), 0);
  YCX_UnReferenceTransformProc2(t);
  YCX_UnReferenceTransformProc2(optimized);

  Profile xyz = FromCode("fXYZ");
  YCX_Transform fromXYZ = nullptr;
  // XYZ samples have no 8-bit form, so this transform is tried with 16-bit input as soon as it is
  // made. Null options leave black point compensation off.
  ASSERT_EQ(YCX_MakeColorTransformProc2(xyz.p, zq.p, 1, nullptr, &fromXYZ), 0);
  // 0x8000 stands for 1.0, so the three values are 0.9642, 1.0 and 0.8249.
  uint16_t white[3] = {0x7B6B, 0x8000, 0x6996}; // D50 in 1.15 fixed point
  // The 9 marks the unused first byte, which has to survive the conversion.
  uint8_t rgb[4] = {9, 0, 0, 0};
  YCX_PackingSpec xs{};
  xs.space = C4("XYZ ");
  xs.channels = 3;
  xs.bytesPerSample = 2;
  // The steps are in bytes: three samples of two bytes make 6, and with a single pixel the row is
  // just as long.
  for (int k = 0; k < 3; ++k)
    xs.channel[k] = {reinterpret_cast<uint8_t*>(white + k), 6, 6, 0};
  YCX_PackingSpec rs = Chunky(C4("RGB "), rgb, 4, 4, 1);
  ASSERT_EQ(YCX_ApplyGeneralProc2(fromXYZ, &xs, &rs, 1, 1, nullptr), 0);
  EXPECT_EQ(rgb[0], 9);
  EXPECT_GE(rgb[1], 250);
  YCX_UnReferenceTransformProc2(fromXYZ);
}

TEST(PlatColourTransforms, GrayAndCMYKConvertToRGB) {
  Profile gray = FromCode("GG22");
  Profile srgb = FromCode("sRGB");
  const YCX_CalCMYK press = BuiltInPress();
  YCX_Profile cmyk = nullptr;
  ASSERT_EQ(YCX_MakeCalCMYKProc2(&press, 0, 0, 0, &cmyk), 0);
  YCX_Transform g = MakeTransform(gray.p, srgb.p);
  YCX_Transform c = MakeTransform(cmyk, srgb.p);
  ASSERT_TRUE(g && c);
  uint8_t grays[3] = {0, 128, 255};
  // Room for three pixels of four bytes. Red is at index 1, 5 and 9, and bytes 0, 4 and 8 are
  // unused.
  uint8_t out[12] = {};
  YCX_PackingSpec gs = Chunky(C4("GRAY"), grays, 3, 1, 0);
  YCX_PackingSpec ds = Chunky(C4("RGB "), out, 12, 4, 1);
  ASSERT_EQ(YCX_ApplyGeneralProc2(g, &gs, &ds, 1, 3, nullptr), 0);
  EXPECT_EQ(out[0], 0);
  EXPECT_LE(out[1], 2);
  // Sample 255 of the gray source is white: out[9] is the red of the third pixel, and out[1] is
  // that of the black first one.
  EXPECT_GE(out[9], 253);
  EXPECT_NEAR(out[5], out[6], 2); // neutral
  // Two pixels, one without ink and one with all four inks full. For CMYK 255 means full ink, so
  // large values are dark, the opposite of gray and RGB.
  uint8_t inks[8] = {0, 0, 0, 0, 255, 255, 255, 255};
  YCX_PackingSpec cs = Chunky(C4("CMYK"), inks, 8, 4, 0);
  // Uses the same destination with two columns, so the first eight bytes are overwritten and the
  // third pixel keeps its gray result.
  ASSERT_EQ(YCX_ApplyGeneralProc2(c, &cs, &ds, 1, 2, nullptr), 0);
  EXPECT_GE(out[1], 240); // paper white
  EXPECT_LE(out[5], 30);  // all inks black
  YCX_UnReferenceTransformProc2(g);
  YCX_UnReferenceTransformProc2(c);
  // The transform held its own reference to this profile, so the order of the two releases does
  // not matter.
  YCX_UnReferenceProfileProc2(cmyk);
}
