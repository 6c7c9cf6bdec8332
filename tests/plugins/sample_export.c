/* A sample export plug-in (class 1): writes a line per quality name and per
 * film into the target file, and what it saw of the base. */
#include "ext/kinolent_plugin.h"

#include <stdio.h>
#include <string.h>

/* Only the entry points marked with EXPORT are visible outside the library; the helpers are static
   and stay private. */
#define EXPORT __attribute__((visibility("default")))

/* The target file stays open from a successful Direct_Send_Open until Direct_Send_Close. The
   writers below print into it without a check, so they rely on the host calling them only after a
   successful open. */
static FILE* out;
/* These are the host's film list and disk index, kept from Direct_Set_Base_Info so that in_list
   can tell the base's own records from copies. Direct_Send_Close clears them. */
static const kv_list* base_films;
static const kv_list* base_index;
/* It is exported so a test can read it through dlsym and count how many times the procedure
   returned by Get_Setup_Proc was run. */
EXPORT int sample_setup_calls;

static void setup(void) {
    ++sample_setup_calls;
}

/* It reports class KV_CLASS_EXPORT, version 1.2A and minimum program version 0x306C. The comment
   text spans two lines joined by CRLF. */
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

/* It returns setup, so each call of the returned procedure raises sample_setup_calls by one. */
EXPORT kv_setup_proc Get_Setup_Proc(void) {
    return setup;
}

/* Whether the record is the base list's own (films are numbered in list
 * order). */
static int in_list(const kv_film* film) {
    /* A record counts as the list's own only if its FilmId indexes the list and the slot there
       holds this very pointer. For example, FilmId 2 in a list of 3 whose items[2] is a copy gives
       0, which prints as "alone" or with a "!" prefix. */
    return base_films && film->FilmId >= 0 && film->FilmId < base_films->count &&
           base_films->items[film->FilmId] == film;
}

/* It writes the raw bytes of text block Index, with no terminator or separator. A missing list, an
   index past count or an empty slot writes nothing, so the next field follows directly. */
static void text_list_line(const kv_list* list, int index) {
    if (!list || index >= list->count || !list->items[index]) {
        return;
    }
    const kv_text_block* block = (const kv_text_block*)list->items[index];
    fwrite(block->bytes, 1, (size_t)block->length, out);
}

/* It returns 7 for a missing name or any name containing "refuse", and 1 if the file cannot be
   created. Otherwise it writes "OPEN count" and returns 0, so the tests can drive each outcome by
   the file name alone. */
EXPORT int32_t Direct_Send_Open(const char* file_name, int32_t count) {
    if (!file_name || strstr(file_name, "refuse"))
        return 7;
    out = fopen(file_name, "wb");
    if (!out)
        return 1;
    fprintf(out, "OPEN %d\n", count);
    return 0;
}

/* It writes "BASE n id:status ..." and then "INDEX number=id,id ...", listing each index entry's
   films. Any film that is not the list's own record is marked with "!". */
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

/* A null name prints as an empty quality line. */
EXPORT void Add_Quality_String(const char* name) {
    fprintf(out, "QUALITY %s\n", name ? name : "");
}

#ifdef SCRIBBLE
/* A careless exporter, as one written when the records were writable might
 * be: it writes straight into every record it is handed, bytes, numbers and
 * links alike, and unlinks what it has written. */
static void scribble_text(char* text) {
    /* It overwrites the text in place up to its terminator; a null pointer is skipped. */
    for (; text && *text; ++text)
        *text = '#';
}

/* It fills each block's bytes with '#', zeroes its length and empties each slot. It then zeroes
   count and capacity, while items still points at the old array. */
static void scribble_lines(kv_list* lines) {
    if (!lines)
        return;
    for (int i = 0; i < lines->count; ++i) {
        kv_text_block* block = (kv_text_block*)lines->items[i];
        if (block) {
            memset(block->bytes, '#', (size_t)block->length);
            block->length = 0;
        }
        lines->items[i] = NULL;
    }
    lines->count = lines->capacity = 0;
}

/* Each stream's numbers become -1 and the codec and name texts are overwritten. Then both stream
   chains and the name are unlinked. */
static void scribble_file(kv_video_file* file) {
    for (kv_video_stream* v = file->FirstVideo; v; v = v->Next) {
        scribble_text(v->Codec);
        v->Resolution = v->Duration = -1;
        v->FrameRate = -1;
    }
    for (kv_audio_stream* a = file->FirstAudio; a; a = a->Next)
        a->SampleRate = a->BitRate = a->Duration = a->FormatTag = -1;
    file->FirstVideo = NULL;
    file->FirstAudio = NULL;
    scribble_text(file->Name);
    file->Name = NULL;
    file->Size = 0;
}

