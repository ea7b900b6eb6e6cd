//===- application/shell/ApplicationRequests.h - Requests to the application ===//
//
// Other threads and programs (through the remote-panel server, at priority
// 1) and the task dialogs ask the application to act on the main thread
// by posting these messages to it. The application's HandleAppMessage
// gives them to ApplicationRequests, which
//
//   finds the request's window   GetRequestDocument: with the request-
//                                window rule 1 the slideshow's origin, else
//                                the first browser document, else a new
//                                one on the "target" folder; with rule 0
//                                the one tagged as the request window, else
//                                a new tagged one;
//   acts on it                   reveals, navigates, arms the content
//                                pane's pending action, applies a
//                                workspace, runs a menu command;
//   defers presentations         a full-screen preview, slideshow or review
//                                that arrives while a presentation runs
//                                ends it and waits in its slot (one per
//                                kind, the newest kept); each
//                                "Note/FullscreenClosed" re-posts the first
//                                waiting one, in the order preview of a
//                                node, of nodes, slideshow, review.
//
// Requests that need a node or nodes and have none are dropped.
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_APPLICATIONREQUESTS_H
#define APPLICATION_SHELL_APPLICATIONREQUESTS_H

#include <array>
#include <memory>

#include "application/shell/DocumentHost.h"
#include "framework/runtime/CBroadcaster.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/FrameworkIDs.h"

namespace Tarvo {
class CProgressDialog;
class CThread;
class CWindow;
} // namespace Tarvo

namespace KelvraUI {

class PApplication;

/// Sent by a full-screen document when it closes.
inline constinit const Tarvo::CNamedID kNote_FullscreenClosed{"Note/FullscreenClosed"};
/// The request tag of the dedicated request window.
inline constexpr const char kRequestWindowTag[] = "$$$/Kelvra/MiniKelvra/MiniKelvra=Mini Kelvra";

/// A request message: cloneable with its node handles and strings.
template <typename Self> class RequestMessage : public Tarvo::CMessage {
public:
  Tarvo::CMessage* Clone() const override { return new Self(static_cast<const Self&>(*this)); }
};

struct OpenNodeMessage : RequestMessage<OpenNodeMessage> {
  KelvraCore::KelvraNodeRef node;
};
struct OpenNodeListMessage : RequestMessage<OpenNodeListMessage> {
  KelvraCore::KelvraNodeRef node;
  KelvraCore::NodeList nodes;
  Tarvo::CString sender;
};
struct RevealInKelvraMessage : RequestMessage<RevealInKelvraMessage> {
  KelvraCore::KelvraNodeRef node;
  KelvraCore::NodeList nodes;
  Tarvo::CString sender;
  uint8_t showHidden = 0;
};
struct LaunchFullscreenPreviewMessage : RequestMessage<LaunchFullscreenPreviewMessage> {
  KelvraCore::KelvraNodeRef node;
  Tarvo::CString sender;
  uint8_t previewFlagA = 0, previewFlagB = 0, showHidden = 0;
};
struct LaunchFullscreenPreviewNodesMessage : RequestMessage<LaunchFullscreenPreviewNodesMessage> {
  KelvraCore::NodeList nodes;
  Tarvo::CString sender;
  uint8_t previewFlagA = 0, previewFlagB = 0, showHidden = 0;
};
struct SlideshowMessage : RequestMessage<SlideshowMessage> {
  KelvraCore::KelvraNodeRef node;
  KelvraCore::NodeList nodes;
  uint8_t withOptions = 0;
  Tarvo::CString sender;
  uint8_t showHidden = 0;
};
struct ReviewModeMessage : RequestMessage<ReviewModeMessage> {
  KelvraCore::KelvraNodeRef node;
  KelvraCore::NodeList nodes;
  Tarvo::CString sender;
  uint8_t showHidden = 0;
};
struct ResolveLinkMessage : RequestMessage<ResolveLinkMessage> {
  KelvraCore::KelvraNodeRef node;
  boost::shared_ptr<void> argument;
};
struct JumpToMetadataMessage : RequestMessage<JumpToMetadataMessage> {
  KelvraCore::KelvraNodeRef node;
  KelvraCore::NodeList nodes;
  Tarvo::CString sender;
};
struct JumpToKeywordsMessage : RequestMessage<JumpToKeywordsMessage> {
  KelvraCore::KelvraNodeRef node;
  KelvraCore::NodeList nodes;
  Tarvo::CString sender;
};
struct AdvancedSearchMessage : RequestMessage<AdvancedSearchMessage> {
  KelvraCore::KelvraNodeRef node;
  KelvraCore::NodeList nodes;
  Tarvo::CString sender;
  uint8_t showHidden = 0;
};
struct FileInfoMessage : RequestMessage<FileInfoMessage> {
  KelvraCore::NodeList nodes;
  Tarvo::CString sender;
};
struct JumpToPublishMessage : RequestMessage<JumpToPublishMessage> {
  KelvraCore::NodeList nodes;
  Tarvo::CString sender;
};
struct PublishMessage : RequestMessage<PublishMessage> {
  KelvraCore::NodeList nodes;
  Tarvo::CString sender;
  Tarvo::CString serviceName;
};
struct ExecuteMenuCommandMessage : RequestMessage<ExecuteMenuCommandMessage> {
  KelvraCore::NodeList nodes;
  Tarvo::CString sender;
  Tarvo::CString command;
  uint8_t flagA = 0, flagB = 0, showHidden = 0;
};
struct StartSlideshowMessage : RequestMessage<StartSlideshowMessage> {
  std::array<uint8_t, 4> flags{};
};
/// Either dialog or window is set, never both.
struct DeleteDialogMessage : RequestMessage<DeleteDialogMessage> {
  explicit DeleteDialogMessage(Tarvo::CProgressDialog* dialogOrNull, Tarvo::CWindow* windowOrNull = nullptr)
      : dialog(dialogOrNull), window(dialogOrNull != nullptr ? nullptr : windowOrNull) {}
  Tarvo::CProgressDialog* dialog;
  Tarvo::CWindow* window;
};
struct DeleteBackgroundOpThreadMessage : RequestMessage<DeleteBackgroundOpThreadMessage> {
  explicit DeleteBackgroundOpThreadMessage(Tarvo::CThread* finished) : thread(finished) {}
  Tarvo::CThread* thread;
};

class ApplicationRequests : public Tarvo::CListener {
public:
  explicit ApplicationRequests(PApplication& app) : fApp(app) {}
  ~ApplicationRequests() override;

