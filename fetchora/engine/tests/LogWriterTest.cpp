// LogWriterTest.cpp - the XML download log: rows, escaping, 64-bit sizes, custom data and sessions that never finish.
#include "fetchora/engine/CQXFLogWriter.h"
#include "fetchora/engine/tests/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Release only counts and never deletes, so the tests can keep these objects on the stack. The
// count starts at 1 for the test itself, and a count of 1 after the writer is gone means that
// every reference taken was given back.
template <class I> class Counted : public I {
public:
  bool QueryInterface(int32_t, void** out) override
  {
    *out = nullptr;
    return false;
  }
  int32_t AddRef() override { return ++refs; }
  int32_t Release() override { return --refs; }
  std::atomic<int32_t> refs{1};
};

// Hands out its chunks of text, at most 200 bytes each.
class Chunks final : public Counted<IEnumArbitraryData> {
public:
  explicit Chunks(std::string text) : mText(std::move(text)) {}
  // Chunks lives on the heap, so unlike the base this Release deletes at zero. The count goes into
  // a local first, because refs can't be read once the object is deleted.
  int32_t Release() override
  {
    const int32_t now = --refs;
    if (now == 0)
      delete this;
    return now;
  }
  // The count is refused on purpose of the test data's shape: the whole text can only be had by
  // calling Next until it reports the end.
  int32_t GetCount(int32_t*) override { return kQuixErrFail; }
  int32_t Reset() override { return kQuixOk; }
  int32_t Next(CProp* record) override
  {
    auto* r = reinterpret_cast<CPropArbitraryData*>(record);
    // A record whose header does not give size 16 and capacity 200 gets the end at once, so a
    // caller that fills the header wrongly shows up as missing custom data in the log.
    if (mPos >= mText.size() || r->size != 16 || r->capacity != 200)
      return kQuixEnumEnd;
    // A text of 450 bytes comes out as 200, 200 and 50; mPos is then 450 and the next call reports
    // the end.
    const std::string part = mText.substr(mPos, 200);
    std::memcpy(r->buffer, part.data(), part.size());
    static_cast<char*>(r->buffer)[part.size()] = 0;
    mPos += part.size();
    return kQuixOk;
  }

private:
  std::string mText;
  std::size_t mPos = 0;
};

class Callbacks : public Counted<IQXFLogCallbacks> {
public:
  int32_t GetLogSettings(uint16_t* path, int32_t maxChars, uint32_t* flags) override
  {
    *flags = logFlags;
    const std::u16string units = logPath.toStdU16String();
    // The terminating zero needs a place too, hence >= and not >. With maxChars 260, a path of 259
    // units fits and one of 260 fails.
    if (static_cast<int32_t>(units.size()) >= maxChars)
      return kQuixErrFail;
    // Sizes are in bytes: each UTF-16 unit takes two, and the extra unit is the terminating zero.
    std::memcpy(path, units.c_str(), (units.size() + 1) * 2);
    return kQuixOk;
  }
  // The new enumerator is handed over with its count of 1, so the caller owns that reference and
  // must release it. No text gives a null enumerator together with kQuixOk, which is "no custom
  // data" and not an error.
  int32_t GetItemCustomData(CPropSinkMediaItem2*, IEnumArbitraryData** out) override
  {
    *out = itemText.empty() ? nullptr : new Chunks(itemText);
    return kQuixOk;
  }
  int32_t GetSessionCustomData(IEnumArbitraryData** out) override
  {
    *out = sessionText.empty() ? nullptr : new Chunks(sessionText);
    return kQuixOk;
  }
  // 0xB1 is 0x80, 0x20, 0x10 and 0x01 together, the value for a log with every section. Later
  // tests narrow it: 0x01 alone leaves the frame and the application, 0x81 has the media section
  // as well, and without 0x01 nothing is written.
  uint32_t logFlags = 0xB1;
  QString logPath;
  std::string itemText, sessionText;
};

