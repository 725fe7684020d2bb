/*
 * Holds the GLSL text of the renderer's programs. The mesh and depth vertex stages are joined at
 * start-up from one shared prelude, so both pose a vertex alike; the rest are plain literals. The
 * mesh vertex stage works out light and fog and leaves its fragment stage a short sum. A program's
 * two stages get the same defines, and their `out` and `in` variables must agree under each of
 * them.
 */
#include "platform/render/gl/shader_sources.h"

#include <string>

namespace bw::gl::shaders {

namespace {

// What the mesh and depth vertex stages share: the position, the instance's
// model matrix and, skinned, the bone palette that poses it.
const std::string kModelPrelude = R"(
layout(location = 0) in highp vec3 aPos;
layout(location = 4) in highp vec4 iModel0;
layout(location = 5) in highp vec4 iModel1;
layout(location = 6) in highp vec4 iModel2;
layout(location = 7) in highp vec4 iModel3;
#ifdef SKINNED
layout(location = 9) in highp vec4 aBones;
layout(location = 10) in highp vec4 aWeights;
uniform highp mat4 uBones[MAX_BONES];
#endif
uniform highp mat4 uViewProj;

highp mat4 modelMatrix() {
    highp mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
#ifdef SKINNED
    model = model * (uBones[int(aBones.x)] * aWeights.x + uBones[int(aBones.y)] * aWeights.y +
                     uBones[int(aBones.z)] * aWeights.z + uBones[int(aBones.w)] * aWeights.w);
#endif
    return model;
}
)";

// Light is split so that shadow can act per pixel: vKeep holds the ambient and the uShadowFloor
// share of the sun, vSun the remaining share, so a fully lit pixel gets the whole sun. With uLit
// at 0, vSun is zero and vKeep is the plain colour. For the normal, an axis scaled by 2 is divided
// by 4 and multiplied by 2, giving the 1/2 an inverse transpose would; 1e-8 guards a zero axis.
// Fog eases out: a linear 0.5 becomes 0.75. vShadow is never divided by w, so uShadowMatrix must
// be affine and map straight into 0..1.
const std::string kMeshVertexText = kModelPrelude + R"(
layout(location = 1) in mediump vec3 aNormal;
layout(location = 2) in mediump vec2 aUv;
layout(location = 3) in lowp vec4 aColor;
layout(location = 8) in lowp vec4 iColor;
uniform highp vec4 uUvTransform;  // water: world xz scale, then offset
uniform highp vec3 uCameraPos;
uniform vec2 uFog;                // start distance, 1 / (end - start)
uniform vec3 uSunDir;             // toward the sun
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;         // light on a surface facing up
uniform vec3 uGroundAmbient;      // light on a surface facing down
uniform float uShadowFloor;       // share of sunlight left in shadow
uniform float uLit;               // 1: sun and ambient; 0: the colour as it is ("unlit")
uniform float uWater;             // 1: texture coordinates from the world, drifting
#ifdef SHADOWS
uniform highp mat4 uShadowMatrix;
out highp vec3 vShadow;
#endif
uniform float uEmissionFromMain;  // _EmissionMap is _MainTex: its share, else 0
uniform vec3 uFogColor;
out mediump vec3 vUvA;      // texture coordinates, alpha
out mediump vec3 vKeep;     // the texture's factor that shadows do not take away (fogged)
out mediump vec3 vSun;      // the texture's factor that shadows take away (fogged)
out mediump vec4 vFog;      // fog colour x fog share, and the share of the surface left

void main() {
    highp mat4 model = modelMatrix();
    highp vec4 world = model * vec4(aPos, 1.0);
    vec4 color = aColor * iColor;
    // The inverse transpose of rotation x scale, without an inverse: divide
    // by the squared axis lengths, then transform as a direction. Lighting
    // per vertex is exact on the flat faces of boxes and soft on the rest,
    // and leaves the fragments (the expensive part) little to do.
    highp vec3 axes = vec3(dot(model[0].xyz, model[0].xyz), dot(model[1].xyz, model[1].xyz),
                           dot(model[2].xyz, model[2].xyz));
    vec3 n = normalize(mat3(model) * (aNormal / max(axes, vec3(1e-8))));
    vec3 sun = uSunColor * max(dot(n, uSunDir), 0.0);
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) + sun * uShadowFloor;
    float f = clamp((distance(world.xyz, uCameraPos) - uFog.x) * uFog.y, 0.0, 1.0);
    f = f * (2.0 - f);
    // Colour, light and fog fold into two factors of the texture and one
    // added colour, so a pixel does a sample, a shadow lookup and two adds.
    vKeep = (color.rgb * mix(vec3(1.0), ambient, uLit) + uEmissionFromMain) * (1.0 - f);
    vSun = color.rgb * sun * (1.0 - uShadowFloor) * uLit * (1.0 - f);
    vFog = vec4(uFogColor * f, 1.0 - f);
    vUvA = vec3(mix(aUv, world.xz * uUvTransform.xy + uUvTransform.zw, uWater), color.a);
#ifdef SHADOWS
    vShadow = (uShadowMatrix * world).xyz;
    // Beyond the map's far side counts as lit (the border texels are clear).
    vShadow.z = min(vShadow.z, 1.0);
#endif
    gl_Position = uViewProj * world;
}
)";

