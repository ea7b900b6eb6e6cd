// CQXFLogWriter.cpp - the XML download log: one file per session with the application, the device, the formats and every item.
#include "fetchora/engine/CQXFLogWriter.h"

#include "fetchora/engine/copy/VerifiedCopy.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/ptplatform/public/includes/PtNameBytes.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Stops at the first zero unit or at capacity, so a field filled to its last unit without a
// terminator is still read within bounds. The view points into the caller's array and must not
// outlive it.
std::u16string_view View(const uint16_t* units, std::size_t capacity)
{
  std::size_t n = 0;
  while (n < capacity && units[n])
    ++n;
  return std::u16string_view(reinterpret_cast<const char16_t*>(units), n);
}

std::u16string_view View(const QString& text)
{
  return std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

// A text as it is shown: U+FFFD for each stray byte of a name.
std::string Utf8(std::u16string_view units)
{
  return QString::fromStdU16String(PtNameBytes::Shown(units)).toStdString();
}

// Stray bytes are replaced first and the XML escaping comes last, so the result can go straight
// between double quotes. The capacity counts units, not bytes.
std::string Attr(const uint16_t* units, std::size_t capacity)
{
  return CQXFLogWriter::CXMLEscape(Utf8(View(units, capacity)));
}

std::string Attr(const QString& text) { return CQXFLogWriter::CXMLEscape(Utf8(View(text))); }

// A name's bytes, each stray one written \xE9, as the attribute name
// when the name holds any.
std::string BytesAttr(const char* name, const uint16_t* units, std::size_t capacity)
{
  const std::u16string_view text = View(units, capacity);
  // An ordinary name yields an empty string, so callers append the result without testing it.
  if (!PtNameBytes::HoldsEscapes(text))
    return std::string();
  return std::string(" ") + name + "=\"" + CQXFLogWriter::CXMLEscape(PtNameBytes::EscapedText(text)) + "\"";
}

// The bytes of a path the contract carries.
QString FromUnits(const uint16_t* units, std::size_t capacity)
{
  const std::u16string_view text = View(units, capacity);
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

const char* SourceTypeText(int32_t type)
{
  switch (type) {
  case 1:
    return "Camera";
  case 2:
    return "Mobile";
  case 3:
    return "Scanner";
  case 6:
    return "Volume";
  default:
    return "Unknown";
  }
}

const char* MediaTypeText(int32_t type)
{
  switch (type) {
  case 1:
    return "Image";
  case 2:
    return "Audio";
  case 4:
    return "Video";
  default:
    return "Unknown";
  }
}

std::string CustomBlock(const std::string& text)
{
  return "\n\t\t<customdata>\n\t\t\t" + text + "\n\t\t</customdata>\n";
}

} // namespace

CQXFLogWriter::~CQXFLogWriter() { Clear(); }

QString CQXFLogWriter::defaultGroupName()
{
  // The text the dialog names its default group with.
  return PtZString::getZString(QStringLiteral("$$$/DoDidirIrazav/GroupFormatCustomName=Custom Name"));
}

// Working byte by byte suits UTF-8, because the bytes of a multi-byte character are all 0x80 or
// above and cannot match one of the five cases. Each input byte is looked at once, so the
// ampersand of an inserted entity is not escaped again.
std::string CQXFLogWriter::CXMLEscape(const std::string& text)
{
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
    case '>':
      out += "&gt;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '&':
      out += "&amp;";
      break;
    case '\'':
      out += "&apos;";
      break;
    case '"':
      out += "&quot;";
      break;
    default:
      out += c;
    }
  }
  return out;
}

// Takes seconds since 1970, with 0 standing for the present moment, and gives local time. tm_year
// counts from 1900 and tm_mon from 0, so 124 and 2 print as "202403". A failed conversion gives an
// empty string.
QString CQXFLogWriter::FromFiletimeToString(int64_t time)
{
  const time_t t = time == 0 ? ::time(nullptr) : static_cast<time_t>(time);
  struct tm local {};
  if (!::localtime_r(&t, &local))
    return QString();
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return QString::fromLatin1(text);
}

// The time reported is that of the last modification. The folder must be absolute, and when the
// result is false, time and size keep the caller's values.
bool CQXFLogWriter::GetFileCrTimeAndSize(const QString& name, const QString& folder, int64_t& time, int64_t& size)
{
  if (!folder.startsWith(QLatin1Char('/')))
    return false;
  const QString path = folder + QLatin1Char('/') + name;
  std::string bytes;
  if (!PtNameBytes::ToBytes(View(path), bytes))
    return false;
  struct stat st;
  if (::stat(bytes.c_str(), &st) != 0)
    return false;
  time = static_cast<int64_t>(st.st_mtim.tv_sec);
  size = static_cast<int64_t>(st.st_size);
  return true;
}

