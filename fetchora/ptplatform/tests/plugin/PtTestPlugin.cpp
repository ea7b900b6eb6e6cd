//===- fetchora/ptplatform/tests/plugin/PtTestPlugin.cpp ------------------===//
//
// A tiny module that the bundle tests load.
//
//===----------------------------------------------------------------------===//
extern "C" __attribute__((visibility("default"))) int PtTestPluginAnswer() { return 42; }
