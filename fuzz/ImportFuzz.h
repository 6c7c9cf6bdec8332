#pragma once
// The body of the fuzz target of the records an import plug-in hands back,
// shared with tests/tst_fuzzinputs.cpp. The input lays out the blocks a
// plug-in took from the host, film record first; a word of a block that
// starts with the bytes B1 0C (read as little-endian: its top 16 bits)
// points into a block, any other word stays as it is (a wild pointer the
// check must refuse without reading it). The check never reads outside the
// blocks; a record it accepts copies into a film whose own C form it
// accepts again and copies to the same film.
#include "base/FilmTypes.h"
#include "base/Win1251.h"
#include "ext/ImportRecords.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fuzz {

// Everything the copy keeps of a film, as bytes.
inline QByteArray FilmPrint(const TFilmType& film) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // An empty description is empty whether or not it holds a null pointer.
    out << WriteFixedPart(film) << qint32(film.Description.size());
    out.writeRawData(film.Description.constData(), int(film.Description.size()));
    for (const TStrList* list : {&film.OriginalTitles, &film.TranslatedTitles, &film.Details}) {
        out << qint32(list->Count());
        for (int i = 0; i < list->Count(); ++i)
            out << list->GetBytes(i);
    }
    out << qint32(film.Disks.size());
    for (const auto& disk : film.Disks) {
        out << disk->Number << disk->Serial << Win1251::Encode(disk->VolumeLabel)
            << Win1251::Encode(disk->FileSystem) << qint32(disk->Files.size());
        for (const auto& file : disk->Files) {
            out << qint64(file->Size) << Win1251::Encode(file->Name);
            for (const TVideoStream* v = file->FirstVideo.get(); v; v = v->Next.get())
                out << quint8('v') << v->Resolution << v->BitCount << v->Duration << v->FrameRate
                    << Win1251::Encode(v->Codec);
            for (const TAudioStream* a = file->FirstAudio.get(); a; a = a->Next.get())
                out << quint8('a') << a->SampleRate << a->Channels << a->BitRate << a->Duration
                    << a->FormatTag;
            out << quint8('.');
        }
    }
    return bytes;
}

inline int ImportRecord(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    constexpr uint64_t kMark = 0xB10C;
    TImportArena arena;
    std::vector<char*> blocks;
    std::vector<size_t> sizes;
    const size_t count = 1 + data[0] % 16;
    size_t at = 1;
    while (blocks.size() < count && at + 2 <= size) {
        const size_t want = (size_t(data[at]) | size_t(data[at + 1]) << 8) % 2048;
        at += 2;
        char* block = static_cast<char*>(arena.Alloc(want));
        const size_t have = std::min(want, size - at);
        if (have)
            std::memcpy(block, data + at, have);
        at += have;
        blocks.push_back(block);
        sizes.push_back(want);
    }
    if (blocks.empty())
        return 0;
    for (size_t b = 0; b < blocks.size(); ++b) {
        for (size_t off = 0; off + 8 <= sizes[b]; off += 8) {
            uint64_t word;
            std::memcpy(&word, blocks[b] + off, 8);
            if (word >> 48 != kMark)
                continue;
            const size_t to = size_t(word >> 32 & 0xFFFF) % blocks.size();
            const char* target = blocks[to] + size_t(word & 0xFFFFFFFF) % (sizes[to] + 1);
            std::memcpy(blocks[b] + off, &target, 8);
        }
    }
    const auto* film = reinterpret_cast<const kv_film*>(blocks[0]);
    const std::unique_ptr<TFilmType> copy = NewFilm();
    if (!CopyImportedFilm(film, arena, *copy))
        return 0;

    TImportArena again;
    const std::unique_ptr<TFilmType> second = NewFilm();
    if (!CopyImportedFilm(again.NewFilm(*copy), again, *second)) {
        std::fprintf(stderr, "fuzz invariant broken: the C form of a copied film is refused\n");
        std::abort();
    }
    if (FilmPrint(*second) != FilmPrint(*copy)) {
        std::fprintf(stderr, "fuzz invariant broken: a copied film copies differently\n");
        std::abort();
    }
    return 0;
}

} // namespace fuzz
