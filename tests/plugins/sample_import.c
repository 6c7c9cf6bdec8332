/* A sample import plug-in: films with disks, files and streams from a text
 * file of lines
 *   FILM year|title|original title|genre|box|rating
 *   DISK number|label
 *   FILE size|name
 *   VIDEO width|height|codec|frames per second
 *   AUDIO samples per second|channels|format tag
 * A first line "BAD kind n" spoils film n in one of the ways a careless
 * plug-in could (see spoil()), or makes the opening fail ("refuse",
 * "negative", "huge"). */
#include "ext/kinolent_plugin.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Only the entry points marked with EXPORT are visible outside the library. */
#define EXPORT __attribute__((visibility("default")))

/* It counts ClosePluginFile calls; it is exported so the tests can read it through dlsym. */
EXPORT int sample_import_close_calls;
/* The mask GetFileExt returns, in the file system's encoding. */
EXPORT const char* sample_import_mask = "*.txt";

/* These are the host's allocator and string-length setter, given at CreatePluginFile. Every
   record, list array and text below is obtained through them, never through malloc. */
static kv_import_get_mem_fn get_mem;
static kv_import_set_str_length_fn set_length;
/* It holds the whole input file plus a terminating zero, read at open. take_line cuts the buffer
   in place, and next_line points at the first unread line. */
static char* data;
static char* next_line;
/* These come from a first line "BAD kind n". An empty kind with film 0 spoils nothing, because
   film_number starts counting at 1. */
static char bad_kind[32];
static int bad_film;
static int film_number;
/* It is a list outside host memory; the "wild" kind links a film's Disks to it. */
static kv_list outside_list;

EXPORT const char* GetPluginName(void) {
    return "Sample text import";
}
EXPORT const char* GetFileExt(void) {
    return sample_import_mask;
}
EXPORT uint8_t NeededFile(void) {
    return 1;
}

/* It asks the host's allocator for size bytes. p stays NULL if the allocator sets nothing. */
static void* mem(int32_t size) {
    void* p = NULL;
    get_mem(&p, size);
    return p;
}

/* It has the host size the string for len characters and then copies only those len bytes.
   Anything past them is left as the host's setter made it. */
static void set_text(char** target, const char* text, size_t len) {
    set_length(target, (int32_t)len);
    if (len)
        memcpy(*target, text, len);
}

/* The list grows by doubling from 4 (4, 8, 16 and so on), copying the old pointers into a fresh
   host block. The old array is not handed back. */
static void list_add(kv_list* list, void* item) {
    if (list->count == list->capacity) {
        int32_t capacity = list->capacity ? list->capacity * 2 : 4;
        void** items = (void**)mem((int32_t)(sizeof(void*) * (size_t)capacity));
        if (list->count)
            memcpy(items, list->items, sizeof(void*) * (size_t)list->count);
        list->items = items;
        list->capacity = capacity;
    }
    list->items[list->count++] = item;
}

/* A block is a length word followed by the bytes, with no terminator. For "Stalker" the code asks
   for 4 + 7 = 11 bytes. */
static kv_text_block* text_block(const char* text, size_t len) {
    kv_text_block* block = (kv_text_block*)mem((int32_t)(sizeof(int32_t) + len));
    block->length = (int32_t)len;
    memcpy(block->bytes, text, len);
    return block;
}

/* Splits a line at '|' into at most n fields. */
static int split(char* line, char** fields, int n) {
    int count = 0;
    fields[count++] = line;
    /* Fields are cut in place by writing zeros over the separators. Once n fields exist, the rest
       of the line stays in the last one, '|' included: "a|b|c" with n 2 gives "a" and "b|c". */
    for (char* p = line; *p && count < n; ++p) {
        if (*p == '|') {
            *p = 0;
            fields[count++] = p + 1;
        }
    }
    return count;
}

/* It reads the whole file, sets up the BAD state and counts the films. It returns 2 if the file
   cannot be opened or read, 3 for "BAD refuse", and otherwise 0 with *count set. */
