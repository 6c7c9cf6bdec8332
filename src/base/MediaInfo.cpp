#include "base/MediaInfo.h"

#include "base/MediaCodes.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <mutex>
#include <string_view>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/pixdesc.h>
}

namespace {

// A local file is probed in milliseconds; these limits only stop a damaged
// or hostile file (or a stalled network share) from holding the caller.
constexpr int ProbeTimeLimitMs = 15000;
constexpr int64_t ProbeReadLimit = 64 * 1024 * 1024;
constexpr int64_t ProbeSize = 5'000'000;       // bytes the format probe may look at
constexpr int64_t AnalyzeDuration = 5'000'000; // microseconds of streams analysed
constexpr int IoBufferSize = 64 * 1024;

// The file as FFmpeg reads it: through our own callbacks, so that only this
// file is ever read and every read counts against the limits.
struct ProbeSource {
    QFile File;
    QDeadlineTimer Deadline{ProbeTimeLimitMs};
    int64_t BytesRead = 0;

    bool Expired() const { return Deadline.hasExpired() || BytesRead > ProbeReadLimit; }
};

int ReadPacket(void* opaque, uint8_t* buf, int size) {
    auto* src = static_cast<ProbeSource*>(opaque);
    if (src->Expired())
        return AVERROR_EXIT;
    const qint64 n = src->File.read(reinterpret_cast<char*>(buf), size);
    if (n < 0)
        return AVERROR(EIO);
    if (n == 0)
        return AVERROR_EOF;
    src->BytesRead += n;
    return int(n);
}

int64_t SeekSource(void* opaque, int64_t offset, int whence) {
    auto* src = static_cast<ProbeSource*>(opaque);
    const int64_t size = src->File.size();
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return size;
    int64_t pos;
    switch (whence) {
    case SEEK_SET:
        pos = offset;
        break;
    case SEEK_CUR:
        pos = src->File.pos() + offset;
        break;
    case SEEK_END:
        pos = size + offset;
        break;
    default:
        return AVERROR(EINVAL);
    }
    if (pos < 0 || !src->File.seek(pos))
        return AVERROR(EIO);
    return pos;
}

int Interrupted(void* opaque) {
    return static_cast<ProbeSource*>(opaque)->Expired() ? 1 : 0;
}

// Demuxers that name other files or addresses (playlists, concat lists,
// image sequences) must not open them.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

struct ContextCloser {
    void operator()(AVFormatContext* ctx) const { avformat_close_input(&ctx); }
};
struct IoCloser {
    void operator()(AVIOContext* io) const {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

void QuietFfmpeg() {
    // A file that is not media is an ordinary outcome of the probe, not a
    // console error.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

double StreamSeconds(const AVFormatContext* ctx, const AVStream* st) {
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        return double(st->duration) * av_q2d(st->time_base);
    // Matroska and some AVI streams carry no length of their own.
    if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0)
        return double(ctx->duration) / AV_TIME_BASE;
    return 0;
}

bool IsPrintableFourCC(uint32_t tag) {
    for (int i = 0; i < 4; ++i) {
        const uint8_t c = uint8_t(tag >> (8 * i));
        if (c < 32 || c > 126)
            return false;
    }
    return true;
}

bool FormatIsOneOf(const AVFormatContext* ctx, std::initializer_list<std::string_view> names) {
    const std::string_view name = ctx->iformat ? ctx->iformat->name : "";
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Containers whose video codec number is a four-character code. Others hold
// numbers of their own (an MPEG transport stream its stream type or a
// registration mark, FLV its codec id), which say nothing on Windows terms.
bool StoresVideoFourCC(const AVFormatContext* ctx) {
    return FormatIsOneOf(
        ctx, {"avi", "asf", "asf_o", "mov,mp4,m4a,3gp,3g2,mj2", "matroska,webm", "nut", "rm"});
}

// Containers whose audio codec number is a wave format tag (Matroska only for
// its ACM streams; its other streams have none).
bool StoresWaveFormatTag(const AVFormatContext* ctx) {
    return FormatIsOneOf(ctx,
                         {"avi", "asf", "asf_o", "wav", "w64", "xwma", "matroska,webm", "nut"});
}

// Uncompressed and run-length bitmaps in a container with a Windows bitmap
// header: its compression field holds no four-character code but one of the
// Windows constants BI_RGB (0), BI_RLE8 (1), BI_RLE4 (2), BI_BITFIELDS (3),
// which is the code as stored.
bool StoresBitmapCompression(const AVFormatContext* ctx, const AVCodecParameters* par) {
    return par->codec_tag <= 3 &&
           (par->codec_id == AV_CODEC_ID_RAWVIDEO || par->codec_id == AV_CODEC_ID_MSRLE) &&
           FormatIsOneOf(ctx, {"avi", "asf", "asf_o"});
}

// The container's own four-character code where it stores one (AVI, MP4);
// otherwise the code of the codec, the same in every container.
uint32_t VideoCodecTag(const AVFormatContext* ctx, const AVCodecParameters* par) {
    if (StoresBitmapCompression(ctx, par))
        return par->codec_tag;
    if (StoresVideoFourCC(ctx) && IsPrintableFourCC(par->codec_tag))
        return par->codec_tag;
    return VideoCodecCode(par->codec_id);
}

// The same for the wave format tag: a 16-bit number, and only from a
// container that stores one; MP4's four-character codes (mp4a) and a
// transport stream's stream types are no tags.
uint32_t AudioFormatTag(const AVFormatContext* ctx, const AVCodecParameters* par) {
    if (StoresWaveFormatTag(ctx) && par->codec_tag > 0 && par->codec_tag <= 0xFFFF)
        return par->codec_tag;
    return AudioCodecCode(par->codec_id);
}

uint8_t BitsPerPixel(const AVCodecParameters* par) {
    if (par->bits_per_coded_sample > 0)
        return uint8_t(std::min(par->bits_per_coded_sample, 255));
    if (const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(par->format)))
        return uint8_t(std::min(av_get_bits_per_pixel(desc), 255));
    return 0;
}

double FramesPerSecond(const AVStream* st) {
    for (const AVRational r : {st->avg_frame_rate, st->r_frame_rate})
        if (r.num > 0 && r.den > 0)
            return av_q2d(r);
    return 0;
}

uint32_t AverageBytesPerSecond(const AVStream* st) {
    int64_t bits = st->codecpar->bit_rate;
    if (bits <= 0) {
        // Matroska files made by the usual muxing tools keep the rate in a
        // statistics tag ("BPS" or "BPS-eng").
        if (const AVDictionaryEntry* e =
                av_dict_get(st->metadata, "BPS", nullptr, AV_DICT_IGNORE_SUFFIX)) {
            bool ok = false;
            const qint64 v = QByteArray(e->value).trimmed().toLongLong(&ok);
            bits = ok ? v : 0;
        }
    }
    if (bits <= 0)
        return 0;
    return uint32_t(std::min<int64_t>(bits / 8, std::numeric_limits<uint32_t>::max()));
}

std::unique_ptr<TVideoStream> MakeVideo(const AVFormatContext* ctx, const AVStream* st) {
    const AVCodecParameters* par = st->codecpar;
    auto v = std::make_unique<TVideoStream>();
    const uint32_t w = uint32_t(std::clamp(par->width, 0, 0xFFFF));
    const uint32_t h = uint32_t(std::clamp(par->height, 0, 0xFFFF));
    v->Resolution = int32_t((w << 16) | h);
    v->BitCount = BitsPerPixel(par);
    v->Duration = RoundDuration(StreamSeconds(ctx, st));
    if (const uint32_t tag = VideoCodecTag(ctx, par)) {
        QString codec;
        for (int i = 0; i < 4; ++i)
            codec += QChar(char16_t(uint8_t(tag >> (8 * i))));
        v->Codec = codec;
    }
    v->FrameRate = FramesPerSecond(st);
    return v;
}

std::unique_ptr<TAudioStream> MakeAudio(const AVFormatContext* ctx, const AVStream* st) {
    const AVCodecParameters* par = st->codecpar;
    auto a = std::make_unique<TAudioStream>();
    a->SampleRate = par->sample_rate;
    a->Channels = uint8_t(par->ch_layout.nb_channels);
    a->BitRate = AudioBitRate(AverageBytesPerSecond(st));
    a->Duration = RoundDuration(StreamSeconds(ctx, st));
    a->FormatTag = int32_t(AudioFormatTag(ctx, par));
    return a;
}

} // namespace

int32_t RoundDuration(double seconds) {
    if (!(seconds > 0))
        return 0;
    // nearbyint rounds half to even in the default rounding mode.
    const double r = std::nearbyint(seconds);
    if (r >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(r);
}

int32_t AudioBitRate(uint32_t averageBytesPerSecond) {
    return int32_t(uint32_t(averageBytesPerSecond * 8u) / 1000u);
}

void FreeFileStreams(TMediaInfo& info) {
    info.FirstVideo.reset();
    info.FirstAudio.reset();
}

TMediaInfo GetMediaInfo(const QString& fileName) {
    TMediaInfo info;
    // Only regular files: opening a pipe or a device could block forever.
    const QFileInfo fi(fileName);
    if (!fi.isFile())
        return info;
    ProbeSource src;
    src.File.setFileName(fileName);
    if (!src.File.open(QIODevice::ReadOnly))
        return info;
    info.Size = src.File.size();

    QuietFfmpeg();
    auto* buffer = static_cast<unsigned char*>(av_malloc(IoBufferSize));
    if (!buffer)
        return info;
    std::unique_ptr<AVIOContext, IoCloser> io(
        avio_alloc_context(buffer, IoBufferSize, 0, &src, ReadPacket, nullptr, SeekSource));
    if (!io) {
        av_free(buffer);
        return info;
    }
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw)
        return info;
    raw->pb = io.get();
    raw->io_open = RefuseNestedOpen;
    raw->interrupt_callback.callback = Interrupted;
    raw->interrupt_callback.opaque = &src;

    AVDictionary* options = nullptr;
    av_dict_set_int(&options, "probesize", ProbeSize, 0);
    av_dict_set_int(&options, "analyzeduration", AnalyzeDuration, 0);
    // The format is told by the bytes alone, not by the file name: with the
    // name, any junk called ".mp3" would pass for an MP3 stream. On failure
    // the context is freed for us.
    const int opened = avformat_open_input(&raw, "", nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return info;
    std::unique_ptr<AVFormatContext, ContextCloser> ctx(raw);
    // Fills what headers leave open (pixel format, frame rate); when it fails
    // or runs out of time, what the headers said still stands.
    avformat_find_stream_info(ctx.get(), nullptr);

    std::unique_ptr<TVideoStream>* videoTail = &info.FirstVideo;
    std::unique_ptr<TAudioStream>* audioTail = &info.FirstAudio;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        // Cover art is a picture of the file, not a video stream.
        if (st->disposition & AV_DISPOSITION_ATTACHED_PIC)
            continue;
        switch (st->codecpar->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            *videoTail = MakeVideo(ctx.get(), st);
            videoTail = &(*videoTail)->Next;
            break;
        case AVMEDIA_TYPE_AUDIO:
            *audioTail = MakeAudio(ctx.get(), st);
            audioTail = &(*audioTail)->Next;
            break;
        default: // subtitles, data, attachments
            break;
        }
    }
    info.Found = ctx->nb_streams > 0;
    return info;
}
