//===- core/fileops/PublishOperator.cpp - Renditions for publishing ===//

#include "core/fileops/PublishOperator.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <expat.h>

#include "common/GlobalHaltSignal.h"
#include "core/extensions/CorePreferences.h"
#include "core/nodes/Infoset.h"
#include "core/cache/KelvraNode.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/TemplateProperties.h"
#include "core/operators/UniqueNames.h"
#include "core/fileops/PublishOperatorTesting.h"
#include "core/services/RenditionHelpers.h"
#include "formats/handlers/FBFileFormat.h"
#include "formats/handlers/FBJPEGStream.h"
#include "formats/handlers/FileFormatManager.h"
#include "formats/handlers/XMPExtraction.h"
#include "formats/pixels/Pixels.h"
#include "formats/startup/VLMInit.h"
#include "framework/files/CContainer.h"
#include "framework/support/CException.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/CThread.h"
#include "framework/runtime/WaitAWhile.h"
#include "framework/text/NumberConversion.h"
#include "platform/fs/PlatFS.h"
#include "platform/loop/PlatEvent.h"
#include "platform/sys/PlatSys.h"
#include "platform/xmp/TXMPFiles.h"

namespace KelvraCore {

using Tarvo::CString;
using Velmira::PixelsPtr;

namespace {

// Option text longer than this is not parsed at all and the defaults stand. The cap also keeps the
// length within the int that XML_Parse takes.
constexpr std::size_t kMaxOptionsBytes = 1u << 20;
constexpr std::size_t kMaxTemplateBytes = 1u << 20;
// The longest that Stop blocks its caller while the worker winds down.
constexpr double kStopWaitSeconds = 15.0;
constexpr int kEditorLibrarySteps = 60; // 0.5 s each: 30 s in all
const char* const kCreatorTool = "Tovik Kelvra ZS5";
const char* const kSavedSettingsNS = "http://ns.adobe.com/camera-raw-saved-settings/1.0/";

// Options -----------------------------------------------------------------------------

enum class Kind { kText, kBool, kInt };
// Ties an element name to one member of PublishOptions. The member pointer that matches kind must
// be set, since OptionEnd follows it without a check. Only kInt may leave number null, and that
// stands for constrainLongestEdgePixels, which is a uint32_t and so cannot be reached through an
// int32_t member pointer.
struct OptionField {
  const char* name;
  Kind kind;
  std::string PublishOptions::*text;
  bool PublishOptions::*flag;
  int32_t PublishOptions::*number;
};

// A new option needs a row here, or its element is skipped like any unknown one. Names match
// exactly, case included.
const OptionField kOptionFields[] = {
    {"tempPath", Kind::kText, &PublishOptions::tempPath, nullptr, nullptr},
    {"inheritMetadata", Kind::kBool, nullptr, &PublishOptions::inheritMetadata, nullptr},
    {"inheritMetadataOption", Kind::kText, &PublishOptions::inheritMetadataOption, nullptr, nullptr},
    {"applyMetadataTemplate", Kind::kBool, nullptr, &PublishOptions::applyMetadataTemplate, nullptr},
    {"metadataTemplateName", Kind::kText, &PublishOptions::metadataTemplateName, nullptr, nullptr},
    {"applyMetadataOption", Kind::kText, &PublishOptions::applyMetadataOption, nullptr, nullptr},
    {"constrainImage", Kind::kBool, nullptr, &PublishOptions::constrainImage, nullptr},
    {"constrainLongestEdgePixels", Kind::kInt, nullptr, nullptr, nullptr},
    {"imageQuality", Kind::kInt, nullptr, nullptr, &PublishOptions::imageQuality},
    {"useFullsizeImage", Kind::kBool, nullptr, &PublishOptions::useFullsizeImage, nullptr},
    {"resampleMethod", Kind::kText, &PublishOptions::resampleMethod, nullptr, nullptr},
    {"additionalKeywords", Kind::kText, &PublishOptions::additionalKeywords, nullptr, nullptr},
    {"applyBatchRenamePreset", Kind::kBool, nullptr, &PublishOptions::applyBatchRenamePreset, nullptr},
    {"batchRenamePresetName", Kind::kText, &PublishOptions::batchRenamePresetName, nullptr, nullptr},
    {"xmpRotate", Kind::kBool, nullptr, &PublishOptions::xmpRotate, nullptr},
};

// What the expat callbacks share during one parse: open points into kOptionFields while a known
// element is being read, and is null otherwise; gathered holds that element's text so far.
struct OptionsReader {
  PublishOptions options;
  const OptionField* open = nullptr;
  std::string gathered;
};

// Accepts "true" in any ASCII case, so "TRUE" counts. Everything else is false, including "1",
// "yes" and " true" with a space, as nothing is trimmed.
bool IsTrue(const std::string& text) {
  if (text.size() != 4)
    return false;
  const char* want = "true";
  for (std::size_t i = 0; i < 4; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != want[i])
      return false;
  }
  return true;
}

// An unknown element leaves open null, so its text is ignored. Clearing the text here also means
// that options do not nest: in "<tempPath>/a<x>b</x>c</tempPath>" the inner start drops "/a", the
// inner end leaves open null so "c" is skipped, and tempPath ends up empty.
void XMLCALL OptionStart(void* data, const XML_Char* name, const XML_Char**) {
  auto* reader = static_cast<OptionsReader*>(data);
  reader->open = nullptr;
  for (const OptionField& field : kOptionFields)
    if (std::string(name) == field.name)
      reader->open = &field;
  reader->gathered.clear();
}

// Expat may hand over the text of one element in several pieces, for example around an entity such
// as &amp;, so the pieces are joined and the value is used only at the end tag.
void XMLCALL OptionText(void* data, const XML_Char* text, int length) {
  auto* reader = static_cast<OptionsReader*>(data);
  if (reader->open && length > 0)
    reader->gathered.append(text, static_cast<std::size_t>(length));
}

// Matches by the name of the closing element, not by open, so an empty element still sets its
// field: empty text for a text option, false for a flag. An option given twice keeps the later
// value.
void XMLCALL OptionEnd(void* data, const XML_Char* name) {
  auto* reader = static_cast<OptionsReader*>(data);
  for (const OptionField& field : kOptionFields) {
    if (std::string(name) != field.name)
      continue;
    PublishOptions& o = reader->options;
    switch (field.kind) {
    case Kind::kText: o.*field.text = reader->gathered; break;
    case Kind::kBool: o.*field.flag = IsTrue(reader->gathered); break;
    case Kind::kInt: {
      const int32_t value = Tarvo::StringToInt32(CString::FromUTF8(reader->gathered));
      if (field.number)
        o.*field.number = value;
      else
        o.constrainLongestEdgePixels = static_cast<uint32_t>(value);
      break;
    }
    }
    reader->gathered.clear();
  }
  reader->open = nullptr;
}

// Nothing outside the text is ever read: no external entities.
int XMLCALL NoExternalEntities(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                               const XML_Char*) {
  // The zero status makes expat end the parse with an error; options whose end tags came before
  // that point are kept.
  return XML_STATUS_ERROR;
}

// Sources -------------------------------------------------------------------------------

PixelsPtr NodePreview(const KelvraNodeRef& node) {
  node->WaitForInfoset(kPreviewInfoset);
  PixelsPtr pixels;
  node->GetImage(2, &pixels, 0, CallbackRef(), 2, 4, false);
  return pixels;
}

// Never waits: a full-size image that is not ready gives a null result, and SourcePixels then goes
// on to render the file.
PixelsPtr NodeFullsize(const KelvraNodeRef& node) {
  PixelsPtr pixels;
  if (node->GetInfosetStatus(kFullsizeInfoset) == kStatusGood)
    node->GetImage(3, &pixels, 0, CallbackRef(), 2, 4, false);
  return pixels;
}

// Renders from the file itself. unknown becomes true only when the format manager answers with its
// unknown-format handler; SourcePixels then falls back to the preview. Each other failure gives
// null with unknown false, and no fallback follows.
PixelsPtr NodeRender(const KelvraNodeRef& node, bool& unknown) {
  unknown = false;
  const ZFileSpec source = node->GetFileSpec();
  Velmira::FBFileFormat* handler = Velmira::FileFormatManager::GetBestFormatForFile(
      source, GetFirstNonRawHandlingFlag(), GetSecondNonRawHandlingFlag(), nullptr);
  if (handler == nullptr)
    return PixelsPtr();
  if (handler == Velmira::FBUnknownFileFormat::Instance().get()) {
    unknown = true;
    return PixelsPtr();
  }
  Velmira::ThumbnailMetaInfo info;
  try {
    return MakeProofPixels(handler, source, static_cast<unsigned long>(-1), info);
  } catch (const Tarvo::CAbort&) {
    // The image editor's library was not running yet: wait for it, at most
    // 30 s, and try once more.
    for (int step = 0; step < kEditorLibrarySteps; ++step) {
      // Started is first asked at step 9, after ten waits of 0.5 s, so the retry comes no sooner
      // than 5 s. When the library never reports itself started, the retry still takes place after
      // all 60 steps.
      Tarvo::Wait(Tarvo::CSystemTime(0.5));
      if (step >= 9 && Velmira::IsTovikKSQStarted())
        break;
    }
    try {
      return MakeProofPixels(handler, source, static_cast<unsigned long>(-1), info);
    } catch (...) {
      return PixelsPtr();
    }
  } catch (...) {
    return PixelsPtr();
  }
}

// Zero stands for an orientation that could not be had; Work relies on this to tell it from a real
// value of 1.
int32_t NodeOrientation(const KelvraNodeRef& node) {
  int32_t orientation = 0;
  if (!node->GetRotation(&orientation, CallbackRef()))
    return 0;
  return orientation;
}

bool NodeMetadata(const KelvraNodeRef& node, SXMPMeta& out) {
  node->WaitForInfoset(kMetadataInfoset);
  boost::shared_ptr<Metadata> metadata;
  if (!node->GetMetadata(&metadata, false, CallbackRef(), 2, 4) || !metadata)
    return false;
  // A deep copy, because BuildMetadata edits what it is given and the node's own metadata must not
  // change with it.
  out = metadata->GetXMP().Clone(0);
  return true;
}

PublishOperator::Sources DefaultSources() {
  PublishOperator::Sources sources;
  sources.previewSize = &GetPreviewSize;
  sources.preview = &NodePreview;
  sources.fullsize = &NodeFullsize;
  sources.render = &NodeRender;
  sources.orientation = &NodeOrientation;
  sources.metadata = &NodeMetadata;
  return sources;
}

} // namespace

