// main.cpp - the fetchora program.
#include "fetchora/shell/FetchoraMain.h"

int main(int argc, char** argv)
{
  return FetchoraMain(argc, argv);
}
