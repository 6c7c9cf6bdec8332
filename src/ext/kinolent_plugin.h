/*
 * kinolent_plugin.h: the binary interface of Kinolent plug-ins.
 *
 * A plug-in is a Linux shared library (file name ending in ".so") placed in
 * "plugins1" (info plug-ins: export, planning) or "plugins/import" (import
 * plug-ins) below the program folder or below the user's data folder. Its
 * routines are plain C functions exported by the names below, called with
 * the platform's C calling convention, on the program's main thread.
 *
 * Conventions:
 * - Texts are zero-terminated Windows-1251 strings; NULL is the empty text.
 *   A plug-in only reads the texts it receives; the texts it returns must
 *   stay valid until the call returns (the host copies what it keeps, at
 *   most 64 KiB of each).
 * - Paths are the exception: the file_name of Direct_Send_Open and of
 *   CreatePluginFile, and the mask GetFileExt returns, are zero-terminated
 *   bytes in the file system's encoding (UTF-8 on a usual Linux system),
 *   ready for open() and fopen(). Film texts, a video file's Name among
 *   them, stay Windows-1251.
 * - A list is a kv_list: an array of `count` item pointers with room for
 *   `capacity`.
 * - A text list (titles, detail lines) is a kv_list whose items point to
 *   kv_text_block records (an int32 byte length, then the bytes, no
 *   terminator needed); a NULL item is an empty line.
 * - Records handed to an export or planning plug-in, the description block
 *   and the lists among them, are the plug-in's own copy of the base, made
 *   for the run: a write into them lands in that copy and reaches neither
 *   the base nor its file, and the host reads nothing back from them. They
 *   stay valid only during the call (Direct_Set_Base_Info's lists until
 *   Direct_Send_Close) and are freed by the host: never free them.
 * - An import plug-in fills the record it is given. Every block it adds to
 *   it (records, lists, item arrays, texts) must come from the host's
 *   kv_import_get_mem callback; such blocks belong to the film being read
 *   and are freed by the host once it has copied the film.
 *
 * Every offset below is fixed; the static assertions check them for 64-bit
 * Linux.
 */
#ifndef KINOLENT_PLUGIN_H
#define KINOLENT_PLUGIN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#define KV_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define KV_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* The version of this interface; a plug-in may export Kinolent_Plugin_ABI
 * returning it, and a library that returns another number is not loaded. */
#define KV_PLUGIN_ABI_VERSION 1u

/* Plug-in classes of kv_plugin_info.plugin_class. */
#define KV_CLASS_EXPORT 1
#define KV_CLASS_IMPORT 2
#define KV_CLASS_PLANNING 3

typedef struct kv_list {
    void** items;
    int32_t count;
    int32_t capacity;
} kv_list;

typedef struct kv_text_block {
    int32_t length;
    char bytes[]; /* length bytes of Windows-1251 text */
} kv_text_block;

typedef struct kv_plugin_info {
    uint8_t version_major;
    uint8_t version_minor;
    uint8_t version_letter; /* a character code, shown after the minor number */
    uint8_t unused3;
    uint32_t unique_number;
    uint8_t plugin_class; /* KV_CLASS_... */
    uint8_t unused9[7];
    const char* date;
    const char* name;
    const char* author;
    const char* comment;          /* may hold several lines */
    uint32_t min_program_version; /* low 16 bits: 0x306C is 3.06c */
    uint32_t unused52;
} kv_plugin_info;

typedef struct kv_audio_stream {
    int32_t SampleRate; /* samples per second */
    uint8_t Channels;
    uint8_t unused5[3];
    int32_t BitRate;   /* kbit per second */
    int32_t Duration;  /* seconds */
    int32_t FormatTag; /* wave format tag */
    uint32_t unused20;
    struct kv_audio_stream* Next; /* NULL at the end */
} kv_audio_stream;

typedef struct kv_video_stream {
    int32_t Resolution; /* width << 16 | height */
    uint8_t BitCount;
    uint8_t unused5[3];
    int32_t Duration; /* seconds */
    uint32_t unused12;
    char* Codec; /* the four-character code as text */
    double FrameRate;
    struct kv_video_stream* Next; /* NULL at the end */
} kv_video_stream;

typedef struct kv_video_file {
    kv_video_stream* FirstVideo;
    kv_audio_stream* FirstAudio;
    uint32_t Size; /* bytes; larger files show 0xFFFFFFFF */
    uint32_t unused20;
    char* Name;
} kv_video_file;

typedef struct kv_disk {
    int32_t Number; /* -1 when the disk has none */
    uint32_t unused4;
    char* VolumeLabel;
    int32_t Serial;
    uint32_t unused20;
    char* FileSystem;
    uint8_t Damaged;
    uint8_t unused33[3];
    int32_t LastFileIndex; /* Files->count - 1 */
    kv_list* Files;        /* of kv_video_file */
} kv_disk;

