//===- scripting/host/Panelettes.h - The inspector's script panelettes ---===//
//
// The script classes "TextPanelette", "ThumbnailPanelette" and
// "IconListPanelette": each wraps one panelette model of the inspector,
// which draws it for the thumbnails in focus. A text panelette has a title
// and rows of key and value text; a thumbnail panelette adds a thumbnail
// with its text to the right or below; an icon-list panelette has rows of
// an icon and two texts. Titles, thumbnail texts and values may hold
// display templates, which the model evaluates.
//
// An object shares its model with the panels that hold it, so a panelette
// lives on in a panel after the script drops it; objects made around a
// held model compare by the model's name, not by identity. At most 42
// key/value pairs are read from a script's array (counting the entries
// read, not the pairs kept); icon-list rows are not limited.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_PANELETTES_H
#define SCRIPTING_HOST_PANELETTES_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "application/panels/PanelRegistry.h"
#include "scripting/host/ScriptClass.h"

namespace KelvraScripting {

/// What the three classes share: the model and its members.
class PaneletteObject : public ScriptClass {
public:
  using ModelRef = boost::shared_ptr<KelvraUI::PaneletteModel>;

  /// The model, or null (factory, a clone before initialize, or a model
  /// that could not be made).
  const ModelRef& GetModel() const { return fModel; }

protected:
  PaneletteObject(const char* className, const NbCore::LivePropertyInfo* table, const ModelRef& model)
      : ScriptClass(className, table), fModel(model) {}

  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;
  int32_t PutMember(uint32_t id, const NbCore::Variant& value) override;
  /// Whether the class serves "keyValuePairs" and "thumbnails".
  virtual bool HasPairMembers() const { return true; }

  ModelRef fModel;
};

class TextPanelette : public PaneletteObject {
public:
  TextPanelette();
  explicit TextPanelette(const ModelRef& model);
  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<TextPanelette>(out); }
  /// name, titleMarkup, thumbnails, keyValuePairs.
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;
};

class ThumbnailPanelette : public PaneletteObject {
public:
  ThumbnailPanelette();
  explicit ThumbnailPanelette(const ModelRef& model);
  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<ThumbnailPanelette>(out); }
  /// name, titleMarkup, thumbnails, keyValuePairs[, textPosition]: "right"
  /// or "below" in exactly that case, "below" when absent.
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;

protected:
  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;
  int32_t PutMember(uint32_t id, const NbCore::Variant& value) override;
};

class IconListPanelette : public PaneletteObject {
public:
  IconListPanelette();
  explicit IconListPanelette(const ModelRef& model);
  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<IconListPanelette>(out); }
  /// name, titleMarkup, rows (objects with "icon", "text1", "text2"); or
  /// name, titleMarkup, thumbnails, items (texts, or key/value arrays).
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;

protected:
  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;
  bool HasPairMembers() const override { return false; }
};

/// Gives the model a new name; every panel of "app.inspectorPanels" holding
/// it takes it out and puts it back, and the registry takes such a panel
/// out and adds it again so that its views hear of it. Nothing happens
/// without a script engine or its "app" object.
void RenamePanelette(const PaneletteObject::ModelRef& model, const NbCore::Variant& name);

/// A new panelette object of the model's kind around it (the caller holds
/// its one reference); null without a model.
PaneletteObject* MakePaneletteObject(const PaneletteObject::ModelRef& model);

} // namespace KelvraScripting

#endif
