/*
 * Exports two functions under plain C names: one gives a version, the other a new decoder that the
 * caller owns.
 */
#include "sound/plugin/DecoderPlugin.h"

#include "sound/ffmpeg/FfmpegDecoder.h"

extern "C" {

__attribute__((visibility("default"))) int vantoraSoundDecoderVersion() { return vantora::DecoderPlugin::version; }

__attribute__((visibility("default"))) vantora::SoundDecoder* vantoraMakeSoundDecoder() {
    return new vantora::FfmpegDecoder;
}
}
