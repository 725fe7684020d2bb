#pragma once

namespace bw {

class AssetLibrary;
class TypeRegistry;

/// Registers the audio component types (AudioSource) so scene files can name them.
void registerAudioTypes(TypeRegistry& types);

/// Registers the audio system's own mixer group "Master" (volume 1), for
/// scene files to name.
void registerAudioAssets(AssetLibrary& assets);

}  // namespace bw