EXPORT int32_t CreatePluginFile(const char* file_name, int32_t* count, kv_import_get_mem_fn gm,
                                kv_import_set_str_length_fn sl) {
    get_mem = gm;
    set_length = sl;
    FILE* in = file_name ? fopen(file_name, "rb") : NULL;
    if (!in)
        return 2;
    fseek(in, 0, SEEK_END);
    long size = ftell(in);
    fseek(in, 0, SEEK_SET);
    /* A repeated open frees the previous buffer first. */
    free(data);
    data = (char*)calloc((size_t)size + 1, 1);
    if (fread(data, 1, (size_t)size, in) != (size_t)size) {
        fclose(in);
        return 2;
    }
    fclose(in);
    bad_kind[0] = 0;
    bad_film = 0;
    film_number = 0;
    /* Without a BAD first line sscanf matches nothing, and the cleared kind stays empty. */
    sscanf(data, "BAD %31s %d", bad_kind, &bad_film);
    if (!strcmp(bad_kind, "refuse"))
        return 3;
    int films = 0;
    /* "FILM " counts only at the start of the buffer or right after a newline. For example, "FILM
       1979|x\nFILM 1980|y" counts 2, while "XFILM " counts nothing. */
    for (const char* p = data; (p = strstr(p, "FILM ")); ++p)
        if (p == data || p[-1] == '\n')
            ++films;
    *count = films;
    /* "negative" and "huge" replace the real count with -1 and 2000000. */
    if (!strcmp(bad_kind, "negative"))
        *count = -1;
    if (!strcmp(bad_kind, "huge"))
        *count = 2000000;
    next_line = data;
    return 0;
}

/* The next line, its end cut off; NULL at the end. */
static char* take_line(void) {
    /* It returns NULL once the buffer is used up. A last line without a newline is returned whole
       and leaves next_line on the terminator. */
    if (!next_line || !*next_line)
        return NULL;
    char* line = next_line;
    char* end = strchr(line, '\n');
    if (end) {
        *end = 0;
        next_line = end + 1;
    } else {
        next_line = line + strlen(line);
    }
    size_t len = strlen(line);
    /* A trailing CR is dropped, so files with CRLF line ends read the same. */
    if (len && line[len - 1] == '\r')
        line[len - 1] = 0;
    return line;
}

/* It damages the film just read according to bad_kind. The kinds include a count beyond capacity,
   an unterminated label, a cycle in the stream chain, a record replaced through pfilm, and one
   record entered many times. Disks->items[0] is read before any branch, so every kind needs a
   first disk. */
