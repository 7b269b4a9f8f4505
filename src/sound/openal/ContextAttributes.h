#pragma once

#include <AL/alc.h>
#include <AL/alext.h>

// The attributes every OpenAL context of the program is made with. Gains
// are linear and nothing shapes the mix on its way out: no headphone
// filtering and no output limiter, whose per-sample gain curve also costs
// the mixer thread most of its time. The system device so plays exactly
// what the loopback device renders; the loopback device also fixes its
// format, float stereo at the sounds' own rate.
namespace vantora::ContextAttributes {

inline constexpr int loopbackRate = 44100;

inline constexpr ALCint systemDevice[] = {ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};

inline constexpr ALCint loopbackDevice[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                            ALC_FLOAT_SOFT, ALC_FREQUENCY, loopbackRate,
                                            ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};

}  // namespace vantora::ContextAttributes