// Two formats are enough for the cases that matter: a known media type, and an unknown one whose
// extension needs escaping.
class Formats : public Counted<IFileFormat> {
public:
  int32_t Reset() override
  {
    mPos = 0;
    return kQuixOk;
  }
  int32_t GetCount(int32_t* count) override
  {
    *count = 2;
    return kQuixOk;
  }
  int32_t Next(CPropFileFormat* r) override
  {
    if (mPos >= 2)
      return kQuixEnumEnd;
    const char* ext = mPos == 0 ? "jpg" : "a&b";
    // All eight places are written, with zeros after the text, so a record used again keeps no
    // letters of the extension before it.
    for (int i = 0; i < 8; ++i)
      r->extension[i] = i < static_cast<int>(std::strlen(ext)) ? ext[i] : 0;
    // Type 1 is expected in the log as "Image", and 9, which has no name there, as "Unknown".
    r->mediaType = mPos == 0 ? 1 : 9;
    ++mPos;
    return kQuixOk;
  }

private:
  int mPos = 0;
};

// Copies the units as they are, lone surrogates included, plus the terminating zero. The length is
// not checked, so the caller's array must have room for both.
void Put(uint16_t* dst, const QString& text)
{
  const std::u16string units = text.toStdU16String();
  std::memcpy(dst, units.c_str(), (units.size() + 1) * 2);
}

// Builds the record for one downloaded file; whatever is not set here stays zero. The tests expect
// orientation 0, 1 and 2 to be logged as rotation 0, 90 and 270.
CPropSinkMediaItem2 LogWriterItem(const QString& name, const QString& device, const QString& folder, int orientation)
{
  CPropSinkMediaItem2 item{};
  item.hdr.version = CPropSinkMediaItem2::kVersion;
  item.hdr.size = CPropSinkMediaItem2::kSize;
  Put(item.fileName, name);
  Put(item.nameOnDevice, device);
  Put(item.folder, folder);
  item.orientation = orientation;
  return item;
}

QString ReadText(const QString& path)
{
  QFile f(path);
  // The marker text keeps a file that can't be opened apart from an empty one, and shows up
  // plainly in a failed comparison.
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

class Log : public ::testing::Test {
protected:
  void SetUp() override
  {
    folder = QDir::cleanPath(dir.path());
    callbacks.logPath = folder + QStringLiteral("/download.xml");
  }
  // Hidden files are listed too, so a working file left behind under a dot name would also be
  // noticed.
  QStringList entries() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }

  QTemporaryDir dir;
  QString folder;
  Callbacks callbacks;
};

