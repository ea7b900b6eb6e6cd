//===- platform/tests/PlatIconsTests.cpp - Icons of the icon theme --------===//
//
// The names an icon tries, drawing at the sizes asked, and the drawn shapes
// where no icon theme is installed (in a process of its own whose data
// folders hold none).
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/theme/PlatIcons.h"
#include "platform/win/PlatWin.h"

namespace plat {
namespace {

using Names = std::vector<std::string>;

/// Owns one reference.
struct Icon {
  // Takes over the caller's reference without adding one. Do not copy an Icon: each copy would
  // release the same reference again.
  explicit Icon(IconRef ref) : ref(ref) {}
  ~Icon() { ReleaseIconRef(ref); }
  IconRef ref;
};

// Alpha is the top byte, so 0xFFFF0000 counts and a half-clear edge pixel such as 0x80FF0000 does
// not.
size_t OpaquePixels(const std::vector<uint32_t>& pixels) {
  size_t n = 0;
  for (uint32_t p : pixels)
    n += (p >> 24) == 0xFF;
  return n;
}

// The type's own name comes first, with its slash turned into a dash, then broader names. A folder
// never falls back to a document, and an unknown type gets the document names alone.
TEST(PlatIcons, AFilesIconTriesItsTypeThenTheGenericDocument) {
  const Names document{"application-x-generic", "text-x-generic"};
  const struct {
    const char* mimeType;
    Names names;
  } cases[] = {
      {"image/jpeg", {"image-jpeg", "image-x-generic", "application-x-generic", "text-x-generic"}},
      {"application/pdf",
       {"application-pdf", "x-office-document", "application-x-generic", "text-x-generic"}},
      {"text/plain", {"text-plain", "text-x-generic", "application-x-generic"}},
      {"inode/directory", {"inode-directory", "folder"}},
      {"", document},
      {"no/such-type", document},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IconRefThemeNames(Icon(NewIconRefForMimeType(c.mimeType)).ref), c.names)
        << c.mimeType;
  // The temporary Icon lives until the whole comparison ends, so its reference is still held while
  // the names are read.
  EXPECT_EQ(IconRefThemeNames(Icon(NewGenericIconRef(GenericIcon::kFolder)).ref), Names{"folder"});
  EXPECT_EQ(IconRefThemeNames(Icon(NewGenericIconRef(GenericIcon::kComputer)).ref),
            Names{"computer"});
  EXPECT_EQ(IconRefThemeNames(Icon(NewGenericIconRef(GenericIcon::kDocument)).ref), document);
  EXPECT_TRUE(IconRefThemeNames(nullptr).empty());
}

// With XDG_DATA_DIRS unset or empty, the default data folders include /usr/share, where the theme
// is looked for here. Otherwise the exact names are left unchecked.
bool AdwaitaInstalled() {
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  return (dirs == nullptr || *dirs == '\0') &&
         std::filesystem::exists("/usr/share/icons/Adwaita/index.theme");
}

TEST(PlatIcons, IconsAreDrawnAtTheSizesAsked) {
  if (!HaveWindows())
    GTEST_SKIP() << "no GUI";
  Icon folder(NewGenericIconRef(GenericIcon::kFolder));
  Icon photo(NewIconRefForMimeType("image/jpeg"));
  if (AdwaitaInstalled()) {
    EXPECT_EQ(IconRefShownName(folder.ref), "folder");
    EXPECT_EQ(IconRefShownName(photo.ref), "image-x-generic"); // the theme has no "image-jpeg"
  }
  for (IconRef icon : {folder.ref, photo.ref}) {
    for (int32_t side : {16, 48, 100}) {
      std::vector<uint32_t> pixels;
      ASSERT_TRUE(IconRefPixels(icon, side, pixels)) << side;
      ASSERT_EQ(pixels.size(), size_t(side) * size_t(side));
      // At side 16 there are 256 pixels: more than 32 must be opaque, but not all of them.
      EXPECT_GT(OpaquePixels(pixels), pixels.size() / 8) << side;
      EXPECT_LT(OpaquePixels(pixels), pixels.size()) << side << ": drawn on a clear square";
    }
  }
  std::vector<uint32_t> pixels;
  // Sides of 0 and 1025 and a null icon are refused, and the vector stays empty.
  EXPECT_FALSE(IconRefPixels(folder.ref, 0, pixels));
  EXPECT_FALSE(IconRefPixels(folder.ref, 1025, pixels));
  EXPECT_FALSE(IconRefPixels(nullptr, 16, pixels));
  EXPECT_TRUE(pixels.empty());
  // An image of its own is shown as it is, scaled.
  const std::vector<uint32_t> red(8 * 8, 0xFFFF0000u);
  // One flat colour keeps the expected result exact: scaling 8 by 8 up to 16 by 16 has no edges to
  // blend.
  Icon image(NewIconRefFromPixels(8, 8, red.data()));
  EXPECT_EQ(IconRefShownName(image.ref), "");
  ASSERT_TRUE(IconRefPixels(image.ref, 16, pixels));
  EXPECT_EQ(pixels, std::vector<uint32_t>(16 * 16, 0xFFFF0000u));
}

constexpr const char* kWithoutThemes = "KELVRA_ICONS_WITHOUT_THEMES";

// Runs in two roles: without the variable it starts this program again with empty data folders and
// checks the exit code; with it, it does the drawing checks.
TEST(PlatIcons, WithoutAnIconThemeTheShapesAreDrawn) {
  if (std::getenv(kWithoutThemes) == nullptr) {
    if (!HaveWindows())
      GTEST_SKIP() << "no GUI";
    // HOME is redirected too, since icon themes may also be found in its .icons folder.
    const std::string empty = ::testing::TempDir() + "kelvra-no-icons";
    std::filesystem::create_directories(empty);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The filter keeps the child to this one test.
    const std::string command = std::string(kWithoutThemes) + "=1 HOME='" + empty +
                                "' XDG_DATA_HOME='" + empty + "' XDG_DATA_DIRS='" + empty +
                                "' '" + self +
                                "' --gtest_filter=PlatIcons.WithoutAnIconThemeTheShapesAreDrawn";
    // The child's output is dropped, so a failure prints the command without the redirection,
    // ready to be run by hand.
    EXPECT_EQ(std::system((command + " > /dev/null 2>&1").c_str()), 0) << command;
    return;
  }
  // Asserted, not skipped: a skipped test exits with 0, which the parent would take for a pass.
  ASSERT_TRUE(HaveWindows());
  for (GenericIcon kind : {GenericIcon::kDocument, GenericIcon::kFolder, GenericIcon::kComputer}) {
    Icon icon(NewGenericIconRef(kind));
    // An empty name shows that no theme icon was used, so the pixels below come from the drawn
    // shape.
    EXPECT_EQ(IconRefShownName(icon.ref), "");
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(IconRefPixels(icon.ref, 32, pixels));
    EXPECT_GT(OpaquePixels(pixels), pixels.size() / 4);
  }
  // This icon asks for the same name as the generic folder above, but was made without a
  // GenericIcon kind.
  Icon named(NewIconRefFromThemeName("folder"));
  std::vector<uint32_t> pixels;
  EXPECT_FALSE(IconRefPixels(named.ref, 32, pixels)) << "a name alone has no shape";
}

} // namespace
} // namespace plat
