// BenchScratch.h - where a benchmark keeps what it makes, and the end of its children.
//
// Force-included in every benchmark of this folder. KELVRA_BENCH_DIR names a
// private folder made on first use under $TMPDIR (else /tmp), mode 0700,
// never the build tree or the checkout. A guard process started before main
// waits for the benchmark to end, however it ends (return, exit, a signal, a
// time-out's SIGKILL): it then ends the benchmark's children (the process
// group, when the benchmark leads one) and removes the folder.
#pragma once

/// The benchmark's private scratch folder, made on first call.
const char* KelvraBenchScratchDir();

#ifdef KELVRA_BENCH_DIR
#undef KELVRA_BENCH_DIR
#endif
#define KELVRA_BENCH_DIR KelvraBenchScratchDir()
