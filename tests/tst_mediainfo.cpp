#include "base/MediaInfo.h"

#include "base/FilmTexts.h"
#include "base/MediaCodes.h"
#include "base/MyUtils.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>
#include <map>
#include <sys/stat.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

const QString MediaDir = QStringLiteral(KINO_TEST_DATA "/media/");

// One line per stream so that a failure shows every field at once.
QString Describe(const TVideoStream* v) {
    QStringList out;
    for (; v; v = v->Next.get())
        out << QStringLiteral("%1x%2x%3 %4 %5s %6fps")
                   .arg(v->Resolution >> 16)
                   .arg(v->Resolution & 0xFFFF)
                   .arg(v->BitCount)
                   .arg(v->Codec)
                   .arg(v->Duration)
                   .arg(v->FrameRate);
    return out.join(QStringLiteral("; "));
}

QString Describe(const TAudioStream* a) {
    QStringList out;
    for (; a; a = a->Next.get())
        out << QStringLiteral("%1Hz %2ch %3kbps %4s tag %5")
                   .arg(a->SampleRate)
                   .arg(a->Channels)
                   .arg(a->BitRate)
                   .arg(a->Duration)
                   .arg(a->FormatTag, 0, 16);
    return out.join(QStringLiteral("; "));
}

QByteArray ReadFixture(const QString& name) {
    QFile f(MediaDir + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return f.readAll();
}

QString WriteTemp(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A probe of bad input must come back long before the probe's own time cap
// (15 s) would stop a runaway read.
TMediaInfo TimedProbe(const QString& path) {
    QElapsedTimer t;
    t.start();
    TMediaInfo info = GetMediaInfo(path);
    if (t.elapsed() > 10000)
        QTest::qFail(qPrintable(QStringLiteral("probing %1 took %2 ms").arg(path).arg(t.elapsed())),
                     __FILE__, __LINE__);
    return info;
}

// A RIFF chunk: its four-character id, its size, its data padded to even.
QByteArray Chunk(const char* id, const QByteArray& data) {
    QByteArray out(id, 4);
    for (int i = 0; i < 4; ++i)
        out.append(char((uint32_t(data.size()) >> (8 * i)) & 0xFF));
    out.append(data);
    if (data.size() % 2)
        out.append('\0');
    return out;
}

QByteArray List(const char* type, const QByteArray& data) {
    return Chunk("LIST", QByteArray(type, 4) + data);
}

QByteArray Ints(std::initializer_list<uint32_t> values) {
    QByteArray out;
    for (uint32_t v : values)
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
    return out;
}

// An AVI file of one 16x8 video stream of 24-bit bitmaps, ten frames at
// 10 fps, whose bitmap header stores Compression (0 is BI_RGB, uncompressed).
QByteArray BitmapAvi(uint32_t compression) {
    const uint32_t w = 16, h = 8, frames = 10, frameSize = w * h * 3;
    const QByteArray avih =
        Ints({100000, frameSize * 10, 0, 0x10, frames, 0, 1, frameSize, w, h, 0, 0, 0, 0});
    const QByteArray strh = QByteArray("vids") + Ints({compression, 0, 0, 0, 1, 10, 0, frames,
                                                       frameSize, 0xFFFFFFFF, 0, 0, h << 16 | w});
    const QByteArray strf = Ints({40, w, h}) + QByteArray("\x01\x00\x18\x00", 4) +
                            Ints({compression, frameSize, 0, 0, 0, 0});
    const QByteArray hdrl =
        Chunk("avih", avih) + List("strl", Chunk("strh", strh) + Chunk("strf", strf));
    QByteArray movi;
    QByteArray index;
    for (uint32_t i = 0; i < frames; ++i) {
        index += QByteArray("00db") + Ints({0x10, uint32_t(movi.size() + 4), frameSize});
        movi += Chunk("00db", QByteArray(int(frameSize), char(i * 20)));
    }
    return Chunk("RIFF", QByteArray("AVI ") + List("hdrl", hdrl) + List("movi", movi) +
                             Chunk("idx1", index));
}

} // namespace

class TestMediaInfo : public QObject {
    Q_OBJECT
private slots:
    // Every fixture against the values it was made with (tests/data/media/make.sh).
    void fixtures_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("audio");
        // The container's own codes: XVID and FMP4 in AVI, avc1 in MP4. Where
        // the container has none (Matroska, raw MP3) or a code that is no
        // wave format tag (mp4a), the Windows codes: H264, 0x55 MP3, 0xff AAC.
        QTest::newRow("AVI MPEG-4 + MP3")
            << "mpeg4_mp3.avi" << qint64(29282) << true << "160x120x24 XVID 2s 25fps"
            << "44100Hz 2ch 48kbps 2s tag 55";
        QTest::newRow("AVI one video, AC-3 5.1 and PCM")
            << "two_audio.avi" << qint64(56972) << true << "128x96x24 FMP4 1s 15fps"
            << "48000Hz 6ch 192kbps 1s tag 2000; 8000Hz 1ch 128kbps 1s tag 1";
        // Matroska keeps no bit depth (the pixel format's 12 bits stand in)
        // and no bit rate (the BPS statistics tag gives 32768 bit/s).
        QTest::newRow("Matroska H.264 + AAC + subtitles")
            << "h264_aac_srt.mkv" << qint64(15901) << true << "192x108x12 H264 3s 24fps"
            << "48000Hz 2ch 32kbps 3s tag ff";
        QTest::newRow("MP4 H.264 + AAC mono")
            << "h264_aac.mp4" << qint64(10141) << true << "176x144x24 avc1 2s 30fps"
            << "22050Hz 1ch 24kbps 2s tag ff";
        // Its cover picture is no video stream.
        QTest::newRow("MP3 only, with a cover picture")
            << "audio_only.mp3" << qint64(12406) << true << ""
            << "32000Hz 1ch 32kbps 3s tag 55";
        // A text stream only: found, but nothing to record.
        QTest::newRow("subtitles only") << "subtitles.srt" << qint64(117) << true << ""
                                        << "";
        QTest::newRow("not media") << "notmedia.dat" << qint64(41) << false << ""
                                   << "";
        // A transport stream numbers its streams by stream type (3 for MPEG
        // audio, 15 for AAC, 0x1b for H.264): none of them is a Windows code.
        QTest::newRow("TS H.264 + MP2 + AAC")
            << "mp2_aac.ts" << qint64(19740) << true << "64x48x12 H264 1s 10fps"
            << "48000Hz 1ch 64kbps 1s tag 50; 44100Hz 1ch 33kbps 1s tag ff";
        QTest::newRow("M2TS AAC") << "aac.m2ts" << qint64(12288) << true << ""
                                  << "48000Hz 1ch 34kbps 1s tag ff";
        // Codecs with no code in FFmpeg's Windows tables; the same streams
        // give the same codes in Matroska and in a transport stream.
        QTest::newRow("Matroska HEVC + Opus")
            << "hevc_opus.mkv" << qint64(5916) << true << "64x48x12 HEVC 1s 10fps"
            << "48000Hz 1ch 0kbps 1s tag 704f";
        QTest::newRow("TS HEVC + Opus")
            << "hevc_opus.ts" << qint64(13348) << true << "64x48x12 HEVC 1s 10fps"
            << "48000Hz 1ch 0kbps 1s tag 704f";
        // Nothing registered for big-endian PCM: the code made from its name.
        QTest::newRow("Matroska big-endian PCM") << "pcm_s16be.mka" << qint64(8578) << true << ""
                                                 << QStringLiteral("4000Hz 1ch 64kbps 1s tag %1")
                                                        .arg(CodeFromCodecName("pcm_s16be"), 0, 16);
    }
    void fixtures() {
        QFETCH(QString, file);
        QFETCH(qint64, size);
        QFETCH(bool, found);
        QFETCH(QString, video);
        QFETCH(QString, audio);
        TMediaInfo info = GetMediaInfo(MediaDir + file);
        QCOMPARE(info.Size, size);
        QCOMPARE(info.Found, found);
        QCOMPARE(Describe(info.FirstVideo.get()), video);
        QCOMPARE(Describe(info.FirstAudio.get()), audio);
        FreeFileStreams(info);
        QVERIFY(!info.FirstVideo && !info.FirstAudio);
    }

    // Uncompressed bitmaps in AVI: the container stores the Windows constant
    // BI_RGB (0), reported as stored (no code), not a code made from the
    // codec's name; a four-character code stored there stays.
    void aviBitmapsReportTheStoredCode_data() {
        QTest::addColumn<quint32>("compression");
        QTest::addColumn<QString>("video");
        QTest::newRow("BI_RGB") << 0u << "16x8x24  1s 10fps";
        QTest::newRow("DIB four-character code")
            << quint32(StrToFourCC(QStringLiteral("DIB "))) << "16x8x24 DIB  1s 10fps";
    }
    void aviBitmapsReportTheStoredCode() {
        QFETCH(quint32, compression);
        QFETCH(QString, video);
        QTemporaryDir dir;
        const QString path = WriteTemp(dir, QStringLiteral("rgb.avi"), BitmapAvi(compression));
        TMediaInfo info = GetMediaInfo(path);
        QVERIFY(info.Found);
        QCOMPARE(Describe(info.FirstVideo.get()), video);
        QCOMPARE(uint32_t(StrToFourCC(info.FirstVideo->Codec)), compression);
    }

    // The codes stored for these codecs: registered ones, and for codecs
    // without one the code made from the name, pinned here because bases
    // keep it and filters and codec descriptions match it.
    void codecCodes_data() {
        QTest::addColumn<int>("codecId");
        QTest::addColumn<bool>("audio");
        QTest::addColumn<quint32>("code");
        QTest::newRow("HEVC") << int(AV_CODEC_ID_HEVC) << false << quint32(StrToFourCC("HEVC"));
        QTest::newRow("AV1") << int(AV_CODEC_ID_AV1) << false << quint32(StrToFourCC("AV01"));
        QTest::newRow("VP9") << int(AV_CODEC_ID_VP9) << false << quint32(StrToFourCC("VP90"));
        QTest::newRow("H.264") << int(AV_CODEC_ID_H264) << false << quint32(StrToFourCC("H264"));
        QTest::newRow("MPEG-2") << int(AV_CODEC_ID_MPEG2VIDEO) << false
                                << quint32(StrToFourCC("MPG2"));
        QTest::newRow("raw video, by name")
            << int(AV_CODEC_ID_RAWVIDEO) << false << quint32(StrToFourCC("Rxjk"));
        QTest::newRow("MP2") << int(AV_CODEC_ID_MP2) << true << 0x50u;
        QTest::newRow("MP1 shares the MPEG tag") << int(AV_CODEC_ID_MP1) << true << 0x50u;
        QTest::newRow("AAC") << int(AV_CODEC_ID_AAC) << true << 0xFFu;
        QTest::newRow("Opus") << int(AV_CODEC_ID_OPUS) << true << 0x704Fu;
        QTest::newRow("FLAC") << int(AV_CODEC_ID_FLAC) << true << 0xF1ACu;
        QTest::newRow("float PCM") << int(AV_CODEC_ID_PCM_F32LE) << true << 0x3u;
        QTest::newRow("TrueHD, by name")
            << int(AV_CODEC_ID_TRUEHD) << true << quint32(StrToFourCC("Tnxl"));
        QTest::newRow("DVD LPCM, by name")
            << int(AV_CODEC_ID_PCM_DVD) << true << quint32(StrToFourCC("P7y2"));
        QTest::newRow("E-AC-3 apart from AC-3")
            << int(AV_CODEC_ID_EAC3) << true << quint32(StrToFourCC("E1ll"));
        QTest::newRow("video id asked as audio") << int(AV_CODEC_ID_H264) << true << 0u;
        QTest::newRow("no codec") << int(AV_CODEC_ID_NONE) << false << 0u;
        QTest::newRow("unknown id") << 0x7FFFFFF0 << true << 0u;
    }
    void codecCodes() {
        QFETCH(int, codecId);
        QFETCH(bool, audio);
        QFETCH(quint32, code);
        const uint32_t got = audio ? AudioCodecCode(codecId) : VideoCodecCode(codecId);
        QCOMPARE(QString::number(got, 16), QString::number(code, 16));
    }

    // Every video and audio codec FFmpeg can name gets a code. A code made
    // from a name never equals another codec's code, so a codec description
    // describes one codec; only the registered codes are shared on purpose
    // (PCM widths, MPEG audio layers, H.263 and H.263+).
    void everyCodecHasItsOwnCode() {
        for (const bool audio : {false, true}) {
            std::map<uint32_t, QStringList> byCode;
            std::map<uint32_t, bool> made; // code -> made from a name
            int codecs = 0;
            for (const AVCodecDescriptor* d = nullptr; (d = avcodec_descriptor_next(d));) {
                if (d->type != (audio ? AVMEDIA_TYPE_AUDIO : AVMEDIA_TYPE_VIDEO))
                    continue;
                ++codecs;
                const uint32_t code = audio ? AudioCodecCode(d->id) : VideoCodecCode(d->id);
                QVERIFY2(code != 0, d->name);
                const bool fromName = code == CodeFromCodecName(d->name);
                if (audio)
                    QVERIFY2(fromName == (code > 0xFFFF), d->name);
                else
                    QVERIFY2(FourCCToStr(int32_t(code), QChar('.')).size() == 4, d->name);
                byCode[code] << QString::fromLatin1(d->name);
                made[code] = made[code] || fromName;
            }
            QVERIFY(codecs > 100);
            for (const auto& [code, names] : byCode)
                QVERIFY2(names.size() == 1 || !made[code], qPrintable(names.join(u' ')));
        }
    }

    void codeFromCodecName_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("letters") << QByteArray("truehd") << "Tnxl";
        QTest::newRow("underscore") << QByteArray("pcm_dvd") << "P7y2";
        QTest::newRow("leading digit") << QByteArray("4xm") << "443o";
        QTest::newRow("leading underscore") << QByteArray("_x") << "Xtcy";
        QTest::newRow("no letter") << QByteArray("--") << "_4en";
        QTest::newRow("empty") << QByteArray("") << "";
    }
    void codeFromCodecName() {
        QFETCH(QByteArray, name);
        QFETCH(QString, code);
        const uint32_t got = CodeFromCodecName(name.constData());
        if (code.isEmpty()) {
            QCOMPARE(got, 0u);
            return;
        }
        const QString text = FourCCToStr(int32_t(got), QChar('.'));
        QCOMPARE(text, code);
        QVERIFY2(
            QRegularExpression(QStringLiteral("^[A-Z0-9_][0-9a-z]{3}$")).match(text).hasMatch(),
            qPrintable(text));
    }

    // The codec descriptions of a base find probed streams by these codes,
    // whichever container holds them.
    void codecDescriptionsFindProbedCodes() {
        std::vector<TCodecInfoStruc> list(2);
        list[0].Name = QStringLiteral("HEVC");
        list[0].Id = StrToFourCC(QStringLiteral("HEVC"));
        list[1].Name = QStringLiteral("Opus");
        list[1].Id = 0x704F;
        list[1].Audio = 1;
        for (const char* file : {"hevc_opus.mkv", "hevc_opus.ts"}) {
            const TMediaInfo info = GetMediaInfo(MediaDir + QLatin1String(file));
            QVERIFY(info.FirstVideo && info.FirstAudio);
            QCOMPARE(FindCodecInfo(list, StrToFourCC(info.FirstVideo->Codec), 0), &list[0]);
            QCOMPARE(FindCodecInfo(list, info.FirstAudio->FormatTag, 1), &list[1]);
        }
    }

    void nonLatinFileName() {
        QTemporaryDir dir;
        const QString path = WriteTemp(dir, QStringLiteral("Фильм №1.avi"),
                                       ReadFixture(QStringLiteral("mpeg4_mp3.avi")));
        const TMediaInfo info = GetMediaInfo(path);
        QVERIFY(info.Found);
        QCOMPARE(Describe(info.FirstVideo.get()), QStringLiteral("160x120x24 XVID 2s 25fps"));
    }

    void missingAndSpecialFiles() {
        QTemporaryDir dir;
        for (const QString& path :
             {dir.filePath(QStringLiteral("absent.avi")), dir.path(), QString()}) {
            const TMediaInfo info = TimedProbe(path);
            QVERIFY2(!info.Found, qPrintable(path));
            QCOMPARE(info.Size, 0);
            QVERIFY(!info.FirstVideo && !info.FirstAudio);
        }
        // Opening a pipe nobody writes to would block for ever.
        const QString fifo = dir.filePath(QStringLiteral("pipe.avi"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const TMediaInfo info = TimedProbe(fifo);
        QVERIFY(!info.Found);
    }

    void unreadableFile() {
        QTemporaryDir dir;
        const QString path = WriteTemp(dir, QStringLiteral("locked.avi"),
                                       ReadFixture(QStringLiteral("mpeg4_mp3.avi")));
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        QFile probe(path);
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("running with rights that read any file");
        const TMediaInfo info = GetMediaInfo(path);
        QVERIFY(!info.Found);
        QCOMPARE(info.Size, 0);
    }

    // Cut copies of every container: a cut inside the header finds nothing;
    // any cut comes back quickly, with the true size and no crash (the
    // sanitizer build runs this too).
    void truncated_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("foundWanted"); // 0 no, 1 yes, -1 either
        for (const char* file : {"mpeg4_mp3.avi", "two_audio.avi", "h264_aac_srt.mkv",
                                 "h264_aac.mp4", "audio_only.mp3", "mp2_aac.ts", "hevc_opus.mkv"}) {
            for (int length : {0, 1, 12, 40})
                QTest::addRow("%s %d", file, length) << file << length << 0;
            const int full = int(ReadFixture(QString::fromLatin1(file)).size());
            for (int length : {200, 1000, full / 2, full - 7})
                QTest::addRow("%s %d", file, length) << file << length << -1;
        }
        // MP4 as the muxer wrote it keeps its index at the end.
        QTest::newRow("mp4 without its index") << "h264_aac.mp4" << 8000 << 0;
        // Matroska and AVI headers come first: a file cut short (a download
        // that stopped) still shows its streams.
        QTest::newRow("mkv half") << "h264_aac_srt.mkv" << 8000 << 1;
        QTest::newRow("avi half") << "mpeg4_mp3.avi" << 15000 << 1;
    }
    void truncated() {
        QFETCH(QString, file);
        QFETCH(int, length);
        QFETCH(int, foundWanted);
        QTemporaryDir dir;
        const QString path = WriteTemp(dir, file, ReadFixture(file).left(length));
        const TMediaInfo info = TimedProbe(path);
        QCOMPARE(info.Size, qint64(length));
        if (foundWanted >= 0)
            QCOMPARE(info.Found, foundWanted == 1);
        if (!info.Found)
            QVERIFY(!info.FirstVideo && !info.FirstAudio);
    }

    // Garbage written over parts of every container, and random bytes under
    // media names: no crash, no hang, no huge allocation.
    void damaged_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("seed");
        for (const char* file : {"mpeg4_mp3.avi", "two_audio.avi", "h264_aac_srt.mkv",
                                 "h264_aac.mp4", "audio_only.mp3", "mp2_aac.ts", "hevc_opus.mkv"})
            for (int seed : {1, 2, 3, 4, 5, 6})
                QTest::addRow("%s #%d", file, seed) << file << seed;
    }
    void damaged() {
        QFETCH(QString, file);
        QFETCH(int, seed);
        QByteArray bytes = ReadFixture(file);
        QRandomGenerator rng(quint32(seed) * 7919u);
        // Odd seeds hit the header, even ones anywhere; every pass also
        // plants 0xFF runs, which read as huge sizes and counts.
        const int span = seed % 2 ? std::min<int>(512, int(bytes.size())) : int(bytes.size());
        for (int n = 0; n < 24; ++n) {
            const int at = int(rng.bounded(span));
            const int len = int(rng.bounded(1, 9));
            for (int i = at; i < std::min<int>(at + len, int(bytes.size())); ++i)
                bytes[i] = n % 3 ? char(rng.bounded(256)) : char(0xFF);
        }
        QTemporaryDir dir;
        const TMediaInfo info = TimedProbe(WriteTemp(dir, file, bytes));
        QCOMPARE(info.Size, qint64(bytes.size()));
        for (const TVideoStream* v = info.FirstVideo.get(); v; v = v->Next.get())
            QVERIFY(v->Duration >= 0);
    }

    void randomBytes_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"noise.avi", "noise.mkv", "noise.mp4", "noise.mp3", "noise"})
            QTest::newRow(name) << name;
    }
    void randomBytes() {
        QFETCH(QString, name);
        QByteArray bytes(256 * 1024, '\0');
        QRandomGenerator rng(42);
        rng.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        QTemporaryDir dir;
        const TMediaInfo info = TimedProbe(WriteTemp(dir, name, bytes));
        QVERIFY(!info.Found);
        QCOMPARE(info.Size, qint64(bytes.size()));
    }

    // A film of 4 GiB or more: the true size, not a wrapped 32-bit one, and
    // its streams still found. The tail is a hole, so the test costs no disk.
    void fileOfFourGigabytesOrMore() {
        QTemporaryDir dir;
        const QString path =
            WriteTemp(dir, QStringLiteral("big.avi"), ReadFixture(QStringLiteral("mpeg4_mp3.avi")));
        const qint64 big = (qint64(5) << 30) + 123;
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            if (!f.resize(big))
                QSKIP("the temporary folder cannot hold a sparse file of 5 GiB");
        }
        const TMediaInfo info = TimedProbe(path);
        QCOMPARE(info.Size, big);
        QVERIFY(info.Found);
        QCOMPARE(Describe(info.FirstAudio.get()), QStringLiteral("44100Hz 2ch 48kbps 2s tag 55"));
        QCOMPARE(StoredFileSize(info.Size), 0xFFFFFFFFu);
    }

    void roundDuration_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("rounded");
        QTest::newRow("half up to even") << 5399.5 << 5400;
        QTest::newRow("half down to even") << 2.5 << 2;
        QTest::newRow("odd half") << 3.5 << 4;
        QTest::newRow("just below half") << 7.4999 << 7;
        QTest::newRow("just above half") << 2.5001 << 3;
        QTest::newRow("zero") << 0.0 << 0;
        QTest::newRow("negative") << -3.0 << 0;
        QTest::newRow("not a number") << std::nan("") << 0;
        QTest::newRow("beyond 32 bits") << 1e12 << std::numeric_limits<int>::max();
    }
    void roundDuration() {
        QFETCH(double, seconds);
        QFETCH(int, rounded);
        QCOMPARE(RoundDuration(seconds), rounded);
    }

    void audioBitRate_data() {
        QTest::addColumn<quint32>("bytesPerSecond");
        QTest::addColumn<int>("kbps");
        QTest::newRow("128 kbit/s") << 16000u << 128;
        QTest::newRow("rounded down") << 24000u / 8 + 124u << 24;
        QTest::newRow("none") << 0u << 0;
        QTest::newRow("largest without wrap") << 536870911u << 4294967;
        // The stored rate is computed in 32 bits; *8 wraps past 2^32.
        QTest::newRow("wraps like the stored arithmetic") << 536871912u << 8;
    }
    void audioBitRate() {
        QFETCH(quint32, bytesPerSecond);
        QFETCH(int, kbps);
        QCOMPARE(AudioBitRate(bytesPerSecond), kbps);
    }
};

QTEST_GUILESS_MAIN(TestMediaInfo)
#include "tst_mediainfo.moc"
