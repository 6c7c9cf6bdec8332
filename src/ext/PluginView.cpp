/*
 * Builds copies of a base in C layout for plug-ins, inside arena memory. TBlockTable records the
 * blocks an arena hands out when one is attached, and answers which block starts at or before an
 * address, sorting itself only when asked. TPluginArena hands out zeroed memory from chunks that
 * double in size; large blocks get a chunk of their own, and Clear keeps the first shared chunk
 * for reuse. FilmToC turns one film, with its disks, files, streams, text lists and description,
 * into linked kv_* structures. TPluginBaseView converts every film and the disk index, using an
 * open-addressing table from record to converted film so that index entries can point at the
 * copies.
 */
#include "ext/PluginView.h"

#include "base/FilmClass.h"
#include "base/FilmTypes.h"
#include "base/Win1251.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

constexpr size_t ChunkSize = 256 * 1024;  // the first chunk, kept by Clear
constexpr size_t MaxChunkSize = 64 << 20; // chunks double up to this size
constexpr size_t HugePage = 2 << 20;

} // namespace

// Blocks added at rising addresses keep the table sorted with no sort needed. m_bytes sums the
// sizes as given.
void TBlockTable::Add(const char* start, size_t size) {
    if (!m_blocks.empty() && start < m_blocks.back().Start)
        m_sorted = false;
    m_blocks.push_back({start, size});
    m_bytes += size;
}

void TBlockTable::Clear() {
    m_blocks.clear();
    m_sorted = true;
    m_bytes = 0;
}

// Called from const lookups, so the first lookup after out-of-order adds pays for the sort.
void TBlockTable::Sort() const {
    if (m_sorted)
        return;
    std::sort(m_blocks.begin(), m_blocks.end(),
              [](const TBlock& a, const TBlock& b) { return a.Start < b.Start; });
    m_sorted = true;
}

// upper_bound finds the first block starting after p, and the one before it is the answer. With
// blocks at 100 and 200, p 150 gives the block at 100 and p 50 gives null. Whether p lies inside
// that block is left to the caller.
const TBlockTable::TBlock* TBlockTable::AtOrBefore(const char* p) const {
    Sort();
    const auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), p,
                                     [](const char* at, const TBlock& b) { return at < b.Start; });
    return it == m_blocks.begin() ? nullptr : &*(it - 1);
}

// Matches only a block starting exactly at p.
const TBlockTable::TBlock* TBlockTable::StartingAt(const char* p) const {
    const TBlock* block = AtOrBefore(p);
    return block && block->Start == p ? block : nullptr;
}

#ifdef __linux__
namespace {

// Zeroed pages straight from the system.
char* MapPages(size_t bytes) {
    // A failed mapping throws bad_alloc, just as a failed calloc below does.
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    return static_cast<char*>(mapped);
}

} // namespace
#endif

TPluginArena::TChunk::TChunk(size_t size) {
#ifdef __linux__
    if (size >= HugePage) {
        // Mapped with a huge page's room to spare, so that the chunk can
        // start on a huge-page boundary; the spare ends are given back.
        const size_t rounded = (size + HugePage - 1) & ~(HugePage - 1);
        char* raw = MapPages(rounded + HugePage);
        char* start = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(raw) + HugePage - 1) &
                                              ~uintptr_t(HugePage - 1));
        if (start > raw)
            munmap(raw, size_t(start - raw));
        if (const size_t tail = size_t(raw + rounded + HugePage - (start + rounded)))
            munmap(start + rounded, tail);
        madvise(start, rounded, MADV_HUGEPAGE); // a hint: without it, plain pages
        m_data = start;
        // The chunk reports the rounded size, which may exceed the size asked for.
        m_size = rounded;
        m_mapped = true;
        return;
    }
#endif
    // calloc zeroes, just as fresh mappings are, so every chunk starts as zeros.
    m_data = static_cast<char*>(std::calloc(1, size));
    if (!m_data)
        throw std::bad_alloc();
    m_size = size;
}

