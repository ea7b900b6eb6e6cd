// PtTestPlugin.cpp - a tiny module that the bundle tests load.
extern "C" __attribute__((visibility("default"))) int PtTestPluginAnswer()
{
    return 42;
}
