//===- scripting/model/XMP.h - The script class "Metadata" ---------------===//
//
// The XMP metadata of a node, or of a packet a script supplies. A script
// sets "namespace" (a namespace URI) and then reads and writes properties
// of that namespace as the object's own properties: every name a script
// uses on the object becomes a read-write member (getIDForName). read(ns,
// name) reads any property; serialize() gives the packet;
// applyMetadataTemplate(name, "append" | "replace") applies a stored
// template to the node.
//
// A write changes the object's own copy of the packet; on an object of a
// node it is also written to the file by the program's metadata write
// operator: in the background, or in synchronous mode before the script
// goes on, with conflicts answered "no override" for all. A packet-made
// object writes nothing but its copy.
//
// An asynchronous write is one undoable metadata write task with its
// progress dialog; a template is queued as pending metadata edits,
// committed at once in synchronous mode, else by their commit timer.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_MODEL_XMP_H
#define SCRIPTING_MODEL_XMP_H

#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include "scripting/host/ScriptClass.h"
#include "scripting/host/RowNames.h"

namespace KelvraCore {
class KelvraNode;
class Metadata;
} // namespace KelvraCore

namespace KelvraScripting {

class XMP : public ScriptClass {
public:
  /// No metadata, no node.
  XMP();
  /// The node's metadata as it is now (waited for in synchronous mode).
  explicit XMP(const boost::shared_ptr<KelvraCore::KelvraNode>& node);
  XMP(const boost::shared_ptr<KelvraCore::Metadata>& metadata,
      const boost::shared_ptr<KelvraCore::KelvraNode>& node);
  ~XMP() override;

  const boost::shared_ptr<KelvraCore::Metadata>& GetMetadata() const { return fMetadata; }
  const boost::shared_ptr<KelvraCore::KelvraNode>& GetNode() const { return fNode; }

  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<XMP>(out); }
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;
  int32_t getIDForName(const NbCore::String& name, uint32_t& id, int32_t& kind, uint32_t flags) const override;

protected:
  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;
  int32_t PutMember(uint32_t id, const NbCore::Variant& value) override;
  int32_t CallMember(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result) override;

private:
  int32_t WriteProperty(const NbCore::String& name, const NbCore::Variant& value);
  int32_t ApplyTemplate(const NbCore::Array& arguments);

  boost::shared_ptr<KelvraCore::Metadata> fMetadata;
  std::string fNamespace;
  boost::shared_ptr<KelvraCore::KelvraNode> fNode;
  mutable RowNames fRowNames;
};

} // namespace KelvraScripting

#endif