/* The bytes of the description block it wrote. */
static int scribble_film(kv_film* film) {
    int written = 0;
    /* Only a non-null description with a positive size is overwritten with 0xEE. The byte count
       returned is what the SCRIBBLE line reports. */
    if (film->Description && film->DescriptionSize > 0) {
        memset(film->Description, 0xEE, (size_t)film->DescriptionSize);
        written = film->DescriptionSize;
    }
    film->Description = NULL;
    /* Each disk's files are wrecked and its file list emptied before the disk's own texts and
       numbers. Finally every link from the film is cut. */
    for (int d = 0; film->Disks && d < film->Disks->count; ++d) {
        kv_disk* disk = (kv_disk*)film->Disks->items[d];
        for (int f = 0; disk->Files && f < disk->Files->count; ++f)
            scribble_file((kv_video_file*)disk->Files->items[f]);
        if (disk->Files)
            disk->Files->count = 0;
        scribble_text(disk->VolumeLabel);
        scribble_text(disk->FileSystem);
        disk->Number = disk->Serial = -1;
        disk->Files = NULL;
    }
    film->Disks = NULL;
    scribble_lines(film->OriginalTitles);
    scribble_lines(film->TranslatedTitles);
    scribble_lines(film->Details);
    /* The fixed part, every flag and number of it. */
    memset(film, 0xAB, offsetof(kv_film, Disks));
    /* These fields are then set explicitly to -1 and 0xAB, wherever they lie in the record. */
    film->FilmId = film->RecordOffset = film->RecordEnd = film->DescriptionOffset = -1;
    film->FixedDirty = film->RecordDirty = 0xAB;
    return written;
}

/* Every film of the base, the index and both lists, at the close. */
static void scribble_base(void) {
    /* The lists arrive const; the casts let the scribbler write into the host's structures. */
    kv_list* films = (kv_list*)base_films;
    kv_list* index = (kv_list*)base_index;
    int count = 0;
    /* count tallies the films wrecked, which the SCRIBBLE BASE line reports. */
    for (int i = 0; films && i < films->count; ++i, ++count) {
        scribble_film((kv_film*)films->items[i]);
        films->items[i] = NULL;
    }
    /* Each index entry loses its number, its film list's count and items pointer, and its own slot
       in the index. */
    for (int i = 0; index && i < index->count; ++i) {
        kv_disk_index_entry* entry = (kv_disk_index_entry*)index->items[i];
        entry->Number = -1;
        entry->Films->count = 0;
        entry->Films->items = NULL;
        index->items[i] = NULL;
    }
    if (films)
        films->count = 0;
    if (index)
        index->count = 0;
    /* The line is written only while the target file is open. */
    if (out)
        fprintf(out, "SCRIBBLE BASE %d\n", count);
}
#endif

/* It writes one DATA line per film with these parts: the id; "shared" or "alone" by in_list; the
   fixed fields; the first translated, original and details texts; and each disk with its files and
   streams. The box and description texts the host passed come last. */
EXPORT void Direct_Send_Data(const kv_film* film, const char* description, const char* box) {
    fprintf(out, "DATA %d %s year=%d rating=%d quality=%d box=%d media=%d flags=%d,%d,%d title=",
            film->FilmId, in_list(film) ? "shared" : "alone", film->Year, film->Rating,
            film->Quality, film->Box, film->MediaType, film->IsNew, film->Viewed, film->Marked);
    text_list_line(film->TranslatedTitles, 0);
    fputs(" orig=", out);
    text_list_line(film->OriginalTitles, 0);
    fputs(" genre=", out);
    text_list_line(film->Details, 0);
    /* disks= is LastDiskIndex + 1, while the bracketed groups follow Disks->count, so a mismatch
       between the two shows in the line. */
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
#ifdef SCRIBBLE
    const int32_t id = film->FilmId;
    /* The record is wrecked only after it has been printed, so the DATA line still shows what the
       host sent. */
    const int written = scribble_film((kv_film*)film);
    fprintf(out, "SCRIBBLE %d %d\n", id, written);
    /* The texts it was handed as arguments too. */
    scribble_text((char*)description);
    scribble_text((char*)box);
#endif
}

/* Under SCRIBBLE the whole base is wrecked first, while out is still open, so SCRIBBLE BASE comes
   before CLOSE. The kept list pointers are then dropped so the next session starts without them. */
EXPORT void Direct_Send_Close(void) {
#ifdef SCRIBBLE
    scribble_base();
#endif
    if (out) {
        fputs("CLOSE\n", out);
        fclose(out);
        out = NULL;
    }
    base_films = NULL;
    base_index = NULL;
}
