#pragma once
// The codes recorded for a stream whose container names its codec without a
// Windows code (Matroska, MPEG transport streams, Ogg, FLV, raw streams).
// Every codec FFmpeg knows gets one code, whatever the container, so the
// same content always finds the same codec description.
#include <cstdint>

// The four-character code of a video codec, lowest byte first: the
// registered code where one exists ("H264", "HEVC", "AV01", ...), otherwise
// CodeFromCodecName. 0 for an id FFmpeg does not know. codecId is an AVCodecID.
uint32_t VideoCodecCode(int codecId);

// The wave format tag of an audio codec where one is registered (0x55 MP3,
// 0xFF AAC, 0x704F Opus, ...), otherwise CodeFromCodecName, which is always
// above 0xFFFF and so never mistaken for a tag. 0 for an unknown id.
uint32_t AudioCodecCode(int codecId);

// The code of a codec with nothing registered: its short name's first letter
// or digit in capitals, then three lower-case base-36 digits of the name's
// 32-bit FNV-1a hash modulo 36^3, lowest byte first ("truehd" gives "T" and
// three digits). It depends on the name alone, so it stays the same between
// runs, machines and FFmpeg versions. 0 for an empty name.
uint32_t CodeFromCodecName(const char* name);
