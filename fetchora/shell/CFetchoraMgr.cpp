// CFetchoraMgr.cpp - the module entry of the program.
#include "fetchora/shell/CFetchoraMgr.h"

#include <atomic>

namespace {

std::atomic<PtModuleMainProc> gModuleMainEntry{nullptr};

} // namespace

void PtSetModuleMainEntry(PtModuleMainProc entry)
{
  gModuleMainEntry.store(entry);
}

bool PtModuleMain(IPtBase** out)
{
  const PtModuleMainProc entry = gModuleMainEntry.load();
  return entry && entry(out);
}