// The source is left with no data, so its destructor frees nothing when the container moves
// chunks.
TPluginArena::TChunk::TChunk(TChunk&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_mapped(other.m_mapped) {}

TPluginArena::TChunk::~TChunk() {
    if (!m_data)
        return;
#ifdef __linux__
    // A mapped chunk is given back with munmap over its full rounded size, and any other chunk
    // with free.
    if (m_mapped) {
        munmap(m_data, m_size);
        return;
    }
#endif
    std::free(m_data);
}

void TPluginArena::NewChunk(size_t size) {
    m_chunks.emplace_back(size);
}

void* TPluginArena::Alloc(size_t size, size_t alignment) {
    const size_t asked = size;
    // The table records the size as asked, so a zero-byte request is tracked with size 0.
    size = std::max<size_t>(size, 1); // every block at an address of its own
    char* block = nullptr;
    // Blocks over 64 KiB get their own chunk. m_next and m_left stay as they were, so small blocks
    // continue in the current chunk.
    if (size > ChunkSize / 4) {
        // Large blocks get a chunk of their own (aligned for anything); the
        // current chunk goes on.
        NewChunk(size);
        block = m_chunks.back().Data();
    } else {
        // Pad is the distance to the next multiple of the alignment, which must be a power of two.
        // An address ending in 0x13 with alignment 8 gives pad 5. In a fresh arena m_next is null
        // and m_left is 0, so a chunk is made.
        size_t pad = size_t(0 - reinterpret_cast<uintptr_t>(m_next)) & (alignment - 1);
        if (pad + size > m_left) {
            // Shared chunks grow as 256 KiB, 512 KiB, 1 MiB and so on, up to 64 MiB.
            const size_t chunkSize = std::max(m_nextChunkSize, ChunkSize);
            NewChunk(chunkSize);
            // The first chunk is marked only when it is a shared chunk. If a large block's own
            // chunk came first, nothing is marked and Clear keeps no chunk.
            if (m_chunks.size() == 1)
                m_firstIsShared = true;
            m_next = m_chunks.back().Data();
            m_left = m_chunks.back().Size();
            m_nextChunkSize = std::min(chunkSize * 2, MaxChunkSize);
            pad = 0; // a chunk starts aligned for anything
        }
        block = m_next + pad;
        m_next = block + size;
        m_left -= pad + size;
    }
    if (m_track)
        m_track->Add(block, asked);
    return block;
}

// An empty text gives a null pointer, not an empty C string. The extra byte is room for the
// terminating zero.
char* TPluginArena::Text(const QString& text) {
    if (text.isEmpty())
        return nullptr;
    char* out = static_cast<char*>(Alloc(size_t(text.size()) + 1, 1));
    Win1251::EncodeTo(text.constData(), text.size(), out);
    return out;
}

// For a count of 0 or less, items stays null in the zeroed list.
kv_list* TPluginArena::List(int count) {
    auto* list = New<kv_list>();
    if (count > 0)
        list->items = static_cast<void**>(Alloc(sizeof(void*) * size_t(count), alignof(void*)));
    list->count = count;
    list->capacity = count;
    return list;
}

void TPluginArena::Clear() {
    // The first chunk is kept, zeroed again, so that an arena cleared for
    // every film of an import does not allocate anew each time.
    std::optional<TChunk> first;
    if (m_firstIsShared && !m_chunks.empty()) {
        first.emplace(std::move(m_chunks.front()));
        const bool onlyChunk = m_chunks.size() == 1;
        // When the first chunk is the only one, just its used part is zeroed again: a 256 KiB
        // chunk with 1000 bytes left has 261144 bytes cleared. When later chunks exist it was
        // filled to an unknown point, so the whole chunk is zeroed.
        std::memset(first->Data(), 0, onlyChunk ? first->Size() - m_left : first->Size());
    }
    m_chunks.clear();
    m_next = nullptr;
    m_left = 0;
    m_nextChunkSize = 0;
    m_firstIsShared = false;
    if (first) {
        m_next = first->Data();
        m_left = first->Size();
        // The next shared chunk after the kept one is 512 KiB.
        m_nextChunkSize = 2 * ChunkSize;
        m_firstIsShared = true;
        m_chunks.push_back(std::move(*first));
    }
    // The table is cleared too, so freed blocks are no longer found.
    if (m_track)
        m_track->Clear();
}

namespace {

// Empty lines leave their item null. Every other line gets one block holding its length, its bytes
// and a zero.
kv_list* TextListToC(const TStrList& lines, TPluginArena& arena) {
    kv_list* list = arena.List(lines.Count());
    for (int i = 0; i < lines.Count(); ++i) {
        const QByteArrayView bytes = lines.View(i);
        if (bytes.isEmpty())
            continue;
        // A terminating zero after the bytes costs nothing and spares a
        // careless reader.
        auto* block = static_cast<kv_text_block*>(
            arena.Alloc(sizeof(kv_text_block) + size_t(bytes.size()) + 1, alignof(kv_text_block)));
        block->length = int32_t(bytes.size());
        std::memcpy(block->bytes, bytes.constData(), size_t(bytes.size()));
        list->items[i] = block;
    }
    return list;
}

} // namespace

kv_film* FilmToC(const TFilmType& film, TPluginArena& arena) {
    auto* out = arena.New<kv_film>();
    // The record's fixed part is written straight over the start of the new kv_film.
    WriteFixedPart(film, reinterpret_cast<char*>(out));
    out->Disks = arena.List(int(film.Disks.size()));
    for (size_t d = 0; d < film.Disks.size(); ++d) {
        const TDiskInfo& disk = *film.Disks[d];
        auto* cdisk = arena.New<kv_disk>();
        cdisk->Number = disk.Number;
        cdisk->VolumeLabel = arena.Text(disk.VolumeLabel);
        cdisk->Serial = disk.Serial;
        cdisk->FileSystem = arena.Text(disk.FileSystem);
        cdisk->Damaged = disk.Damaged;
        cdisk->LastFileIndex = disk.LastFileIndex();
        cdisk->Files = arena.List(int(disk.Files.size()));
        for (size_t f = 0; f < disk.Files.size(); ++f) {
            const TVideoFile& file = *disk.Files[f];
            auto* cfile = arena.New<kv_video_file>();
            cfile->Size = StoredFileSize(file.Size);
            cfile->Name = arena.Text(file.Name);
            // The link always points at the field to fill next. The last stream's Next stays null
            // because arena memory starts zeroed.
            kv_video_stream** videoLink = &cfile->FirstVideo;
            for (const TVideoStream* s = file.FirstVideo.get(); s; s = s->Next.get()) {
                auto* cs = arena.New<kv_video_stream>();
                cs->Resolution = s->Resolution;
                cs->BitCount = s->BitCount;
                cs->Duration = s->Duration;
                cs->Codec = arena.Text(s->Codec);
                cs->FrameRate = s->FrameRate;
                *videoLink = cs;
                videoLink = &cs->Next;
            }
            kv_audio_stream** audioLink = &cfile->FirstAudio;
            for (const TAudioStream* s = file.FirstAudio.get(); s; s = s->Next.get()) {
                auto* cs = arena.New<kv_audio_stream>();
                cs->SampleRate = s->SampleRate;
                cs->Channels = s->Channels;
                cs->BitRate = s->BitRate;
                cs->Duration = s->Duration;
                cs->FormatTag = s->FormatTag;
                *audioLink = cs;
                audioLink = &cs->Next;
            }
            cdisk->Files->items[f] = cfile;
        }
        out->Disks->items[d] = cdisk;
    }
    out->OriginalTitles = TextListToC(film.OriginalTitles, arena);
    out->TranslatedTitles = TextListToC(film.TranslatedTitles, arena);
    out->Details = TextListToC(film.Details, arena);
    // An empty description leaves Description null and its size 0.
    if (!film.Description.isEmpty()) {
        // A copy: whatever is done to it, the film's own bytes stay as they are.
        void* block = arena.Alloc(size_t(film.Description.size()), TPluginArena::RecordAlignment);
        std::memcpy(block, film.Description.constData(), size_t(film.Description.size()));
        out->Description = block;
        out->DescriptionSize = int32_t(film.Description.size());
    }
    out->DescriptionOffset = film.DescriptionOffset;
    out->FixedDirty = film.FixedDirty;
    out->RecordDirty = film.RecordDirty;
    out->RecordOffset = film.RecordOffset;
    out->RecordEnd = film.RecordEnd;
    out->FilmId = film.FilmId;
    return out;
}

TPluginBaseView::TPluginBaseView(const TFilmClass& base) {
    m_films = m_arena.List(int(base.Films.size()));
    // The table size is the smallest power of two of at least 16 and at least twice the film
    // count: 10 films give 32 and 100 films give 256. The table is therefore never more than half
    // full.
    size_t tableSize = 16;
    while (tableSize < 2 * base.Films.size())
        tableSize *= 2;
    m_byRecord.resize(tableSize);
    m_slotMask = tableSize - 1;
    for (size_t i = 0; i < base.Films.size(); ++i) {
        kv_film* film = FilmToC(*base.Films[i], m_arena);
        m_films->items[i] = film;
        TSlot& slot = m_byRecord[SlotOf(base.Films[i].get())];
        // A record listed twice keeps the slot of its first conversion.
        if (!slot.Record)
            slot = {base.Films[i].get(), film};
    }
    m_diskIndex = m_arena.List(int(base.DiskIndex.size()));
    for (size_t i = 0; i < base.DiskIndex.size(); ++i) {
        const TDiskIndexEntry& entry = *base.DiskIndex[i];
        auto* centry = m_arena.New<kv_disk_index_entry>();
        centry->Number = entry.Number;
        centry->Films = m_arena.List(int(entry.Films.size()));
        for (size_t f = 0; f < entry.Films.size(); ++f)
            centry->Films->items[f] = const_cast<kv_film*>(Film(entry.Films[f]));
        m_diskIndex->items[i] = centry;
    }
}

// The slot holding Record, or the empty slot where it would go.
size_t TPluginBaseView::SlotOf(const TFilmType* record) const {
    const size_t mask = m_slotMask;
    // The address is mixed by multiplication and masked to a slot. Collisions move to the next
    // slot and wrap at the end, and the table always keeps an empty slot, so the search stops.
    size_t slot =
        size_t((uint64_t(reinterpret_cast<uintptr_t>(record)) * 0x9E3779B97F4A7C15ull) >> 32) &
        mask;
    while (m_byRecord[slot].Record && m_byRecord[slot].Record != record)
        slot = (slot + 1) & mask;
    return slot;
}

// Null for a null record, or for one that was not in the base when the view was built.
const kv_film* TPluginBaseView::Film(const TFilmType* film) const {
    if (!film)
        return nullptr;
    const TSlot& slot = m_byRecord[SlotOf(film)];
    return slot.Record ? slot.Film : nullptr;
}