// Where every publish operator takes its pixels and metadata from; the
// tests set their own (PublishOperatorTesting.cpp).
std::mutex gPublishSourcesLock;
// Read and replaced only under gPublishSourcesLock, which is declared before it.
PublishOperator::Sources gPublishSources = DefaultSources();

namespace {

// Returns a copy, so a run keeps one consistent set of sources even when they are replaced while
// it works, and the lock is not held during slow reads.
PublishOperator::Sources CurrentSources() {
  std::lock_guard<std::mutex> hold(gPublishSourcesLock);
  return gPublishSources;
}

// Files ---------------------------------------------------------------------------------

/// Whether path is a folder of ours: a real folder, not a link, owned by
/// the user and writable.
bool IsFolderOfOurs(const std::string& path) {
  // lstat looks at the link itself, where stat would look at its target. A trailing slash would
  // make the system follow the link after all, which is why Work strips slashes before it asks.
  struct stat info;
  if (path.empty() || path[0] != '/' || ::lstat(path.c_str(), &info) != 0)
    return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && ::access(path.c_str(), W_OK) == 0;
}

// The name becomes one component of a path, so separators and the dot names are refused to keep it
// inside the templates folder. With ".xmp" added, 250 bytes make 254, within the usual limit of
// 255 for a file name.
bool IsTemplateName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.size() <= 250 &&
         name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

/// A new empty file beside the outputs, for one output; its path, or empty.
std::string MakeTemporary(const std::string& folder) {
  std::string templ = folder + "/.kelvra-publish-XXXXXX.jpg";
  // The 4 is the length of ".jpg", which mkstemps keeps behind the characters it replaces.
  const int fd = ::mkstemps(templ.data(), 4);
  if (fd < 0)
    return std::string();
  // The rendition is a file like any other: readable as the umask says.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
  return templ;
}

bool WriteAll(const std::string& path, const void* data, std::size_t size) {
  // Without O_CREAT the file must exist already, as MakeTemporary leaves it. O_NOFOLLOW refuses a
  // link put in its place.
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0)
    return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::size_t done = 0;
  // write may take fewer bytes than asked, so the loop goes on from done. An interrupted call is
  // repeated; any other error, or a write of zero bytes, ends in failure.
  while (done < size) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  const bool synced = ::fsync(fd) == 0;
  // close comes first in the expression, so the descriptor is released even when the sync failed.
  // Both must succeed, as some write errors show up only here.
  return ::close(fd) == 0 && synced;
}