void CQXFLogWriter::write(const std::string& text)
{
  if (mFile)
    std::fwrite(text.data(), 1, text.size(), mFile);
}

// Discards an unfinished log together with its temporary file. CommitFinalSessionData sets mFile
// to null, so a log already put in place is not touched.
void CQXFLogWriter::abandon()
{
  if (mFile) {
    std::fclose(mFile);
    mFile = nullptr;
    ::unlink(mTempPath.c_str());
  }
  mTempPath.clear();
}

void CQXFLogWriter::Clear()
{
  abandon();
  // Clear also runs from the destructor, where an escaping exception would end the process.
  try {
    if (mCallbacks)
      mCallbacks->Release();
    if (mFormats)
      mFormats->Release();
  } catch (...) {
  }
  mCallbacks = nullptr;
  mFormats = nullptr;
}

void CQXFLogWriter::SetQXFLogCallbacks(IQXFLogCallbacks* callbacks)
{
  // The running session is completed first, because its last step still asks the old callbacks for
  // custom data.
  if (mCallbacks)
    Finish();
  if (callbacks)
    callbacks->AddRef();
  mCallbacks = callbacks;
}

void CQXFLogWriter::SetFileFormatInfo(IFileFormat* formats)
{
  if (!mCallbacks || !formats)
    return;
  // AddRef comes before the old Release, so passing the object already held cannot drop its count
  // to 0 in between.
  formats->AddRef();
  if (mFormats)
    mFormats->Release();
  mFormats = formats;
}

void CQXFLogWriter::SetAppInfo(const QString& name, const QString& version)
{
  if (!mCallbacks)
    return;
  mAppName = name;
  mAppVersion = version;
}

int CQXFLogWriter::SetDeviceInfo(const CPropSource& source)
{
  // Init reads mLogFlags and zeroes mDevice, so the device has to be set after Init and before the
  // header is written.
  if (mCallbacks && (mLogFlags & 0x10))
    mDevice = source;
  return 0;
}

// Starts a session: state of the previous one is cleared, the callbacks supply path and flags, and
// the opening lines go to a temporary file. SetMediaInfo then adds the delayed header and the
// items, and CommitFinalSessionData closes the file and moves it to its final name. If the
// settings or the path rule out a log, mFile stays null and the later steps write nothing. The
// result is 0 in every case and does not tell whether a log was started.
int CQXFLogWriter::Init()
{
  mClosedPath.clear();
  if (!mCallbacks)
    return 0;
  abandon();
  mHeaderWritten = false;
  mSessionClosed = false;
  mFailureText.clear();
  std::memset(&mDevice, 0, sizeof mDevice);
  uint16_t buffer[256] = {};
  mCallbacks->GetLogSettings(buffer, 255, &mLogFlags);
  if (!(mLogFlags & 0x01))
    return 0;
  // The callbacks were offered 255 of the 256 units; zeroing the last one guarantees that
  // fromUtf16 finds an end.
  buffer[255] = 0;
  mLogPath = QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer));
  const std::string path = mLogPath.toStdString();
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || !VerifiedCopy::IsSafeLeafName(path.substr(slash + 1)))
    return 0;
  // The temporary file sits in the log's own folder, so the final move stays within one directory.
  // For "/var/log/a.xml" slash is 8 and the template is "/var/log/.qxflog-XXXXXX"; for "/a.xml"
  // slash is 0 and it is "/.qxflog-XXXXXX".
  mTempPath = (slash == 0 ? std::string() : path.substr(0, slash)) + "/.qxflog-XXXXXX";
  // mkostemp replaces the six X in place, so from here on mTempPath holds the real name.
  const int fd = ::mkostemp(mTempPath.data(), O_CLOEXEC);
  if (fd == -1) {
    mTempPath.clear();
    return 0;
  }
  mFile = ::fdopen(fd, "w");
  if (!mFile) {
    ::close(fd);
    ::unlink(mTempPath.c_str());
    mTempPath.clear();
    return 0;
  }
  write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
  write("<qxflog version=\"1.0\">\n");
  write("<session starttime=\"" + FromFiletimeToString(0).toStdString() + "\" >\n");
  return 0;
}

