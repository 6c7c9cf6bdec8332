#!/bin/sh
# Remakes the media fixtures of tst_mediainfo (run once, by hand; needs the
# ffmpeg tool, which the program itself does not use). The tests check the
# values given here, so keep them in step when a fixture changes.
set -e
cd "$(dirname "$0")"
F="ffmpeg -hide_banner -loglevel error -y -fflags +bitexact"
V="-flags:v +bitexact"
A="-flags:a +bitexact"
# AVI: MPEG-4 part 2 tagged XVID, 160x120, 25 fps, 2 s; MP3 44.1 kHz stereo 48 kbit/s
$F -f lavfi -i color=c=navy:size=160x120:rate=25:duration=2 \
   -f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 \
   -map 0:v -map 1:a -c:v mpeg4 -vtag XVID -q:v 31 $V \
   -c:a libmp3lame -b:a 48k -ac 2 $A mpeg4_mp3.avi
# Matroska: H.264 192x108, 24 fps, 3 s; AAC 48 kHz stereo with the statistics
# tag BPS that mkvmerge writes (Matroska has no bit rate field); SubRip subtitles
$F -f lavfi -i color=c=green:size=192x108:rate=24:duration=3 \
   -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 -i subtitles.srt \
   -map 0:v -map 1:a -map 2:s -c:v libx264 -preset ultrafast -crf 45 -pix_fmt yuv420p $V \
   -c:a aac -b:a 32k -ac 2 $A -metadata:s:a:0 BPS=32768 -c:s srt h264_aac_srt.mkv
# MP4: H.264 176x144, 30 fps, 2 s; AAC 22.05 kHz mono
$F -f lavfi -i color=c=red:size=176x144:rate=30:duration=2 \
   -f lavfi -i sine=frequency=440:sample_rate=22050:duration=2 \
   -map 0:v -map 1:a -c:v libx264 -preset ultrafast -crf 45 -pix_fmt yuv420p $V \
   -c:a aac -b:a 24k -ac 1 $A h264_aac.mp4
# AVI: MPEG-4 part 2 (default tag) 128x96, 15 fps, 1 s; AC-3 5.1 48 kHz 192 kbit/s,
# then PCM 16-bit mono 8 kHz (16000 bytes per second)
$F -f lavfi -i color=c=gray:size=128x96:rate=15:duration=1 \
   -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 \
   -f lavfi -i sine=frequency=300:sample_rate=8000:duration=1 \
   -map 0:v -map 1:a -map 2:a -c:v mpeg4 -q:v 31 $V \
   -c:a:0 ac3 -b:a:0 192k -ac:a:0 6 -c:a:1 pcm_s16le -ac:a:1 1 $A two_audio.avi
# MP3 without video: 32 kHz mono 32 kbit/s, 3 s, no Xing header, with a 16x16
# PNG cover picture in its ID3v2 tag (which is not a video stream)
$F -f lavfi -i sine=frequency=440:sample_rate=32000:duration=3 \
   -f lavfi -i color=c=white:size=16x16:rate=1:duration=1 \
   -map 0:a -map 1:v -frames:v 1 -c:v png -disposition:v attached_pic \
   -c:a libmp3lame -b:a 32k -ac 1 $A -write_xing 0 -id3v2_version 3 audio_only.mp3
# MPEG transport stream: H.264 64x48, 10 fps, 1 s; MP2 48 kHz mono 64 kbit/s;
# AAC 44.1 kHz mono 32 kbit/s. The container's numbers are stream types, not
# wave format tags.
$F -f lavfi -i color=c=blue:size=64x48:rate=10:duration=1 \
   -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 \
   -f lavfi -i sine=frequency=300:sample_rate=44100:duration=1 \
   -map 0:v -map 1:a -map 2:a -c:v libx264 -preset ultrafast -crf 45 -pix_fmt yuv420p $V \
   -c:a:0 mp2 -b:a:0 64k -c:a:1 aac -b:a:1 32k -ac 1 $A mp2_aac.ts
# Blu-ray transport stream (192-byte packets): AAC 48 kHz mono 32 kbit/s
$F -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 \
   -c:a aac -b:a 32k -ac 1 $A -mpegts_m2ts_mode 1 aac.m2ts
# HEVC 64x48, 10 fps, 1 s and Opus 48 kHz mono 16 kbit/s, once in Matroska
# (no codes at all) and once in a transport stream (registration marks)
for out in hevc_opus.mkv hevc_opus.ts; do
  $F -f lavfi -i color=c=blue:size=64x48:rate=10:duration=1 \
     -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 \
     -map 0:v -map 1:a -c:v libx265 -preset ultrafast -x265-params log-level=none -crf 51 $V \
     -c:a libopus -b:a 16k -ac 1 $A $out
done
# Matroska: big-endian PCM 4 kHz mono, 1 s, a codec with no registered tag
$F -f lavfi -i sine=frequency=300:sample_rate=4000:duration=1 \
   -c:a pcm_s16be $A pcm_s16be.mka
# Not media at all
printf 'This is a plain text file, not a video.\r\n' > notmedia.dat
