//===- core/services/tests/URLTests.cpp -----------------------------------===//
//
// Tests of URL parsing, escaping, printing and comparison.
//
//===----------------------------------------------------------------------===//
#include "core/services/URL.h"

#include <gtest/gtest.h>

#include <string>

#include "URLTestSupport.h"

using KelvraCore::URL;
using Tarvo::CString;

namespace {

using urltest::S;
using urltest::U8;

// Feeds literal texts to URL and compares the parts it reports and the text it prints. Input goes
// in through U8 and comes out through S, so the comparisons are of UTF-8 bytes. The second
// constructor argument selects the reading: in these tests kURLMode or a plain 2 splits a URL
// text, while kPathMode, 0 or 1 takes a file path. URL keeps its printed text, so several tests
// print first, then change or copy the object and print again. A ParseCase row holds one text, its
// decoded parts and its printed form, which may differ from the input.
struct ParseCase {
  const char* text;
  const char* scheme;
  const char* user;
  const char* password;
  const char* host;
  const char* port;
  const char* path;
  const char* query;
  const char* printed;
};

TEST(URLTest, ParsesPartsAndPrintsCanonicalText) {
  // The first ":" ends the user or the host, so "u:a:b" gives password "a:b" and "h:1:2" gives
  // port "1:2". Parts are stored decoded and escaped again on printing, except the query, which is
  // kept raw. An escaped slash therefore does not survive: "/a%2Fb" is stored and printed as
  // "/a/b". User information without a host is parsed but not printed.
  const ParseCase cases[] = {
      {"s://h:8080/p", "s", "", "", "h", "8080", "/p", "", "s://h:8080/p"},
      {"s://u@h:8080/p", "s", "u", "", "h", "8080", "/p", "", "s://u@h:8080/p"},
      {"s://u:p%3Aq@h/x", "s", "u", "p:q", "h", "", "/x", "", "s://u:p%3Aq@h/x"},
      {"s://u:a:b@h/x", "s", "u", "a:b", "h", "", "/x", "", "s://u:a%3Ab@h/x"},
      {"s://@h/x", "s", "", "", "h", "", "/x", "", "s://h/x"},
      {"s://u:p@/x", "s", "u", "p", "", "", "/x", "", "s:///x"},
      {"file:///", "file", "", "", "", "", "/", "", "file:///"},
      {"s://h?a=b", "s", "", "", "h", "", "", "a=b", "s://h?a=b"},
      {"s://h/a%2Fb", "s", "", "", "h", "", "/a/b", "", "s://h/a/b"},
      {"s://h/p?q=%20#f", "s", "", "", "h", "", "/p", "q=%20#f", "s://h/p?q=%20#f"},
      {"s://h/a#b", "s", "", "", "h", "", "/a#b", "", "s://h/a%23b"},
      {"s://h:1:2/", "s", "", "", "h", "1:2", "/", "", "s://h:1:2/"},
      {"://h/x", "", "", "", "h", "", "/x", "", ""},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    URL url(U8(c.text), URL::kURLMode);
    EXPECT_EQ(S(url.GetScheme()), c.scheme);
    EXPECT_EQ(S(url.GetUser()), c.user);
    EXPECT_EQ(S(url.GetPassword()), c.password);
    EXPECT_EQ(S(url.GetHost()), c.host);
    EXPECT_EQ(S(url.GetPort()), c.port);
    EXPECT_EQ(S(url.GetPath()), c.path);
    EXPECT_EQ(S(url.GetQuery()), c.query);
    EXPECT_EQ(S(url.AsString()), c.printed);
  }
}

TEST(URLTest, RejectsTextsWithoutSchemeMarkOrWithoutHostAndPath) {
  for (const char* text : {"abc", "s:/x", "s://", "s://?a=b", "", "s://u:p@?q"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(URL(U8(text), URL::kURLMode), URL::InvalidURL);
  }
  // Mode 3 throws even though mode 7, tested below, quietly leaves the URL empty.
  EXPECT_THROW(URL(U8("x"), 3), URL::InvalidURL);
}

TEST(URLTest, PathModeMakesFileURLs) {
  URL url(U8("/Users/a b/c"), URL::kPathMode);
  EXPECT_EQ(S(url.AsString()), "file:///Users/a%20b/c");
  // Reading the printed text back turns "%20" into a space again, so a URL made from a path equals
  // one parsed from its own text.
  URL back(url.AsString(), URL::kURLMode);
  EXPECT_EQ(S(back.GetPath()), "/Users/a b/c");
  EXPECT_TRUE(url == back);

  // The path is taken as it stands, escapes included.
  EXPECT_EQ(S(URL(U8("/a%20b?"), 0).AsString()), "file:///a%2520b%3F");
  EXPECT_EQ(S(URL(U8("/x"), 0).AsString()), "file:///x");
  // Path mode needs an absolute path and reports failure with InvalidPath, not the InvalidURL of
  // the parser.
  for (const char* text : {"relative/x", ""}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(URL(U8(text), URL::kPathMode), URL::InvalidPath);
  }
  // Other modes leave the URL empty.
  URL other(U8("s://h/x"), 7);
  EXPECT_TRUE(other.IsEmpty());
  EXPECT_EQ(S(other.AsString()), "");
}

TEST(URLTest, Escaping) {
  EXPECT_EQ(S(URL::Escape(U8("é a'()!*~-_."))), "%C3%A9%20a'()!*~-_.");
  // Escape treats "/" as data and turns it into %2F. EscapePath keeps it and escapes only between
  // separators, so doubled and trailing slashes survive.
  EXPECT_EQ(S(URL::Escape(U8("/?&=%:@#+"))), "%2F%3F%26%3D%25%3A%40%23%2B");
  EXPECT_EQ(S(URL::Escape(CString())), "");
  EXPECT_EQ(S(URL::EscapePath(U8("//a b//c/"))), "//a%20b//c/");
  EXPECT_EQ(S(URL(U8("/é"), 1).AsString()), "file:///%C3%A9");

  // Hex digits are accepted in either case, though Escape writes capitals.
  EXPECT_EQ(S(URL::Unescape(U8("%c3%A9%2F%41"))), "é/A");
  // A "%" without two hex digits is kept with what follows it.
  EXPECT_EQ(S(URL::Unescape(U8("a%zzb%4"))), "a%zzb%4");
  EXPECT_EQ(S(URL::Unescape(U8("%"))), "%");
}

TEST(URLTest, EscapesEveryAsciiByteButTheUnreservedOnes) {
  const std::string unreserved =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_.!*~'()";
  const char hex[] = "0123456789ABCDEF";
  // Starts at 1 because a zero byte would end the C string handed to U8, and stops before 0x80
  // because a lone higher byte is not valid UTF-8.
  for (int c = 1; c < 0x80; ++c) {
    const std::string byte(1, static_cast<char>(c));
    // The high four bits give the first digit and the low four the second: 0x2F becomes "%2F".
    const std::string escaped = {'%', hex[c >> 4], hex[c & 0xF]};
    const bool kept = unreserved.find(static_cast<char>(c)) != std::string::npos;
    EXPECT_EQ(S(URL::Escape(U8(byte.c_str()))), kept ? byte : escaped) << c;
    // In a path the separators stay too, around every escaped segment.
    EXPECT_EQ(S(URL::EscapePath(U8(("a/" + byte + "/b").c_str()))),
              "a/" + (kept || c == '/' ? byte : escaped) + "/b")
        << c;
  }
}

// One trailing "/" or ":" is ignored, so "/a/" equals "/a", but "/a//" still has one left and
// differs. A path that is just "/" is not reduced to an empty one. Host case, password and query
// all count, and paths are compared decoded.
TEST(URLTest, ComparesPartsAndPathsWithoutOneTrailingSeparator) {
  EXPECT_TRUE(URL(U8("s://h/a/"), 2) == URL(U8("s://h/a"), 2));
  EXPECT_TRUE(URL(U8("s://h/a:"), 2) == URL(U8("s://h/a"), 2));
  EXPECT_FALSE(URL(U8("s://h/"), 2) == URL(U8("s://h"), 2));
  EXPECT_FALSE(URL(U8("s://h/a//"), 2) == URL(U8("s://h/a"), 2));
  EXPECT_FALSE(URL(U8("s://H/a"), 2) == URL(U8("s://h/a"), 2));
  EXPECT_FALSE(URL(U8("s://u:p@h/a"), 2) == URL(U8("s://u:q@h/a"), 2));
  EXPECT_FALSE(URL(U8("s://h/a?x"), 2) == URL(U8("s://h/a"), 2));
  EXPECT_TRUE(URL(U8("s://h/a%20b"), 2) == URL(U8("s://h/a b"), 2));
}

TEST(URLTest, CopiesLeaveQueryParametersBehind) {
  URL url(U8("s://h/p?raw"), 2);
  url.SetQueryParameter(U8("b"), U8("2 2"));
  url.SetQueryParameter(U8("a"), U8("x&y"));
  // Set parameters take the place of the raw query "raw". They print as a before b although b was
  // set first, with their values escaped.
  EXPECT_EQ(S(url.AsString()), "s://h/p?a=x%26y&b=2%202");

  URL copy(url);
  EXPECT_TRUE(copy.GetQueryParameters().empty());
  EXPECT_EQ(S(copy.AsString()), "s://h/p?a=x%26y&b=2%202"); // cached text comes along
  // Setting a parameter discards the copied text. The next print is built from the copy's own
  // parameters, so a and b disappear and only c remains.
  copy.SetQueryParameter(U8("c"), U8("3"));
  EXPECT_EQ(S(copy.AsString()), "s://h/p?c=3");
  copy = url;
  EXPECT_TRUE(copy.GetQueryParameters().empty());
  // Self-assignment must not clear the parts before they are read.
  copy = copy;
  EXPECT_EQ(S(copy.GetHost()), "h");
}

TEST(URLTest, CopiesAndAssignmentsCarryEveryPartAndLeaveNoneBehind) {
  const URL full(U8("s://u:p%20w@h:81/a?q=1"), 2);
  const URL plain(U8("/x/y"), URL::kPathMode);
  // Joins all parts but the scheme, so a single comparison shows any part lost or left over. The
  // scheme is covered by the printed texts.
  const auto parts = [](const URL& url) {
    return S(url.GetUser()) + "|" + S(url.GetPassword()) + "|" + S(url.GetHost()) + "|" +
           S(url.GetPort()) + "|" + S(url.GetPath()) + "|" + S(url.GetQuery());
  };
  URL copy(full);
  EXPECT_EQ(parts(copy), "u|p w|h|81|/a|q=1");
  EXPECT_TRUE(copy == full);
  // The path URL has no user, password, host, port or query, so anything of the old value that
  // survived the assignment would show between the bars.
  copy = plain;
  EXPECT_EQ(parts(copy), "||||/x/y|");
  EXPECT_EQ(S(copy.AsString()), "file:///x/y");
  copy = full;
  EXPECT_EQ(S(copy.AsString()), "s://u:p%20w@h:81/a?q=1");
  copy.Set(U8("s://h/b"), URL::kURLMode);
  EXPECT_EQ(parts(copy), "||h||/b|");
  copy = full;
  copy.DropPassword();
  EXPECT_EQ(parts(copy), "u||h|81|/a|q=1");
  // With no user either, dropping the password leaves no user information at all, and the result
  // equals a URL that never had any.
  URL onlyPassword(U8("s://:secret@h/c"), 2);
  onlyPassword.DropPassword();
  EXPECT_EQ(S(onlyPassword.AsString()), "s://h/c");
  EXPECT_TRUE(onlyPassword == URL(U8("s://h/c"), 2));
}

TEST(URLTest, EveryChangeAfterAPrintShowsInTheNextText) {
  struct Case {
    const char* name;
    void (*change)(URL&);
    const char* text;
  } cases[] = {
      {"parameter", [](URL& u) { u.SetQueryParameter(U8("k"), U8("v")); }, "s://u:p@h:1/a?k=v"},
      {"password", [](URL& u) { u.DropPassword(); }, "s://u@h:1/a?q"},
      {"path", [](URL& u) { u.Set(U8("/b c"), URL::kPathMode); }, "file:///b%20c"},
      {"parse", [](URL& u) { u.Parse(U8("t://g/")); }, "t://g/"},
      {"clear", [](URL& u) { u.Clear(); }, ""},
  };
  for (const Case& c : cases) {
    URL url(U8("s://u:p@h:1/a?q"), URL::kURLMode);
    // This first print fills the stored text. Without it, a change that forgot to discard that
    // text would go unnoticed.
    ASSERT_EQ(S(url.AsString()), "s://u:p@h:1/a?q");
    c.change(url);
    EXPECT_EQ(S(url.AsString()), c.text) << c.name;
    // The second print reads the text stored by the one before, which must match too.
    EXPECT_EQ(S(url.AsString()), c.text) << c.name << ", printed again";
  }
}

// Parsing accepts an empty scheme and still fills host and path, yet the URL counts as empty, and
// setting a parameter does not make it print.
TEST(URLTest, EmptySchemePrintsNothing) {
  URL url(U8("://h/x"), 2);
  EXPECT_TRUE(url.IsEmpty());
  url.SetQueryParameter(U8("a"), U8("b"));
  EXPECT_EQ(S(url.AsString()), "");
}

TEST(URLTest, PasswordStaysForItsOwnTextOnly) {
  URL url(U8("s://u:se%20cret@h/x"), 2);
  EXPECT_EQ(S(url.AsString()), "s://u:se%20cret@h/x");
  // Asked after the full text was printed and stored, so this form must not return that stored
  // text.
  EXPECT_EQ(S(url.AsStringWithoutPassword()), "s://u@h/x");
  url.DropPassword();
  EXPECT_EQ(S(url.GetUser()), "u");
  EXPECT_EQ(S(url.AsString()), "s://u@h/x");
}

TEST(URLTest, PrintedTextReadsBackWithTheSameHost) {
  // An "@" left in the host or port by an empty user information must not
  // move the host when the text is read again.
  for (const char* text : {"s://@b@c/x", "s://@good:x@evil/x", "s://:p@b@c/"}) {
    SCOPED_TRACE(text);
    URL url(U8(text), 2);
    URL again(url.AsString(), 2);
    EXPECT_EQ(S(again.GetHost()), S(url.GetHost()));
    EXPECT_EQ(S(again.GetPort()), S(url.GetPort()));
    EXPECT_EQ(S(again.AsString()), S(url.AsString()));
  }
  EXPECT_EQ(S(URL(U8("s://@b@c/x"), 2).AsString()), "s://@b@c/x");
}

} // namespace
