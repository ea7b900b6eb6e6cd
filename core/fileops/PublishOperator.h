//===- core/fileops/PublishOperator.h - Renditions for publishing --===//
//
// PublishOperator turns a list of nodes into JPEG files with filtered
// metadata in one folder of ours (tempPath), for the publish panel to hand
// on. For every node, on a worker thread of its own, it takes a source
// image (the cached preview when it is large enough for the limit, the
// cached full-size image, or the file rendered by its handler), writes
// "<base name>.jpg" (the encoded file copied as it is when nothing is to
// change, else resized, turned and encoded), gives it an XMP packet built
// from the source's metadata under a policy, an optional metadata template
// and added keywords, and records the pair {source path, output path}. It
// never asks a question; the list is complete with the completed message.
//
// Nothing half-made is left at an output's name: each output is written
// under a temporary name in the folder and renamed when whole. The folder
// must be a real folder (not a link) owned by the user; otherwise the run
// ends failed before any file is written. Two sources of one base name
// give "a.jpg" and "a (1).jpg". Pixels that cannot be loaded end the run
// failed with the pairs so far.
//
// Stop never kills the worker: it sets the stop flag and the global halt
// signal and waits up to 15 s for the worker to end; a stopped run lists
// the remaining nodes without work and ends succeeded.
//
// The options come as the publish options' XML (ParsePublishOptions);
// metadata templates are "<name>.xmp" files, at most 1 MB, in the user's
// "Tovik/XMP/Metadata Templates" data folder.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_OPERATORS_FILES_PUBLISHOPERATOR_H
#define CORE_OPERATORS_FILES_PUBLISHOPERATOR_H

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/extensions/ExtensionTypes.h"
#include "core/services/Operator.h"
#include "framework/text/CString.h"
#include "platform/xmp/XMPClient.h"

namespace Velmira {
class Pixels;
}

namespace KelvraCore {

struct PublishOptions {
  std::string tempPath;
  bool inheritMetadata = false;
  std::string inheritMetadataOption;
  bool applyMetadataTemplate = false;
  std::string metadataTemplateName;
  std::string applyMetadataOption;
  bool constrainImage = false;
  uint32_t constrainLongestEdgePixels = 0;
  int32_t imageQuality = 0;
  bool useFullsizeImage = false;
  std::string resampleMethod;
  std::string additionalKeywords;
  bool applyBatchRenamePreset = false;
  std::string batchRenamePresetName;
  bool xmpRotate = false;
};

/// The options of an XML text in which the option elements appear at any
/// depth: a boolean is true for "true" in any letter case, numbers read
/// as 32-bit integers, texts as they stand; absent elements keep false, 0
/// or empty. Texts over 1 MB and malformed XML give what was read before.
PublishOptions ParsePublishOptions(const std::string& xml);

/// The user's metadata templates folder, made when missing; empty when it
/// cannot be.
std::string GetMetadataTemplatesFolder();

/// Reads a metadata template (the bytes of its file) into out, without the
/// properties no rendition takes from a template (raw settings, label,
/// rating, history, orientation, sizes and resolutions). False when the
/// bytes are no XMP packet or exceed 1 MB.
bool ReadMetadataTemplate(const std::string& bytes, SXMPMeta& out);

class PublishOperator final : public WorkerOperator {
public:
  using Pair = std::pair<Tarvo::CString, Tarvo::CString>;

  static boost::shared_ptr<PublishOperator> Create(const NodeList& nodes,
                                                   const PublishOptions& options,
                                                   const CallbackRef& callback, int32_t option,
                                                   bool uiSuppressed);

  /// Steps done over twice the node count: 0.5 when every node is done.
  double GetPercentageComplete() const override;
  void Stop() override;
  /// Only in conflict: abort stops the run; the run goes on.
  void ResolveConflict(int32_t type, int32_t resolution, int32_t scope) override;
  bool Restart() override { return false; }

  /// The {source full path, output path} pairs, in node order; complete
  /// once the run has completed.
  std::vector<Pair> GetPreparedFiles() const;
  const PublishOptions& GetOptions() const { return fOptions; }

  /// Where the pixels of a node come from. Tests replace them; the
  /// defaults ask the node and, for a rendering, its file's handler.
  struct Sources {
    /// The long side of cached previews.
    unsigned long (*previewSize)() = nullptr;
    /// The cached preview, waited for.
    boost::shared_ptr<Velmira::Pixels> (*preview)(const KelvraNodeRef& node) = nullptr;
    /// The cached full-size image when it is there, without waiting.
    boost::shared_ptr<Velmira::Pixels> (*fullsize)(const KelvraNodeRef& node) = nullptr;
    /// The file rendered at full size by its handler; unknown is set when
    /// no handler knows the file.
    boost::shared_ptr<Velmira::Pixels> (*render)(const KelvraNodeRef& node, bool& unknown) =
        nullptr;
    /// The EXIF orientation, 0 when unknown.
    int32_t (*orientation)(const KelvraNodeRef& node) = nullptr;
    /// The source's XMP, waited for; false without metadata.
    bool (*metadata)(const KelvraNodeRef& node, SXMPMeta& out) = nullptr;
  };
  static void ResetSources();

protected:
  void Work() override;

private:
  PublishOperator(const NodeList& nodes, const PublishOptions& options,
                  const CallbackRef& callback, int32_t option, bool uiSuppressed);

  boost::shared_ptr<Velmira::Pixels> SourcePixels(const KelvraNodeRef& node, const Sources& from);
  /// Writes the image of one node under a temporary name; the temporary
  /// path, or empty. Sets failed when pixels could not be loaded.
  std::string WriteImage(const KelvraNodeRef& node, const boost::shared_ptr<Velmira::Pixels>& pixels,
                         int32_t orientation, uint32_t& width, uint32_t& height, bool& failed);
  void BuildMetadata(const KelvraNodeRef& node, const Sources& from, int32_t orientation,
                     uint32_t width, uint32_t height, SXMPMeta& packet);
  void ApplyMetadataTemplate(SXMPMeta& packet);
  bool Halted() const { return fPublishStop.load(); }

  PublishOptions fOptions;
  std::atomic<uint32_t> fTotalSteps{0};
  std::atomic<uint32_t> fStepsDone{0};
  std::atomic<bool> fPublishStop{false};
  mutable std::mutex fPairsLock;
  std::vector<Pair> fPairs;
};

/// Opens file for update with the XMP file library and puts packet in;
/// false on any failure.
bool WriteXMPToFile(const std::string& path, const SXMPMeta& packet);

} // namespace KelvraCore

#endif
