/*
 * Turns an FFmpeg codec id into the 32-bit code stored for a stream. When the id is in VideoCodes
 * or AudioCodes, the result is its registered four-character code or wave format tag; otherwise it
 * is a code made from the codec's short name. Both lookups share CodeOf, which tries the table
 * first and then FFmpeg's codec descriptor, and CodeFromCodecName, which builds the name code.
 * Four-character codes are packed lowest byte first, so the first letter lands in the low byte.
 */
#include "base/MediaCodes.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// Packs the four characters lowest byte first: FourCC("H264") gives 0x34363248, with 'H' (0x48) in
// the low byte. The array parameter accepts only a four-character string literal with its
// terminator.
constexpr uint32_t FourCC(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

// One table row: an FFmpeg codec id and the code recorded for it.
struct CodecCode {
    AVCodecID Id;
    uint32_t Code;
};

// The four-character codes registered for these codecs with Windows (Video
// for Windows and Media Foundation), the ones codec description lists use.
constexpr CodecCode VideoCodes[] = {
    {AV_CODEC_ID_H264, FourCC("H264")},       {AV_CODEC_ID_HEVC, FourCC("HEVC")},
    {AV_CODEC_ID_AV1, FourCC("AV01")},        {AV_CODEC_ID_VP8, FourCC("VP80")},
    {AV_CODEC_ID_VP9, FourCC("VP90")},        {AV_CODEC_ID_VP7, FourCC("VP70")},
    {AV_CODEC_ID_VP6, FourCC("VP60")},        {AV_CODEC_ID_VP6F, FourCC("VP6F")},
    {AV_CODEC_ID_VP6A, FourCC("VP6A")},       {AV_CODEC_ID_VP5, FourCC("VP50")},
    {AV_CODEC_ID_VP3, FourCC("VP31")},        {AV_CODEC_ID_MPEG1VIDEO, FourCC("MPG1")},
    {AV_CODEC_ID_MPEG2VIDEO, FourCC("MPG2")}, {AV_CODEC_ID_MPEG4, FourCC("MP4V")},
    {AV_CODEC_ID_MSMPEG4V1, FourCC("MPG4")},  {AV_CODEC_ID_MSMPEG4V2, FourCC("MP42")},
    {AV_CODEC_ID_MSMPEG4V3, FourCC("MP43")},  {AV_CODEC_ID_WMV1, FourCC("WMV1")},
    {AV_CODEC_ID_WMV2, FourCC("WMV2")},       {AV_CODEC_ID_WMV3, FourCC("WMV3")},
    {AV_CODEC_ID_VC1, FourCC("WVC1")},        {AV_CODEC_ID_MJPEG, FourCC("MJPG")},
    {AV_CODEC_ID_H261, FourCC("H261")},       {AV_CODEC_ID_H263, FourCC("H263")},
    {AV_CODEC_ID_H263P, FourCC("H263")},      {AV_CODEC_ID_FLV1, FourCC("FLV1")},
    {AV_CODEC_ID_THEORA, FourCC("theo")},     {AV_CODEC_ID_DIRAC, FourCC("drac")},
    {AV_CODEC_ID_DVVIDEO, FourCC("dvsd")},    {AV_CODEC_ID_FFV1, FourCC("FFV1")},
    {AV_CODEC_ID_HUFFYUV, FourCC("HFYU")},    {AV_CODEC_ID_FFVHUFF, FourCC("FFVH")},
    {AV_CODEC_ID_RV10, FourCC("RV10")},       {AV_CODEC_ID_RV20, FourCC("RV20")},
    {AV_CODEC_ID_RV30, FourCC("RV30")},       {AV_CODEC_ID_RV40, FourCC("RV40")},
    {AV_CODEC_ID_SVQ1, FourCC("SVQ1")},       {AV_CODEC_ID_SVQ3, FourCC("SVQ3")},
    {AV_CODEC_ID_CINEPAK, FourCC("cvid")},    {AV_CODEC_ID_INDEO3, FourCC("IV31")},
    {AV_CODEC_ID_INDEO4, FourCC("IV41")},     {AV_CODEC_ID_INDEO5, FourCC("IV50")},
    {AV_CODEC_ID_PRORES, FourCC("apcn")},     {AV_CODEC_ID_DNXHD, FourCC("AVdn")},
    {AV_CODEC_ID_PNG, FourCC("MPNG")},        {AV_CODEC_ID_CFHD, FourCC("CFHD")},
    {AV_CODEC_ID_SNOW, FourCC("SNOW")},       {AV_CODEC_ID_LAGARITH, FourCC("LAGS")},
    {AV_CODEC_ID_CAVS, FourCC("CAVS")},
};

// Wave format tags registered for these codecs. Plain and float PCM of every
// little-endian width share one tag, as in WAV files; so do MPEG audio layers
// 1 and 2.
constexpr CodecCode AudioCodes[] = {
    {AV_CODEC_ID_PCM_U8, 0x0001},        {AV_CODEC_ID_PCM_S16LE, 0x0001},
    {AV_CODEC_ID_PCM_S24LE, 0x0001},     {AV_CODEC_ID_PCM_S32LE, 0x0001},
    {AV_CODEC_ID_ADPCM_MS, 0x0002},      {AV_CODEC_ID_PCM_F32LE, 0x0003},
    {AV_CODEC_ID_PCM_F64LE, 0x0003},     {AV_CODEC_ID_PCM_ALAW, 0x0006},
    {AV_CODEC_ID_PCM_MULAW, 0x0007},     {AV_CODEC_ID_WMAVOICE, 0x000A},
    {AV_CODEC_ID_ADPCM_IMA_WAV, 0x0011}, {AV_CODEC_ID_ADPCM_YAMAHA, 0x0020},
    {AV_CODEC_ID_TRUESPEECH, 0x0022},    {AV_CODEC_ID_GSM_MS, 0x0031},
    {AV_CODEC_ID_MP1, 0x0050},           {AV_CODEC_ID_MP2, 0x0050},
    {AV_CODEC_ID_MP3, 0x0055},           {AV_CODEC_ID_G729, 0x0083},
    {AV_CODEC_ID_AAC, 0x00FF},           {AV_CODEC_ID_WMAV1, 0x0160},
    {AV_CODEC_ID_WMAV2, 0x0161},         {AV_CODEC_ID_WMAPRO, 0x0162},
    {AV_CODEC_ID_WMALOSSLESS, 0x0163},   {AV_CODEC_ID_XMA2, 0x0166},
    {AV_CODEC_ID_ATRAC3, 0x0270},        {AV_CODEC_ID_AAC_LATM, 0x1602},
    {AV_CODEC_ID_AC3, 0x2000},           {AV_CODEC_ID_DTS, 0x2001},
    {AV_CODEC_ID_WAVPACK, 0x5756},       {AV_CODEC_ID_VORBIS, 0x674F},
    {AV_CODEC_ID_ALAC, 0x6C61},          {AV_CODEC_ID_OPUS, 0x704F},
    {AV_CODEC_ID_AMR_NB, 0x7361},        {AV_CODEC_ID_AMR_WB, 0x7362},
    {AV_CODEC_ID_SPEEX, 0xA109},         {AV_CODEC_ID_FLAC, 0xF1AC},
};

// The table is searched first, and the first row with the id gives its code. Several ids may share
// one code, as H263 and H263P do. Failing that, an id FFmpeg does not know, or one whose media
// type differs from the one asked, gives 0, so an audio id passed to VideoCodecCode yields no
// code.
template <size_t N> uint32_t CodeOf(const CodecCode (&table)[N], int codecId, AVMediaType type) {
    for (const CodecCode& c : table)
        if (c.Id == codecId)
            return c.Code;
    const AVCodecDescriptor* desc = avcodec_descriptor_get(AVCodecID(codecId));
    if (!desc || desc->type != type)
        return 0;
    return CodeFromCodecName(desc->name);
}

} // namespace