// Holds the whole file in memory. The target must exist, since WriteAll does not create it.
bool CopyBytes(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in)
    return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string data = bytes.str();
  return WriteAll(to, data.data(), data.size());
}

// An unreadable file and an empty one both give empty text with tooLarge false; only tooLarge
// tells an oversized file apart. A file of exactly cap bytes is accepted, one byte more is not.
std::string ReadSmallFile(const std::string& path, std::size_t cap, bool& tooLarge) {
  tooLarge = false;
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::string();
  std::string out;
  char buffer[65536];
  // The last read usually comes up short and sets the stream's failure state, yet its bytes count;
  // gcount lets that final piece through and then ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    out.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (out.size() > cap) {
      tooLarge = true;
      return std::string();
    }
  }
  return out;
}

// With no property name the whole schema goes, and kXMPUtil_DoAllProperties includes the
// properties that the toolkit treats as internal. Errors are swallowed so that one failed removal
// does not cost the rendition its metadata.
void RemoveSchema(SXMPMeta& packet, const char* ns) {
  try {
    SXMPUtils::RemoveProperties(&packet, ns, nullptr, kXMPUtil_DoAllProperties);
  } catch (const XMP_Error&) {
  }
}

void DeleteProperty(SXMPMeta& packet, const char* ns, const char* name) {
  try {
    packet.DeleteProperty(ns, name);
  } catch (const XMP_Error&) {
  }
}

