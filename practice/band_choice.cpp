/*
 * Builds the receiver for one run from the chosen band conditions, with an optional second station
 * keyed at a speed of its own, and draws fresh seeds.
 */
#include "practice/band_choice.h"

#include <algorithm>
#include <random>

#include "practice/interference_keyer.h"

namespace practice {

std::unique_ptr<console::BandProcessor> makeReceiver(const BandChoice& choice, const Setup& setup,
                                                     double sampleRate, std::uint64_t seed) {
  if (!choice.conditions.any()) return nullptr;
  console::BandSetup band;
  band.conditions = choice.conditions;
  band.sampleRate = sampleRate;
  band.toneFrequency = setup.toneFrequency;
  band.seed = seed;
  std::unique_ptr<console::ToneSegmentSource> keyer;
  if (const auto& interference = choice.conditions.interference) {
    // Two to five words per minute faster or slower than the signal.
    console::GaussianNoise draw(seed ^ 0x51524d51524d5152ULL);
    const double off = 2 + 3 * draw.uniform();
    // The first draw sets the distance, the second its direction. A rate of 58 going 4 up gives
    // 62, held to 60; the lower bound keeps the dot length, 1.2 divided by the speed, finite.
    const double speed = std::clamp(setup.elementRate + (draw.uniform() < 0.5 ? -off : off), 5.0, 60.0);
    const int frequency = setup.toneFrequency + static_cast<int>(interference->offsetHz);
    keyer = std::make_unique<InterferenceKeyer>(choice.interferenceText, frequency, speed, seed + 1);
  }
  return std::make_unique<console::BandProcessor>(band, std::move(keyer));
}

std::uint64_t freshSeed() {
  std::random_device device;
  // The two draws fill the upper and lower 32 bits.
  return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

}  // namespace practice
