/*
 * Adds the audio component type to the type registry and a fresh "Master" mixer group to the asset
 * library.
 */
#include "platform/audio/register.h"

#include "platform/audio/audio_source.h"
#include "platform/core/assets.h"
#include "platform/core/type_registry.h"

namespace bw {

void registerAudioTypes(TypeRegistry& types) {
    types.add<AudioSource>();
}

void registerAudioAssets(AssetLibrary& assets) {
    assets.add<AudioMixerGroup>("Master", std::make_shared<AudioMixerGroup>("Master"));
}

}  // namespace bw