// Uses the mesh stage's own modelMatrix(), so a skinned caster's shadow follows the pose that is
// drawn.
const std::string kDepthVertexText = kModelPrelude + R"(
void main() {
    gl_Position = uViewProj * (modelMatrix() * vec4(aPos, 1.0));
}
)";

}  // namespace

// These point into the strings above, which must be defined first, as initialisation runs in order
// within a file, and must stay unchanged. Static initialisers elsewhere must not read them, as
// they may still be null then.
const char* const kMeshVertex = kMeshVertexText.c_str();
const char* const kDepthVertex = kDepthVertexText.c_str();

// The shadow lookup gives the lit share, from 0 to 1. With texture 0.5, vKeep 0.4, vSun 0.6, half
// shadow and fog 0.1, the result is 0.5 * (0.4 + 0.3) + 0.1 = 0.45. Emission needs the explicit
// vFog.a because the vertex stage has faded only vKeep and vSun.
const char* const kMeshFragment = R"(
precision mediump float;
in mediump vec3 vUvA;
in mediump vec3 vKeep;
in mediump vec3 vSun;
in mediump vec4 vFog;
uniform sampler2D uMainTex;       // white when the material has none
#ifdef SHADOWS
uniform highp sampler2DShadow uShadowMap;
in highp vec3 vShadow;
#endif
#ifdef EMISSION_MAP
uniform sampler2D uEmissionMap;
uniform float uEmissionGain;
#endif
out vec4 fragColor;

void main() {
    vec4 tex = texture(uMainTex, vUvA.xy);
#ifdef SHADOWS
    // Hardware 2 x 2 comparison filtering; the map's clear border lights
    // everything outside it.
    vec3 c = tex.rgb * (vKeep + vSun * texture(uShadowMap, vShadow)) + vFog.rgb;
#else
    vec3 c = tex.rgb * (vKeep + vSun) + vFog.rgb;
#endif
#ifdef EMISSION_MAP
    c += texture(uEmissionMap, vUvA.xy).rgb * (uEmissionGain * vFog.a);
#endif
    fragColor = vec4(c, tex.a * vUvA.z);
}
)";

// Depth comes from gl_Position alone. Texture alpha is not read, so a cut-out surface casts the
// shadow of its whole triangles.
const char* const kDepthFragment = R"(
precision mediump float;
void main() {}
)";

// Subtracting the near point from the far one cancels the camera's position and leaves the view
// ray. Vertex ids 0 to 3 give the corners in triangle strip order, with no attributes. Depth comes
// out at the far limit, so a strict less-than test against a buffer cleared to 1.0 would reject
// the sky.
const char* const kSkyVertex = R"(
uniform highp mat4 uInverseViewProj;
uniform highp float uSkyBottom;  // lowest screen row (NDC) the sky can show in
out highp vec3 vDirection;

void main() {
    // A quad from the horizon (or the screen's bottom) to the top, on the far plane.
    vec2 p = vec2((gl_VertexID & 1) != 0 ? 1.0 : -1.0, (gl_VertexID & 2) != 0 ? 1.0 : uSkyBottom);
    highp vec4 nearPoint = uInverseViewProj * vec4(p, -1.0, 1.0);
    highp vec4 farPoint = uInverseViewProj * vec4(p, 1.0, 1.0);
    vDirection = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The ray is normalised here because interpolation does not keep it at unit length. The blend is
// halfway at up = 0.265; below -0.02 the horizon colour is flat.
const char* const kSkyFragment = R"(
precision mediump float;
in highp vec3 vDirection;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
out vec4 fragColor;

void main() {
    float up = normalize(vDirection).y;
    float t = smoothstep(-0.02, 0.55, up);
    fragColor = vec4(mix(uSkyHorizon, uSkyTop, t), 1.0);
}
)";

// Corners run from -1 to 1, hence half the diameter; uRight and uUp must be unit vectors for the
// size to hold. Location 4 carries centre and size here, not a matrix column as in the mesh stage.
const char* const kParticleVertex = R"(
layout(location = 0) in highp vec2 aCorner;       // −1..1
layout(location = 4) in highp vec4 iCentreSize;   // world centre, diameter
layout(location = 8) in lowp vec4 iColor;
uniform highp mat4 uViewProj;
uniform highp vec3 uRight;
uniform highp vec3 uUp;
out mediump vec2 vUv;
out lowp vec4 vColor;

