#pragma once
// The small race (scene game_level): four lanes of field bricks on the start
// platform (z 2 … 8), a gap from z = 10 to 12 over water that is a fall-out
// zone, the far platform with the finish line at z = 18, and five finish
// steps from z = 22 on, 1.2 deep with 0.3 between them (the last two hidden
// at first). Lanes: Ai x = −3, Player −1, Ai_1 1, Ai_2 3. The screens, ads
// (bottom banner), music and the coin burst are there as in a real level.
#include "game/game_fixture.h"

namespace bw::test {

class LevelBed : public GameFixture {
protected:
    void openLevel() {
        open("game_level");
        step();
    }

    GameManager& gm() { return comp<GameManager>("Manager"); }
    canvasManager& screens() { return comp<canvasManager>("UI"); }
    PlayerScript& player() { return comp<PlayerScript>("Player"); }
    Animator& playerAnim() { return anim("Player/Character"); }
    Node& stepNode(int number) { return *at("Stairs").child(number - 1); }
    /// Where the player stands on finish step `number`, clear of the gaps.
    Vec3 onStep(int number) { return Vec3(-1.f, 0.f, stepNode(number).worldPosition().z); }
    Vec3 inWater() { return Vec3(-1.f, -8.f, 12.f); }
    Vec3 onFinishLine(float x) { return Vec3(x, 0.f, 18.f); }

    bool shown(const char* panel) { return at(std::string("UI/") + panel).activeSelf(); }
    /// The music's voice, as the audio backend sees it.
    const VoiceRecord* music() {
        for (const Sound& s : comp<AudioManager>("Audio").sounds)
            if (s.name == "bg" && s.source) return audio().voice(s.source->voice());
        return nullptr;
    }
    void give(int n) {
        for (int i = 0; i < n; ++i) player().onTriggerEnter(fieldBrick("Field/Spawner"));
    }
};

}  // namespace bw::test
