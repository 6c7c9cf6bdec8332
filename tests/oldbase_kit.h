#pragma once
// Base files of the older versions built byte by byte from their layouts:
// 3.04a, 3.05e, 3.05f (untagged records) and 3.06a (tagged records with RTF
// descriptions in compressed blocks).
#include "ByteFixture.h"
#include "base/Config.h"
#include "base/ConfigClass.h"
#include "base/FilmClass.h"
#include "base/Stream.h"

#include <QStringList>
#include <vector>

namespace oldbase {

struct Video {
    int32_t Resolution = (640 << 16) | 480;
    uint8_t Bits = 24;
    int32_t Duration = 5400;
    double Rate = 25;
    QString Codec = QStringLiteral("DIVX");
};

struct Audio {
    int32_t SampleRate = 48000;
    uint8_t Channels = 2;
    int32_t BitRate = 192;
    int32_t Duration = 5400;
    int32_t FormatTag = 0x55;
};

struct File {
    std::vector<Video> Videos;
    std::vector<Audio> Audios;
    uint32_t Size = 700000000;
    QString Name;
};

struct Disk {
    int32_t Number = -1;
    QString Label;
    QString FileSystem;
    int32_t Serial = 0;
    std::vector<File> Files;
};

struct Film {
    uint8_t Status = 0;
    uint8_t IsNew = 255;
    uint8_t Viewed = 0;
    uint8_t Marked = 255;
    double Modified = 38000.5;
    double Created = 37000.25;
    uint8_t Subtitles = 0;
    uint8_t Rating = 80;
    uint8_t Quality = 2;
    uint8_t Translation = 1;
    uint16_t Year = 1979;
    int32_t Box = 3;
    int32_t LentTo = 0;
    double LentDate = 38001;
    int32_t RequestedBy = 0;
    double RequestDate = 38002;
    int32_t RecordFor = 0;
    double RecordDate = 38003;
    int32_t MediaType = 2;
    std::vector<Disk> Disks;
    QStringList Translated;
    QStringList Original;
    QStringList Details;
    QByteArray Description; // the stored bytes
};

inline void List(Bytes& b, const QStringList& list) {
    b.i32(int32_t(list.size()));
    for (const QString& s : list)
        b.str(s);
}

// The 78 bytes of the fixed part of the current format.
inline QByteArray Fixed(const Film& f) {
    Bytes b;
    b.u8(f.Status).u8(f.IsNew).u8(f.Viewed).u8(f.Marked);
    b.i32(int32_t(f.Disks.size()) - 1).i32(int32_t(f.Description.size()));
    b.f64(f.Modified).f64(f.Created);
    b.u8(f.Subtitles).u8(f.Rating).u8(f.Quality).u8(f.Translation).u16(f.Year);
    b.i32(f.Box).i32(f.LentTo).f64(f.LentDate).i32(f.RequestedBy).f64(f.RequestDate);
    b.i32(f.RecordFor).f64(f.RecordDate).i32(f.MediaType);
    return b.b;
}

// Records of the untagged versions.
inline QByteArray Untagged(int32_t version, const Film& f) {
    const bool v305f = version == 0x305F;
    Bytes b;
    if (version == 0x304A)
        b.raw(Fixed(f).mid(1, 33));
    else
        b.raw(Fixed(f).left(v305f ? 78 : 74));
    for (const Disk& d : f.Disks) {
        b.i32(d.Number);
        if (v305f)
            b.str(d.Label).str(d.FileSystem).i32(d.Serial);
        b.i32(int32_t(d.Files.size()) - 1);
        for (const File& file : d.Files) {
            b.i32(int32_t(file.Videos.size()));
            for (const Video& v : file.Videos) {
                b.i32(v.Resolution).u8(v.Bits).i32(v.Duration);
                if (v305f)
                    b.f64(v.Rate);
                b.str(v.Codec);
            }
            b.i32(int32_t(file.Audios.size()));
            for (const Audio& a : file.Audios) {
                b.i32(a.SampleRate).u8(a.Channels);
                if (v305f)
                    b.i32(a.BitRate);
                else
                    b.u8(uint8_t(a.BitRate));
                b.i32(a.Duration).i32(a.FormatTag);
            }
            b.i32(int32_t(file.Size)).str(file.Name);
        }
    }
    List(b, f.Translated);
    List(b, f.Original);
    if (version == 0x304A) {
        for (int i = 0; i < 5; ++i)
            b.str(f.Details.value(i));
        b.i32(f.Box);
    } else {
        List(b, f.Details);
    }
    b.raw(f.Description);
    return b.b;
}

// A little-endian int32 over the bytes at At.
inline void PutInt(QByteArray& bytes, qsizetype at, int32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((uint32_t(value) >> (8 * i)) & 0xFF);
}

inline void Tag(Bytes& b, const char* tag) {
    b.raw(QByteArray(tag, 4));
}

// A tagged record at Offset, the record before it at Prev.
inline QByteArray Tagged(const Film& f, int32_t offset, int32_t prev) {
    Bytes b;
    Tag(b, "_RId");
    b.i32(prev).i32(0);
    b.raw(Fixed(f));
    for (const Disk& d : f.Disks) {
        Tag(b, "_DId");
        b.i32(d.Number).str(d.Label).str(d.FileSystem).i32(d.Serial);
        b.i32(int32_t(d.Files.size()) - 1);
        for (const File& file : d.Files) {
            Tag(b, "_FId");
            b.i32(int32_t(file.Videos.size()));
            for (const Video& v : file.Videos) {
                Tag(b, "_VId");
                b.i32(v.Resolution).u8(v.Bits).i32(v.Duration).f64(v.Rate).str(v.Codec);
            }
            b.i32(int32_t(file.Audios.size()));
            for (const Audio& a : file.Audios) {
                Tag(b, "_AId");
                b.i32(a.SampleRate).u8(a.Channels).i32(a.BitRate).i32(a.Duration).i32(a.FormatTag);
            }
            b.i32(int32_t(file.Size)).str(file.Name);
        }
    }
    Tag(b, "_SId");
    List(b, f.Translated);
    Tag(b, "_OId");
    List(b, f.Original);
    Tag(b, "_UId");
    List(b, f.Details);
    Tag(b, "_CId");
    b.raw(f.Description);
    PutInt(b.b, 8, offset + int32_t(b.b.size()));
    return b.b;
}

// A settings block of the current kind at the end of Bytes, with a value to
// recognise and no new marks that lapse.
inline QByteArray WithSettingsBlock(const QByteArray& bytes) {
    TFilmClass base(QString(), false, QStringLiteral("x"));
    SetDefaultSettings(base);
    base.ScanExt = QStringLiteral("*.mkv");
    base.NewDays = 0;
    TConfig config;
    StoreBaseSettings(base, config);
    TMemoryStream s(bytes);
    config.SaveToStream(s, bytes.size());
    return s.Data();
}

struct Fixture {
    QByteArray Bytes;
    std::vector<qint64> Offsets; // of each record
};

// Header (count, settings offset, version), records, settings block (none
// for 3.04a, whose bases bring no settings).
inline Fixture Build(int32_t version, const std::vector<Film>& films, bool settings = true) {
    Fixture fx;
    ::Bytes b;
    b.i32(int32_t(films.size())).i32(0).i32(version);
    for (const Film& f : films) {
        const qint64 at = b.b.size();
        fx.Offsets.push_back(at);
        const int32_t prev =
            fx.Offsets.size() > 1 ? int32_t(fx.Offsets[fx.Offsets.size() - 2]) : -1;
        b.raw(version == 0x306A ? Tagged(f, int32_t(at), prev) : Untagged(version, f));
    }
    if (settings && version != 0x304A) {
        PutInt(b.b, 4, int32_t(b.b.size()));
        b.b = WithSettingsBlock(b.b);
    }
    fx.Bytes = b.b;
    return fx;
}

// A base without a settings block whose header names the end of its records
// where later versions name their settings block, as 3.04a bases can.
inline Fixture NamingRecordsEnd(Fixture fx) {
    PutInt(fx.Bytes, 4, int32_t(fx.Bytes.size()));
    return fx;
}

// A fresh film with two disks (two audio streams on the first file), a
// recycled one and a superseded one.
inline std::vector<Film> ThreeFilms(const QByteArray& description) {
    Film fresh;
    fresh.Translated = {QStringLiteral("Сталкер")};
    fresh.Original = {QStringLiteral("Stalker"), QStringLiteral("Zona")};
    fresh.Details = {QStringLiteral("драма"), QStringLiteral("Кайдановский"),
                     QStringLiteral("Мосфильм"), QStringLiteral("СССР"),
                     QStringLiteral("Тарковский")};
    fresh.Description = description;
    Disk first;
    first.Number = 7;
    first.Label = QStringLiteral("STALKER1");
    first.FileSystem = QStringLiteral("CDFS");
    first.Serial = 0x1234;
    File file;
    file.Name = QStringLiteral("stalker1.avi");
    file.Videos = {Video{}};
    Audio a;
    a.FormatTag = 0x55;
    Audio b2;
    b2.FormatTag = 0x2000;
    b2.BitRate = 224;
    file.Audios = {a, b2};
    first.Files = {file};
    Disk second;
    second.Number = 3;
    File file2;
    file2.Name = QStringLiteral("stalker2.avi");
    second.Files = {file2};
    fresh.Disks = {first, second};

    Film recycled;
    recycled.Status = 1;
    recycled.Translated = {QStringLiteral("Удалённый")};
    recycled.Details = {QStringLiteral("комедия")};
    Disk d;
    d.Number = 9;
    recycled.Disks = {d};

    Film superseded = fresh;
    superseded.Status = 69;
    superseded.Translated = {QStringLiteral("Прежний")};
    superseded.Disks = {d};
    superseded.Description.clear();
    return {fresh, recycled, superseded};
}

} // namespace oldbase