  /// True for every request message.
  bool Handle(const Tarvo::CMessage& msg);

  ShellDocument* GetRequestDocument(const KelvraCore::KelvraNodeRef& node);
  /// Ends a running slideshow or review with the flag; true when one ran.
  bool EndPresentations(bool flag);
  void StartSlideshow(ShellDocument* document, uint8_t a, uint8_t b, uint8_t c, uint8_t d, bool start);
  void StartReviewMode(ShellDocument* document, uint8_t a, uint8_t b, uint8_t c, uint8_t d);
  void ShowSlideshowOptions(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
  void BringDocumentToFront(ShellDocument* document, bool activate);
  /// "Note/FullscreenClosed": the slideshow options when asked for, else
  /// the first waiting request, posted again at priority 1.
  void HandleBroadcast(const Tarvo::CBroadcast& b, Tarvo::CBroadcaster* sender) override;

  // State
  /// 1: requests reuse the front browser window; 0: a dedicated one.
  void SetRequestWindowRule(uint8_t rule) { fRequestWindowRule = rule; }
  uint8_t GetRequestWindowRule() const { return fRequestWindowRule; }
  ShellDocument* GetFullscreenDocument() const { return fFullscreenDocument; }
  bool FullscreenIsSlideshow() const { return fFullscreenDocument != nullptr && fFullscreenIsShow; }
  ShellDocument* GetSlideshowOrigin() const { return fOriginDocument; }
  void SetSlideshowOrigin(ShellDocument* document) { fOriginDocument = document; }
  /// The full-screen document went away: its origin's window floats again
  /// as before and the origin is forgotten.
  void UnregisterFullscreen(ShellDocument* document);
  /// A document that closed is no longer the origin or the request window.
  void ForgetDocument(ShellDocument* document);
  const ShowOptions& GetSlideshowOptions() const { return fSlideshowOptions; }
  /// The start flags the next slideshow request remembers.
  void SetSlideshowOptions(const ShowOptions& options) { fSlideshowOptions = options; }

private:
  enum Slot { kPreviewNode, kPreviewNodes, kSlideshow, kReview, kSlotCount };
  void Defer(Slot slot, const Tarvo::CMessage& msg);
  /// The document, with its window and node adapter; null to stop.
  ShellDocument* Prepared(ShellDocument* document) const;
  void Arm(ShellDocument* document, PaneAction action, const PaneParameters& parameters) const;
  void RecordSender(const Tarvo::CString& sender) const;

  PApplication& fApp;
  std::array<std::unique_ptr<Tarvo::CMessage>, kSlotCount> fPendingMessages;
  bool fSlideshowOptionsPending = false;
  ShowOptions fSlideshowOptions{};
  uint8_t fRequestWindowRule = 1;
  ShellDocument* fFullscreenDocument = nullptr;
  bool fFullscreenIsShow = false;
  ShellDocument* fOriginDocument = nullptr;
};

} // namespace KelvraUI

#endif
