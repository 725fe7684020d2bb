// The four runners. Their children are in the order the runner components and
// the level manager rely on: Character, Stack, RayPos, Bridge0, Bridge1, Hit,
// Fire, Marker, Puff and, for the player, CameraRig.
#include "levels/camera_rig.h"
#include "levels/game_assets.h"
#include "runners/humanoid.h"
#include "tools/level_builder/geometry.h"
#include "tools/level_builder/json_format.h"
#include "tools/level_builder/scene.h"

namespace bw::levelgen {

namespace {

// One colour per runner, shared by its stack bricks and its effects.
const V3 kRunnerColours[4] = {{0.2, 0.55, 1.0}, {1.0, 0.35, 0.3}, {0.3, 0.85, 0.35}, {1.0, 0.8, 0.2}};

// The humanoid skeleton as nodes at their rest poses, so every character
// mesh and every runner clip fits.
NodeOut bone(int joint) {
    NodeOut n(kHumanoid[joint].name);
    n.at({kHumanoid[joint].rest[0], kHumanoid[joint].rest[1], kHumanoid[joint].rest[2]});
    for (int j = joint + 1; j < kHumanoidBoneCount; ++j)
        if (kHumanoid[j].parent == joint) n.child(bone(j));
    return n;
}

NodeOut character(const std::string& root, int index) {
    NodeOut c("Character");
    Json animator = component("Animator");
    animator["controller"] = assets::kRunnerController;
    c.with(animator);
    const std::string armature = root + "/Character/Armature";
    c.child(NodeOut("Armature").child(bone(kHips)));
    Json skin = component("SkinnedMeshRenderer");
    skin["sharedMesh"] = assets::numbered("char", index);
    skin["material"] = assets::kCharacterMaterial;
    skin["rootBone"] = armature;
    Json bones = Json::array();
    for (int j = 0; j < kHumanoidBoneCount; ++j) bones.push_back(armature + "/" + humanoidPath(j));
    skin["bones"] = bones;
    c.child(NodeOut("Skin").with(skin));
    return c;
}

Json tint(int index, double alpha = 1) {
    const V3& c = kRunnerColours[index];
    return colour(c[0], c[1], c[2], alpha);
}

// The fields both runner components share, by the same names.
void commonFields(Json& script, const std::string& root, int index) {
    script["rb"] = root;
    script["playerAnim"] = root + "/Character";
    script["speed"] = 5;
    script["_CollectBrickPos"] = root + "/Stack";
    script["addValue"] = kBrickHeight;
    script["brickPrefab"] = assets::numbered("stack_brick", index);
    script["rayPos"] = root + "/RayPos";
    script["bridgePos"] = Json::array({root + "/Bridge0", root + "/Bridge1"});
    script["bridgeSpawnEffect"] = root + "/Puff";
    script["fireFx"] = root + "/Fire";
    script["orginalSkin"] = root + "/Character/Skin";
}

}  // namespace

NodeOut runnerNode(int index, Spot start, const LevelDesc& d) {
    const bool player = index == 0;
    const std::string root = kRunnerNames[index];
    const std::string tag = player ? "Player" : "ai";
    NodeOut n(root);
    n.tag = tag;
    n.layer = kLayerRunner;
    n.at({start.x, start.y + kHover, start.z});

    Json body = component("Rigidbody");
    // The hop off an empty stack is an impulse of 5: on a body of 5 kg a
    // small 1 m/s lift, so the runner drops into the gap it could not bridge
    // instead of sailing across it.
    body["mass"] = kRunnerMass;
    body["useGravity"] = !player;
    body["freezeRotation"] = true;
    // The player's gravity is off whenever the probe finds ground, also when
    // it finds it again halfway up a hop; damping lets that leftover lift die
    // away instead of carrying the runner upward for good.
    if (player) body["linearDamping"] = kPlayerDamping;
    n.with(body);
    Json capsule = component("CapsuleCollider");
    capsule["center"] = vec({0, kCapsuleHeight / 2, 0});
    capsule["radius"] = kCapsuleRadius;
    capsule["height"] = kCapsuleHeight;
    n.with(capsule);

    Json script = component(player ? "PlayerScript" : "aiScript");
    commonFields(script, root, index);
    if (player) {
        script["rotSpeed"] = mm(d.tuning.rotSpeed);
        script["cameraPos"] = root + "/CameraRig";
        script["deadEffect"] = "DeadFx";
        Json chars = Json::array();
        for (int i = 0; i < assets::kCharacterCount; ++i) chars.push_back(assets::numbered("char", i));
        script["characters"] = chars;
    } else {
        script["pointsParent"] = kPathNames[index - 1];
    }
    n.with(script);

    n.child(character(root, index));
    n.child(NodeOut("Stack").at({0, kStackUp, -kStackBack}));
    n.child(NodeOut("RayPos").at({0, kProbeUp, kProbeAhead}));
    // The two points alternate; a slight stagger makes the bridge read as laid by hand.
    const double brickY = -kBrickHeight / 2 - kBridgeDrop - kHover;
    n.child(NodeOut("Bridge0").at({-0.04, brickY, kBridgeAhead}));
    n.child(NodeOut("Bridge1").at({0.04, brickY, kBridgeAhead}));
    NodeOut hit("Hit");
    hit.tag = tag;
    hit.layer = kLayerRunnerSense;
    hit.with(boxCollider({kSenseWidth, kSenseHeight, kSenseDepth}, {0, kSenseHeight / 2, 0}, true));
    n.child(hit);
    n.child(NodeOut("Fire").at({0, 0.4, 0}).with(burstEffect(24, colour(1, 0.55, 0.1), 3, 0.25, 0.5)));
    n.child(
        NodeOut("Marker").at({0, 2.5, 0}).with(meshRenderer(assets::kMarkerMesh, assets::kMarkerMaterial)));
    n.child(NodeOut("Puff").at({0, 0, kBridgeAhead}).with(burstEffect(8, tint(index, 0.8), 1.5, 0.2, 0.35)));
    if (player) {
        // The rig's pose is the race view; the Animator moves the camera from
        // the start view into it on "Go".
        NodeOut camera("Camera");
        Json view = component("Camera");
        view["fieldOfView"] = mm(kCameraFieldOfView);
        view["nearClipPlane"] = mm(kCameraNearClip);
        view["farClipPlane"] = mm(kCameraFarClip);
        camera.with(view);
        Json animator = component("Animator");
        animator["controller"] = assets::kCameraController;
        camera.with(animator);
        const float* rig = kCameraRigPosition;
        n.child(
            NodeOut("CameraRig").at({rig[0], rig[1], rig[2]}).turned({kCameraRigPitch, 0, 0}).child(camera));
    }
    return n;
}

std::vector<std::pair<std::string, Json>> buildTemplates() {
    std::vector<std::pair<std::string, Json>> out;
    // The field brick: a holder whose child is the touched trigger, so a
    // runner finds the spawner two levels above what it touched.
    NodeOut holder("FieldBrick");
    NodeOut brick("Brick");
    brick.tag = "brick";
    brick.layer = kLayerTrigger;
    brick.at({0, kBrickHeight / 2, 0});
    // A brick lying flat casts a shadow the race camera, looking steeply
    // down, cannot see, yet the hundreds of them were a tenth of a frame's
    // work on a software rasteriser: they only receive.
    Json look = meshRenderer(assets::kBrickMesh, assets::kFieldBrickMaterial);
    look["castShadows"] = false;
    brick.with(look);
    brick.with(boxCollider({kBrickWidth, kBrickHeight * 2, kBrickDepth}, {0, kBrickHeight / 2, 0}, true));
    holder.child(brick);
    out.emplace_back("field_brick", Json{{"nodes", Json::array({holder.toJson()})}});
    NodeOut spawner("Spawner");
    spawner.with(component("PlatformSpawner"));
    out.emplace_back(kSpawnerTemplate, Json{{"nodes", Json::array({spawner.toJson()})}});
    for (int i = 0; i < assets::kStackColourCount; ++i) {
        NodeOut s("StackBrick");
        s.layer = kLayerCarried;
        Json body = component("Rigidbody");
        body["mass"] = 1;
        body["isKinematic"] = true;
        s.with(body);
        s.with(boxCollider({kBrickWidth, kBrickHeight, kBrickDepth}));
        s.with(meshRenderer(assets::kBrickMesh, assets::numbered("stack", i)));
        out.emplace_back(assets::numbered("stack_brick", i), Json{{"nodes", Json::array({s.toJson()})}});
    }
    return out;
}

}  // namespace bw::levelgen
