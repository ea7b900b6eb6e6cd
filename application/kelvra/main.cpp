//===- application/kelvra/main.cpp - The Kelvra program -------------------===//
#include "application/shell/PApplication.h"
#include "framework/runtime/TarvoMain.h"

int main(int argc, char** argv) { return Tarvo::TarvoMain(argc, argv, KelvraUI::NewApplication); }
