//===- application/panels/TextTemplates.h - Display templates -------------===//
//
// A display template is the text a script gives for an inspector panel's
// title or a panelette row: literal text with references in double
// brackets. ParseTextTemplate splits it into TextTemplatePart records;
// EvaluateTextTemplate turns the parts into the text shown for one node.
//
//   literal         any text; "\[" and "\]" stand for brackets     kind 1
//   [[ns.set.member]]   a member of an infoset: the namespace "core"
//                   with a built-in infoset's name ("item",
//                   "quickMetadata", ...) names that infoset, any
//                   other pair a script-defined infoset             kind 2
//   [[javascript:code]]  the code's result for the node             kind 6
//   [[link:target|text]] text with a link: target and text are each
//                   literal, or a member written {ns.set.member};
//                   without "|text" the target is shown             kind 7
//
// Kinds 3 (thumbnail pixels), 4 (rotation) and 5 (icon) are never parsed:
// panelette models make them for their image rows.
//
// A link's target only runs as script when the "javascript://" prefix
// came from the template's own literal text: a target read from a
// member (a file's value) is always a node URI.
//
// Members are formatted by their declared type: text as it is, numbers
// in decimal, sizes in bytes as the program writes file sizes, dates in
// the user's date-and-time style, booleans as the localised True and
// False. A member of an infoset that is not loaded yet requests it
// (priority 2, level 4) and gives empty text; the node's notice brings it.
//
// Script parts run through the script services the caller gives
// (RunInspectorScript, the node bound to "inspectorThumbnail" and
// "pivotThumbnail") unless SetTemplateScriptEvaluator sets another; a
// script that fails, or no evaluator, shows "<javascript error>".
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_TEXTTEMPLATES_H
#define APPLICATION_PANELS_TEXTTEMPLATES_H

#include <cstdint>
#include <functional>
#include <list>

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore
namespace Tarvo {
class CMaskIcon;
} // namespace Tarvo
namespace Velmira {
class Pixels;
} // namespace Velmira

namespace KelvraUI {

class DisplayTemplateServices;
class ScriptServices;

/// One infoset member: a built-in infoset by kind, or (kind 0) a
/// script-defined one by namespace and name.
struct TemplateMember {
  int32_t infosetKind = 0;
  Tarvo::CString nameSpace;
  Tarvo::CString infosetName;
  Tarvo::CString memberName;
  bool IsSet() const { return !memberName.IsEmpty(); }
};

struct TextTemplatePart {
  enum Kind : int32_t {
    kEmpty = 0,
    kLiteral = 1,
    kMember = 2,
    kThumbnail = 3,
    kRotation = 4,
    kIcon = 5,
    kScript = 6,
    kLink = 7,
  };
  int32_t kind = kEmpty;
  Tarvo::CString text;   ///< literal text; a link's literal text
  TemplateMember member; ///< kinds 2 to 5; a link's text member
  Tarvo::CString script;
  Tarvo::CString link;       ///< a link's literal target
  TemplateMember linkMember; ///< a link's target read from a member
};

using TextTemplateParts = std::list<TextTemplatePart>;

/// Appends the parts of the template; nothing for an empty text.
void ParseTextTemplate(const Tarvo::CString& text, TextTemplateParts& parts);

/// What evaluating a template gives besides its text.
struct TemplateResult {
  boost::shared_ptr<Velmira::Pixels> thumbnail;
  int32_t orientation = 1;
  bool hasImage = false; ///< a thumbnail or icon part was evaluated
  boost::shared_ptr<Tarvo::CMaskIcon> icon;
  boost::shared_ptr<Velmira::Pixels> iconBitmap;
  Tarvo::CString link;
  /// The link may run as a script: its prefix is the template's own text.
  bool linkFromTemplate = false;
};

/// The template's text for the node; empty without a node. Script parts
/// run through scripts.
Tarvo::CString EvaluateTextTemplate(ScriptServices& scripts,
                                    const boost::shared_ptr<KelvraCore::KelvraNode>& node,
                                    const TextTemplateParts& parts, TemplateResult* result);

/// Runs a script part for a node through scripts; answers false when the
/// script failed.
using TemplateScriptEvaluator = std::function<bool(
    ScriptServices& scripts, const Tarvo::CString& script,
    const boost::shared_ptr<KelvraCore::KelvraNode>& node, Tarvo::CString& result)>;
void SetTemplateScriptEvaluator(TemplateScriptEvaluator evaluator);

/// The content pane's display templates (the extra metadata lines whose
/// key is a template), evaluated through these functions; one for the
/// program, which its entry hands to the application object.
DisplayTemplateServices& GetDisplayTemplateServices();

/// The text of a localised key ("$$$/...=default").
Tarvo::CString LocalisedText(const char* key);

} // namespace KelvraUI

#endif // APPLICATION_PANELS_TEXTTEMPLATES_H
