#include "ext/ImportRecords.h"

#include "base/DateTime.h"
#include "base/FilmTypes.h"
#include "base/Win1251.h"
#include "ext/PluginView.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

// ---- The blocks of one film

struct TImportArena::TImpl {
    TPluginArena Memory;
    TBlockTable Blocks;
    // A new film as NewFilm makes it, made once: only its dates change from
    // one film to the next.
    std::unique_ptr<TFilmType> Blank;
};

TImportArena::TImportArena() : m_impl(std::make_unique<TImpl>()) {
    m_impl->Memory.Track(&m_impl->Blocks);
}

TImportArena::~TImportArena() = default;

void* TImportArena::Alloc(size_t size) {
    return m_impl->Memory.Alloc(size);
}

size_t TImportArena::Room(const void* p, size_t size) const {
    if (!p)
        return 0;
    const char* at = static_cast<const char*>(p);
    const TBlockTable::TBlock* block = m_impl->Blocks.AtOrBefore(at);
    if (!block)
        return 0;
    const size_t offset = size_t(at - block->Start);
    if (offset > block->Size || block->Size - offset < size)
        return 0;
    return block->Size - offset;
}

bool TImportArena::IsBlock(const void* p, size_t size) const {
    const TBlockTable::TBlock* block = m_impl->Blocks.StartingAt(static_cast<const char*>(p));
    return block && block->Size >= size;
}

size_t TImportArena::Bytes() const {
    return m_impl->Blocks.Bytes();
}

void TImportArena::Clear() {
    m_impl->Memory.Clear();
    Misused = false;
}

kv_film* TImportArena::NewFilm() {
    std::unique_ptr<TFilmType>& blank = m_impl->Blank;
    if (!blank) {
        blank = ::NewFilm();
    } else {
        const TDateTime now = Now();
        blank->Modified = now;
        blank->Created = now;
        blank->LentDate = now;
        blank->RequestDate = now;
        blank->RecordDate = now;
    }
    return NewFilm(*blank);
}

kv_film* TImportArena::NewFilm(const TFilmType& film) {
    return FilmToC(film, m_impl->Memory);
}

// ---- The host's callbacks

namespace {

TImportArena* CurrentArena = nullptr;

// The largest block a plug-in may ask for.
constexpr int32_t MaxImportBlock = 256 * 1024 * 1024;

} // namespace

void SetCurrentImportArena(TImportArena* arena) {
    CurrentArena = arena;
}

void ImportGetMem(void** p, int32_t size) {
    if (!p)
        return;
    if (!CurrentArena || size < 0 || size > MaxImportBlock) {
        *p = nullptr;
        if (CurrentArena)
            CurrentArena->Misused = true;
        return;
    }
    *p = CurrentArena->Alloc(size_t(size));
}

void ImportSetStrLength(char** s, int32_t len) {
    if (!s)
        return;
    if (!CurrentArena || len < 0 || len >= MaxImportBlock) {
        if (CurrentArena)
            CurrentArena->Misused = true;
        return;
    }
    const char* old = *s;
    if (len == 0) {
        *s = nullptr;
        return;
    }
    char* text = static_cast<char*>(CurrentArena->Alloc(size_t(len) + 1)); // zero-filled
    // The old text's first bytes are kept when it is one of the film's
    // texts; anything else is not read.
    if (const size_t room = CurrentArena->Room(old, 1)) {
        if (const void* end = std::memchr(old, 0, room))
            std::memcpy(text, old,
                        std::min(size_t(static_cast<const char*>(end) - old), size_t(len)));
    }
    *s = text;
}

// ---- The checked copy

namespace {

// Lists a check fills, kept from one film to the next: checking a film
// then allocates nothing.
struct TCheckScratch {
    std::vector<const void*> Few;
    std::vector<QByteArrayView> Lines;
};

class TChecker {
public:
    TChecker(const TImportArena& arena, TCheckScratch& scratch)
        : m_arena(arena), m_few(scratch.Few), m_lines(scratch.Lines) {
        m_few.clear();
    }

