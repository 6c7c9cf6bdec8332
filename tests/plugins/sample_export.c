/* A sample export plug-in (class 1): writes a line per quality name and per
 * film into the target file, and what it saw of the base. */
#include "ext/kinolent_plugin.h"

#include <stdio.h>
#include <string.h>
#ifdef SCRIBBLE
#include <fcntl.h>
#include <unistd.h>
#endif

#define EXPORT __attribute__((visibility("default")))

static FILE* out;
static const kv_list* base_films;
static const kv_list* base_index;
EXPORT int sample_setup_calls;

static void setup(void) {
    ++sample_setup_calls;
}

EXPORT void Get_Plugin_Info(kv_plugin_info* info) {
    info->version_major = 1;
    info->version_minor = 2;
    info->version_letter = 'A';
    info->unique_number = 0x1234ABCDu;
    info->plugin_class = KV_CLASS_EXPORT;
    info->date = "01.02.2026";
    info->name = "Sample export";
    info->author = "Kinolent";
    info->comment = "Writes a line per film\r\nand per quality";
    info->min_program_version = 0x306C;
}

EXPORT kv_setup_proc Get_Setup_Proc(void) {
    return setup;
}

/* Whether the record is the base list's own (films are numbered in list
 * order). */
static int in_list(const kv_film* film) {
    return base_films && film->FilmId >= 0 && film->FilmId < base_films->count &&
           base_films->items[film->FilmId] == film;
}

static void text_list_line(const kv_list* list, int index) {
    if (!list || index >= list->count || !list->items[index]) {
        return;
    }
    const kv_text_block* block = (const kv_text_block*)list->items[index];
    fwrite(block->bytes, 1, (size_t)block->length, out);
}

EXPORT int32_t Direct_Send_Open(const char* file_name, int32_t count) {
    if (!file_name || strstr(file_name, "refuse"))
        return 7;
    out = fopen(file_name, "wb");
    if (!out)
        return 1;
    fprintf(out, "OPEN %d\n", count);
    return 0;
}

EXPORT void Direct_Set_Base_Info(const kv_list* films, const kv_list* disk_index) {
    base_films = films;
    base_index = disk_index;
    fprintf(out, "BASE %d", films->count);
    for (int i = 0; i < films->count; ++i) {
        const kv_film* film = (const kv_film*)films->items[i];
        fprintf(out, " %d:%d", film->FilmId, film->Status);
    }
    fprintf(out, "\nINDEX");
    for (int i = 0; i < disk_index->count; ++i) {
        const kv_disk_index_entry* entry = (const kv_disk_index_entry*)disk_index->items[i];
        fprintf(out, " %d=", entry->Number);
        for (int f = 0; f < entry->Films->count; ++f) {
            /* The index shares the film list's records. */
            const kv_film* film = (const kv_film*)entry->Films->items[f];
            fprintf(out, "%s%d", in_list(film) ? "" : "!", film->FilmId);
            if (f + 1 < entry->Films->count)
                fputc(',', out);
        }
    }
    fputc('\n', out);
}

EXPORT void Add_Quality_String(const char* name) {
    fprintf(out, "QUALITY %s\n", name ? name : "");
}

#ifdef SCRIBBLE
/* A careless exporter: clears the description block it is handed. The
 * kernel does the writing, so that memory the plug-in may not write is
 * refused instead of ending the program; the line says which. */
static void scribble(const kv_film* film) {
    int zero = open("/dev/zero", O_RDONLY);
    int written = 0;
    if (film->Description && film->DescriptionSize > 0)
        written = read(zero, (void*)film->Description, (size_t)film->DescriptionSize) > 0;
    close(zero);
    fprintf(out, "SCRIBBLE %d %s\n", film->FilmId, written ? "written" : "refused");
}
#endif

EXPORT void Direct_Send_Data(const kv_film* film, const char* description, const char* box) {
#ifdef SCRIBBLE
    scribble(film);
#endif
    fprintf(out, "DATA %d %s year=%d rating=%d quality=%d box=%d media=%d flags=%d,%d,%d title=",
            film->FilmId, in_list(film) ? "shared" : "alone", film->Year, film->Rating,
            film->Quality, film->Box, film->MediaType, film->IsNew, film->Viewed, film->Marked);
    text_list_line(film->TranslatedTitles, 0);
    fputs(" orig=", out);
    text_list_line(film->OriginalTitles, 0);
    fputs(" genre=", out);
    text_list_line(film->Details, 0);
    fprintf(out, " details=%d disks=%d", film->Details->count, film->LastDiskIndex + 1);
    for (int d = 0; d < film->Disks->count; ++d) {
        const kv_disk* disk = (const kv_disk*)film->Disks->items[d];
        fprintf(out, " [%d %s %d", disk->Number, disk->VolumeLabel ? disk->VolumeLabel : "-",
                disk->LastFileIndex + 1);
        for (int f = 0; f < disk->Files->count; ++f) {
            const kv_video_file* file = (const kv_video_file*)disk->Files->items[f];
            fprintf(out, " %s:%u", file->Name ? file->Name : "-", file->Size);
            for (const kv_video_stream* v = file->FirstVideo; v; v = v->Next)
                fprintf(out, " v%dx%d/%s/%.3f", v->Resolution >> 16, v->Resolution & 0xFFFF,
                        v->Codec ? v->Codec : "-", v->FrameRate);
            for (const kv_audio_stream* a = file->FirstAudio; a; a = a->Next)
                fprintf(out, " a%d/%d/%d", a->SampleRate, a->Channels, a->FormatTag);
        }
        fputc(']', out);
    }
    fprintf(out, " box=%s desc=%s\n", box ? box : "(null)", description ? description : "(null)");
}

EXPORT void Direct_Send_Close(void) {
    if (out) {
        fputs("CLOSE\n", out);
        fclose(out);
        out = NULL;
    }
    base_films = NULL;
    base_index = NULL;
}
