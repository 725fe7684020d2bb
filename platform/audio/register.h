#pragma once

namespace bw {

class AssetLibrary;
class TypeRegistry;

/// Registers the audio component types (AudioSource) so scene files can name them.
void registerAudioTypes(TypeRegistry& types);

/// Registers the generated clips (`registerSynthClips`) and the mixer group
/// "Master" (volume 1) as assets, for scene files to name.
void registerAudioAssets(AssetLibrary& assets);

}  // namespace bw