void main() {
    highp vec3 p = iCentreSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * (0.5 * iCentreSize.w);
    vUv = aCorner * 0.5 + 0.5;
    vColor = iColor;
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// The puff's alpha factor is 1 up to r = 0.45, 0.5 at r = 0.725 and 0 from r = 1, so the quad's
// corners are discarded.
const char* const kParticleFragment = R"(
precision mediump float;
in mediump vec2 vUv;
in lowp vec4 vColor;
uniform sampler2D uMainTex;
out vec4 fragColor;

void main() {
#ifdef MAIN_TEX
    vec4 c = vColor * texture(uMainTex, vec2(vUv.x, 1.0 - vUv.y));
#else
    // A soft round puff: full in the middle, fading to nothing at the rim.
    float r = length(vUv * 2.0 - 1.0);
    vec4 c = vColor;
    c.a *= 1.0 - smoothstep(0.45, 1.0, r);
#endif
    if (c.a < 0.004) discard;
    fragColor = c;
}
)";

// aShape must be equal on all vertices of an element, or interpolation would bend its values. The
// fragment stage goes by UI_MODE and never reads the mode in aShape.x, so each element needs the
// program of its own mode.
const char* const kUiVertex = R"(
layout(location = 0) in highp vec3 aPos;
layout(location = 2) in mediump vec2 aUv;
layout(location = 3) in lowp vec4 aColor;
layout(location = 4) in highp vec4 aShape;   // mode, parameter, half width, half height (pixels)
layout(location = 5) in highp vec2 aLocal;   // pixels from the element's centre
uniform highp mat4 uMatrix;
out mediump vec2 vUv;
out lowp vec4 vColor;
out highp vec4 vShape;
out highp vec2 vLocal;

void main() {
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    vLocal = aLocal;
    gl_Position = uMatrix * vec4(aPos, 1.0);
}
)";

// Mode 0 measures a signed distance to the rounded box: with half size 50 x 20 and radius 8, the
// point (50, 0) gives q = (8, -12) and d = 0, so alpha is halved on the edge. In mode 1 the
// parameter scales the outline, 0 removing its extra width. Mode 2 takes its radius from the half
// width alone. The last branch takes the parameter as the filled share: 0.25 keeps angles up to a
// quarter turn. Dividing by the half size there puts the corners on the diagonals whatever the
// aspect.
const char* const kUiFragment = R"(
precision mediump float;
in mediump vec2 vUv;
in lowp vec4 vColor;
in highp vec4 vShape;
in highp vec2 vLocal;
uniform sampler2D uSprite;
uniform sampler2D uFont;
uniform float uOutline;   // text outline width, in distance-field units (0..0.5)
out vec4 fragColor;

const float PI = 3.14159265;

void main() {
    vec4 c = vColor;
#if UI_MODE == 0
    // Quad: sprite or flat colour, corners rounded by the parameter (pixels).
    c *= texture(uSprite, vUv);
    float r = vShape.y;
    if (r > 0.0) {
        vec2 q = abs(vLocal) - (vShape.zw - vec2(r));
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        c.a *= clamp(0.5 - d, 0.0, 1.0);
    }
#elif UI_MODE == 1
    // Distance-field text with an optional dark outline (light text only).
    float d = texture(uFont, vUv).r;
    float w = max(fwidth(d) * 0.75, 0.004);
    float fill = smoothstep(0.5 - w, 0.5 + w, d);
    float edge = uOutline * vShape.y;
    float shape = smoothstep(0.5 - edge - w, 0.5 - edge + w, d);
    vec3 rim = c.rgb * 0.25;
    c = vec4(mix(rim, c.rgb, fill), c.a * mix(shape * 0.55, 1.0, fill));
#elif UI_MODE == 2
    // Disc (canvas particles such as the reward coins): a lighter face,
    // a darker rim and a soft edge one pixel wide.
    float rad = vShape.z;
    float d = length(vLocal);
    float edge = clamp(rad - d, 0.0, 1.0);
    float rim = smoothstep(rad * 0.70, rad * 0.76, d);
    c.rgb *= mix(1.08, 0.78, rim);
    c.a *= edge;
#else
    // Radial fill, clockwise from the top, of a sprite or flat quad.
    c *= texture(uSprite, vUv);
    vec2 p = vLocal / max(vShape.zw, vec2(1e-4));
    float angle = atan(p.x, p.y);           // 0 at the top, growing clockwise
    if (angle < 0.0) angle += 2.0 * PI;
    if (angle > vShape.y * 2.0 * PI) discard;
#endif
    if (c.a < 0.002) discard;
    fragColor = c;
}
)";

// Ids 0 to 3 give the screen's corners without any vertex buffer; id 1 is (1, -1) with texture
// coordinates (1, 0).
const char* const kStretchVertex = R"(
out highp vec2 vUv;

void main() {
    vec2 p = vec2((gl_VertexID & 1) != 0 ? 1.0 : -1.0, (gl_VertexID & 2) != 0 ? 1.0 : -1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Alpha is copied along with the colour, so with blending on it would affect the result; how the
// scaling looks depends on the texture's own filter.
const char* const kStretchFragment = R"(
precision mediump float;
in highp vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;

void main() {
    fragColor = texture(uScene, vUv);
}
)";

}  // namespace bw::gl::shaders