    // A record must lie inside a block and where its type may lie: the
    // blocks are aligned for any record, and reading one from an odd place
    // is not defined.
    template <typename T> const T* Record(const void* p) const {
        return Aligned<T>(p) && m_arena.Room(p, sizeof(T)) ? static_cast<const T*>(p) : nullptr;
    }
    template <typename T> static bool Aligned(const void* p) {
        return reinterpret_cast<uintptr_t>(p) % alignof(T) == 0;
    }
    // A record the film is built from (a disk, file, stream or title block):
    // each is built once. Entries that point at one record again would make
    // the host build far more than the memory the plug-in handed over.
    template <typename T> const T* NewRecord(const void* p) const {
        const T* record = Record<T>(p);
        return record && Once(p) ? record : nullptr;
    }
    // False when the record was met before. A film has a few records: a
    // short list holds them, a set once there are many.
    bool Once(const void* p) const {
        if (m_many.empty()) {
            if (std::find(m_few.begin(), m_few.end(), p) != m_few.end())
                return false;
            m_few.push_back(p);
            if (m_few.size() > 32) {
                m_many.insert(m_few.begin(), m_few.end());
                m_few.clear();
            }
            return true;
        }
        return m_many.insert(p).second;
    }
    // Out is a QString or a TPackedText.
    template <class Out> bool Text(const char* p, Out& out) const {
        if (!p) {
            out = Out();
            return true;
        }
        const size_t room = m_arena.Room(p, 1);
        const void* end = room ? std::memchr(p, 0, room) : nullptr;
        if (!end)
            return false;
        // A text may be shared (a codec name, say), but all texts together
        // come to no more than the memory handed over.
        const size_t length = size_t(static_cast<const char*>(end) - p);
        if (length > m_textRoom)
            return false;
        m_textRoom -= length;
        out = Win1251::Decode(p, qsizetype(length));
        return true;
    }
    // The items of a list; a null list is an empty one.
    bool Items(const kv_list* list, void* const*& items, int& count) const {
        items = nullptr;
        count = 0;
        if (!list)
            return true;
        if (!Record<kv_list>(list) || list->count < 0)
            return false;
        count = list->count;
        items = list->items;
        return count == 0 ||
               (Aligned<void*>(items) && m_arena.Room(items, sizeof(void*) * size_t(count)));
    }
    bool TextList(const kv_list* list, TStrList& out) const {
        void* const* items;
        int count;
        if (!Items(list, items, count))
            return false;
        // The lines go into the list in one step: put one by one, the list
        // would be rebuilt for each.
        m_lines.assign(size_t(count), QByteArrayView());
        for (int i = 0; i < count; ++i) {
            const auto* block = static_cast<const kv_text_block*>(items[i]);
            if (!block)
                continue;
            if (!Record<int32_t>(block) || !Once(block) || block->length < 0 ||
                !m_arena.Room(block, sizeof(int32_t) + size_t(block->length)))
                return false;
            m_lines[size_t(i)] = QByteArrayView(block->bytes, block->length);
        }
        out.SetItems(m_lines.data(), count);
        return true;
    }
    // More links than the film's blocks could hold side by side mean a
    // chain that runs in a circle.
    size_t ChainLimit(size_t linkSize) const { return m_bytes / linkSize + 1; }

private:
    const TImportArena& m_arena;
    const size_t m_bytes = m_arena.Bytes();
    std::vector<const void*>& m_few;
    std::vector<QByteArrayView>& m_lines;
    mutable std::unordered_set<const void*> m_many;
    mutable size_t m_textRoom = m_bytes;
};

bool CopyFile(const TChecker& check, const kv_video_file* cfile, TVideoFile& file) {
    if (!check.NewRecord<kv_video_file>(cfile) || !check.Text(cfile->Name, file.Name))
        return false;
    file.Size = FileSizeFromStored(cfile->Size);
    std::unique_ptr<TVideoStream>* videoLink = &file.FirstVideo;
    size_t links = 0;
    for (const kv_video_stream* s = cfile->FirstVideo; s; s = s->Next) {
        if (!check.NewRecord<kv_video_stream>(s) || ++links > check.ChainLimit(sizeof(*s)))
            return false;
        auto stream = std::make_unique<TVideoStream>();
        stream->Resolution = s->Resolution;
        stream->BitCount = s->BitCount;
        stream->Duration = s->Duration;
        stream->FrameRate = s->FrameRate;
        if (!check.Text(s->Codec, stream->Codec))
            return false;
        *videoLink = std::move(stream);
        videoLink = &(*videoLink)->Next;
    }
    std::unique_ptr<TAudioStream>* audioLink = &file.FirstAudio;
    links = 0;
    for (const kv_audio_stream* s = cfile->FirstAudio; s; s = s->Next) {
        if (!check.NewRecord<kv_audio_stream>(s) || ++links > check.ChainLimit(sizeof(*s)))
            return false;
        auto stream = std::make_unique<TAudioStream>();
        stream->SampleRate = s->SampleRate;
        stream->Channels = s->Channels;
        stream->BitRate = s->BitRate;
        stream->Duration = s->Duration;
        stream->FormatTag = s->FormatTag;
        *audioLink = std::move(stream);
        audioLink = &(*audioLink)->Next;
    }
    return true;
}

bool CopyDisk(const TChecker& check, const kv_disk* cdisk, TDiskInfo& disk) {
    if (!check.NewRecord<kv_disk>(cdisk) || !check.Text(cdisk->VolumeLabel, disk.VolumeLabel) ||
        !check.Text(cdisk->FileSystem, disk.FileSystem))
        return false;
    disk.Number = cdisk->Number;
    disk.Serial = cdisk->Serial;
    void* const* files;
    int count;
    if (!check.Items(cdisk->Files, files, count) || cdisk->LastFileIndex != count - 1)
        return false;
    for (int i = 0; i < count; ++i) {
        auto file = std::make_unique<TVideoFile>();
        if (!CopyFile(check, static_cast<const kv_video_file*>(files[i]), *file))
            return false;
        disk.Files.push_back(std::move(file));
    }
    return true;
}

} // namespace