// An absent property is skipped rather than treated as an error. The target must not hold the
// property yet, so callers copy into a fresh packet. Unlike the removing helpers, this lets XMP
// errors through, up to the catch in Work.
void CopySubtree(const SXMPMeta& from, SXMPMeta& to, const char* ns, const char* name) {
  if (!from.DoesPropertyExist(ns, name))
    return;
  SXMPUtils::DuplicateSubtree(from, &to, ns, name);
}

void RegisterNamespaces() {
  // Called by the constructor and by ReadMetadataTemplate, from whichever thread comes first;
  // call_once makes later callers wait until the prefixes are registered.
  static std::once_flag once;
  std::call_once(once, [] {
    std::string prefix;
    try {
      SXMPMeta::RegisterNamespace(kXMP_NS_TIFF, "tiff", &prefix);
      SXMPMeta::RegisterNamespace(kSavedSettingsNS, "crss", &prefix);
    } catch (const XMP_Error&) {
    }
  });
}

} // namespace

// Free functions --------------------------------------------------------------------------

PublishOptions ParsePublishOptions(const std::string& xml) {
  OptionsReader reader;
  if (xml.size() > kMaxOptionsBytes)
    return reader.options;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  if (parser == nullptr)
    return reader.options;
  XML_SetUserData(parser, &reader);
  XML_SetElementHandler(parser, OptionStart, OptionEnd);
  XML_SetCharacterDataHandler(parser, OptionText);
  XML_SetExternalEntityRefHandler(parser, NoExternalEntities);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  // The whole text goes in as one final piece. The result is not looked at: with malformed XML,
  // the options closed before the error are kept and the rest stay at their defaults.
  XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), XML_TRUE);
  XML_ParserFree(parser);
  return reader.options;
}

// Creates the folders that are missing, one level at a time because mkdir makes only the last
// component. One that exists already is fine; any other failure gives an empty path, which
// ApplyMetadataTemplate takes as no template.
std::string GetMetadataTemplatesFolder() {
  plat::fs::Ref data;
  if (plat::fs::FindFolder(plat::fs::kUserDomain, plat::FourCharCode("asup"), true, data) != 0 ||
      data.IsNull())
    return std::string();
  std::string folder = data.path;
  for (const char* segment : {"Tovik", "XMP", "Metadata Templates"}) {
    folder += "/";
    folder += segment;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
      return std::string();
  }
  return folder;
}

// Parses into a local packet and assigns out only at the end, so out is untouched when the result
// is false.
bool ReadMetadataTemplate(const std::string& bytes, SXMPMeta& out) {
  if (bytes.size() > kMaxTemplateBytes)
    return false;
  RegisterNamespaces();
  try {
    SXMPMeta parsed;
    parsed.ParseFromBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
    RemoveTemplateExcludedProperties(parsed);
    out = parsed;
    return true;
  } catch (...) {
    return false;
  }
}

bool WriteXMPToFile(const std::string& path, const SXMPMeta& packet) {
  if (!Velmira::DocmiraInitialize())
    return false;
  try {
    TXMPFiles<std::string> files;
    if (!files.OpenFile(path.c_str(), kXMPFilesUnknownFormat,
                        kXMPFilesOpenForUpdate | kXMPFilesOpenUseHandler))
      return false;
    files.GetFileInfo();
    // Asked before PutXMP because a format handler may be unable to take this packet, for instance
    // for lack of room; the file is then closed unchanged.
    if (!files.CanPutXMP(packet)) {
      files.CloseFile();
      return false;
    }
    files.PutXMP(packet);
    // For a file opened for update, the toolkit writes the new packet during CloseFile, not in
    // PutXMP. An error thrown here therefore means that the metadata did not land, and it must
    // stay inside the try.
    files.CloseFile();
    return true;
  } catch (...) {
    return false;
  }
}