// Written late, at the first item or at the end of the session, so that the application, device
// and formats set after Init are included. mHeaderWritten keeps a repeated call from writing it
// twice.
int CQXFLogWriter::CommitInitSessionData()
{
  if (mHeaderWritten)
    return 1;
  if (!mFile)
    return 0;
  if (!mAppName.isEmpty())
    write("<appinfo appname=\"" + Attr(mAppName) + "\" /> \n");
  if (mDevice.hdr.size != 0)
    write("<device name=\"" + Attr(mDevice.displayName, kQuixNameUnits) + "\" QuixMangerDesc=\"" +
          Attr(mDevice.managerDescription, kQuixDescriptionUnits) + "\" sourceType=\"" +
          SourceTypeText(mDevice.sourceType) + "\" QuixId=\"" + Attr(mDevice.name, kQuixNameUnits) + "\" />\n");
  if (mFormats && (mLogFlags & 0x20)) {
    write("<supportedfileformats>\n");
    int32_t count = 0;
    if (mFormats->GetCount(&count) == kQuixOk && count != 0) {
      CPropFileFormat r{};
      QuixSetHeader(r);
      mFormats->Reset();
      while (mFormats->Next(&r) == kQuixOk)
        write("\t<format extension=\"" + Attr(r.extension, 8) + "\" interpretation=\"" + MediaTypeText(r.mediaType) +
              "\" />\n");
    }
    write("</supportedfileformats>\n");
  }
  // The formats serve only the header, so their reference is given up here even when flag 0x20 is
  // off.
  if (mFormats) {
    mFormats->Release();
    mFormats = nullptr;
  }
  if (mLogFlags & 0x80)
    write("<media>\n");
  mHeaderWritten = true;
  return 1;
}

// Joins the text of the records until Next stops answering kQuixOk. Records are offered 200 of the
// 201 bytes, and the last is zeroed after each one so that appending ends inside the buffer. The
// caller keeps its reference to data and releases it.
std::string CQXFLogWriter::collect(IEnumArbitraryData* data)
{
  std::string text;
  char buffer[201] = {};
  CPropArbitraryData record{};
  record.size = 16;
  record.capacity = 200;
  record.buffer = buffer;
  while (data->Next(reinterpret_cast<CProp*>(&record)) == kQuixOk) {
    buffer[200] = 0;
    text += buffer;
  }
  return text;
}

int CQXFLogWriter::SetMediaInfo(const CPropSinkMediaItem2& item, const char* tagName, bool metadataNotWritten)
{
  if (!mFile)
    return 0;
  CommitInitSessionData();
  if (!(mLogFlags & 0x80))
    return 0;
  int rotation = 0;
  switch (item.orientation) {
  case 1:
    rotation = 90;
    break;
  case 2:
    rotation = 270;
    break;
  case 3:
    rotation = 180;
    break;
  default:
    break;
  }
  int64_t time = 0, size = 0;
  const QString name = FromUnits(item.fileName, kQuixNameUnits);
  const QString folder = FromUnits(item.folder, kQuixNameUnits);
  GetFileCrTimeAndSize(name, folder, time, size);
  // The default group name is the dialog's own text, so it is not logged as a tag; neither is a
  // null or empty name.
  const bool tagged = tagName && tagName[0] && QString::fromUtf8(tagName) != defaultGroupName();
  std::string line = "\t<item filename=\"" + Attr(item.fileName, kQuixNameUnits) + "\" nameondevice=\"" +
                     Attr(item.nameOnDevice, kQuixNameUnits) + "\" path=\"" + Attr(item.folder, kQuixNameUnits) +
                     "\" creationtime=\"" + FromFiletimeToString(time).toStdString() + "\" size=\"" +
                     std::to_string(size) + "\" rotation=\"" + std::to_string(rotation) + "\"";
  // Names shown with U+FFFD keep their bytes here: the copy's when it has
  // them, and always the original's.
  line += BytesAttr("filenamebytes", item.fileName, kQuixNameUnits) +
          BytesAttr("nameondevicebytes", item.nameOnDevice, kQuixNameUnits) +
          BytesAttr("pathbytes", item.folder, kQuixNameUnits);
  if (tagged)
    line += " tagname=\"" + CXMLEscape(tagName) + "\"";
  if (metadataNotWritten)
    line += " metadata=\"not written\"";
  write(line + ">\n");
  IEnumArbitraryData* data = nullptr;
  mCallbacks->GetItemCustomData(const_cast<CPropSinkMediaItem2*>(&item), &data);
  if (data) {
    const std::string text = collect(data);
    if (!text.empty())
      write(CustomBlock(text));
    data->Release();
  }
  write("</item>\n");
  return 0;
}

