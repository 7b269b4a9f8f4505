#pragma once

// What a decoder plugin library exports, and what the program looks up in it.
// The library is built by the same compiler from the same headers as the
// program, so a decoder made in it is used through the ordinary interface;
// the version guards against a library left over from another build.
namespace vantora {
class SoundDecoder;
}

extern "C" {
// The interface version a plugin was built against.
int vantoraSoundDecoderVersion();
// A new decoder, owned by the caller and deleted through SoundDecoder.
vantora::SoundDecoder* vantoraMakeSoundDecoder();
}

namespace vantora::DecoderPlugin {

inline constexpr int version = 2;
inline constexpr const char* versionSymbol = "vantoraSoundDecoderVersion";
inline constexpr const char* makeSymbol = "vantoraMakeSoundDecoder";
// The libraries' file names, beside the program: the decoder of the
// program's own sounds, light enough to load at every start, and the one
// that reads every format, loaded only for custom sounds.
inline constexpr const char* ownSoundsFileName = "vantora-aac.so";
inline constexpr const char* anyFormatFileName = "vantora-ffmpeg.so";

}  // namespace vantora::DecoderPlugin