/* The film record. Bytes 0..77 are the fixed part exactly as the base file
 * stores it (packed, little-endian); the rest follows in its own order with
 * native pointers. */
#pragma pack(push, 1)
typedef struct kv_film {
    uint8_t Status; /* 0 collection, 1 recycle bin, 69 superseded version */
    uint8_t IsNew;  /* flags: 0 or 255 */
    uint8_t Viewed;
    uint8_t Marked;
    int32_t LastDiskIndex;   /* Disks->count - 1 */
    int32_t DescriptionSize; /* bytes of the compressed description block */
    double Modified;         /* days since 30 December 1899 */
    double Created;
    uint8_t Subtitles;
    uint8_t Rating; /* 0..100 */
    uint8_t Quality;
    uint8_t Translation;
    int16_t Year;
    int32_t Box;
    int32_t LentTo;
    double LentDate;
    int32_t RequestedBy;
    double RequestDate;
    int32_t RecordFor;
    double RecordDate;
    int32_t MediaType; /* 0 DVD, 1 CD900, 2 CD800, 3 CD700, 4 CD650, 5 VCD, -1 none */
    uint8_t unused78[2];
    kv_list* Disks;            /* of kv_disk */
    kv_list* OriginalTitles;   /* text list */
    kv_list* TranslatedTitles; /* text list; line 0 is the shown title */
    kv_list* Details;          /* text list of 12 lines */
    char* Reserved;            /* always NULL */
    void* Description;         /* the compressed description block or NULL */
    int32_t DescriptionOffset;
    uint8_t FixedDirty;
    uint8_t RecordDirty;
    uint8_t unused134[2];
    int32_t RecordOffset;
    int32_t RecordEnd;
    int32_t FilmId;
    uint32_t unused148;
} kv_film;
#pragma pack(pop)

/* One entry of the disk-number index. */
typedef struct kv_disk_index_entry {
    int32_t Number;
    uint32_t unused4;
    kv_list* Films; /* of kv_film, the same records as the film list's */
} kv_disk_index_entry;

/* ---- Exports of an info plug-in (folder "plugins1") ---- */
typedef uint32_t (*kv_plugin_abi_fn)(void);                  /* "Kinolent_Plugin_ABI", optional */
typedef void (*kv_get_plugin_info_fn)(kv_plugin_info* info); /* "Get_Plugin_Info" */
typedef int32_t (*kv_direct_send_open_fn)(const char* file_name, /* "Direct_Send_Open": */
                                          int32_t count);        /* 0 goes on */
typedef void (*kv_direct_send_data_fn)(const kv_film* film,      /* "Direct_Send_Data" */
                                       const char* description, const char* box);
typedef void (*kv_direct_send_close_fn)(void);                   /* "Direct_Send_Close" */
typedef void (*kv_direct_set_base_info_fn)(const kv_list* films, /* "Direct_Set_Base_Info" */
                                           const kv_list* disk_index);
typedef void (*kv_add_quality_string_fn)(const char* name); /* "Add_Quality_String", optional */
typedef void (*kv_setup_proc)(void);
typedef kv_setup_proc (*kv_get_setup_proc_fn)(void); /* "Get_Setup_Proc", optional */
/* "Temp_Storage_Save_Data", optional: one film into an open file descriptor. */
typedef void (*kv_temp_storage_save_data_fn)(int32_t file, const kv_film* film, int32_t reserved);

/* ---- Exports of an import plug-in (folder "plugins/import") ---- */
typedef const char* (*kv_get_plugin_name_fn)(void); /* "GetPluginName" */
typedef const char* (*kv_get_file_ext_fn)(void);    /* "GetFileExt", e.g. "*.txt" */
typedef uint8_t (*kv_needed_file_fn)(void);         /* "NeededFile", non-zero = yes */
/* Host callbacks: a new block of size bytes into *p; the text variable *s
 * set to a new text of len bytes that keeps the old text's first bytes (the
 * plug-in then writes the rest; the host adds the terminating zero). */
typedef void (*kv_import_get_mem_fn)(void** p, int32_t size);
typedef void (*kv_import_set_str_length_fn)(char** s, int32_t len);
/* "CreatePluginFile": opens the source and sets *count; 0 goes on. */
typedef int32_t (*kv_create_plugin_file_fn)(const char* file_name, int32_t* count,
                                            kv_import_get_mem_fn get_mem,
                                            kv_import_set_str_length_fn set_length);
/* "ReadPluginFile": fills the next film into **film (or replaces *film by a
 * kv_film block of its own from get_mem). */
typedef void (*kv_read_plugin_file_fn)(kv_film** film);
typedef void (*kv_close_plugin_file_fn)(void); /* "ClosePluginFile" */

