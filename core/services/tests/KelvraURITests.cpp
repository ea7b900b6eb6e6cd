//===- core/services/tests/KelvraURITests.cpp -----------------------------===//
//
// Tests of node URIs: parsing, printing, changing parts and comparing.
//
//===----------------------------------------------------------------------===//
#include "core/services/KelvraURI.h"

#include <gtest/gtest.h>

#include <string>

#include "URLTestSupport.h"

using KelvraCore::KelvraURI;
using KelvraCore::URL;
using Tarvo::CString;

namespace {

using urltest::S;
using urltest::U8;

// Feeds node URIs to the parser and compares the parts and the printed text. A URI is "kelvra:",
// an extension and a rest that is held either as a URL or as an opaque path; a table row gives the
// input with the expected value of each part. Further tests replace parts through the setters,
// check that passwords are dropped on both ways in, and pin down equality.
struct URICase {
  const char* text;
  const char* extension;
  const char* urlText; // the URL part's own text
  const char* opaque;
  const char* printed;
};

TEST(KelvraURITest, SplitsAndPrints) {
  // The prefix must match exactly, so "Kelvra:" yields nothing at all. Emptiness follows the
  // extension alone: "kelvra::x" keeps the opaque path "x" yet counts as empty and prints as
  // nothing. A bare trailing ":" is not printed again, and a space in the URL comes back as "%20".
  const URICase cases[] = {
      {"kelvra:fs:file:///Users/a", "fs", "file:///Users/a", "", "kelvra:fs:file:///Users/a"},
      {"kelvra:fs:file:///", "fs", "file:///", "", "kelvra:fs:file:///"},
      {"kelvra:special:computer", "special", "", "computer", "kelvra:special:computer"},
      {"kelvra:mrf:/", "mrf", "", "/", "kelvra:mrf:/"},
      {"kelvra:fs", "fs", "", "", "kelvra:fs"},
      {"kelvra:fs:", "fs", "", "", "kelvra:fs"},
      {"kelvra:fs:file:///a b", "fs", "file:///a%20b", "", "kelvra:fs:file:///a%20b"},
      {"kelvra:x:a:b", "x", "", "a:b", "kelvra:x:a:b"},
      {"kelvra::x", "", "", "x", ""},
      {"Kelvra:fs:file:///x", "", "", "", ""},
      {"fs:file:///x", "", "", "", ""},
      {"kelvrafs", "", "", "", ""},
      {"", "", "", "", ""},
  };
  for (const URICase& c : cases) {
    SCOPED_TRACE(c.text);
    KelvraURI uri(U8(c.text));
    EXPECT_EQ(S(uri.GetExtension()), c.extension);
    EXPECT_EQ(S(uri.GetURL().AsString()), c.urlText);
    EXPECT_EQ(S(uri.GetOpaquePath()), c.opaque);
    EXPECT_EQ(S(uri.AsString()), c.printed);
    EXPECT_EQ(uri.IsEmpty(), *c.extension == 0);
  }
  URL url = KelvraURI(U8("kelvra:fs:file:///Users/a")).GetURL();
  EXPECT_EQ(S(url.GetScheme()), "file");
  EXPECT_EQ(S(url.GetPath()), "/Users/a");
}

TEST(KelvraURITest, DropsThePasswordOfEveryURLItTakes) {
  // "%3A" is an encoded colon inside the password, so the whole of "p%3Aq" has to go while the
  // user "u" stays.
  KelvraURI parsed(U8("kelvra:web:s://u:p%3Aq@h/x"));
  EXPECT_EQ(S(parsed.AsString()), "kelvra:web:s://u@h/x");
  EXPECT_EQ(S(parsed.GetURL().GetUser()), "u");
  EXPECT_TRUE(parsed.GetURL().GetPassword().IsEmpty());

  KelvraURI built;
  built.SetExtension(U8("web"));
  built.SetURL(URL(U8("s://u:secret@h/y"), URL::kURLMode));
  EXPECT_EQ(S(built.AsString()), "kelvra:web:s://u@h/y");
  EXPECT_TRUE(built.GetURL().GetPassword().IsEmpty());
}

TEST(KelvraURITest, ChangingPartsRebuildsTheText) {
  KelvraURI uri(U8("kelvra:x:opaque"));
  // Printing before the change matters: text remembered from this call would show up as stale in
  // the checks after SetURL.
  EXPECT_EQ(S(uri.AsString()), "kelvra:x:opaque");
  uri.SetURL(URL(U8("/a/b"), URL::kPathMode));
  EXPECT_EQ(S(uri.AsString()), "kelvra:x:file:///a/b"); // the URL wins over the opaque path
  EXPECT_EQ(S(uri.GetOpaquePath()), "opaque");
  uri.SetExtension(U8("fs"));
  EXPECT_EQ(S(uri.AsString()), "kelvra:fs:file:///a/b");

  KelvraURI bare;
  bare.SetExtension(U8("fs"));
  EXPECT_EQ(S(bare.AsString()), "kelvra:fs");
  bare.SetURL(URL(U8("/z"), URL::kPathMode));
  EXPECT_EQ(S(bare.AsString()), "kelvra:fs:file:///z");

  KelvraURI copy;
  copy = uri;
  EXPECT_EQ(S(copy.AsString()), "kelvra:fs:file:///a/b");
  copy = copy;
  EXPECT_EQ(S(copy.GetExtension()), "fs");
}

TEST(KelvraURITest, Compares) {
  EXPECT_TRUE(KelvraURI(U8("kelvra:x:a")) == KelvraURI(U8("kelvra:x:a")));
  EXPECT_FALSE(KelvraURI(U8("kelvra:x:a")) == KelvraURI(U8("kelvra:x:b")));
  EXPECT_FALSE(KelvraURI(U8("kelvra:x:a")) == KelvraURI(U8("kelvra:y:a")));
  EXPECT_FALSE(KelvraURI(U8("kelvra:X:a")) == KelvraURI(U8("kelvra:x:a")));
  // Empty URIs are unequal even to one another, so equality cannot be used to test for emptiness.
  EXPECT_FALSE(KelvraURI() == KelvraURI());
  // A trailing slash and the spelling of a space make no difference inside the URL, although the
  // opaque parts and extensions above are compared exactly.
  EXPECT_TRUE(KelvraURI(U8("kelvra:fs:file:///a/")) == KelvraURI(U8("kelvra:fs:file:///a")));
  EXPECT_TRUE(KelvraURI(U8("kelvra:fs:file:///a%20b")) == KelvraURI(U8("kelvra:fs:file:///a b")));
  // Passwords are gone from both, so they no longer tell URIs apart.
  EXPECT_TRUE(KelvraURI(U8("kelvra:w:s://u:1@h/")) == KelvraURI(U8("kelvra:w:s://u:2@h/")));
}

} // namespace