TEST_F(Log, ASessionWithEverySectionEscapesEveryAttribute)
{
  // The name holds all five characters that XML has entities for: & < > ' and the double quote.
  const QString weird = QStringLiteral("a&b<c>'d\".JPG");
  QFile f(folder + QLatin1Char('/') + weird);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x");
  f.close();
  // A 3 GiB sparse video.
  const QString big = folder + QStringLiteral("/MVI_0001.MOV");
  const int fd = ::open(big.toUtf8().constData(), O_CREAT | O_WRONLY, 0600);
  ASSERT_NE(fd, -1);
  // 3221225472 is 3 * 2^30, above the signed 32-bit limit of 2147483647, so a size kept in a
  // signed int would come out negative. The file is only extended, not filled, so it takes hardly
  // any disk space.
  ASSERT_EQ(::ftruncate(fd, 3221225472LL), 0);
  ::close(fd);
  // 450 characters need three chunks, and the log must join them without a break. The session text
  // is markup, to show that custom data goes in unescaped.
  callbacks.itemText = std::string(450, 'i');
  callbacks.sessionText = "<note/>";

  Formats formats;
  {
    // The writer is destroyed at the end of this block, so the counts checked below also cover
    // what its destructor gives back.
    CQXFLogWriter log;
    log.SetQXFLogCallbacks(&callbacks);
    log.SetFileFormatInfo(&formats);
    log.SetAppInfo(QStringLiteral("Tom & Jerry"), QStringLiteral("4.0"));
    log.Init();
    CPropSource device{};
    QuixSetHeader(device);
    Put(device.displayName, QStringLiteral("EOS <1>"));
    Put(device.managerDescription, QStringLiteral("Volumes"));
    Put(device.name, QStringLiteral("/media/u/EOS"));
    device.sourceType = 6;
    log.SetDeviceInfo(device);
    log.SetMediaInfo(LogWriterItem(weird, QStringLiteral("IMG_0001.JPG"), folder, 2), "Trip & Co");
    // Callbacks reads this text at each request, so from here on items get a null enumerator, and
    // the second item must have no customdata block.
    callbacks.itemText.clear();
    log.SetMediaInfo(LogWriterItem(QStringLiteral("MVI_0001.MOV"), QStringLiteral("MVI_0001.MOV"), folder, 1),
                     "Custom Name");
    log.SetSessionFailureText(QStringLiteral("The disk is full <here>."));
    EXPECT_EQ(log.Finish(), 1);
    // Finish lets go of the callbacks itself; it does not wait for the destructor.
    EXPECT_EQ(log.callbacks(), nullptr);
  }
  EXPECT_EQ(callbacks.refs.load(), 1);
  EXPECT_EQ(formats.refs.load(), 1);
  const QString text = ReadText(callbacks.logPath);
  // The expected creationtime is the file's last modification time, put into text by the writer's
  // own function, so the check holds in any time zone.
  const QString time = CQXFLogWriter::FromFiletimeToString(QFileInfo(big).lastModified().toSecsSinceEpoch());
  const QStringList lines = text.split(QLatin1Char('\n'));
  // An assertion that stops the test, because the lines are read by index below.
  ASSERT_GE(lines.size(), 20);
  EXPECT_EQ(lines[0], QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
  EXPECT_EQ(lines[1], QStringLiteral("<qxflog version=\"1.0\">"));
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("<session starttime=\""))) << lines[2].toStdString();
  // The start time changes with each run, so only its length is checked: 15 characters between the
  // quotes.
  EXPECT_EQ(lines[2].size(), QStringLiteral("<session starttime=\"\" >").size() + 15);
  // The version given to SetAppInfo does not appear; only the name is logged.
  EXPECT_EQ(lines[3], QStringLiteral("<appinfo appname=\"Tom &amp; Jerry\" /> "));
  // The numeric sourceType 6 is written as the word "Volume".
  EXPECT_EQ(lines[4], QStringLiteral("<device name=\"EOS &lt;1&gt;\" QuixMangerDesc=\"Volumes\" sourceType=\"Volume\" "
                                     "QuixId=\"/media/u/EOS\" />"));
  EXPECT_EQ(lines[5], QStringLiteral("<supportedfileformats>"));
  EXPECT_EQ(lines[6], QStringLiteral("\t<format extension=\"jpg\" interpretation=\"Image\" />"));
  EXPECT_EQ(lines[7], QStringLiteral("\t<format extension=\"a&amp;b\" interpretation=\"Unknown\" />"));
  EXPECT_EQ(lines[8], QStringLiteral("</supportedfileformats>"));
  EXPECT_EQ(lines[9], QStringLiteral("<media>"));
  EXPECT_TRUE(lines[10].startsWith(QStringLiteral("\t<item filename=\"a&amp;b&lt;c&gt;&apos;d&quot;.JPG\" "
                                                  "nameondevice=\"IMG_0001.JPG\" path=\"")))
      << lines[10].toStdString();
  // Size 1 is the single byte written above, which shows that the writer found the file under its
  // unescaped name.
  EXPECT_TRUE(lines[10].endsWith(QStringLiteral("size=\"1\" rotation=\"270\" tagname=\"Trip &amp; Co\">")));
  // An item's custom data is set off by an empty line, so the item's own line is followed by a
  // blank one.
  EXPECT_EQ(lines[11], QString());
  EXPECT_EQ(lines[12], QStringLiteral("\t\t<customdata>"));
  EXPECT_EQ(lines[13], QStringLiteral("\t\t\t") + QString(450, QLatin1Char('i')));
  EXPECT_EQ(lines[14], QStringLiteral("\t\t</customdata>"));
  EXPECT_EQ(lines[15], QStringLiteral("</item>"));
  // The line ends right after the rotation: the tag "Custom Name" is left out, while "Trip & Co"
  // was written for the first item.
  EXPECT_TRUE(lines[16].endsWith(QStringLiteral("creationtime=\"") + time +
                                 QStringLiteral("\" size=\"3221225472\" rotation=\"90\">")))
      << lines[16].toStdString();
  EXPECT_EQ(lines[17], QStringLiteral("</item>"));
  EXPECT_EQ(lines[18], QStringLiteral("</media>"));
  // The session's custom data and the failure text share one block after the media section. The
  // first stands as given, the second is escaped.
  EXPECT_TRUE(text.endsWith(QStringLiteral("</media>\n\n\t\t<customdata>\n\t\t\t<note/>\n\t\t\tThe disk is full "
                                           "&lt;here&gt;.\n\t\t</customdata>\n</session>\n</qxflog>\n")))
      << text.toStdString();
  // No file with .qxflog in its name may remain once the log is finished.
  EXPECT_EQ(entries().filter(QStringLiteral(".qxflog")), QStringList());
}