// The operator --------------------------------------------------------------------------

boost::shared_ptr<PublishOperator> PublishOperator::Create(const NodeList& nodes,
                                                           const PublishOptions& options,
                                                           const CallbackRef& callback,
                                                           int32_t option, bool uiSuppressed) {
  boost::shared_ptr<PublishOperator> op(
      new PublishOperator(nodes, options, callback, option, uiSuppressed));
  // The operator gets its own shared pointer, which does not exist until the constructor has
  // returned; hence Create rather than a bare constructor call.
  op->BindSelf(op);
  return op;
}

PublishOperator::PublishOperator(const NodeList& nodes, const PublishOptions& options,
                                 const CallbackRef& callback, int32_t option, bool uiSuppressed)
    : WorkerOperator(option), fOptions(options) {
  fNodes = nodes;
  SetCallback(callback);
  SetType(kOperatorTypeProgressBackground);
  SetUISuppressed(uiSuppressed);
  RegisterNamespaces();
  Velmira::VelmiraInstallJPEGStream();
}

void PublishOperator::ResetSources() {
  std::lock_guard<std::mutex> hold(gPublishSourcesLock);
  gPublishSources = DefaultSources();
}

double PublishOperator::GetPercentageComplete() const {
  const uint32_t total = fTotalSteps.load();
  // The total is zero until Work sets it, so a caller that asks earlier gets 0 rather than a
  // division by zero.
  return total == 0 ? 0.0 : double(fStepsDone.load()) / double(total);
}

std::vector<PublishOperator::Pair> PublishOperator::GetPreparedFiles() const {
  std::lock_guard<std::mutex> hold(fPairsLock);
  return fPairs;
}

// Raises the stop flag before looking at the status, then waits for a worker that is under way.
// The wait is bounded, so the worker may still be running when this returns.
void PublishOperator::Stop() {
  fPublishStop.store(true);
  bool expected = false;
  KelvraCommon::GlobalHaltSignal::fHalted.compare_exchange_strong(expected, true);
  // The worker is never killed: it ends on its own once it sees the flag.
  const int32_t processing = GetProcessingStatus();
  if (processing == kProcessingNotStarted || processing == kProcessingCompleted)
    return;
  const double until = Tarvo::CSystemTime::Now().Seconds() + kStopWaitSeconds;
  while (GetProcessingStatus() != kProcessingCompleted &&
         Tarvo::CSystemTime::Now().Seconds() < until)
    KelvraCommon::WaitAWhile(50, nullptr);
}

void PublishOperator::ResolveConflict(int32_t, int32_t resolution, int32_t) {
  if (GetOperationStatus() != kOperationInConflict)
    return;
  // The flag must be set before Resume, so that the worker already finds it when it goes on.
  if (resolution == kResolutionAbort)
    fPublishStop.store(true);
  SetOperationStatus(kOperationIncomplete);
  Resume();
}

// Tries the cheapest source first. With a preview size of 1024 and a limit of 800, the preview is
// large enough and is used; with a limit of 2000 it would have to be enlarged, so the full-size
// image is asked for and then a render. A preview that comes back null leads to the same two
// steps. Halted is asked before each stage, and a halted run may return null.
PixelsPtr PublishOperator::SourcePixels(const KelvraNodeRef& node, const Sources& from) {
  PixelsPtr pixels;
  const PublishOptions& o = fOptions;
  if (o.constrainImage && !o.useFullsizeImage && !Halted() &&
      static_cast<uint32_t>(from.previewSize()) >= o.constrainLongestEdgePixels)
    pixels = from.preview(node);
  if (!pixels && !Halted()) {
    pixels = from.fullsize(node);
    if (!pixels) {
      bool unknown = false;
      pixels = from.render(node, unknown);
      if (unknown && !pixels)
        pixels = from.preview(node);
    }
  }
  return pixels;
}

