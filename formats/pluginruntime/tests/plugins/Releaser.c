/* Releaser.c - asks ('RelP') to be unloaded right after it started. */
#include "formats/pluginruntime/tests/plugins/TestJournal.h"

QZErr ReleaserMain(QZWord caller, QZWord selector, void* message) {
  TestNote(caller, selector, message);
  return 0;
}
