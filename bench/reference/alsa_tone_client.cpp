// The reference for key-to-tone figures on plain ALSA: a client of the default PCM that keeps
// a 5 ms buffer full of silence, one millisecond per write, and starts a 50 ms tone at the
// next write after each byte on stdin. What it takes from the byte to the tone is about 5 ms.
#include <alsa/asoundlib.h>

#include <cstdio>

#include "triggered_tone.h"

int main() {
  constexpr unsigned kRate = 48000;
  constexpr snd_pcm_uframes_t kChunk = kRate / 1000;
  snd_pcm_t* pcm = nullptr;
  int error = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
  if (error == 0) {
    error =
        snd_pcm_set_params(pcm, SND_PCM_FORMAT_FLOAT_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 0, 5000);
  }
  if (error < 0) {
    std::fprintf(stderr, "reference: %s\n", snd_strerror(error));
    return 1;
  }
  TriggeredTone tone(static_cast<int>(kRate));
  while (tone.next()) {
    snd_pcm_sframes_t done = snd_pcm_writei(pcm, tone.block().data(), kChunk);
    if (done < 0) done = snd_pcm_recover(pcm, static_cast<int>(done), 1);
    if (done < 0) break;
  }
  snd_pcm_close(pcm);
  return 0;
}
