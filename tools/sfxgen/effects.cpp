// The game's sounds as parameter records (designated fields in the record's
// order; what is left out keeps its default).
#include "tools/sfxgen/synth.h"

namespace sfx {
namespace {

using W = TWave;

// Copies the layers into the effect's fixed array in the order given and counts them, so that
// RenderEffect knows how many to render. The array has four places, so a list may hold at most
// four layers; the fanfare below fills them all. The order in the list does not set the order in
// time: every layer is rendered from the effect's start, and only its delayMs moves its sound
// later.
TEffect Make(TSoundId id, std::initializer_list<TLayer> layers) {
  // Places that no layer fills keep TLayer's defaults. RenderEffect stops at count and does not
  // read them.
  TEffect e{id, {}, 0};
  // The old count is the index and the new one the number stored, so the first layer goes to place
  // 0 and leaves a count of 1.
  for (const TLayer& l : layers) e.layers[e.count++] = l;
  return e;
}

// A short note of the fanfare.
TLayer Brass(uint16_t hz, uint16_t delayMs) {
  // A note lasts 5 + 140 + 40 = 185 ms. The fanfare starts its notes 180 ms apart, so the last 5
  // ms of one lie under the 5 ms attack of the next and no silence falls between them. Duty 96
  // keeps the square high for 96 of 256 parts, 37.5 % of a cycle. Equal start and end values hold
  // the pitch and the filter still. The fields must stay in TLayer's order, which C++ demands of
  // designated initialisers.
  return {.wave = W::Square,
          .duty = 96,
          .startHz = hz,
          .endHz = hz,
          .delayMs = delayMs,
          .attackMs = 5,
          .holdMs = 140,
          .releaseMs = 40,
          .volume = 100,
          .cutoffStart = 110,
          .cutoffEnd = 110};
}

// Three short bell notes, the last held longer.
TEffect Chime(TSoundId id, uint16_t first, uint16_t second, uint16_t third) {
  // The count is set in advance instead of by Make, so it must agree with the number of layers the
  // loop fills. The fourth place keeps its defaults and is not rendered.
  TEffect e{id, {}, 3};
  const uint16_t notes[3] = {first, second, third};
  // The notes start at 0, 90 and 180 ms. The first two last 2 + 70 + 30 = 102 ms and so ring 12 ms
  // into the next; the third lasts 2 + 80 + 200 = 282 ms and ends the chime at 462 ms. When a note
  // starts, the one before has 12 of its 30 ms of release left, which the squared fall brings to
  // about 0.16 of its peak, so the mix stays within full scale. The casts are needed because the
  // arithmetic gives int, which braces refuse to narrow.
  for (uint16_t k = 0; k < 3; k++)
    e.layers[k] = {.wave = W::Triangle,
                   .startHz = notes[k],
                   .endHz = notes[k],
                   .delayMs = uint16_t(90 * k),
                   .attackMs = 2,
                   .holdMs = uint16_t(k == 2 ? 80 : 70),
                   .releaseMs = uint16_t(k == 2 ? 200 : 30),
                   .volume = 160};
  return e;
}

// Builds the whole table anew on each call; Effects calls it once and keeps the result. Each noise
// layer has a seed of its own, so no two start from the same random sequence; a new noise layer
// needs an unused seed to keep it so. Fields left out matter too: without cutoffs the low-pass
// coefficient is 1 + 255 = 256 of 256, which passes the signal unchanged.
std::vector<TEffect> AllEffects() {
  using S = TSoundId;
  // Times within an effect depend on each other. Both layers of Flight last 120 + 260 + 120 = 500
  // ms, so they fade in and out together where the loop joins; changing one alone would break
  // that. The creak of Door ends at 440 ms, 20 ms after its thump begins. Turn is a single layer:
  // at 130 ms its pitch jumps five semitones, from 660 to about 881 Hz, without a new attack, so
  // the second note sounds within the release that began at 123 ms.
  return {
      // A rising whoosh of filtered noise over a short rising tone.
      Make(S::Throw, {{.wave = W::Noise,
                       .startHz = 9000,
                       .endHz = 3000,
                       .attackMs = 40,
                       .holdMs = 60,
                       .releaseMs = 220,
                       .volume = 230,
                       .cutoffStart = 40,
                       .cutoffEnd = 120,
                       .seed = 7},
                      {.wave = W::Sine,
                       .startHz = 220,
                       .endHz = 520,
                       .attackMs = 20,
                       .holdMs = 40,
                       .releaseMs = 160,
                       .volume = 90}}),
      // A steady roar, its loudness swelling once a loop (half a second).
      Make(S::Flight, {{.wave = W::Noise,
                        .startHz = 6000,
                        .endHz = 6000,
                        .attackMs = 120,
                        .holdMs = 260,
                        .releaseMs = 120,
                        .volume = 200,
                        .cutoffStart = 30,
                        .cutoffEnd = 30,
                        .seed = 11},
                       {.wave = W::Saw,
                        .startHz = 70,
                        .endHz = 70,
                        .attackMs = 120,
                        .holdMs = 260,
                        .releaseMs = 120,
                        .volume = 40,
                        .cutoffStart = 60,
                        .cutoffEnd = 60,
                        .vibratoQuarterHz = 24,
                        .vibratoDepth = 20}}),
      // An explosion: a noise burst closing down, a falling thump under it.
      Make(S::Hit, {{.wave = W::Noise,
                     .startHz = 8000,
                     .endHz = 1500,
                     .attackMs = 2,
                     .holdMs = 50,
                     .releaseMs = 520,
                     .volume = 255,
                     .cutoffStart = 200,
                     .cutoffEnd = 25,
                     .seed = 23},
                    {.wave = W::Sine,
                     .startHz = 130,
                     .endHz = 40,
                     .attackMs = 1,
                     .holdMs = 30,
                     .releaseMs = 260,
                     .volume = 220}}),
      // A dull thud against stone.
      Make(S::Stopped, {{.wave = W::Noise,
                         .startHz = 3000,
                         .endHz = 800,
                         .attackMs = 2,
                         .holdMs = 20,
                         .releaseMs = 260,
                         .volume = 230,
                         .cutoffStart = 70,
                         .cutoffEnd = 15,
                         .seed = 31},
                        {.wave = W::Square,
                         .startHz = 90,
                         .endHz = 50,
                         .attackMs = 1,
                         .holdMs = 15,
                         .releaseMs = 120,
                         .volume = 90,
                         .cutoffStart = 40,
                         .cutoffEnd = 20}}),
      // A hiss that dies away.
      Make(S::Fizzle, {{.wave = W::Noise,
                        .startHz = 16000,
                        .endHz = 16000,
                        .attackMs = 5,
                        .holdMs = 30,
                        .releaseMs = 330,
                        .volume = 150,
                        .highpass = 60,
                        .seed = 37}}),
      // A creak sliding down, then the door's thump against the wall.
      Make(S::Door, {{.wave = W::Saw,
                      .startHz = 190,
                      .endHz = 130,
                      .attackMs = 60,
                      .holdMs = 260,
                      .releaseMs = 120,
                      .volume = 150,
                      .cutoffStart = 90,
                      .cutoffEnd = 60,
                      .vibratoQuarterHz = 28,
                      .vibratoDepth = 18},
                     {.wave = W::Noise,
                      .startHz = 2000,
                      .endHz = 600,
                      .delayMs = 420,
                      .attackMs = 2,
                      .holdMs = 15,
                      .releaseMs = 180,
                      .volume = 220,
                      .cutoffStart = 50,
                      .cutoffEnd = 12,
                      .seed = 41}}),
      // Footsteps: a soft scuff and a low knock, three pitches.
      Make(S::Step1, {{.wave = W::Noise,
                       .startHz = 2600,
                       .endHz = 1200,
                       .attackMs = 2,
                       .holdMs = 12,
                       .releaseMs = 70,
                       .volume = 170,
                       .cutoffStart = 60,
                       .cutoffEnd = 20,
                       .seed = 43},
                      {.wave = W::Sine,
                       .startHz = 110,
                       .endHz = 70,
                       .attackMs = 1,
                       .holdMs = 8,
                       .releaseMs = 50,
                       .volume = 110}}),
      Make(S::Step2, {{.wave = W::Noise,
                       .startHz = 2200,
                       .endHz = 1000,
                       .attackMs = 2,
                       .holdMs = 10,
                       .releaseMs = 80,
                       .volume = 170,
                       .cutoffStart = 55,
                       .cutoffEnd = 18,
                       .seed = 47},
                      {.wave = W::Sine,
                       .startHz = 95,
                       .endHz = 60,
                       .attackMs = 1,
                       .holdMs = 8,
                       .releaseMs = 55,
                       .volume = 110}}),
      Make(S::Step3, {{.wave = W::Noise,
                       .startHz = 3000,
                       .endHz = 1400,
                       .attackMs = 2,
                       .holdMs = 14,
                       .releaseMs = 65,
                       .volume = 170,
                       .cutoffStart = 65,
                       .cutoffEnd = 22,
                       .seed = 53},
                      {.wave = W::Sine,
                       .startHz = 125,
                       .endHz = 80,
                       .attackMs = 1,
                       .holdMs = 8,
                       .releaseMs = 45,
                       .volume = 110}}),
      // A long falling groan over a breath of noise.
      Make(S::Death, {{.wave = W::Saw,
                       .startHz = 420,
                       .endHz = 70,
                       .attackMs = 30,
                       .holdMs = 500,
                       .releaseMs = 450,
                       .volume = 170,
                       .cutoffStart = 120,
                       .cutoffEnd = 30,
                       .vibratoQuarterHz = 22,
                       .vibratoDepth = 30},
                      {.wave = W::Noise,
                       .startHz = 5000,
                       .endHz = 2000,
                       .attackMs = 80,
                       .holdMs = 200,
                       .releaseMs = 500,
                       .volume = 70,
                       .cutoffStart = 40,
                       .cutoffEnd = 20,
                       .seed = 59}}),
      // Two bell notes a fourth apart.
      Make(S::Turn, {{.wave = W::Triangle,
                      .startHz = 660,
                      .endHz = 660,
                      .attackMs = 3,
                      .holdMs = 120,
                      .releaseMs = 300,
                      .volume = 170,
                      .jumpSemitones = 5,
                      .jumpMs = 130}}),
      // A rising fanfare of four notes, the last held.
      Make(S::Win, {Brass(523, 0), Brass(659, 180), Brass(784, 360),
                    [] {
                      // Brass returns a complete layer, so the long note is made by changing a
                      // copy inside a lambda that is called on the spot. Its start at 3 * 180 =
                      // 540 ms keeps the spacing of the others, and 1047 Hz is about twice the
                      // first note's 523, an octave higher.
                      TLayer last = Brass(1047, 540);
                      // The note now lasts 5 + 500 + 500 = 1005 ms and ends at 1545 ms. The third
                      // note is over at 360 + 185 = 545 ms, so this layer alone sets the length of
                      // the effect.
                      last.holdMs = last.releaseMs = 500;
                      // Where this note overlaps the third, their peaks add up to at most 100 +
                      // 110 = 210 of 255, so the mix does not clip.
                      last.volume = 110;
                      // The start stays at the 110 set by Brass, so the filter closes a little and
                      // the note grows duller as it sounds.
                      last.cutoffEnd = 90;
                      // A rate of 22 quarter hertz is 5.5 swings a second.
                      last.vibratoQuarterHz = 22;
                      // The swing is 4/256 of the pitch, about 16 Hz either side of 1047. At depth
                      // 0 RenderLayer would skip the vibrato whatever its rate.
                      last.vibratoDepth = 4;
                      return last;
                    }()}),
      // Two low buzzes.
      Make(S::Refused, {{.wave = W::Square,
                         .startHz = 150,
                         .endHz = 140,
                         .attackMs = 3,
                         .holdMs = 70,
                         .releaseMs = 20,
                         .volume = 120,
                         .cutoffStart = 90,
                         .cutoffEnd = 90,
                         .repeats = 1,
                         .gapMs4 = 12}}),
      // A short tick, and a rising pair of notes.
      Make(S::MenuMove, {{.wave = W::Sine,
                          .startHz = 1300,
                          .endHz = 1100,
                          .attackMs = 1,
                          .holdMs = 10,
                          .releaseMs = 30,
                          .volume = 140}}),
      Make(S::MenuChoice, {{.wave = W::Triangle,
                            .startHz = 880,
                            .endHz = 880,
                            .attackMs = 2,
                            .holdMs = 60,
                            .releaseMs = 140,
                            .volume = 170,
                            .jumpSemitones = 7,
                            .jumpMs = 60}}),
      // Three notes up (saved), three notes down (loaded).
      Chime(S::Save, 523, 659, 784),
      Chime(S::Load, 784, 659, 523),
      // A shutter: two clicks of bright noise.
      Make(S::Screenshot, {{.wave = W::Noise,
                            .startHz = 20000,
                            .endHz = 20000,
                            .attackMs = 1,
                            .holdMs = 6,
                            .releaseMs = 25,
                            .volume = 200,
                            .highpass = 90,
                            .repeats = 1,
                            .gapMs4 = 15,
                            .seed = 61}}),
      // A few quick pops of a burning torch.
      Make(S::Torch, {{.wave = W::Noise,
                       .startHz = 12000,
                       .endHz = 9000,
                       .attackMs = 1,
                       .holdMs = 3,
                       .releaseMs = 14,
                       .volume = 150,
                       .highpass = 70,
                       .repeats = 3,
                       .gapMs4 = 9,
                       .seed = 67},
                      {.wave = W::Noise,
                       .startHz = 900,
                       .endHz = 600,
                       .attackMs = 20,
                       .holdMs = 60,
                       .releaseMs = 120,
                       .volume = 40,
                       .cutoffStart = 30,
                       .cutoffEnd = 30,
                       .seed = 71}}),
  };
}

}  // namespace

// Gives the table to BuildSoundArchive, which adds the effects in list order but takes each name
// from the effect's id. Moving an effect therefore changes its place in the archive, not its name.
const std::vector<TEffect>& Effects() {
  // Built on the first call and kept until the program ends, so the reference returned stays valid
  // and later calls cost no rebuilding. C++ runs this initialisation once even if several threads
  // arrive together.
  static const std::vector<TEffect> effects = AllEffects();
  return effects;
}

}  // namespace sfx