TEST_F(Log, FlagOneAloneWritesTheFrameAndTheApplication)
{
  callbacks.logFlags = 0x01;
  Formats formats;
  CQXFLogWriter log;
  log.SetQXFLogCallbacks(&callbacks);
  log.SetFileFormatInfo(&formats);
  log.SetAppInfo(QStringLiteral("Fetchora"), QStringLiteral("4.0"));
  log.Init();
  CPropSource device{};
  QuixSetHeader(device);
  // The device, the formats and the item are all supplied, so their absence from the log comes
  // from the flags and not from a lack of data.
  log.SetDeviceInfo(device);
  log.SetMediaInfo(LogWriterItem(QStringLiteral("A.JPG"), QStringLiteral("A.JPG"), folder, 0), nullptr);
  log.Finish();
  QStringList lines = ReadText(callbacks.logPath).split(QLatin1Char('\n'));
  // The first 20 characters are exactly the text up to the opening quote of the start time, which
  // cuts off the part that varies.
  lines[2] = lines[2].left(20);
  // The whole list is compared, so any extra line fails the test. The last, empty entry comes from
  // the line break that ends the file.
  EXPECT_EQ(lines, (QStringList{QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"),
                                QStringLiteral("<qxflog version=\"1.0\">"), QStringLiteral("<session starttime=\""),
                                QStringLiteral("<appinfo appname=\"Fetchora\" /> "), QStringLiteral("</session>"),
                                QStringLiteral("</qxflog>"), QString()}));
}

TEST_F(Log, AnUnfinishedSessionLeavesNoFileAndATakenNameIsKept)
{
  {
    CQXFLogWriter log;
    log.SetQXFLogCallbacks(&callbacks);
    log.Init();
    // Finish is left out on purpose: the destructor has to remove what was written so far.
    log.SetMediaInfo(LogWriterItem(QStringLiteral("A.JPG"), QStringLiteral("A.JPG"), folder, 0), nullptr);
  }
  EXPECT_EQ(entries(), QStringList());

  // No 0x01: no file at all.
  callbacks.logFlags = 0xB0;
  {
    CQXFLogWriter log;
    log.SetQXFLogCallbacks(&callbacks);
    log.Init();
    // Without a log the calls still may be made; they return 0 and create nothing.
    EXPECT_EQ(log.SetMediaInfo(LogWriterItem(QStringLiteral("A.JPG"), QStringLiteral("A.JPG"), folder, 0), nullptr), 0);
    EXPECT_EQ(log.CommitFinalSessionData(), 0);
  }
  EXPECT_EQ(entries(), QStringList());

  // A log of that name exists: the new one takes the next free name.
  callbacks.logFlags = 0x81;
  QFile existing(callbacks.logPath);
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("older log");
  existing.close();
  CQXFLogWriter log;
  log.SetQXFLogCallbacks(&callbacks);
  log.Init();
  log.Finish();
  EXPECT_EQ(ReadText(callbacks.logPath), QStringLiteral("older log"));
  // The number goes before the extension, and logPath gives the name really used, not the one the
  // callbacks asked for.
  EXPECT_EQ(log.logPath(), folder + QStringLiteral("/download-1.xml"));
  // With 0x81 the media section is opened and closed even though no item was logged.
  EXPECT_TRUE(ReadText(log.logPath()).contains(QStringLiteral("<media>\n</media>\n</session>")));
}