#if !defined(__cplusplus) || __cplusplus >= 201103L
#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
KV_STATIC_ASSERT(sizeof(kv_list) == 16 && offsetof(kv_list, count) == 8 &&
                     offsetof(kv_list, capacity) == 12,
                 "kv_list layout");
KV_STATIC_ASSERT(offsetof(kv_text_block, bytes) == 4, "kv_text_block layout");
KV_STATIC_ASSERT(offsetof(kv_plugin_info, unique_number) == 4 &&
                     offsetof(kv_plugin_info, plugin_class) == 8 &&
                     offsetof(kv_plugin_info, date) == 16 && offsetof(kv_plugin_info, name) == 24 &&
                     offsetof(kv_plugin_info, author) == 32 &&
                     offsetof(kv_plugin_info, comment) == 40 &&
                     offsetof(kv_plugin_info, min_program_version) == 48 &&
                     sizeof(kv_plugin_info) == 56,
                 "kv_plugin_info layout");
KV_STATIC_ASSERT(offsetof(kv_audio_stream, Channels) == 4 &&
                     offsetof(kv_audio_stream, BitRate) == 8 &&
                     offsetof(kv_audio_stream, Duration) == 12 &&
                     offsetof(kv_audio_stream, FormatTag) == 16 &&
                     offsetof(kv_audio_stream, Next) == 24 && sizeof(kv_audio_stream) == 32,
                 "kv_audio_stream layout");
KV_STATIC_ASSERT(offsetof(kv_video_stream, BitCount) == 4 &&
                     offsetof(kv_video_stream, Duration) == 8 &&
                     offsetof(kv_video_stream, Codec) == 16 &&
                     offsetof(kv_video_stream, FrameRate) == 24 &&
                     offsetof(kv_video_stream, Next) == 32 && sizeof(kv_video_stream) == 40,
                 "kv_video_stream layout");
KV_STATIC_ASSERT(offsetof(kv_video_file, FirstAudio) == 8 && offsetof(kv_video_file, Size) == 16 &&
                     offsetof(kv_video_file, Name) == 24 && sizeof(kv_video_file) == 32,
                 "kv_video_file layout");
KV_STATIC_ASSERT(offsetof(kv_disk, VolumeLabel) == 8 && offsetof(kv_disk, Serial) == 16 &&
                     offsetof(kv_disk, FileSystem) == 24 && offsetof(kv_disk, Damaged) == 32 &&
                     offsetof(kv_disk, LastFileIndex) == 36 && offsetof(kv_disk, Files) == 40 &&
                     sizeof(kv_disk) == 48,
                 "kv_disk layout");
KV_STATIC_ASSERT(offsetof(kv_film, LastDiskIndex) == 4 && offsetof(kv_film, DescriptionSize) == 8 &&
                     offsetof(kv_film, Modified) == 12 && offsetof(kv_film, Created) == 20 &&
                     offsetof(kv_film, Subtitles) == 28 && offsetof(kv_film, Rating) == 29 &&
                     offsetof(kv_film, Quality) == 30 && offsetof(kv_film, Translation) == 31 &&
                     offsetof(kv_film, Year) == 32 && offsetof(kv_film, Box) == 34 &&
                     offsetof(kv_film, LentTo) == 38 && offsetof(kv_film, LentDate) == 42 &&
                     offsetof(kv_film, RequestedBy) == 50 && offsetof(kv_film, RequestDate) == 54 &&
                     offsetof(kv_film, RecordFor) == 62 && offsetof(kv_film, RecordDate) == 66 &&
                     offsetof(kv_film, MediaType) == 74,
                 "kv_film fixed part");
KV_STATIC_ASSERT(offsetof(kv_film, Disks) == 80 && offsetof(kv_film, OriginalTitles) == 88 &&
                     offsetof(kv_film, TranslatedTitles) == 96 &&
                     offsetof(kv_film, Details) == 104 && offsetof(kv_film, Reserved) == 112 &&
                     offsetof(kv_film, Description) == 120 &&
                     offsetof(kv_film, DescriptionOffset) == 128 &&
                     offsetof(kv_film, FixedDirty) == 132 &&
                     offsetof(kv_film, RecordDirty) == 133 &&
                     offsetof(kv_film, RecordOffset) == 136 &&
                     offsetof(kv_film, RecordEnd) == 140 && offsetof(kv_film, FilmId) == 144 &&
                     sizeof(kv_film) == 152,
                 "kv_film layout");
KV_STATIC_ASSERT(offsetof(kv_disk_index_entry, Films) == 8 && sizeof(kv_disk_index_entry) == 16,
                 "kv_disk_index_entry layout");
#endif
#endif

#ifdef __cplusplus
}
#endif
#undef KV_STATIC_ASSERT

#endif /* KINOLENT_PLUGIN_H */