// Returns the path of a finished temporary file that the caller must rename or remove, or empty
// when there is none. failed is set only when the pixels cannot be brought into memory, and Work
// then ends the whole run; the other failures leave it false and cost only this one image.
std::string PublishOperator::WriteImage(const KelvraNodeRef& /*node*/, const PixelsPtr& source,
                                        int32_t orientation, uint32_t& width, uint32_t& height,
                                        bool& failed) {
  failed = false;
  const PublishOptions& o = fOptions;
  width = source->width;
  height = source->height;
  const std::string backing = source->path.UTF8String();
  // All three conditions matter: no size limit, an encoded file behind the pixels, and an upright
  // image. The copy is not encoded again, so imageQuality has no effect on it.
  if (!o.constrainImage && !backing.empty() && orientation == 1) {
    // Nothing to change: the encoded file as it is.
    const std::string temporary = MakeTemporary(o.tempPath);
    if (temporary.empty())
      return std::string();
    if (!CopyBytes(backing, temporary)) {
      ::unlink(temporary.c_str());
      return std::string();
    }
    return temporary;
  }
  PixelsPtr pixels = source;
  if (!backing.empty()) {
    int32_t error = 0;
    // Pixels backed by an encoded file are decoded first, as the steps below work on pixels in
    // memory.
    pixels = source->CreateInMemoryPixels(false, &error);
    if (!pixels) {
      failed = true;
      return std::string();
    }
  }
  // Only shrinks: with a limit of 1600, an image of 1200 x 900 keeps its size. A resample method
  // other than "bilinear" and "bicubic", empty text included, selects quality 2.
  if (o.constrainImage && std::max(pixels->width, pixels->height) > o.constrainLongestEdgePixels) {
    const auto quality = static_cast<Velmira::ScaleQuality>(
        o.resampleMethod == "bilinear" ? 0 : o.resampleMethod == "bicubic" ? 1 : 2);
    if (PixelsPtr resized = pixels->Resize(o.constrainLongestEdgePixels, quality))
      pixels = resized;
  }
  // The image is turned either here or by the Orientation tag that BuildMetadata writes for
  // xmpRotate, never both, or a viewer would turn it twice. Orientation 6 turns by 90 degrees, 3
  // by 180 and 8 by 270; other values leave the pixels as they are.
  if (!o.xmpRotate) {
    const uint32_t degrees = orientation == 6 ? 90 : orientation == 8 ? 270 : orientation == 3 ? 180 : 0;
    if (degrees != 0)
      if (PixelsPtr turned = pixels->Rotate(degrees))
        pixels = turned;
  }
  // Read again after scaling and turning, since a quarter turn makes 3000 x 2000 into 2000 x 3000
  // and BuildMetadata records these numbers.
  width = pixels->width;
  height = pixels->height;
  const std::string temporary = MakeTemporary(o.tempPath);
  if (temporary.empty())
    return std::string();
  Tarvo::CMemoryContainer encoded(1 << 20);
  bool written = false;
  try {
    // The file is written only when the encoding succeeded. A failure of either, or an exception,
    // removes the temporary file below.
    written = pixels->ToJPEGStream(&encoded, o.imageQuality, true) &&
              WriteAll(temporary, encoded.Block().Data(),
                       static_cast<std::size_t>(encoded.GetLength()));
  } catch (...) {
    written = false;
  }
  if (!written) {
    ::unlink(temporary.c_str());
    return std::string();
  }
  return temporary;
}

// A template that is missing, too large or unreadable leaves the packet as it is, and publishing
// goes on.
void PublishOperator::ApplyMetadataTemplate(SXMPMeta& packet) {
  if (!IsTemplateName(fOptions.metadataTemplateName))
    return;
  const std::string folder = GetMetadataTemplatesFolder();
  if (folder.empty())
    return;
  const std::string path = folder + "/" + fOptions.metadataTemplateName + ".xmp";
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return;
  bool tooLarge = false;
  const std::string bytes = ReadSmallFile(path, kMaxTemplateBytes, tooLarge);
  SXMPMeta metadataTemplate;
  if (tooLarge || !ReadMetadataTemplate(bytes, metadataTemplate))
    return;
  // With "replace" the template's values win over those in the packet. Otherwise existing simple
  // values stay, and the template fills in what is absent and adds to lists. In both cases an
  // empty value in the template deletes the property from the packet.
  const unsigned options = fOptions.applyMetadataOption == "replace"
                               ? (kXMPUtil_ReplaceOldValues | kXMPUtil_DeleteEmptyValues)
                               : kXMPUtil_DeleteEmptyValues;
  SXMPUtils::AppendProperties(metadataTemplate, &packet, options);
}

