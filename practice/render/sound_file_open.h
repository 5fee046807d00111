#pragma once
// libsndfile's file for a render's format, on any virtual I/O, with the settings a render uses:
// a WAV that becomes RF64 when it passes 4 GiB, FLAC's fastest level, Vorbis at the quality that
// keeps the rests clean. SoundFileWriter opens its work file through it; the tests open one on
// an I/O of their own, to see the switch to RF64 without writing 4 GiB.

#include <sndfile.h>

#include "practice/render/render_sound_file.h"

namespace practice {

// Nothing when libsndfile refuses (sf_strerror(nullptr) says why).
SNDFILE* openSoundFile(SF_VIRTUAL_IO& io, void* user, SoundFormat format, int rate);

}  // namespace practice