bool CopyImportedFilm(const kv_film* film, const TImportArena& arena, TFilmType& out) {
    thread_local TCheckScratch scratch;
    TChecker check(arena, scratch);
    if (!check.Record<kv_film>(film))
        return false;
    const int32_t lastDisk = ReadFixedPart(reinterpret_cast<const char*>(film), out);
    void* const* disks;
    int count;
    if (!check.Items(film->Disks, disks, count) || lastDisk != count - 1)
        return false;
    out.Disks.clear();
    for (int i = 0; i < count; ++i) {
        auto disk = std::make_unique<TDiskInfo>();
        if (!CopyDisk(check, static_cast<const kv_disk*>(disks[i]), *disk))
            return false;
        out.Disks.push_back(std::move(disk));
    }
    if (!check.TextList(film->OriginalTitles, out.OriginalTitles) ||
        !check.TextList(film->TranslatedTitles, out.TranslatedTitles) ||
        !check.TextList(film->Details, out.Details))
        return false;
    out.Details.SetCount(FilmDetailCount);
    out.Description.clear();
    if (film->Description) {
        if (film->DescriptionSize < 0 ||
            !arena.Room(film->Description, size_t(film->DescriptionSize)))
            return false;
        out.Description =
            QByteArray(static_cast<const char*>(film->Description), film->DescriptionSize);
    }
    out.DescriptionSize = int32_t(out.Description.size());
    out.DescriptionOffset = 0;
    return true;
}
