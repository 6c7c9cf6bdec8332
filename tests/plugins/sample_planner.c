/* A sample planning plug-in (class 3): writes one line per film into the
 * file descriptor it is given. It sends no films itself. */
#include "ext/kinolent_plugin.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#define EXPORT __attribute__((visibility("default")))

/* Reports the KV_PLUGIN_ABI_VERSION of the header this plug-in was compiled against. */
EXPORT uint32_t Kinolent_Plugin_ABI(void) {
    return KV_PLUGIN_ABI_VERSION;
}

EXPORT void Get_Plugin_Info(kv_plugin_info* info) {
    info->version_major = 0;
    info->version_minor = 9;
    info->version_letter = 'b';
    info->unique_number = 0xC0FFEEu;
    info->plugin_class = KV_CLASS_PLANNING;
    info->name = "Sample planner";
    info->comment = "Temporary storage";
}

/* Accepts any file name and count and returns 1. Data, close and base info below ignore everything
   they are given, so nothing is ever sent. */
EXPORT int32_t Direct_Send_Open(const char* file_name, int32_t count) {
    (void)file_name;
    (void)count;
    return 1;
}
EXPORT void Direct_Send_Data(const kv_film* film, const char* description, const char* box) {
    (void)film;
    (void)description;
    (void)box;
}
EXPORT void Direct_Send_Close(void) {}
EXPORT void Direct_Set_Base_Info(const kv_list* films, const kv_list* disk_index) {
    (void)films;
    (void)disk_index;
}

/* Writes the film ID, status and reserved number, each followed by a space. It then writes the raw
   bytes of the first translated title and a newline. For example, film 7 with status 2, reserved 0
   and title "Film 0" gives "7 2 0 Film 0\n". */
EXPORT void Temp_Storage_Save_Data(int32_t file, const kv_film* film, int32_t reserved) {
    char line[512];
    const kv_list* titles = film->TranslatedTitles;
    /* With no title list, or an empty one, the line carries only the three numbers. */
    const kv_text_block* title =
        titles && titles->count > 0 ? (const kv_text_block*)titles->items[0] : NULL;
    int n = snprintf(line, sizeof line, "%d %d %d ", film->FilmId, film->Status, reserved);
    /* A failed write ends the call at once, so a partial line can be left in the file. */
    if (write(file, line, (size_t)n) < 0)
        return;
    if (title && write(file, title->bytes, (size_t)title->length) < 0)
        return;
    if (write(file, "\n", 1) < 0)
        return;
}
