/* TestJournal.h - the journal the test host offers its plug-ins.
 *
 * The host publishes it as the suite "Test Journal Suite", version 1; each
 * test plug-in notes every message it receives through it, which is how the
 * tests see what reached the plug-ins. */
#ifndef FORMATS_PLUGINRUNTIME_TESTS_PLUGINS_TESTJOURNAL_H
#define FORMATS_PLUGINRUNTIME_TESTS_PLUGINS_TESTJOURNAL_H

#include "formats/pluginruntime/QZPluginInterface.h"

#define kTestJournalSuite "Test Journal Suite"
#define kTestProvidedSuite "Test Provided Suite"

typedef struct TestJournalSuite {
  void (*Note)(QZPlugin* self, QZWord caller, QZWord selector, void* globals, int32_t state);
} TestJournalSuite;

/* Notes a message through the host's journal, when it has one. */
static inline void TestNote(QZWord caller, QZWord selector, void* message) {
  const QZMessageData* d = (const QZMessageData*)message;
  const void* procs = 0;
  int32_t state = -1;
  if (d == 0 || d->checkWord != (uint32_t)kQZMessageCheck || d->basic == 0)
    return;
  if (d->basic->StringsEqual(caller, "QZ Access"))
    state = ((const QZAccessMessage*)message)->state;
  if (d->basic->AcquireSuite(kTestJournalSuite, 1, &procs) != 0 || procs == 0)
    return;
  ((const TestJournalSuite*)procs)->Note(d->self, caller, selector, d->globals, state);
  d->basic->ReleaseSuite(kTestJournalSuite, 1);
}

static inline int TestIs(const QZMessageData* d, QZWord word, const char* text) {
  return d->basic->StringsEqual(word, text);
}

#endif