static void spoil(kv_film** pfilm) {
    kv_film* film = *pfilm;
    kv_disk* disk = (kv_disk*)film->Disks->items[0];
    if (!strcmp(bad_kind, "wild"))
        film->Disks = &outside_list;
    else if (!strcmp(bad_kind, "unterminated")) {
        /* The label is a four-byte block holding four letters and no terminating zero. */
        char* text = (char*)mem(4);
        memcpy(text, "abcd", 4);
        disk->VolumeLabel = text;
    } else if (!strcmp(bad_kind, "overcount"))
        film->TranslatedTitles->count = film->TranslatedTitles->capacity + 5;
    else if (!strcmp(bad_kind, "negativecount"))
        film->OriginalTitles->count = -2;
    else if (!strcmp(bad_kind, "misaligned")) {
        /* The disk record copied to an odd place inside a block. */
        char* block = (char*)mem(sizeof(kv_disk) + 1);
        /* block + 1 is one byte past the start of the host block, so the copied disk sits at an
           odd address. */
        memcpy(block + 1, disk, sizeof(kv_disk));
        film->Disks->items[0] = block + 1;
    } else if (!strcmp(bad_kind, "badlast"))
        film->LastDiskIndex = 3;
    else if (!strcmp(bad_kind, "badlength"))
        ((kv_text_block*)film->TranslatedTitles->items[0])->length = 1000;
    else if (!strcmp(bad_kind, "cycle")) {
        kv_video_file* file = (kv_video_file*)disk->Files->items[0];
        file->FirstVideo->Next = file->FirstVideo;
    } else if (!strcmp(bad_kind, "replace")) {
        /* A full copy in host memory replaces the record the host handed in. The host gets back a
           different pointer with the same contents. */
        kv_film* copy = (kv_film*)mem(sizeof(kv_film));
        *copy = *film;
        *pfilm = copy;
    } else if (!strcmp(bad_kind, "replacesmall"))
        *pfilm = (kv_film*)mem(16);
    else if (!strcmp(bad_kind, "replaceinside"))
        *pfilm = (kv_film*)((char*)mem(2 * sizeof(kv_film)) + 8);
    else if (!strcmp(bad_kind, "badsize"))
        get_mem((void**)&film->Description, -5);
    else if (!strcmp(bad_kind, "repeatdisk")) {
        /* Many entries, one record: each would be built anew. */
        for (int i = 0; i < 1000; ++i)
            list_add(film->Disks, disk);
        /* After 1000 more entries of the one disk, LastDiskIndex follows the new count, so index
           and count agree. */
        film->LastDiskIndex = film->Disks->count - 1;
    } else if (!strcmp(bad_kind, "repeatfile")) {
        kv_video_file* file = (kv_video_file*)disk->Files->items[0];
        for (int i = 0; i < 1000; ++i)
            list_add(disk->Files, file);
        disk->LastFileIndex = disk->Files->count - 1;
    } else if (!strcmp(bad_kind, "repeattitle")) {
        void* title = film->TranslatedTitles->items[0];
        for (int i = 0; i < 1000; ++i)
            list_add(film->TranslatedTitles, title);
    } else if (!strcmp(bad_kind, "sharedstream") || !strcmp(bad_kind, "sharedcodec") ||
               !strcmp(bad_kind, "sharedname")) {
        /* A second file beside the first: sharing its stream repeats a
         * record; sharing its codec text is fine; a 64 KB name shared by
         * many files makes far more text than the plug-in handed over. */
        kv_video_file* first = (kv_video_file*)disk->Files->items[0];
        /* "sharedname" makes 200 extra files and the other kinds make one. Sharing the 65536-byte
           name, 200 files point at 200 × 65536 = 13107200 bytes of text from a single block. */
        int files = !strcmp(bad_kind, "sharedname") ? 200 : 1;
        if (!strcmp(bad_kind, "sharedname")) {
            /* The name pointer is cleared, and the host's setter then sizes it to 65536 bytes.
               Those bytes are filled with 'n', and no terminator is written here. */
            first->Name = NULL;
            set_length(&first->Name, 65536);
            memset(first->Name, 'n', 65536);
        }
        for (int i = 0; i < files; ++i) {
            kv_video_file* file = (kv_video_file*)mem(sizeof(kv_video_file));
            file->Name = first->Name;
            /* "sharedstream" links the first file's stream chain into the new file. The other
               kinds give each file its own stream record but the same codec pointer. */
            if (!strcmp(bad_kind, "sharedstream")) {
                file->FirstVideo = first->FirstVideo;
            } else {
                kv_video_stream* v = (kv_video_stream*)mem(sizeof(kv_video_stream));
                v->Codec = first->FirstVideo->Codec;
                file->FirstVideo = v;
            }
            list_add(disk->Files, file);
        }
        disk->LastFileIndex = disk->Files->count - 1;
    }
}

/* It fills the film from the next FILM line and the DISK, FILE, VIDEO and AUDIO lines up to the
   following FILM line. It uses the film's TranslatedTitles, OriginalTitles, Details slot 0 and
   first disk without checking them. */
