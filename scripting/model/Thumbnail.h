//===- scripting/model/Thumbnail.h - The script class "Thumbnail" --------===//
//
// A Thumbnail is the script's view of one node: a file, folder, package,
// application, link, volume or web page. Scripts make one with
// `new Thumbnail(path | uri | file | thumbnail)`; the program makes one
// for every node it hands to a script (ThumbnailBase::Make, which
// InstallThumbnailClass points here).
//
// Reads answer from the node's infosets through its getters. With the
// application's synchronous mode off a read answers what the cache holds
// now, so a property whose infoset is not loaded yet answers its not-yet
// value (undefined, or false for locked); with it on, the getter first
// waits for the infosets it needs. Writes go through the program's
// undoable tasks (label, rating, rotation), the node's rename, the
// metadata write operator, and the core's copy, move and trash operators
// recorded as undoable tasks; the waits for those operators run the main
// loop in 20 ms steps.
//
// registerInterest subscribes a script function to the node's infoset and
// children notices: on the main thread it is called at once with the
// Thumbnail and the notice's name; a notice from another thread is queued
// (the host's thumbnail-callback queue) and delivered by the message
// timer. A Thumbnail that ends takes every queued record of its own out.
//
// extensions holds an ExtensionHandler object on the node's handler, model
// the script's own object for a node of a script extension (else an
// ExtensionModel object on the node's model), and a text that names no
// node but begins with a registered browse scheme makes the node of
// "kelvra:script:" and the text.
// Writes of displayMode, displayPath and iconPath, and add and insert,
// change only the program's records of browse-scheme and web-page nodes.
//
// Main thread only, except ThumbnailInterestCallback.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_MODEL_THUMBNAIL_H
#define SCRIPTING_MODEL_THUMBNAIL_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "scripting/host/ScriptThumbnail.h"

namespace KelvraCore {
class Callback;
class KelvraNode;
} // namespace KelvraCore

namespace Tarvo {
class CTask;
} // namespace Tarvo

namespace KelvraScripting {

class OnDemandInfosets;

class Thumbnail : public ThumbnailBase {
public:
  Thumbnail();
  explicit Thumbnail(const boost::shared_ptr<KelvraCore::KelvraNode>& node);
  ~Thumbnail() override;

  int32_t clone(NbCore::LiveObject*& out) override;
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;
  bool operator==(const NbCore::LiveObject& other) const override;

  /// The interest callback (empty before registerInterest).
  const boost::shared_ptr<KelvraCore::Callback>& GetInterestCallback() const { return fInterest; }

protected:
  bool IsGone() const override { return !fNode; }
  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;
  int32_t PutMember(uint32_t id, const NbCore::Variant& value) override;
  int32_t CallMember(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result) override;

private:
  /// Steps 5 to 7 of the constructor: the handler's member, the model's
  /// authentication, the metadata watch in synchronous mode.
  void SetUp();
  int32_t ReadChildren(NbCore::Variant& result);
  /// displayMode, iconPath and displayPath of browse-scheme and web-page
  /// nodes; nothing for others.
  int32_t PutDisplayMember(uint32_t id, const NbCore::Variant& value);
  int32_t ReadMetadata(NbCore::Variant& result);
  int32_t ReadOnDemand(NbCore::Variant& result);
  void WatchMetadata();
  int32_t Rename(const NbCore::Variant& value);
  int32_t WriteMetadata(const NbCore::Variant& value);
  int32_t CopyOrMove(bool copy, const NbCore::Array& arguments, NbCore::Variant& result);
  int32_t Remove(const NbCore::Array& arguments);
  int32_t RegisterInterest(const NbCore::Array& arguments);
  void UnregisterInterest();

  boost::shared_ptr<KelvraCore::Callback> fChildrenWatch;
  boost::shared_ptr<KelvraCore::Callback> fMetadataWatch;
  boost::shared_ptr<KelvraCore::Callback> fInterest;
  OnDemandInfosets* fOnDemand = nullptr;
  uint32_t fHandlerMember = 0;
};

/// Points ThumbnailBase::Make at this class.
void InstallThumbnailClass();

/// name with the localised copy suffix (" copy") before its extension,
/// unchanged when its base ends with the suffix already.
void AppendCopySuffix(Tarvo::CString& name);

/// The angle a rotation write turns by (90, 180, -90 or 0); false for a
/// value that is no multiple of 90 (nothing happens).
bool RotationStep(int32_t value, int32_t& angle);

/// Where the Thumbnail's undoable tasks go: the application's undo stack,
/// or what tests install (null: the undo stack again). Answers the old one.
using ThumbnailTaskRunner = void (*)(Tarvo::CTask* task);
ThumbnailTaskRunner SetThumbnailTaskRunner(ThumbnailTaskRunner runner);

} // namespace KelvraScripting

#endif
