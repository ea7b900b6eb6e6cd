// The Hard Drive service: JPEG renditions of the files, at a size and with
// the metadata chosen, saved into a folder of this computer and renamed
// with a batch-rename preset when one is chosen. The program lists it in
// the File menu's Export To as "Hard Drive".
(function () {
  "use strict";
  var services = (window.kelvraExportServices = window.kelvraExportServices || {});
  services.computer = {
    name: "Computer",
    module: "Computer_Upload", // the file's name, by which the module is turned off
    title: "Hard Drive",
    // The fields of the panel, in order. "list" fields take the program's
    // lists of batch-rename presets and metadata templates.
    fields: [
      { id: "folder", label: "Save In", kind: "text", placeholder: "/home/you/Pictures" },
      { id: "longEdge", label: "Long Edge", kind: "number", suffix: "px", placeholder: "full", min: 1 },
      { id: "quality", label: "Quality", kind: "number", value: "8", min: 0, max: 12, suffix: "of 12" },
      { id: "keep", label: "Keep", kind: "choice", value: "all",
        choices: [["all", "All Metadata"], ["nocamera", "All Except Camera Info"], ["copyright", "Copyright"],
                  ["copyright_contact", "Copyright and Contact"], ["none", "No Metadata"]] },
      { id: "template", label: "Template", kind: "list", list: "templates", none: "None" },
      { id: "keywords", label: "Keywords", kind: "text", placeholder: "a, b" },
      { id: "rename", label: "Rename", kind: "list", list: "presets", none: "Keep Names", edit: "Edit\u2026" }
    ],
    // An error text for values that cannot make a job; empty when they can.
    check: function (v) {
      if (!v.folder) return "Type the folder to save in.";
      if (v.folder.charAt(0) !== "/") return "Type the folder's full path, starting with \u201c/\u201d.";
      if (v.longEdge !== "" && !(parseInt(v.longEdge, 10) > 0)) return "The long edge is a number of pixels.";
      var q = parseInt(v.quality, 10);
      if (!(q >= 0 && q <= 12)) return "The quality is a number from 0 to 12.";
      return "";
    },
    // The publish options of a job with these values.
    options: function (v) {
      var edge = parseInt(v.longEdge, 10) || 0;
      return {
        inheritMetadata: v.keep !== "none",
        inheritMetadataOption: v.keep === "none" ? "" : v.keep,
        applyMetadataTemplate: v.template !== "",
        metadataTemplateName: v.template,
        applyMetadataOption: "append",
        constrainImage: edge > 0,
        constrainLongestEdgePixels: edge,
        imageQuality: parseInt(v.quality, 10),
        useFullsizeImage: false,
        resampleMethod: "bicubic",
        additionalKeywords: v.keywords.trim(),
        applyBatchRenamePreset: v.rename !== "",
        batchRenamePresetName: v.rename,
        xmpRotate: false
      };
    }
  };
})();