EXPORT void ReadPluginFile(kv_film** pfilm) {
    kv_film* film = *pfilm;
    char* line;
    /* The count rises on every call, so it numbers films in call order even when no FILM line is
       left. */
    ++film_number;
    /* Up to this film's line. */
    while ((line = take_line()) && strncmp(line, "FILM ", 5)) {
    }
    /* Past the last FILM line the record is left untouched. */
    if (!line)
        return;
    char* f[6];
    int n = split(line + 5, f, 6);
    /* split always sets f[0], so Year is read even from a bare "FILM " line. The other fields are
       read only when present. */
    film->Year = (int16_t)atoi(f[0]);
    if (n > 1)
        list_add(film->TranslatedTitles, text_block(f[1], strlen(f[1])));
    if (n > 2 && *f[2])
        list_add(film->OriginalTitles, text_block(f[2], strlen(f[2])));
    /* The genre goes into the existing first slot of Details rather than being appended, so the
       host's count stays. */
    if (n > 3 && *f[3])
        film->Details->items[0] = text_block(f[3], strlen(f[3]));
    if (n > 4)
        film->Box = atoi(f[4]);
    if (n > 5)
        film->Rating = (uint8_t)atoi(f[5]);

    kv_disk* disk = NULL;
    kv_video_file* file = NULL;
    /* The loop stops at the next FILM line without consuming it, leaving that line for the next
       call. */
    while (next_line && *next_line && strncmp(next_line, "FILM ", 5)) {
        line = take_line();
        if (!strncmp(line, "DISK ", 5)) {
            split(line + 5, f, 2);
            /* The first DISK line fills the disk already in the film. Later DISK lines append a
               new host-allocated disk with an empty file list, and LastDiskIndex follows the list
               count. */
            if (!disk) {
                disk = (kv_disk*)film->Disks->items[0];
            } else {
                disk = (kv_disk*)mem(sizeof(kv_disk));
                disk->Files = (kv_list*)mem(sizeof(kv_list));
                disk->LastFileIndex = -1;
                list_add(film->Disks, disk);
                film->LastDiskIndex = film->Disks->count - 1;
            }
            disk->Number = atoi(f[0]);
            set_text(&disk->VolumeLabel, f[1], strlen(f[1]));
        } else if (!strncmp(line, "FILE ", 5) && disk) {
            split(line + 5, f, 2);
            file = (kv_video_file*)mem(sizeof(kv_video_file));
            file->Size = (uint32_t)strtoul(f[0], NULL, 10);
            set_text(&file->Name, f[1], strlen(f[1]));
            list_add(disk->Files, file);
            disk->LastFileIndex = disk->Files->count - 1;
        } else if (!strncmp(line, "VIDEO ", 6) && file) {
            split(line + 6, f, 4);
            kv_video_stream* v = (kv_video_stream*)mem(sizeof(kv_video_stream));
            /* The width goes high and the height low, so 640|480 gives 0x028001E0. */
            v->Resolution = atoi(f[0]) << 16 | atoi(f[1]);
            set_text(&v->Codec, f[2], strlen(f[2]));
            v->FrameRate = atof(f[3]);
            /* Each new stream is appended at the end of the chain, so streams keep the order of
               the file. */
            kv_video_stream** link = &file->FirstVideo;
            while (*link)
                link = &(*link)->Next;
            *link = v;
        } else if (!strncmp(line, "AUDIO ", 6) && file) {
            split(line + 6, f, 3);
            kv_audio_stream* a = (kv_audio_stream*)mem(sizeof(kv_audio_stream));
            a->SampleRate = atoi(f[0]);
            a->Channels = (uint8_t)atoi(f[1]);
            a->FormatTag = atoi(f[2]);
            kv_audio_stream** link = &file->FirstAudio;
            while (*link)
                link = &(*link)->Next;
            *link = a;
        }
    }
    /* Spoiling comes last, after the whole film and its disks have been read. */
    if (film_number == bad_film)
        spoil(pfilm);
}

/* It frees the input text and counts the call. A second call frees NULL, which does nothing. */
EXPORT void ClosePluginFile(void) {
    ++sample_import_close_calls;
    free(data);
    data = NULL;
    next_line = NULL;
}
