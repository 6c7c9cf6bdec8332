/* Info plug-ins that go wrong, one kind per build:
 * BROKEN_MISSING: no Direct_Send_Close;
 * BROKEN_CLASS9: class 9 with a name longer than the host reads;
 * BROKEN_ABI: built for another version of the interface. */
#include "ext/kinolent_plugin.h"

#include <string.h>

#define EXPORT __attribute__((visibility("default")))

#ifdef BROKEN_CLASS9
static char long_name[70000];
#endif

#ifdef BROKEN_ABI
EXPORT uint32_t Kinolent_Plugin_ABI(void) {
    return 99;
}
#endif

EXPORT void Get_Plugin_Info(kv_plugin_info* info) {
    info->version_major = 2;
    info->version_minor = 0;
    info->version_letter = 'z';
#ifdef BROKEN_CLASS9
    memset(long_name, 'x', sizeof long_name - 1);
    info->plugin_class = 9;
    info->name = long_name;
    info->comment = "Unknown class";
#else
    info->plugin_class = KV_CLASS_EXPORT;
    info->name = "Broken";
#endif
}

EXPORT kv_setup_proc Get_Setup_Proc(void) {
    return NULL;
}
EXPORT int32_t Direct_Send_Open(const char* file_name, int32_t count) {
    (void)file_name;
    (void)count;
    return 0;
}
EXPORT void Direct_Send_Data(const kv_film* film, const char* description, const char* box) {
    (void)film;
    (void)description;
    (void)box;
}
#ifndef BROKEN_MISSING
EXPORT void Direct_Send_Close(void) {}
#endif
EXPORT void Direct_Set_Base_Info(const kv_list* films, const kv_list* disk_index) {
    (void)films;
    (void)disk_index;
}
