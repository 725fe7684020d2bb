#include "runners/character_looks.h"

#include <algorithm>

namespace bw::looks {

namespace {

const Color kPeach{1.f, 0.84f, 0.7f, 1};
const Color kTan{0.78f, 0.56f, 0.4f, 1};
const Color kSteel{0.72f, 0.75f, 0.8f, 1};

// Twelve silhouettes: the block shapes, the hats and hair and the torso
// widths tell them apart at a glance, the colours and patterns at a second.
// clang-format off
const Look kLooks[kCharacterCount] = {
    // main                     skin    trim                      shoes
    // torso                    width  depth  head        size   hat           limb
    // [pattern                 hair]
    // a plain sprinter in blue
    {{0.22f, 0.5f, 0.95f, 1},   kPeach, {0.2f, 0.22f, 0.3f, 1},   {0.95f, 0.95f, 0.95f, 1},
     Torso::Capsule,            0.46f, 0.32f, Head::Ball,  0.2f,  Hat::None,    0.075f},
    // a broad, square one in red
    {{0.9f, 0.26f, 0.24f, 1},   kTan,   {0.35f, 0.25f, 0.2f, 1},  kInk,
     Torso::Block,              0.62f, 0.38f, Head::Block, 0.2f,  Hat::None,    0.09f},
    // a slim one in a green suit and a top hat
    {{0.2f, 0.62f, 0.32f, 1},   kPeach, {0.15f, 0.35f, 0.2f, 1},  kInk,
     Torso::Capsule,            0.38f, 0.28f, Head::Ball,  0.19f, Hat::TopHat,  0.065f},
    // a barrel in yellow with a red cap
    {{0.98f, 0.8f, 0.18f, 1},   kTan,   {0.85f, 0.2f, 0.2f, 1},   {0.3f, 0.3f, 0.35f, 1},
     Torso::Barrel,             0.5f,  0.4f,  Head::Ball,  0.2f,  Hat::Cap,     0.08f},
    // a round one in purple with a bobble hat
    {{0.58f, 0.32f, 0.85f, 1},  kPeach, {0.95f, 0.55f, 0.8f, 1},  {0.3f, 0.2f, 0.4f, 1},
     Torso::Ball,               0.66f, 0.6f,  Head::Ball,  0.17f, Hat::Beanie,  0.07f},
    // a robot in steel and orange with an antenna
    {kSteel,                    kSteel, {1.f, 0.5f, 0.12f, 1},    {0.35f, 0.36f, 0.4f, 1},
     Torso::Block,              0.52f, 0.36f, Head::Block, 0.22f, Hat::Antenna, 0.06f},
    // a pink one with long ears
    {{0.98f, 0.55f, 0.7f, 1},   {1.f, 0.93f, 0.93f, 1}, {0.95f, 0.95f, 0.98f, 1}, {0.8f, 0.3f, 0.45f, 1},
     Torso::Capsule,            0.44f, 0.34f, Head::Egg,   0.2f,  Hat::Ears,    0.07f},
    // a knight in gold with a drum helmet and a plume
    {{0.95f, 0.72f, 0.2f, 1},   kSteel, {0.55f, 0.12f, 0.15f, 1}, {0.4f, 0.3f, 0.15f, 1},
     Torso::Barrel,             0.54f, 0.42f, Head::Drum,  0.21f, Hat::Crest,   0.085f},
    // a sailor in teal and white stripes with an auburn ponytail
    {{0.1f, 0.62f, 0.66f, 1},   kPeach, {0.97f, 0.97f, 0.97f, 1}, {0.9f, 0.3f, 0.25f, 1},
     Torso::Capsule,            0.42f, 0.3f,  Head::Ball,  0.2f,  Hat::Ponytail, 0.068f,
     Pattern::Stripes,          {0.72f, 0.32f, 0.12f, 1}},
    // a stout king in crimson with a gold crown and a white beard
    {{0.72f, 0.1f, 0.22f, 1},   kPeach, {0.98f, 0.8f, 0.2f, 1},   {0.3f, 0.12f, 0.1f, 1},
     Torso::Ball,               0.7f,  0.55f, Head::Ball,  0.21f, Hat::Crown,   0.085f,
     Pattern::Plain,            {0.96f, 0.96f, 0.94f, 1}},
    // a punk in black with lime dots and yellow spiky hair
    {{0.16f, 0.16f, 0.2f, 1},   kTan,   {0.62f, 0.95f, 0.2f, 1},  {0.62f, 0.95f, 0.2f, 1},
     Torso::Block,              0.5f,  0.32f, Head::Ball,  0.19f, Hat::Spikes,  0.07f,
     Pattern::Dots,             {1.f, 0.9f, 0.15f, 1}},
    // a green imp with horns, in an orange tunic
    {{1.f, 0.45f, 0.08f, 1},    {0.5f, 0.85f, 0.35f, 1}, {0.42f, 0.2f, 0.6f, 1}, {0.42f, 0.2f, 0.6f, 1},
     Torso::Barrel,             0.46f, 0.36f, Head::Egg,   0.2f,  Hat::Horns,   0.065f,
     Pattern::Stripes,          {0.95f, 0.92f, 0.8f, 1}},
};
// clang-format on

}  // namespace

const Look& characterLook(int index) {
    return kLooks[std::clamp(index, 0, kCharacterCount - 1)];
}

}  // namespace bw::looks
