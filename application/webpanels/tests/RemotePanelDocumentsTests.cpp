// The reply documents in their exact form, the name tables, the date
// formats under a fixed zone, and the link's records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "application/webpanels/RemotePanelDocuments.h"
#include "application/webpanels/RemotePanelRecord.h"

using namespace KelvraUI;

namespace {

// Optional attributes appear when their field is set: the first header gives no requestUri, exists
// or total, the second gives all three. The uneven spacing, start= beside end =, is part of the
// expected text, so evening it out in the writer fails here.
TEST(RemotePanelDocuments, ChildrenListStartTagKeepsItsSpacing) {
  ChildrenListHeader header;
  header.uri = "U";
  header.requestId = 5;
  header.start = true;
  header.end = false;
  EXPECT_EQ(ChildrenListStart(header),
            "<ChildrenList uri = \"U\" requestId = \"5\" start= \"true\" end = \"false\">\n");
  // The ampersand in the request URI must come out escaped, and the flag is turned round on the
  // way: missing = true is written as exists = "false".
  header.requestUri = "R&1";
  header.missing = true;
  header.withTotal = true;
  header.total = 40;
  EXPECT_EQ(ChildrenListStart(header), "<ChildrenList uri = \"U\" requestUri = \"R&amp;1\" requestId = \"5\" "
                                       "start= \"true\" end = \"false\" exists = \"false\" total = \"40\">\n");
}

TEST(RemotePanelDocuments, BlocksOfItems) {
  // The last argument is ready-made attribute text, put in as it stands with its trailing space,
  // so an empty one leaves a bare M element. The up attribute is written for true and left out for
  // false.
  EXPECT_EQ(InfosetBlock(7, 4, "C", false, "nm=\"a.jpg\" sz=\"12\" "),
            "\t<IS id=\"7\" s=\"4\" c=\"C\">\n\t\t<M nm=\"a.jpg\" sz=\"12\" />\n\t</IS>\n");
  EXPECT_EQ(InfosetBlock(7, 3, "", true, ""), "\t<IS id=\"7\" s=\"3\" c=\"\" up=\"true\">\n\t\t<M />\n\t</IS>\n");
  EXPECT_EQ(AddBlockStart("u"), "<ADD uri = \"u\">\n");
  EXPECT_EQ(RemBlock("a\"b"), "<REM uri = \"a&quot;b\" />\n");
  EXPECT_EQ(UpdDocument("u", 9, "B"), "<UPD uri = \"u\" requestId = \"9\">\nB</UPD>\n");
  // Three URIs go in and two come out: kelvra:pl:x is dropped and the others keep their order.
  EXPECT_EQ(ListOrderBlock({Tarvo::CString("kelvra:special:computer"), Tarvo::CString("kelvra:pl:x"),
                            Tarvo::CString("kelvra:fs:file:///a")}),
            "<ListOrder>\n<Node uri = \"kelvra:special:computer\"/>\n<Node uri = \"kelvra:fs:file:///a\"/>\n"
            "</ListOrder>\n");
  EXPECT_EQ(PurgeChildrenDocument("u", "", 3), "<PurgeChildren kelvraUri = \"u\" requestId = \"3\">\n</PurgeChildren>\n");
}

TEST(RemotePanelDocuments, AnswersAndLists) {
  // Keys are numbered from 1 by position, so the order of the names decides which label each
  // becomes. Unlike the blocks above, this document has no newline after its closing tag.
  EXPECT_EQ(PreferencesDocument({"Red", "Yellow", "Green", "Blue", "Purple"}),
            "<Preferences>\n\t<label key=\"Label1\" value=\"Red\"/>\n\t<label key=\"Label2\" value=\"Yellow\"/>\n"
            "\t<label key=\"Label3\" value=\"Green\"/>\n\t<label key=\"Label4\" value=\"Blue\"/>\n"
            "\t<label key=\"Label5\" value=\"Purple\"/>\n</Preferences>");
  EXPECT_EQ(RenameResultDocument("u", "b.CR2", 0, "n"),
            "<RenameResult uri = \"u\" name = \"b.CR2\" err = \"0\" result = \"n\">\n</RenameResult>");
  // An empty result text drops the result attribute; err is written for 0 and 1 alike.
  EXPECT_EQ(RenameResultDocument("u", "x", 1, ""), "<RenameResult uri = \"u\" name = \"x\" err = \"1\">\n</RenameResult>");
  EXPECT_EQ(LinkResponseDocument("o", "r", "I"), "<LinkResponse origUri = \"o\" resolvedUri = \"r\" requestId = \"0\">\nI</LinkResponse>");
  // The list a name comes in decides its status: the first holds the disabled scripts, the second
  // the enabled ones.
  EXPECT_EQ(StartupScriptsDocument({"a"}, {"b"}),
            "<StartupScripts>\n\t<Scripts>\n\t\t<Script name = \"a\" status=\"disabled\"/>\n"
            "\t\t<Script name = \"b\" status=\"enabled\"/>\n\t</Scripts>\n</StartupScripts>");
  EXPECT_EQ(PublishPresetsDocument({}), "<PublishPresets>\n</PublishPresets>");
  EXPECT_EQ(PublishServicesAndPresetsDocument({"S"}, {"P"}),
            "<PublishServicesAndPresets>\n\t<Services>\n\t\t<Service name = \"S\"/>\n\t</Services>\n\t<Presets>\n"
            "\t\t<Preset name = \"P\"/>\n\t</Presets>\n</PublishServicesAndPresets>");
  EXPECT_EQ(SelectItemsDocument({"c", "\t\tI\n"}, {{"n", "\t\tJ\n"}}),
            "<SelectItems>\n\t<Container kelvraUri = \"c\">\n\t\tI\n\t</Container>\n\t<Node kelvraUri = \"n\">\n"
            "\t\tJ\n\t</Node>\n</SelectItems>");
}

TEST(RemotePanelDocuments, NameTables) {
  EXPECT_EQ(RemoteInfosetKind("immediate"), 1);
  EXPECT_EQ(RemoteInfosetKind("quickMetadata"), 13);
  EXPECT_EQ(RemoteInfosetKind("Thumbnail"), 0) << "names compare exactly";
  EXPECT_EQ(RemoteMemberKey("bestCreationDate"), "bcd");
  EXPECT_EQ(RemoteMemberKey("hasHighQualityPreview"), "hqp");
  EXPECT_EQ(RemoteMemberKey("width"), "width");
  // The ampersands that the escapes themselves bring in must not be escaped a second time.
  EXPECT_EQ(EscapeXml("a&b<c>\"d'"), "a&amp;b&lt;c&gt;&quot;d&apos;");
}

TEST(RemotePanelDocuments, DatesInTheLocalZoneAndBestCreationDatesInNone) {
  const char* saved = std::getenv("TZ");
  // Copied before the zone is changed, since setenv may invalidate the text getenv returned. Later
  // the pointer is just compared with null, to tell an unset TZ from an empty one.
  const std::string old = saved != nullptr ? saved : "";
  ::setenv("TZ", "America/New_York", 1);
  ::tzset();
  // 2024-01-15 17:30:05 UTC in seconds since 1904.
  const int64_t date = 1705339805LL + 2082844800LL;
  EXPECT_EQ(FormatRemoteDate(date), "2024/01/15 12:30:05 GMT-0500");
  // The flag decides whether the zone shift is applied: false gives New York's 12:30:05, true
  // leaves 17:30:05. The suffix reads GMT+0000 in both cases.
  EXPECT_EQ(FormatRemoteBestCreationDate(date, false), "2024/01/15 12:30:05 GMT+0000");
  EXPECT_EQ(FormatRemoteBestCreationDate(date, true), "2024/01/15 17:30:05 GMT+0000");
  ::setenv("TZ", "Asia/Kolkata", 1);
  ::tzset();
  // A half-hour zone checks the minutes of the offset too: 17:30:05 plus 5:30 is 23:00:05.
  EXPECT_EQ(FormatRemoteDate(date), "2024/01/15 23:00:05 GMT+0530");
  if (saved != nullptr)
    ::setenv("TZ", old.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

TEST(RemotePanelRecords, RoundTripOverSeveralPackets) {
  RemotePanelRecord record;
  record.flags = kRecordMKStart;
  record.number = -3;
  record.name = "client";
  // Long enough to need three packets, so the assembler has to carry its state from one call to
  // the next. Take is called once the last packet has reported Complete.
  record.body = std::string(150000, 'x');
  const std::vector<std::string> packets = EncodeRecord(record);
  ASSERT_EQ(packets.size(), 3u);
  RecordAssembler assembler;
  EXPECT_EQ(assembler.AddPacket(packets[0].data(), packets[0].size()), RecordAssembler::Result::Incomplete);
  EXPECT_EQ(assembler.AddPacket(packets[1].data(), packets[1].size()), RecordAssembler::Result::Incomplete);
  ASSERT_EQ(assembler.AddPacket(packets[2].data(), packets[2].size()), RecordAssembler::Result::Complete);
  const RemotePanelRecord back = assembler.Take();
  EXPECT_EQ(back.flags, kRecordMKStart);
  EXPECT_EQ(back.number, -3);
  EXPECT_EQ(back.name, "client");
  EXPECT_EQ(back.body.size(), 150000u);
}

TEST(RemotePanelRecords, BrokenRecordsAreRefused) {
  RemotePanelRecord record;
  record.name = "c";
  record.body = "<a/>";
  // This record fits one packet, so element 0 is the whole of it and each case below spoils one
  // thing in a copy.
  const std::string good = EncodeRecord(record)[0];
  struct Case {
    const char* what;
    std::string packet;
  };
  std::string badMagic = good;
  badMagic[0] = 'X';
  std::string badVersion = good;
  badVersion[5] = 2;
  std::string longName = good;
  // Bytes 14 and 15 hold the name length, high byte first: 0x01FF is 511.
  longName[15] = static_cast<char>(0xFF), longName[14] = 1; // 511
  std::string longBody = good;
  // Byte 17 is the second highest of the four-byte body length, so 0x20 there adds 0x200000 bytes.
  longBody[17] = 0x20; // 2 MiB
  const Case cases[] = {{"magic", badMagic},
                        {"version", badVersion},
                        {"name over 255 bytes", longName},
                        {"body over 1 MiB", longBody},
                        {"short header", good.substr(0, 10)},
                        {"bytes past the record", good + "zz"}};
  for (const Case& c : cases) {
    // A fresh assembler for each case, because an error sticks. The oversized lengths must give
    // Error rather than Incomplete, or the assembler would go on waiting for bytes that a bad
    // header promised.
    RecordAssembler assembler;
    EXPECT_EQ(assembler.AddPacket(c.packet.data(), c.packet.size()), RecordAssembler::Result::Error) << c.what;
    EXPECT_EQ(assembler.AddPacket(good.data(), good.size()), RecordAssembler::Result::Error)
        << c.what << ": the stream stays broken";
  }
}

} // namespace