// Order matters here: inherited metadata first, then the template, then the extra keywords, and
// last the properties that describe the rendition itself, so that neither source nor template can
// override them. XMP errors pass to Work, which keeps the image without this packet.
void PublishOperator::BuildMetadata(const KelvraNodeRef& node, const Sources& from,
                                    int32_t orientation, uint32_t width, uint32_t height,
                                    SXMPMeta& packet) {
  const PublishOptions& o = fOptions;
  SXMPMeta source;
  const bool haveSource = from.metadata(node, source);
  if (o.inheritMetadata && haveSource) {
    const std::string& policy = o.inheritMetadataOption;
    if (policy == "all" || policy == "nocamera") {
      // Both policies start from the full packet and take away what belongs to the source file,
      // such as its raw settings and colour description. "all" keeps the camera data; "nocamera"
      // drops it below.
      packet = source.Clone(0);
      RemoveSchema(packet, kXMP_NS_CameraRaw);
      RemoveSchema(packet, kSavedSettingsNS);
      DeleteProperty(packet, kXMP_NS_Tessaline, "ColorMode");
      DeleteProperty(packet, kXMP_NS_Tessaline, "ICCProfile");
      if (policy == "all") {
        // Make and Model are set aside before the TIFF schema is removed and put back afterwards,
        // as they name the camera while the rest describes how the source was encoded.
        SXMPMeta kept;
        CopySubtree(packet, kept, kXMP_NS_TIFF, "Make");
        CopySubtree(packet, kept, kXMP_NS_TIFF, "Model");
        RemoveSchema(packet, kXMP_NS_TIFF);
        SXMPUtils::AppendProperties(kept, &packet,
                                    kXMPUtil_DoAllProperties | kXMPUtil_ReplaceOldValues);
        DeleteProperty(packet, kXMP_NS_EXIF, "PixelXDimension");
        DeleteProperty(packet, kXMP_NS_EXIF, "PixelYDimension");
      } else {
        RemoveSchema(packet, kXMP_NS_TIFF);
        RemoveSchema(packet, kXMP_NS_EXIF);
        RemoveSchema(packet, kXMP_NS_EXIF_Aux);
      }
    } else if (policy == "copyright" || policy == "copyright_contact") {
      // Starts empty and copies only the listed properties, so anything not named here stays out
      // of the rendition.
      packet = SXMPMeta();
      CopySubtree(source, packet, kXMP_NS_DC, "rights");
      CopySubtree(source, packet, kXMP_NS_XMP_Rights, "UsageTerms");
      CopySubtree(source, packet, kXMP_NS_XMP_Rights, "Marked");
      CopySubtree(source, packet, kXMP_NS_XMP_Rights, "WebStatement");
      CopySubtree(source, packet, kXMP_NS_XMP_MM, "OriginalDocumentID");
      if (policy == "copyright_contact") {
        CopySubtree(source, packet, kXMP_NS_DC, "creator");
        CopySubtree(source, packet, kXMP_NS_DC, "title");
        CopySubtree(source, packet, kXMP_NS_IPTCCore, "CreatorContactInfo");
        CopySubtree(source, packet, kXMP_NS_Tessaline, "AuthorsPosition");
      }
    } else {
      // Any other policy text, the empty one included, inherits the whole packet unfiltered.
      packet = source.Clone(0);
    }
  }
  if (o.applyMetadataTemplate)
    ApplyMetadataTemplate(packet);
  if (!o.additionalKeywords.empty()) {
    // The keywords are split in a packet of their own and then appended without replacing. With
    // "sea" already under this property, "sea;sky" adds only "sky".
    SXMPMeta keywords;
    SXMPUtils::SeparateArrayItems(&keywords, kXMP_NS_Tessaline, "Keywords",
                                  kXMP_PropArrayIsUnordered, o.additionalKeywords.c_str());
    SXMPUtils::AppendProperties(keywords, &packet, 0);
  }
  packet.SetProperty(kXMP_NS_XMP, "CreatorTool", kCreatorTool);
  XMP_DateTime now;
  SXMPUtils::CurrentDateTime(&now);
  SXMPUtils::ConvertToLocalTime(&now);
  packet.SetProperty_Date(kXMP_NS_XMP, "MetadataDate", now);
  packet.SetProperty_Date(kXMP_NS_XMP, "ModifyDate", now);
  // An inherited creation date stays, even when the source has none; only a rendition that
  // inherits nothing is dated now.
  if (!o.inheritMetadata)
    packet.SetProperty_Date(kXMP_NS_XMP, "CreateDate", now);
  // The orientation given here is the one the node reported, so 0 means unknown and no tag is
  // written. The tag is deleted otherwise, because an inherited one would turn pixels that
  // WriteImage has already turned.
  if (o.xmpRotate && orientation != 0)
    packet.SetProperty(kXMP_NS_TIFF, "Orientation", std::to_string(orientation));
  else
    DeleteProperty(packet, kXMP_NS_TIFF, "Orientation");
  packet.SetProperty(kXMP_NS_EXIF, "PixelXDimension", std::to_string(width));
  packet.SetProperty(kXMP_NS_EXIF, "PixelYDimension", std::to_string(height));
  // Removing both IDs makes EnsureIDsExist create new ones; inherited IDs would pass the rendition
  // off as the source document.
  DeleteProperty(packet, kXMP_NS_XMP_MM, "InstanceID");
  DeleteProperty(packet, kXMP_NS_XMP_MM, "DocumentID");
  SXMPDocOps::SetAppName(kCreatorTool);
  SXMPDocOps ops;
  ops.OpenXMP(&packet, "image/jpeg");
  ops.EnsureIDsExist();
  ops.PrepareForSave("image/jpeg");
  // Must follow the document operations, so that neither inherited history nor entries they add
  // remain.
  DeleteProperty(packet, kXMP_NS_XMP_MM, "History");
  // The save stamps its own moment: the rendition keeps the one above.
  packet.SetProperty_Date(kXMP_NS_XMP, "MetadataDate", now);
  packet.SetProperty_Date(kXMP_NS_XMP, "ModifyDate", now);
  if (!o.inheritMetadata)
    packet.SetProperty_Date(kXMP_NS_XMP, "CreateDate", now);
}