int CQXFLogWriter::CommitFinalSessionData()
{
  if (mSessionClosed)
    return 1;
  if (!mFile)
    return 0;
  if (mLogFlags & 0x80) {
    CommitInitSessionData(); // a session without items still has its header
    write("</media>\n");
  }
  std::string text;
  IEnumArbitraryData* data = nullptr;
  if (mCallbacks && mCallbacks->GetSessionCustomData(&data) == kQuixOk && data) {
    text = collect(data);
    data->Release();
  }
  if (!mFailureText.isEmpty())
    text += (text.empty() ? "" : "\n\t\t\t") + CXMLEscape(mFailureText.toStdString());
  if (!text.empty())
    write(CustomBlock(text));
  write("</session>\n");
  write("</qxflog>\n");
  // fsync covers only what stdio has already passed to the kernel, so fflush goes first. Both
  // precede the move, so the final name is given to a file whose contents were written out.
  const bool flushed = std::fflush(mFile) == 0 && ::fsync(fileno(mFile)) == 0;
  const bool closed = std::fclose(mFile) == 0;
  mFile = nullptr;
  mSessionClosed = true;
  const std::string path = mLogPath.toStdString();
  const std::size_t slash = path.rfind('/');
  std::string placed;
  if (!flushed || !closed ||
      VerifiedCopy::MoveNoReplace(mTempPath, slash == 0 ? std::string("/") : path.substr(0, slash),
                                  path.substr(slash + 1), placed) != VerifiedCopy::Result::Ok) {
    ::unlink(mTempPath.c_str());
  } else {
    // The move reports in placed the name it used, and both paths are rebuilt from it. A non-empty
    // mClosedPath is what lets AddNotDeleted work on this log.
    mLogPath = QString::fromStdString(path.substr(0, slash + 1) + placed);
    mClosedPath = path.substr(0, slash + 1) + placed;
  }
  mTempPath.clear();
  return 1;
}

// Adds one line for each kept item to a log that is already in place. The whole log is read,
// extended in memory, written to a temporary file and renamed over the old one, so a failure
// before the rename leaves the old log as it was. Init clears mClosedPath, so this has to run
// before the next session starts.
bool CQXFLogWriter::AddNotDeleted(const std::vector<std::pair<QString, QString>>& kept)
{
  if (mClosedPath.empty() || kept.empty())
    return false;
  std::string log;
  {
    std::FILE* in = std::fopen(mClosedPath.c_str(), "rb");
    if (!in)
      return false;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
      log.append(buffer, n);
    std::fclose(in);
  }
  const std::string end = "</session>\n";
  // The last occurrence is taken, so the same text earlier in the log does not attract the new
  // lines.
  const std::size_t at = log.rfind(end);
  if (at == std::string::npos)
    return false;
  std::string lines;
  for (const auto& [name, reason] : kept) {
    const std::u16string_view units = View(name);
    lines += "<notdeleted nameondevice=\"" + Attr(name) + "\"";
    if (PtNameBytes::HoldsEscapes(units))
      lines += " nameondevicebytes=\"" + CXMLEscape(PtNameBytes::EscapedText(units)) + "\"";
    lines += " reason=\"" + Attr(reason) + "\" />\n";
  }
  log.insert(at, lines);
  struct stat st;
  if (::stat(mClosedPath.c_str(), &st) != 0)
    return false;
  const std::size_t slash = mClosedPath.rfind('/');
  std::string temp = mClosedPath.substr(0, slash) + "/.qxflog-XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd == -1)
    return false;
  bool ok = true;
  // write may take fewer bytes than offered, so the loop goes on from done: if 65536 of 100000
  // bytes are taken, the next call offers 34464. An interrupted call is repeated, and a result of
  // 0 counts as failure so that the loop ends.
  for (std::size_t done = 0; ok && done < log.size();) {
    const ssize_t w = ::write(fd, log.data() + done, log.size() - done);
    if (w < 0 && errno == EINTR)
      continue;
    ok = w > 0;
    done += ok ? static_cast<std::size_t>(w) : 0;
  }
  // mkostemp creates the file for its owner alone, so the old log's permission bits are copied to
  // it.
  ok = ok && ::fchmod(fd, st.st_mode & 07777) == 0 && ::fsync(fd) == 0;
  // close stands first in the expression so that it runs even when ok is already false.
  ok = ::close(fd) == 0 && ok;
  // The log is this program's own file: the new one takes its place.
  if (!ok || ::rename(temp.c_str(), mClosedPath.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

// The session is committed before the callbacks are released, because the commit still calls them.
// Afterwards Init starts no log until SetQXFLogCallbacks supplies new ones.
int CQXFLogWriter::Finish()
{
  CommitFinalSessionData();
  if (mCallbacks) {
    try {
      mCallbacks->Release();
    } catch (...) {
    }
    mCallbacks = nullptr;
  }
  return 1;
}
