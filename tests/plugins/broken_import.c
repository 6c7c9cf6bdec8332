/* An import plug-in without NeededFile: not usable. */
#include "ext/kinolent_plugin.h"

#define EXPORT __attribute__((visibility("default")))

EXPORT const char* GetPluginName(void) {
    return "Half import";
}
EXPORT const char* GetFileExt(void) {
    return "*.half";
}