// Names with bytes that are not UTF-8 (escaped as lone surrogates) are
// written as shown, with U+FFFD, and keep their bytes in attributes of
// their own: the copy's when it kept them, always the original's. The
// copy's size is found by its bytes, and the log stays UTF-8.
TEST_F(Log, NamesWithBytesThatAreNotUtf8KeepTheirBytesBesideTheirShownNames)
{
  // 0xDCE9 stands for the single byte 0xE9: such bytes are escaped as 0xDC00 plus the byte. 0xD800
  // in the third name lies outside that range and so stands for no byte.
  const char16_t kept[] = {'I', 'M', 'G', '_', 0xDCE9, '.', 'J', 'P', 'G', 0};
  const char16_t device[] = {'a', '\\', 'b', 0xDCE9, '.', 'J', 'P', 'G', 0};
  const char16_t lone[] = {'x', 0xD800, '.', 'J', 'P', 'G', 0};
  {
    // The file is made with fopen so that the raw byte 0xE9 lands in its name. The three bytes
    // written to it are the size="3" looked for below.
    FILE* f = std::fopen((QFile::encodeName(folder) + "/IMG_\xE9.JPG").constData(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("abc", f);
    std::fclose(f);
  }
  {
    CQXFLogWriter log;
    log.SetQXFLogCallbacks(&callbacks);
    log.Init();
    // Kept under its bytes; replaced where the target refused them; a
    // surrogate that escapes no byte.
    log.SetMediaInfo(LogWriterItem(QString::fromUtf16(kept), QString::fromUtf16(kept), folder, 0), nullptr);
    log.SetMediaInfo(LogWriterItem(QStringLiteral("IMG_\uFFFD-1.JPG"), QString::fromUtf16(device), folder, 0),
                     nullptr);
    log.SetMediaInfo(LogWriterItem(QString::fromUtf16(lone), QString::fromUtf16(lone), folder, 0), nullptr);
    log.Finish();
  }
  QFile file(callbacks.logPath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8(bytes);
  // The decoder remembers errors, so this covers the whole file: one raw 0xE9 copied into the log
  // would fail here.
  EXPECT_FALSE(utf8.hasError());
  const QStringList lines = text.split(QLatin1Char('\n'));
  QStringList items;
  for (const QString& line : lines)
    if (line.startsWith(QStringLiteral("\t<item ")))
      items << line;
  ASSERT_EQ(items.size(), 3);
  EXPECT_TRUE(items[0].startsWith(
      QStringLiteral("\t<item filename=\"IMG_\uFFFD.JPG\" nameondevice=\"IMG_\uFFFD.JPG\"")))
      << items[0].toStdString();
  EXPECT_TRUE(items[0].contains(QStringLiteral("size=\"3\"")));
  EXPECT_TRUE(items[0].endsWith(
      QStringLiteral(" filenamebytes=\"IMG_\\xE9.JPG\" nameondevicebytes=\"IMG_\\xE9.JPG\">")))
      << items[0].toStdString();
  EXPECT_TRUE(items[1].startsWith(
      QStringLiteral("\t<item filename=\"IMG_\uFFFD-1.JPG\" nameondevice=\"a\\b\uFFFD.JPG\"")))
      << items[1].toStdString();
  // The backslash that belongs to the name is doubled, so it can't be confused with the one that
  // starts \xE9.
  EXPECT_TRUE(items[1].endsWith(QStringLiteral(" nameondevicebytes=\"a\\\\b\\xE9.JPG\">")))
      << items[1].toStdString();
  EXPECT_FALSE(items[1].contains(QStringLiteral("filenamebytes")));
  EXPECT_TRUE(items[2].startsWith(QStringLiteral("\t<item filename=\"x\uFFFD.JPG\"")));
  // "bytes=" is the end of both attribute names, so one check rules out both.
  EXPECT_FALSE(items[2].contains(QStringLiteral("bytes=")));
}

// A copy that did not take the chosen metadata says so on its item; the
// originals the device kept after the import are added to the closed log,
// each with its reason and, for a name in other bytes, its bytes, before
// the session's end, and the log keeps its mode. Without a closed log of
// its own the writer adds nothing.
TEST_F(Log, UnstampedCopiesAndOriginalsKeptOnTheDeviceAreLogged)
{
  CQXFLogWriter log;
  // No session has been started yet, so there is no closed log to add to.
  EXPECT_FALSE(log.AddNotDeleted({{QStringLiteral("A.JPG"), QStringLiteral("deleting it failed")}}));
  log.SetQXFLogCallbacks(&callbacks);
  log.Init();
  // The last argument marks the copy as one that did not take the metadata; the next call leaves
  // it out and must log no such attribute.
  log.SetMediaInfo(LogWriterItem(QStringLiteral("A.JPG"), QStringLiteral("A.JPG"), folder, 0), nullptr, true);
  log.SetMediaInfo(LogWriterItem(QStringLiteral("B.JPG"), QStringLiteral("B.JPG"), folder, 0), nullptr);
  log.Finish();
  const QString before = ReadText(callbacks.logPath);
  const QFileDevice::Permissions mode = QFile::permissions(callbacks.logPath);
  const char16_t odd[] = {'C', '&', 0xDCE9, '.', 'J', 'P', 'G', 0};
  EXPECT_TRUE(log.AddNotDeleted({{QStringLiteral("A.JPG"), QStringLiteral("the device refused to delete it")},
                                 {QString::fromUtf16(odd), QStringLiteral("it is no longer at \"/x\"")}}));
  const QString text = ReadText(callbacks.logPath);
  // The expected text is the old log with the two lines put before the session's end, so a change
  // anywhere else in the file fails too.
  EXPECT_EQ(text, QString(before).replace(
                      QStringLiteral("</session>\n"),
                      QStringLiteral("<notdeleted nameondevice=\"A.JPG\" reason=\"the device refused to delete it\" />\n"
                                     "<notdeleted nameondevice=\"C&amp;\uFFFD.JPG\" nameondevicebytes=\"C&amp;\\xE9.JPG\" "
                                     "reason=\"it is no longer at &quot;/x&quot;\" />\n</session>\n")));
  EXPECT_TRUE(before.contains(QStringLiteral("rotation=\"0\" metadata=\"not written\">\n")));
  EXPECT_EQ(before.count(QStringLiteral("metadata=")), 1);
  EXPECT_EQ(QFile::permissions(callbacks.logPath), mode);
  // Only the log itself may be there: adding the lines must leave no second file behind.
  EXPECT_EQ(entries(), QStringList{QStringLiteral("download.xml")});
  // A new session, even one that logs nothing, forgets the log of the last.
  log.Init();
  // Finish dropped the callbacks, so the Init above starts a session with no log, and the path of
  // the finished one must not be used again.
  EXPECT_FALSE(log.AddNotDeleted({{QStringLiteral("A.JPG"), QStringLiteral("deleting it failed")}}));
}

} // namespace