void PublishOperator::Work() {
  SetOperationStatus(kOperationInvalid);
  const NodeList nodes = fNodes;
  fTotalSteps.store(static_cast<uint32_t>(2 * nodes.size()));
  // Taken once, so all nodes of a run use the same sources.
  const Sources from = CurrentSources();
  std::set<std::string> outputs; // of this run
  for (const KelvraNodeRef& node : nodes) {
    if (!node)
      continue;
    const ZFileSpec source = node->GetFileSpec();
    CString sourcePath;
    source.GetFullPath(sourcePath, true, true, false);
    // Trailing slashes are dropped for the link test in IsFolderOfOurs; a lone "/" is kept.
    std::string folder = fOptions.tempPath;
    while (folder.size() > 1 && folder.back() == '/')
      folder.pop_back();
    // Checked again for each node, because the folder can change during a long run. A failure ends
    // the run, while files already finished stay in place.
    if (!IsFolderOfOurs(folder)) {
      SetOperationStatus(kOperationFailed);
      KeepOperationStatus();
      return;
    }
    // Two sources of one base name must not share an output.
    std::string output = folder + "/" + source.GetBaseName(false, false).UTF8String() + ".jpg";
    // The names handed out so far are checked as well, since an earlier output need not exist on
    // disk. For example, a.cr2 and a.nef would both give a.jpg.
    output = UniqueTargetPath(output, false,
                              [&](const std::string& path) { return outputs.count(path) != 0; });
    outputs.insert(output);

    PixelsPtr pixels = SourcePixels(node, from);
    fStepsDone.fetch_add(1);
    Send();

    if (pixels && pixels->width != 0 && pixels->height != 0 && !Halted()) {
      const int32_t known = from.orientation(node);
      // WriteImage gets 1 for an unknown orientation, which means upright and allows the plain
      // copy. BuildMetadata gets the unchanged value, so that a guess is never recorded.
      const int32_t orientation = known == 0 ? 1 : known;
      uint32_t width = 0, height = 0;
      bool failed = false;
      const std::string temporary = WriteImage(node, pixels, orientation, width, height, failed);
      if (failed) {
        SetOperationStatus(kOperationFailed);
        KeepOperationStatus();
        return;
      }
      if (!temporary.empty() && !Halted()) {
        try {
          SXMPMeta packet;
          BuildMetadata(node, from, known, width, height, packet);
          WriteXMPToFile(temporary, packet);
        } catch (...) {
          // The image stands without its metadata.
        }
      }
      // The output name appears only once image and metadata are done, so nobody sees a
      // half-written file under it. Both names are in one folder, which keeps the rename within
      // one file system.
      if (!temporary.empty() && ::rename(temporary.c_str(), output.c_str()) != 0)
        ::unlink(temporary.c_str());
    }
    // Taken only for the append, so GetPreparedFiles can be called from another thread while the
    // run is still working.
    std::lock_guard<std::mutex> hold(fPairsLock);
    fPairs.emplace_back(sourcePath, CString::FromUTF8(output));
  }
  SetOperationStatus(kOperationSucceeded);
  KeepOperationStatus();
}

} // namespace KelvraCore
