//===- framework/runtime/TarvoMain.h - Program entry ----------------------===//
//
// The start and end of a framework program. The program's main is one
// line:
//     int main(int argc, char** argv) { return Tarvo::TarvoMain(argc, argv, NewApplication); }
// TarvoMain records the arguments, starts the event loop, queues the launch
// Apple event (the files named on the command line, see
// platform/appevents/PlatAppEvents.h) and turns SIGTERM and SIGINT into
// quit events; then TarvoInitialize, the application made by the factory,
// its Main, deleting it and TarvoDispose. Nothing escapes: a failure
// anywhere still ends with TarvoDispose, and the answer is always 0.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_TARVOMAIN_H
#define FRAMEWORK_RUNTIME_TARVOMAIN_H

namespace Tarvo {

class CApplication;

/// Prepares the framework; runs before any framework object exists, on
/// the thread that becomes the main thread.
void TarvoInitialize();
/// Disposes every framework service still alive, newest first.
void TarvoDispose();
/// The program's entry (see the banner).
int TarvoMain(int argc, char** argv, CApplication* (*newApplication)());

} // namespace Tarvo

#endif
