#pragma once
// What each character looks like: the shapes and colours the character
// builder (runners/characters.cpp) puts together, one entry per shop slot.
#include "platform/core/math.h"
#include "runners/characters.h"

namespace bw::looks {

enum class Torso { Capsule, Block, Barrel, Ball };
enum class Head { Ball, Block, Drum, Egg };
enum class Hat { None, TopHat, Cap, Beanie, Antenna, Ears, Crest, Ponytail, Crown, Spikes, Horns };
// What the shirt carries: plain, bands round the body, or a row of dots.
enum class Pattern { Plain, Stripes, Dots };

struct Look {
    Color main;                        // shirt and arms
    Color skin;                        // head and hands
    Color trim;                        // trousers, hat details
    Color shoes;                       // feet, top hat
    Torso torso;                       // its shape
    float width;                       // of the torso, side to side
    float depth;                       // of the torso, front to back
    Head head;                         // its shape
    float headSize;                    // half the head's height
    Hat hat;                           // or ears, antenna, crest
    float limb;                        // radius of the upper limbs
    Pattern pattern = Pattern::Plain;  // on the torso, in `trim`
    Color hair{0.3f, 0.2f, 0.12f, 1};  // hair, beards, brows
};

/// The dark of eyes, visors and the like.
inline const Color kInk{0.12f, 0.12f, 0.15f, 1};

/// The look of character `index` (clamped to 0 … kCharacterCount − 1).
const Look& characterLook(int index);

}  // namespace bw::looks