uint32_t VideoCodecCode(int codecId) {
    return CodeOf(VideoCodes, codecId, AVMEDIA_TYPE_VIDEO);
}

uint32_t AudioCodecCode(int codecId) {
    return CodeOf(AudioCodes, codecId, AVMEDIA_TYPE_AUDIO);
}

uint32_t CodeFromCodecName(const char* name) {
    if (!name || !*name)
        return 0;
    // 32-bit FNV-1a over the name's bytes; the byte cast makes characters above 127 hash the same
    // whether char is signed or not.
    uint32_t hash = 2166136261u;
    char first = 0;
    for (const char* p = name; *p; ++p) {
        const char c = *p;
        hash = (hash ^ uint8_t(c)) * 16777619u;
        const bool alnum =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // Only the first ASCII letter or digit is kept, upper-cased; when the name has none, the
        // code starts with '_'.
        if (!first && alnum)
            first = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    static constexpr char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // 36^3 is 46656, so v always gives exactly three base-36 digits, most significant first: v =
    // 1300 gives '1' (1300/1296), '0' (36 % 36) and '4' (1300 % 36).
    const uint32_t v = hash % (36u * 36u * 36u);
    const char code[4] = {first ? first : '_', Digits[v / 1296], Digits[v / 36 % 36],
                          Digits[v % 36]};
    // Packed lowest byte first like FourCC; bytes 2 and 3 are digit characters and never zero,
    // which keeps the result above 0xFFFF.
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 |
           uint32_t(uint8_t(code[2])) << 16 | uint32_t(uint8_t(code[3])) << 24;
}
