// The GL renderer.
//
// Sections: shaders, matrices, meshes, render targets, the 3D pass, the widget pass, the frame,
// PNG output.
#include "backends/sdl/gl_renderer.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "backends/sdl/text_cache.h"
#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/quality.h"
#include "platform/recycled.h"
#include "platform/widgets.h"
#include "platform/world.h"

namespace brak {
namespace {

// ---- shaders ----------------------------------------------------------------------------------

// One program per animation (ANIM, a MeshData::Animation) and per whether the visual has a
// material (MATERIAL), from one source with both defined before it is compiled: a software
// rasteriser runs every branch of a shader for every vertex, so one program with run-time
// switches would pay for every animation's sines on every vertex of the road.
constexpr int kMeshAnims = 6;
constexpr const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aPaint;
layout(location = 4) in vec4 aPiece;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec4 uPaint;
uniform float uTime;
uniform float uSpan;  // the height confetti falls through, metres
uniform vec3 uSunDir;
uniform vec3 uSun;
uniform vec3 uAmbient;
uniform vec4 uDepthRow;  // the camera's depth axis: depth = dot(row, (world, 1))
uniform vec3 uFog;
uniform vec2 uFogScale;  // fog = clamp(depth * x + y, 0, 1); (0, 0) for none
uniform int uLit;
uniform vec4 uTint;  // the first material's colour
uniform vec2 uUv;    // and its texture offset
out vec4 vColor;
void main() {
  vec3 p = aPos;
  float alpha = 1.0;
  vec3 off = p - aPiece.xyz;
#if ANIM == 1  // flicker
  float k = 0.85 + 0.2 * sin(uTime * 31.0) + 0.1 * sin(uTime * 53.0 + 1.7);
  p = vec3(p.x * (0.92 + 0.08 * k), p.y * (0.92 + 0.08 * k), p.z * k);
#elif ANIM == 2  // puffs: rise, grow and fade behind the wheel
  float ph = fract(uTime * 1.1 + aPiece.w);
  p = aPiece.xyz + vec3(0.0, ph * 1.1, ph * 2.0) + off * (0.35 + ph * 1.4);
  alpha = 1.0 - ph;
#elif ANIM == 3  // fall: paper pieces tumble down and start again at the top
  float ph = fract(uTime * 0.16 + aPiece.w);
  float a = uTime * (2.0 + aPiece.w * 5.0);
  vec3 r = vec3(off.x * cos(a), off.y * cos(a * 0.7), off.x * sin(a) + off.y * sin(a * 0.7));
  vec3 c = vec3(aPiece.x + sin(uTime * 1.3 + aPiece.w * 20.0) * 0.5, uSpan * (0.5 - ph), aPiece.z);
  p = c + r;
#elif ANIM == 4  // pulse
  p *= 1.0 + 0.04 * sin(uTime * 5.0);
  alpha = 0.75 + 0.25 * sin(uTime * 3.0);
#elif ANIM == 5  // burst: once, over a second and a half
  float ph = clamp(uTime / 1.5, 0.0, 1.0);
  p = aPiece.xyz * (1.0 + ph * 2.5) + off * (1.0 + ph * 0.8) + vec3(0.0, ph * 1.2, 0.0);
  alpha = 1.0 - ph * ph;
#endif
  vec4 w = uModel * vec4(p, 1.0);
  vec3 rgb = mix(aColor.rgb, aColor.rgb * uPaint.rgb, aPaint);
#if MATERIAL
  // Bands of light across the surface that move with the texture offset.
  rgb *= uTint.rgb * (0.88 + 0.12 * sin(dot(w.xz, vec2(0.31, 0.47)) + uUv.y * 25.0 + uUv.x * 25.0));
#endif
  // Faces are flat, so light per vertex is the light of the face; fog is linear in distance.
  if (uLit == 1) {
    vec3 n = normalize(uNormalMat * aNormal);
    float d = max(dot(n, -uSunDir), 0.0);
    float hemi = 0.55 + 0.45 * n.y;
    rgb *= uAmbient * hemi + uSun * d * 0.9;
  }
  // Fog by view depth per vertex: meshes cut long faces into pieces of about 25 m for it.
  float fog = clamp(dot(uDepthRow, vec4(w.xyz, 1.0)) * uFogScale.x + uFogScale.y, 0.0, 1.0);
  vColor = vec4(mix(rgb, uFog, fog), aColor.a * uPaint.a * alpha);
  gl_Position = uViewProj * w;
}
)";

// Everything is worked out per vertex: on a software rasteriser each operation per pixel costs.
constexpr const char* kMeshFs = R"(
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

// The sky is a screen-wide grid whose colours are worked out per vertex: a full-screen
// per-pixel gradient costs several milliseconds on a software rasteriser.
constexpr int kSkyGrid = 12;  // cells across and down
constexpr const char* kSkyVs = R"(#version 330 core
uniform mat4 uInvViewProj;
uniform vec2 uRows;  // the band of the screen the sky covers, bottom and top in NDC
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uFog;
uniform vec3 uSunDir;
uniform vec3 uSun;
out vec3 vColor;
void main() {
  const int kGrid = 12;
  const ivec2 kCorner[6] = ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(1, 1), ivec2(0, 0), ivec2(1, 1), ivec2(0, 1));
  int cell = gl_VertexID / 6;
  ivec2 c = ivec2(cell % kGrid, cell / kGrid) + kCorner[gl_VertexID % 6];
  vec2 p = vec2(float(c.x) / float(kGrid) * 2.0 - 1.0, mix(uRows.x, uRows.y, float(c.y) / float(kGrid)));
  vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  float t = clamp(dir.y * 2.2, 0.0, 1.0);
  vec3 col = dir.y >= 0.0 ? mix(uHorizon, uTop, sqrt(t)) : mix(uHorizon, uFog, clamp(-dir.y * 6.0, 0.0, 1.0));
  float s = max(dot(dir, -uSunDir), 0.0);
  col += uSun * (pow(s, 60.0) * 0.5 + pow(s, 10.0) * 0.15);
  vColor = col;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

constexpr const char* kSkyFs = R"(#version 330 core
in vec3 vColor;
out vec4 oColor;
void main() { oColor = vec4(vColor, 1.0); }
)";

// The interface's shaders: one program per kind of shape (kUiMode), from one source with the kind
// defined before it is compiled. A software rasteriser runs every branch of a shader for every
// pixel, so one program with a run-time switch would pay for the crack's rays and rings on
// every pixel of a panel.
enum UiMode : int {
  kUiSolid,    // a flat colour, cut at the fill fraction
  kUiRounded,  // a flat colour with rounded corners
  kUiCircle,
  kUiText,     // the alpha of a text texture
  kUiTexture,  // an rgba texture
  kUiCrack,    // a cracked pane
  kUiShadow,   // a round shadow that fades out toward its rim
  kUiPlain,    // a flat colour and nothing else: the inside of a solid or rounded box
  kUiModes
};

// A part of the rectangle (uPart, pixels) may be drawn alone: the corners of a rounded box, whose
// inside is drawn plain.
constexpr const char* kUiVs = R"(
uniform vec4 uRect;      // x, y, w, h in pixels, origin at the bottom left
uniform vec4 uPart;      // x0, y0, x1, y1 in pixels: the part of uRect drawn; x1 <= x0 for all of it
uniform vec2 uViewport;  // pixels
uniform vec4 uUv;        // u0, v0, u1, v1
out vec2 vUv;
out vec2 vLocal;
void main() {
  const vec2 kCorners[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(0, 1));
  vec2 c = kCorners[gl_VertexID];
  vec2 p;
  if (uPart.z > uPart.x) {
    // Corners picked, not interpolated, so that parts that meet share their edges exactly.
    p = vec2(c.x < 0.5 ? uPart.x : uPart.z, c.y < 0.5 ? uPart.y : uPart.w);
    c = (p - uRect.xy) / uRect.zw;
  } else {
    p = uRect.xy + c * uRect.zw;
  }
  vUv = mix(uUv.xy, uUv.zw, c);
  vLocal = c;
  gl_Position = vec4(p / uViewport * 2.0 - 1.0, 0.0, 1.0);
}
)";

// MODE is the program's UiMode.
constexpr const char* kUiFs = R"(
in vec2 vUv;
in vec2 vLocal;
uniform vec4 uColor;
uniform vec2 uSize;      // pixels
uniform float uRadius;   // pixels
uniform float uFill;     // 0 to 1, left to right
uniform sampler2D uTex;
out vec4 oColor;
void main() {
#if MODE == 7  // plain
  oColor = uColor;
#else
  if (vLocal.x > uFill) discard;
  vec4 c = uColor;
  vec2 p = vLocal * uSize;
#if MODE == 1
  vec2 q = abs(p - uSize * 0.5) - (uSize * 0.5 - vec2(uRadius));
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - uRadius;
  c.a *= clamp(0.5 - d, 0.0, 1.0);
#elif MODE == 2
  float r = min(uSize.x, uSize.y) * 0.5;
  float d = length(p - uSize * 0.5) - r;
  c.a *= clamp(0.5 - d, 0.0, 1.0);
#elif MODE == 3
  c.a *= texture(uTex, vUv).a;
#elif MODE == 4
  c *= texture(uTex, vUv);
#elif MODE == 5
  // Jagged rays and broken rings around the point of impact.
  vec2 q = (p - uSize * 0.5) / (min(uSize.x, uSize.y) * 0.5);
  float r = length(q);
  float a = atan(q.y, q.x) / 6.2831853;
  float rays = 13.0;
  float f = fract(a * rays + 0.08 * sin(r * 23.0) + 0.05 * sin(r * 61.0));
  float px = 1.6 / (min(uSize.x, uSize.y) * 0.5);
  float ray = 1.0 - smoothstep(0.0, px * rays / max(r, 0.02) / 6.2831853, min(f, 1.0 - f));
  float ring = 0.0;
  for (int i = 1; i <= 3; ++i) {
    float rr = float(i) * 0.27 + 0.03 * sin(a * 6.2831853 * float(3 + i * 2));
    float gap = step(0.35, fract(a * float(5 + i * 3)));
    ring = max(ring, (1.0 - smoothstep(0.0, px * 1.2, abs(r - rr))) * gap);
  }
  float hole = 1.0 - smoothstep(0.04, 0.09, r);
  c.a *= max(max(ray, ring), hole) * (1.0 - smoothstep(0.85, 1.0, r));
#elif MODE == 6
  vec2 q = (p - uSize * 0.5) / (uSize * 0.5);
  c.a *= 1.0 - smoothstep(0.3, 1.0, length(q));
#endif
  if (c.a <= 0.002) discard;
  oColor = c;
#endif
}
)";

// `prefix`: lines put before the source (its version and defines), or null.
GLuint compile(GLenum type, const char* src, std::string& error, const char* prefix = nullptr) {
  GLuint s = glCreateShader(type);
  const char* parts[2] = {prefix ? prefix : "", src};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint link(const char* vs, const char* fs, std::string& error, const char* prefix = nullptr) {
  GLuint v = compile(GL_VERTEX_SHADER, vs, error, prefix);
  if (!v) return 0;
  GLuint f = compile(GL_FRAGMENT_SHADER, fs, error, prefix);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// ---- matrices ---------------------------------------------------------------------------------

glm::vec3 g(Vec3 v) { return {v.x, v.y, v.z}; }

// The columns of a rotation, through the game's own quaternion product, so that the renderer
// turns things exactly as the game does.
glm::mat4 rotationMatrix(Quat q) {
  const Vec3 x = q * Vec3{1, 0, 0}, y = q * Vec3{0, 1, 0}, z = q * Vec3{0, 0, 1};
  glm::mat4 m(1.0f);
  m[0] = glm::vec4(g(x), 0);
  m[1] = glm::vec4(g(y), 0);
  m[2] = glm::vec4(g(z), 0);
  return m;
}

glm::mat4 trs(Vec3 t, Quat r, Vec3 s) {
  glm::mat4 m = rotationMatrix(r);
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = glm::vec4(t.x, t.y, t.z, 1);
  return m;
}

glm::mat4 worldMatrix(const GameObject& o) {
  const Transform& t = o.transform();
  const glm::mat4 local = trs(t.localPosition(), t.localRotation(), t.localScale());
  return o.parent() ? worldMatrix(*o.parent()) * local : local;
}

// Camera space: x to the right of the screen, y up, z the depth ahead (a left-handed view, as
// the world is). The projection puts depth `near` at -1 and `far` at +1.
glm::mat4 viewMatrix(const Camera& cam) {
  const Transform& t = cam.transform();
  const Quat q = t.rotation();
  const glm::vec3 r = g(q * Vec3{1, 0, 0}), u = g(q * Vec3{0, 1, 0}), f = g(q * Vec3{0, 0, 1});
  const glm::vec3 p = g(t.position());
  glm::mat4 v(1.0f);
  v[0][0] = r.x;
  v[1][0] = r.y;
  v[2][0] = r.z;
  v[3][0] = -glm::dot(r, p);
  v[0][1] = u.x;
  v[1][1] = u.y;
  v[2][1] = u.z;
  v[3][1] = -glm::dot(u, p);
  v[0][2] = f.x;
  v[1][2] = f.y;
  v[2][2] = f.z;
  v[3][2] = -glm::dot(f, p);
  return v;
}

glm::mat4 projection(float fovDeg, float aspect, float n, float f) {
  const float t = 1.0f / std::tan(glm::radians(fovDeg) * 0.5f);
  glm::mat4 m(0.0f);
  m[0][0] = t / aspect;
  m[1][1] = t;
  m[2][2] = (f + n) / (f - n);
  m[3][2] = -2.0f * f * n / (f - n);
  m[2][3] = 1.0f;
  return m;
}

// ---- meshes -----------------------------------------------------------------------------------

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei count = 0;
  float radius = 0;  // bounding sphere about the mesh origin
  MeshData::Animation animation = MeshData::Animation::None;
  bool transparent = false;
};

struct MeshKey {
  MeshKind kind;
  int variant;
  float sx, sy, sz;  // baked size, or zeros
  bool operator<(const MeshKey& o) const {
    return std::tie(kind, variant, sx, sy, sz) < std::tie(o.kind, o.variant, o.sx, o.sy, o.sz);
  }
};

// ---- render targets ---------------------------------------------------------------------------

struct Target {
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;
  void release() {
    if (depth) glDeleteRenderbuffers(1, &depth);
    if (color) glDeleteTextures(1, &color);
    if (fbo) glDeleteFramebuffers(1, &fbo);
    *this = Target{};
  }
  bool make(int w, int h) {
    if (fbo && w == width && h == height) return true;
    release();
    width = w;
    height = h;
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (ok) clear();  // new storage holds whatever the driver left there
    return ok;
  }
  // Transparent and at the far depth: a texture that no camera drew into shows nothing.
  void clear() const {
    if (!fbo) return;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
};

// Whether `word` (lower case) occurs in `s`, whatever the case of `s`; copies nothing.
bool containsNoCase(std::string_view s, std::string_view word) {
  if (word.size() > s.size()) return false;
  for (std::size_t i = 0; i + word.size() <= s.size(); ++i) {
    std::size_t k = 0;
    while (k < word.size() && std::tolower(static_cast<unsigned char>(s[i + k])) == word[k]) ++k;
    if (k == word.size()) return true;
  }
  return false;
}

// A stable sort that takes no buffer, for the few cameras and canvases of a frame.
template <class T, class Less>
void stableSortSmall(std::vector<T>& v, Less less) {
  for (std::size_t i = 1; i < v.size(); ++i)
    for (std::size_t j = i; j > 0 && less(v[j], v[j - 1]); --j) std::swap(v[j], v[j - 1]);
}

// Sprites are drawn as shapes, with an icon glyph where the name says which.
struct SpriteLook {
  int mode = 1;  // 1 rounded, 2 circle
  const char* glyph = nullptr;
};
SpriteLook spriteLook(const std::string& sprite) {
  SpriteLook l;
  auto has = [&](const char* w) { return containsNoCase(sprite, w); };
  if (has("circle") || has("dot") || has("coin") || has("ball") || has("round")) l.mode = 2;
  if (has("crack")) l.mode = 5;
  if (has("pause"))
    l.glyph = "\u275A\u275A";
  else if (has("play") || has("start"))
    l.glyph = "\u25B6";  // NOLINT(bugprone-branch-clone): the right arrow's too, tested later
  else if (has("star"))
    l.glyph = "\u2605";
  else if (has("restart") || has("retry") || has("replay"))
    l.glyph = "\u27F3";
  else if (has("home") || has("menu"))
    l.glyph = "\u2302";
  else if (has("setting") || has("gear"))
    l.glyph = "\u2699";
  else if (has("close") || has("cross") || has("mute"))
    l.glyph = "\u2715";
  else if (has("sound") || has("music"))
    l.glyph = "\u266A";
  else if (has("arrowleft") || has("arrow_left") || has("left"))
    l.glyph = "\u25C0";
  else if (has("arrowright") || has("arrow_right") || has("right"))
    l.glyph = "\u25B6";
  else if (has("lock"))
    l.glyph = "\u2616";
  else if (has("infinity"))
    l.glyph = "\u221E";
  else if (has("video") || has("ads"))
    l.glyph = "\u25B7";
  else if (has("coin"))
    l.glyph = "$";
  return l;
}

// Where the horizon crosses the middle of the screen, in NDC y (a little below, so that the
// gradient meets the fog), clamped to the screen.
float horizonNdc(const Camera& cam, const glm::mat4& vp, float farP) {
  const Vec3 f = cam.transform().forward();
  glm::vec3 flat(f.x, 0, f.z);
  if (glm::length(flat) < 1e-4f) return -1.0f;  // looking straight up or down: draw it all
  flat = glm::normalize(flat);
  const glm::vec3 eye = g(cam.transform().position());
  const glm::vec4 p = vp * glm::vec4(eye + flat * (farP * 0.98f), 1.0f);
  if (p.w <= 1e-4f) return -1.0f;
  return std::clamp(p.y / p.w - 0.08f, -1.0f, 1.0f);
}

// What an animator's state moves on a 3D object: the figures walk, sway, tumble and flatten.
glm::mat4 stateMotion(const GameObject& o) {
  const Animator* a = o.get<Animator>();
  if (!a || !a->isActiveAndEnabled() || a->currentState().empty()) return glm::mat4(1.0f);
  const std::string& s = a->currentState();
  const float t = a->stateTime();
  auto has = [&](const char* w) { return s.find(w) != std::string::npos; };
  glm::mat4 m(1.0f);
  if (has("Walk")) {
    const float step = t * 2 * 3.14159265f * 1.6f;
    m = glm::translate(m, glm::vec3(0, std::fabs(std::sin(step)) * 0.12f, 0));
    m = glm::rotate(m, std::sin(step) * glm::radians(7.0f), glm::vec3(0, 0, 1));
  } else if (has("Idle")) {
    m = glm::rotate(m, std::sin(t * 2.1f) * glm::radians(4.0f), glm::vec3(0, 0, 1));
  } else if (s == "Fly") {
    m = glm::translate(m, glm::vec3(0, 1, 0));
    m = glm::rotate(m, t * glm::radians(540.0f), glm::vec3(1, 0, 0));
    m = glm::rotate(m, t * glm::radians(200.0f), glm::vec3(0, 1, 0));
    m = glm::translate(m, glm::vec3(0, -1, 0));
  } else if (has("Dies")) {
    // Flattened against the glass it hit.
    const float k = std::min(a->normalizedTime() * 4, 1.0f);
    m = glm::scale(m, glm::vec3(1 + 0.35f * k, 1 + 0.2f * k, 1 - 0.7f * k));
  }
  return m;
}

// What an animator's state moves on a widget and everything under it.
struct WidgetMotion {
  Vec2 offset{};  // virtual pixels
  float scale = 1;
  float alpha = 1;
  bool moved = false;
};
WidgetMotion widgetMotion(const GameObject& o) {
  WidgetMotion w;
  const Animator* a = o.get<Animator>();
  if (!a || !a->isActiveAndEnabled() || a->currentState().empty()) return w;
  const std::string& s = a->currentState();
  const float u = std::clamp(a->normalizedTime(), 0.0f, 1.0f);
  const float ease = 1 - (1 - u) * (1 - u);
  if (s == "IncScore") {
    // The bonus pops up, rises and fades.
    w.offset = {0, 70 * ease};
    w.scale = 1 + 0.35f * std::sin(std::min(u * 3, 1.0f) * 3.14159265f);
    w.alpha = u < 0.75f ? 1 : (1 - u) / 0.25f;
    w.moved = true;
  } else if (s == "WallTapZoneIn") {
    w.offset = {0, 80 * (1 - ease)};
    w.alpha = u;
    w.scale = 0.8f + 0.2f * ease;
    w.moved = true;
  } else if (s == "WallTapZoneOut") {
    w.offset = {0, 80 * ease};
    w.alpha = 1 - u;
    w.moved = true;
  }
  return w;
}

}  // namespace

// ---- the renderer -----------------------------------------------------------------------------

struct GlRenderer::Impl {
  RenderContent content;
  bool ok = false;
  GLuint skyProg = 0;
  GLuint uiProgs[kUiModes] = {};
  GLuint boundProg = 0;  // the program in use, 0 when not known
  GLuint emptyVao = 0;
  std::map<MeshKey, GpuMesh> meshes;
  GpuMesh floorQuad;  // the screen-covering quad of the floor frame, made when first drawn
  std::map<std::string, Target> textures;  // render textures by name
  Target offscreen;
  TextCache text;
  RenderStats stats;
  MeshData scratch;
  // id: (since, frame seen); its entries live in recycled memory, so that objects made mid-run
  // take the room of those gone.
  using ShownEntry = std::pair<const std::uint64_t, std::pair<double, std::uint64_t>>;
  std::unordered_map<std::uint64_t, std::pair<double, std::uint64_t>, std::hash<std::uint64_t>,
                     std::equal_to<std::uint64_t>, recycled::Allocator<ShownEntry>>
      shownAt;
  std::uint64_t frameNo = 0;  // the world's frame count plus one, so that 0 means never seen

  struct Item {
    const Visual* visual;
    const GpuMesh* mesh;
    glm::mat4 model;
    float depth;
    float time;
  };
  std::vector<Item> opaque, transparent;
  std::vector<Visual*> visuals;
  std::vector<Camera*> cameras;
  std::vector<std::pair<int, GameObject*>> canvases;

  // The mesh programs, by animation and by whether the visual has a material, each with its
  // uniforms' locations and the view whose values it holds.
  struct MeshUniforms {
    GLint model, viewProj, normalMat, paint, time, span, sunDir, sun, ambient, fog, fogScale, depthRow, lit;
    GLint tint, uv;
  };
  struct MeshProgram {
    GLuint id = 0;
    MeshUniforms u{};
    std::uint64_t view = 0;  // meshViewNo when its view's uniforms were last set
  };
  MeshProgram meshProgs[kMeshAnims][2]{};
  // What the meshes of one view share (a camera's, or the interface's models'): set on each
  // program as it is first used in that view.
  struct MeshView {
    glm::mat4 viewProj{1.0f};
    glm::vec3 sunDir{0, -1, 0}, sun{}, ambient{}, fog{};
    glm::vec2 fogScale{};
    glm::vec4 depthRow{};
  };
  MeshView meshView;
  std::uint64_t meshViewNo = 0;
  struct {
    GLint invViewProj, rows, top, horizon, fog, sunDir, sun;
  } su{};
  struct UiUniforms {
    GLint rect, part, viewport, uv, color, size, radius, fill, tex;
  };
  UiUniforms uiu[kUiModes]{};

  const GpuMesh& mesh(const Visual& v) {
    const bool bake = content.bakesSize && content.bakesSize(v.kind);
    const MeshKey key{v.kind, v.variant, bake ? v.size.x : 0, bake ? v.size.y : 0, bake ? v.size.z : 0};
    auto it = meshes.find(key);
    if (it != meshes.end()) return it->second;
    GpuMesh& m = meshes[key];
    scratch.vertices.clear();
    scratch.indices.clear();
    if (content.buildMesh) content.buildMesh(v.kind, v.variant, v.size, scratch);
    upload(m, scratch);
    return m;
  }

  // Puts `scratch` on the GPU as `m` (a builder that gave no indices gave plain triangles).
  static void upload(GpuMesh& m, MeshData& scratch) {
    m.animation = scratch.animation;
    m.transparent = scratch.transparent;
    if (scratch.indices.empty())  // a builder that gave plain triangles
      for (std::uint32_t i = 0; i < scratch.vertices.size(); ++i) scratch.indices.push_back(i);
    m.count = static_cast<GLsizei>(scratch.indices.size());
    for (const auto& vx : scratch.vertices) m.radius = std::max(m.radius, vx.position.length());
    if (m.animation != MeshData::Animation::None) m.radius *= 3.5f;  // animated pieces travel
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch.vertices.size() * sizeof(MeshVertex)),
                 scratch.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &m.ebo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(scratch.indices.size() * sizeof(std::uint32_t)),
                 scratch.indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    // GL takes an attribute's offset in the bound buffer as a pointer.
    // NOLINTBEGIN(performance-no-int-to-ptr)
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, paint)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, pieceCentre)));
    // NOLINTEND(performance-no-int-to-ptr)
    glBindVertexArray(0);
  }

  // The per-frame lists' room, made once.
  static constexpr std::size_t kFrameRoom = 4096;
  // Meshes are made ready for every object once, when it first exists (shown or not), and for
  // the templates that the scene reserved, rather than when first drawn mid-run.
  std::uint64_t newestPrepared = 0;  // the highest object id whose meshes are ready
  std::uint64_t preparedLoads = 0;   // the world's scene loads then
  const World* preparedWorld = nullptr;
  std::size_t preparedTemplates = 0;  // of the world's reserved templates

  void prepareMeshes(const GameObject& o) {
    for (std::size_t i = 0; i < o.behaviourCount(); ++i) {
      const Behaviour& b = o.behaviourAt(i);
      if (auto* c = dynamic_cast<const Camera*>(&b); c && !c->targetTexture.empty())
        textures[c->targetTexture];  // its entry; the texture itself is made when first drawn
    }
    if (underCanvas(o)) return;
    for (std::size_t i = 0; i < o.behaviourCount(); ++i)
      if (auto* v = dynamic_cast<const Visual*>(&o.behaviourAt(i)); v && v->kind != MeshKind::None) mesh(*v);
  }
  void prepareTree(const GameObject& o) {
    prepareMeshes(o);
    for (std::size_t i = 0; i < o.childCount(); ++i) prepareTree(o.childAt(i));
  }

  bool init() {
    opaque.reserve(kFrameRoom);
    transparent.reserve(kFrameRoom);
    visuals.reserve(kFrameRoom);
    cameras.reserve(64);
    canvases.reserve(64);
    shownAt.reserve(kFrameRoom);
    std::string err;
    bool meshesBuilt = true;
    for (int a = 0; a < kMeshAnims && meshesBuilt; ++a)
      for (int mat = 0; mat < 2 && meshesBuilt; ++mat) {
        const std::string prefix = "#version 330 core\n#define ANIM " + std::to_string(a) +
                                   "\n#define MATERIAL " + std::to_string(mat) + "\n";
        meshProgs[a][mat].id = link(kMeshVs, kMeshFs, err, prefix.c_str());
        meshesBuilt = meshProgs[a][mat].id != 0;
      }
    if (meshesBuilt) skyProg = link(kSkyVs, kSkyFs, err);
    for (int m = 0; m < kUiModes && skyProg; ++m) {
      const std::string prefix = "#version 330 core\n#define MODE " + std::to_string(m) + "\n";
      uiProgs[m] = link(kUiVs, kUiFs, err, prefix.c_str());
      if (!uiProgs[m]) break;
    }
    if (!uiProgs[kUiModes - 1]) {
      logLine("render: shaders did not build: " + err);
      return false;
    }
    auto L = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
    for (auto& row : meshProgs)
      for (MeshProgram& mp : row) {
        const GLuint p = mp.id;
        mp.u = {L(p, "uModel"),    L(p, "uViewProj"), L(p, "uNormalMat"), L(p, "uPaint"),   L(p, "uTime"),
                L(p, "uSpan"),     L(p, "uSunDir"),   L(p, "uSun"),       L(p, "uAmbient"), L(p, "uFog"),
                L(p, "uFogScale"), L(p, "uDepthRow"), L(p, "uLit"),       L(p, "uTint"),    L(p, "uUv")};
      }
    su = {L(skyProg, "uInvViewProj"), L(skyProg, "uRows"),   L(skyProg, "uTop"), L(skyProg, "uHorizon"),
          L(skyProg, "uFog"),         L(skyProg, "uSunDir"), L(skyProg, "uSun")};
    for (int m = 0; m < kUiModes; ++m) {
      const GLuint u = uiProgs[m];
      uiu[m] = {L(u, "uRect"), L(u, "uPart"),   L(u, "uViewport"), L(u, "uUv"), L(u, "uColor"),
                L(u, "uSize"), L(u, "uRadius"), L(u, "uFill"),     L(u, "uTex")};
      glUseProgram(u);
      glUniform1i(uiu[m].tex, 0);
    }
    glUseProgram(0);
    glGenVertexArrays(1, &emptyVao);
    return true;
  }

  static void release(GpuMesh& m) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
    glDeleteVertexArrays(1, &m.vao);
  }

  ~Impl() {
    for (auto& [k, m] : meshes) release(m);
    if (floorQuad.vao) release(floorQuad);
    for (auto& [n, t] : textures) t.release();
    offscreen.release();
    if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
    for (auto& row : meshProgs)
      for (MeshProgram& mp : row)
        if (mp.id) glDeleteProgram(mp.id);
    if (skyProg) glDeleteProgram(skyProg);
    for (GLuint p : uiProgs)
      if (p) glDeleteProgram(p);
  }

  // ---- gathering

  static bool underCanvas(const GameObject& o) {
    for (const GameObject* p = o.parent(); p; p = p->parent())
      if (p->get<Canvas>()) return true;
    return false;
  }

  void gather(World& world) {
    visuals.clear();
    cameras.clear();
    canvases.clear();
    if (&world != preparedWorld || world.sceneLoads() != preparedLoads) {
      if (&world != preparedWorld) newestPrepared = 0;  // another world counts its ids afresh
      preparedWorld = &world;
      preparedLoads = world.sceneLoads();
      preparedTemplates = 0;
      // A new scene's render textures begin empty: the last scene's picture (the confetti of a
      // best score) must not show through a raw image before its camera draws again.
      for (auto& [name, t] : textures) t.clear();
    }
    const auto& reserved = world.reservedTemplates();
    for (; preparedTemplates < reserved.size(); ++preparedTemplates)
      prepareTree(reserved[preparedTemplates]->root());
    const std::uint64_t preparedBefore = newestPrepared;
    world.forEachObject([&](GameObject& o) {
      if (o.id() > preparedBefore) {
        prepareMeshes(o);
        newestPrepared = std::max(newestPrepared, o.id());
      }
      if (!o.activeInHierarchy()) return;
      for (std::size_t i = 0; i < o.behaviourCount(); ++i) {
        Behaviour& b = o.behaviourAt(i);
        if (!b.enabled()) continue;
        if (auto* v = dynamic_cast<Visual*>(&b)) {
          // Models inside an interface are drawn with it, in the widget pass.
          if (v->kind != MeshKind::None && !underCanvas(o)) visuals.push_back(v);
        } else if (auto* c = dynamic_cast<Camera*>(&b)) {
          cameras.push_back(c);
        } else if (auto* cv = dynamic_cast<Canvas*>(&b)) {
          canvases.emplace_back(cv->sortingOrder, &o);
        }
      }
    });
    stableSortSmall(cameras, [](Camera* a, Camera* b) {
      const bool at = !a->targetTexture.empty(), bt = !b->targetTexture.empty();
      if (at != bt) return at;  // textures first: the screen may show them
      return a->depth < b->depth;
    });
    stableSortSmall(canvases, [](const auto& a, const auto& b) { return a.first < b.first; });
  }

  // Seconds since a visual's object came into view, for effects that play once when shown.
  float shownFor(const Visual& v, double now) {
    auto& e = shownAt[v.gameObject().id()];
    if (e.second + 1 < frameNo || e.second == 0) e.first = now;
    e.second = frameNo;
    return static_cast<float>(now - e.first) + v.phase;
  }

  void use(GLuint program) {
    if (boundProg == program) return;
    glUseProgram(program);
    boundProg = program;
  }

  void setMeshView(const MeshView& v) {
    meshView = v;
    ++meshViewNo;
  }

  // The mesh program for `anim` with or without a material, in use and holding this view's values.
  const MeshUniforms& useMesh(MeshData::Animation anim, bool material) {
    MeshProgram& p = meshProgs[static_cast<int>(anim)][material ? 1 : 0];
    use(p.id);
    if (p.view != meshViewNo) {
      const MeshView& v = meshView;
      glUniformMatrix4fv(p.u.viewProj, 1, GL_FALSE, glm::value_ptr(v.viewProj));
      glUniform3f(p.u.sunDir, v.sunDir.x, v.sunDir.y, v.sunDir.z);
      glUniform3f(p.u.sun, v.sun.x, v.sun.y, v.sun.z);
      glUniform3f(p.u.ambient, v.ambient.x, v.ambient.y, v.ambient.z);
      glUniform3f(p.u.fog, v.fog.x, v.fog.y, v.fog.z);
      glUniform2f(p.u.fogScale, v.fogScale.x, v.fogScale.y);
      glUniform4f(p.u.depthRow, v.depthRow.x, v.depthRow.y, v.depthRow.z, v.depthRow.w);
      p.view = meshViewNo;
    }
    return p.u;
  }

  // ---- the 3D pass

  // `over`: an earlier camera already drew to this target; a see-through background then keeps
  // its picture and clears only the depth.
  void drawCamera(World& world, const Camera& cam, int w, int h, const SceneLook& look, bool over = false) {
    const bool toScreen = cam.targetTexture.empty();
    const std::uint32_t mask = [&] {
      if (auto* l = cam.gameObject().get<CameraLayers>(); l && l->enabled()) return l->mask;
      return toScreen ? 1u : ~1u;
    }();
    const float aspect = static_cast<float>(w) / static_cast<float>(std::max(h, 1));
    const float nearP = std::max(cam.nearClipPlane, 0.01f);
    // Past the end of the fog nothing shows but fog, so the screen cameras stop there.
    const float farP =
        std::max(toScreen ? std::min(cam.farClipPlane, look.fogEnd * 1.05f) : cam.farClipPlane, nearP + 1);
    const glm::mat4 view = viewMatrix(cam);
    const float fov = cam.verticalFov(aspect);
    const glm::mat4 proj = projection(fov, aspect, nearP, farP);
    const glm::mat4 vp = proj * view;
    const float tanY = std::tan(glm::radians(fov) * 0.5f), tanX = tanY * aspect;
    const float secX = std::sqrt(1 + tanX * tanX), secY = std::sqrt(1 + tanY * tanY);

    glViewport(0, 0, w, h);
    glDepthMask(GL_TRUE);
    const bool sky = toScreen && cam.backgroundColor.a >= 0.999f;
    const Color bg = sky ? look.fog : cam.backgroundColor;
    glClearColor(bg.r, bg.g, bg.b, bg.a);
    glClear(over && bg.a < 0.999f ? GL_DEPTH_BUFFER_BIT : (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));

    opaque.clear();
    transparent.clear();
    const double now = world.time().realtimeSinceStartup;
    for (Visual* v : visuals) {
      if (!((mask >> std::min(v->layer, 31)) & 1u)) continue;
      const GpuMesh& m = mesh(*v);
      if (m.count == 0) continue;
      const bool bake = content.bakesSize && content.bakesSize(v->kind);
      const glm::mat4 model = worldMatrix(v->gameObject()) * stateMotion(v->gameObject()) *
                              trs(v->offset, v->rotation, bake ? Vec3::one() : v->size);
      // Cull by the bounding sphere in camera space.
      const glm::vec4 c = view * model[3];
      const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                    glm::length(glm::vec3(model[2]))});
      const float r = m.radius * scale;
      if (c.z + r < nearP || c.z - r > farP || std::fabs(c.x) > c.z * tanX + r * secX ||
          std::fabs(c.y) > c.z * tanY + r * secY) {
        ++stats.culled;
        continue;
      }
      const bool see = m.transparent || v->color.a < 0.999f;
      const float t = m.animation == MeshData::Animation::None ? 0.0f : shownFor(*v, now);
      (see ? transparent : opaque).push_back({v, &m, model, c.z, t});
    }
    // Solid things near to far, so that the depth test spares the pixels behind them; see-through
    // things far to near, so that they blend in order.
    std::sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) { return a.depth < b.depth; });
    std::sort(transparent.begin(), transparent.end(),
              [](const Item& a, const Item& b) { return a.depth > b.depth; });

    const glm::vec3 sd = glm::normalize(g(look.sunDirection));
    const float fogSpan = std::max(look.fogEnd - look.fogStart, 0.001f);
    setMeshView({vp,
                 sd,
                 {look.sun.r, look.sun.g, look.sun.b},
                 {look.ambient.r, look.ambient.g, look.ambient.b},
                 {look.fog.r, look.fog.g, look.fog.b},
                 toScreen ? glm::vec2(1.0f / fogSpan, -look.fogStart / fogSpan) : glm::vec2(0, 0),
                 {view[0][2], view[1][2], view[2][2], view[3][2]}});
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Meshes are wound counter-clockwise about their outward normals; through this view (x to the
    // right, y up, depth ahead) that shows clockwise on the screen.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);

    auto draw = [&](const Item& it) {
      const bool material = !it.visual->materials.empty();
      const MeshUniforms& mu = useMesh(it.mesh->animation, material);
      const glm::mat3 nm = glm::inverseTranspose(glm::mat3(it.model));
      glUniformMatrix4fv(mu.model, 1, GL_FALSE, glm::value_ptr(it.model));
      glUniformMatrix3fv(mu.normalMat, 1, GL_FALSE, glm::value_ptr(nm));
      const Color p = it.visual->color;
      glUniform4f(mu.paint, p.r, p.g, p.b, p.a);
      if (material) {
        const Material& mat = it.visual->materials.front();
        glUniform4f(mu.tint, mat.color.r, mat.color.g, mat.color.b, mat.color.a);
        glUniform2f(mu.uv, mat.mainTextureOffset.x, mat.mainTextureOffset.y);
      }
      glUniform1f(mu.time, it.time);
      glUniform1f(mu.span, std::max(it.visual->size.y, 1.0f));
      const bool glow = it.mesh->animation == MeshData::Animation::Flicker ||
                        it.mesh->animation == MeshData::Animation::Burst ||
                        it.mesh->animation == MeshData::Animation::Fall;
      glUniform1i(mu.lit, glow ? 0 : 1);
      glBindVertexArray(it.mesh->vao);
      glDrawElements(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr);
      ++stats.drawn;
      stats.triangles += it.mesh->count / 3;
    };
    glDisable(GL_BLEND);
    for (const Item& it : opaque) draw(it);
    if (sky) {
      // The sky at the far plane, only where nothing solid was drawn (its grid is wound the
      // other way round from the meshes).
      glDepthMask(GL_FALSE);
      glDisable(GL_CULL_FACE);
      use(skyProg);
      const glm::mat4 inv = glm::inverse(vp);
      glUniformMatrix4fv(su.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
      // Below the horizon the cleared fog colour shows; the gradient is drawn above it only.
      glUniform2f(su.rows, horizonNdc(cam, vp, farP), 1.0f);
      glUniform3f(su.top, look.skyTop.r, look.skyTop.g, look.skyTop.b);
      glUniform3f(su.horizon, look.horizon.r, look.horizon.g, look.horizon.b);
      glUniform3f(su.fog, look.fog.r, look.fog.g, look.fog.b);
      glUniform3f(su.sunDir, sd.x, sd.y, sd.z);
      glUniform3f(su.sun, look.sun.r, look.sun.g, look.sun.b);
      glBindVertexArray(emptyVao);
      glDrawArrays(GL_TRIANGLES, 0, kSkyGrid * kSkyGrid * 6);
      glEnable(GL_CULL_FACE);
    }
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Item& it : transparent) {
      // Paper pieces tumble and show both sides; closed shapes show their front only.
      if (it.mesh->animation == MeshData::Animation::Fall) glDisable(GL_CULL_FACE);
      draw(it);
      glEnable(GL_CULL_FACE);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    ++stats.cameras;
  }

  // The least a frame costs that covers the screen as this renderer draws it: the buffer cleared,
  // then every pixel drawn once by a depth-tested, depth-writing quad through the mesh program,
  // its colour interpolated from its corners as a mesh's is.
  void fillOnce(int w, int h, GLuint fbo) {
    if (!floorQuad.vao) {
      MeshData quad;
      const Vec3 corners[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
      const Color colours[4] = {
          {0.2f, 0.3f, 0.4f, 1}, {0.5f, 0.3f, 0.2f, 1}, {0.3f, 0.6f, 0.3f, 1}, {0.6f, 0.6f, 0.7f, 1}};
      for (int i = 0; i < 4; ++i) quad.vertices.push_back({corners[i], Vec3::up(), colours[i], 0, {}, 0});
      quad.indices = {0, 1, 2, 0, 2, 3};
      upload(floorQuad, quad);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    setMeshView({glm::mat4(1.0f), {0, -1, 0}, {}, {}, {}, {0, 0}, {0, 0, 1, 0}});
    const MeshUniforms& mu = useMesh(MeshData::Animation::None, false);
    const glm::mat4 model(1.0f);
    const glm::mat3 nm(1.0f);
    glUniformMatrix4fv(mu.model, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(mu.normalMat, 1, GL_FALSE, glm::value_ptr(nm));
    glUniform4f(mu.paint, 1, 1, 1, 1);
    glUniform1f(mu.time, 0);
    glUniform1f(mu.span, 1);
    glUniform1i(mu.lit, 0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    blend(false);
    glBindVertexArray(floorQuad.vao);
    glDrawElements(GL_TRIANGLES, floorQuad.count, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // ---- the widget pass

  // Blending is turned off for what is opaque: a software rasteriser then writes the pixels
  // without reading them first.
  bool blending = true;
  void blend(bool on) {
    if (on == blending) return;
    if (on)
      glEnable(GL_BLEND);
    else
      glDisable(GL_BLEND);
    blending = on;
  }
  void useUi(int mode) { use(uiProgs[mode]); }

  // One draw of the interface program `mode` over the rectangle x, y, w, h (pixels) or, when
  // `part` is not empty (x1 > x0), over that part of it only.
  void uiDraw(int mode, float x, float y, float w, float h, Color c, float radius, float fill, int vw, int vh,
              GLuint tex, glm::vec4 uv, glm::vec4 part = {0, 0, 0, 0}) {
    if (part.z > part.x && part.w <= part.y) return;
    useUi(mode);
    blend(true);
    const UiUniforms& u = uiu[mode];
    glUniform4f(u.rect, x, y, w, h);
    glUniform4f(u.part, part.x, part.y, part.z, part.w);
    glUniform2f(u.viewport, static_cast<float>(vw), static_cast<float>(vh));
    glUniform4f(u.uv, uv.x, uv.y, uv.z, uv.w);
    glUniform4f(u.color, c.r, c.g, c.b, c.a);
    glUniform2f(u.size, w, h);
    glUniform1f(u.radius, radius);
    glUniform1f(u.fill, fill);
    if (tex) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, tex);
    }
    glDrawArrays(GL_TRIANGLES, 0, 6);
  }

  // A flat colour over x0..x1, y0..y1 (pixels), blended only where it is see-through.
  void uiPlain(float x0, float y0, float x1, float y1, Color c, int vw, int vh) {
    if (x1 <= x0 || y1 <= y0) return;
    useUi(kUiPlain);
    blend(c.a < 1.0f);
    const UiUniforms& u = uiu[kUiPlain];
    glUniform4f(u.rect, x0, y0, x1 - x0, y1 - y0);
    glUniform4f(u.part, x0, y0, x1, y1);
    glUniform2f(u.viewport, static_cast<float>(vw), static_cast<float>(vh));
    glUniform4f(u.color, c.r, c.g, c.b, c.a);
    glDrawArrays(GL_TRIANGLES, 0, 6);
  }

  // The flat inside of a rounded box in pixels (x0, y0, x1, y1), which is drawn plain; false when
  // the box is too small to have one.
  static bool roundedInside(float x, float y, float w, float h, float rad, glm::vec4& inside) {
    inside = {std::ceil(x), std::ceil(y + rad), std::floor(x + w), std::floor(y + h - rad)};
    return inside.x < inside.z && inside.y < inside.w;
  }

  // `insideColour`: the colour of a rounded box's flat inside when it differs from `c` (a box
  // over a backdrop, see drawTree).
  void uiRect(const Rect& r, Color c, int mode, float radius, float fill, float scale, int vw, int vh,
              GLuint tex = 0, glm::vec4 uv = {0, 0, 1, 1}, const Color* insideColour = nullptr) {
    const float x = r.x * scale, y = r.y * scale, w = r.w * scale, h = r.h * scale;
    // Nothing of it on the screen (the carousel's panels further along the strip): no draw.
    if (w <= 0 || h <= 0 || x + w <= 0 || y + h <= 0 || x >= static_cast<float>(vw) ||
        y >= static_cast<float>(vh))
      return;
    ++stats.widgets;
    const float rad = std::min({radius * scale, w * 0.5f, h * 0.5f});
    if (mode == kUiSolid && fill >= 1) {
      uiPlain(x, y, x + w, y + h, c, vw, vh);
      return;
    }
    if (mode == kUiRounded && fill >= 1) {
      // Inside a box every pixel whose centre lies half a pixel or more within its edges and
      // outside its corners' squares has the flat colour: that part is drawn plain, and only the
      // band of the corners and the edges goes through the shape's program. The parts meet on
      // pixel edges, so that no pixel is drawn twice or left out.
      const float x1 = x + w, y1 = y + h;
      glm::vec4 in;  // pixel edges inside the box
      if (roundedInside(x, y, w, h, rad, in)) {
        const float ix0 = in.x, ya = in.y, ix1 = in.z, yb = in.w;
        const glm::vec4 none{0, 0, 1, 1};
        uiDraw(mode, x, y, w, h, c, rad, fill, vw, vh, 0, none, {x, y, x1, ya});
        uiDraw(mode, x, y, w, h, c, rad, fill, vw, vh, 0, none, {x, yb, x1, y1});
        if (ix0 > x) uiDraw(mode, x, y, w, h, c, rad, fill, vw, vh, 0, none, {x, ya, ix0, yb});
        if (ix1 < x1) uiDraw(mode, x, y, w, h, c, rad, fill, vw, vh, 0, none, {ix1, ya, x1, yb});
        uiPlain(ix0, ya, ix1, yb, insideColour ? *insideColour : c, vw, vh);
        return;
      }
    }
    uiDraw(mode, x, y, w, h, c, rad, fill, vw, vh, tex, uv);
  }

  static float groupAlpha(const GameObject& o) {
    float a = 1;
    for (const GameObject* p = &o; p; p = p->parent())
      if (auto* gr = p->get<WidgetGroup>(); gr && gr->isActiveAndEnabled()) a *= gr->alpha;
    return a;
  }

  const TextTexture& fitted(const std::string& font, int px, int floorPx, const std::string& s, int boxW,
                            int boxH) {
    const TextFit& laid = text.fit(font, px, floorPx, s, boxW, boxH);
    return text.get(font, laid.pixelSize, laid.lines, 0);
  }

  // Draws `s` inside `r`: shrunk toward `minFontSize` and wrapped where it would not fit.
  void drawText(const std::string& s, const std::string& font, int fontSize, Color color, Label::Align align,
                const Rect& r, float scale, int vw, int vh, int minFontSize = 0) {
    const int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * scale)));
    const int floorPx =
        minFontSize > 0 ? std::max(1, static_cast<int>(std::lround(static_cast<float>(minFontSize) * scale)))
                        : px;
    const int boxW = std::max(1, static_cast<int>(r.w * scale));
    const int boxH = std::max(1, static_cast<int>(r.h * scale));
    const TextTexture& t =
        r.w > 0 && r.h > 0 ? fitted(font, px, floorPx, s, boxW, boxH) : text.get(font, px, s, 0);
    if (!t.texture) return;
    const float tw = static_cast<float>(t.width) / scale, th = static_cast<float>(t.height) / scale;
    float x = r.x + (r.w - tw) * 0.5f;
    if (align == Label::Align::Left) x = r.x;
    if (align == Label::Align::Right) x = r.x + r.w - tw;
    const float y = r.y + (r.h - th) * 0.5f;
    // A soft shadow keeps light text readable over a bright sky.
    const float off = std::max(1.5f, static_cast<float>(fontSize) * 0.05f);
    Color sh{0, 0, 0, color.a * 0.45f * (color.r + color.g + color.b > 1.5f ? 1.0f : 0.0f)};
    if (sh.a > 0) uiRect({x + off, y - off, tw, th}, sh, 3, 0, 1, scale, vw, vh, t.texture, {0, 1, 1, 0});
    uiRect({x, y, tw, th}, color, 3, 0, 1, scale, vw, vh, t.texture, {0, 1, 1, 0});
  }

  // The motion of the animated widget above the one being drawn, if any.
  WidgetMotion motion;
  Vec2 motionPivot{};
  Rect moved(Rect r) const {
    if (!motion.moved) return r;
    const float k = motion.scale;
    return {motionPivot.x + (r.x - motionPivot.x) * k + motion.offset.x,
            motionPivot.y + (r.y - motionPivot.y) * k + motion.offset.y, r.w * k, r.h * k};
  }

  // The alpha that a widget is drawn with: its groups' and the motion's above it.
  float widgetAlpha(const GameObject& o) const {
    return groupAlpha(o) * (motion.moved ? std::clamp(motion.alpha, 0.0f, 1.0f) : 1.0f);
  }

  // How an image is drawn: its rectangle (virtual pixels, moved), tinted colour, program, corner
  // radius and fill; mode -1 when it draws nothing.
  struct BoxLook {
    Rect r{};
    Color c{};
    int mode = -1;
    float radius = 0, fill = 1;
    SpriteLook sprite{};
  };
  BoxLook boxLook(const GameObject& o, float alpha) const {
    BoxLook b;
    const Image* img = o.get<Image>();
    if (!img || !img->enabled()) return b;
    b.r = moved(img->screenRect());
    b.c = img->color;
    if (auto* bt = o.get<Button>(); bt && bt->enabled()) {
      const Color k = !bt->isInteractable() ? bt->disabledColor
                      : bt->isPressed()     ? bt->pressedColor
                                            : bt->normalColor;
      b.c = {b.c.r * k.r, b.c.g * k.g, b.c.b * k.b, b.c.a * k.a};
    }
    b.c.a *= alpha;
    if (b.c.a <= 0.002f) return b;
    b.fill = std::clamp(img->fillAmount, 0.0f, 1.0f);
    const Rect& r = b.r;
    if (img->sprite.empty()) {
      // Buttons and boxes get rounded corners; what spans the screen, thin bars and filled
      // timers stay square.
      const Vec2 screen = Canvas::screenSize();
      const bool button = o.get<Button>() != nullptr;
      const bool box =
          r.w < screen.x * 0.9f && r.h < screen.y * 0.9f && std::min(r.w, r.h) >= 24 && b.fill >= 1;
      b.radius = button ? std::min(r.w, r.h) * 0.2f : box ? std::min(14.0f, std::min(r.w, r.h) * 0.2f) : 0;
      b.mode = b.radius > 0 ? kUiRounded : kUiSolid;
    } else {
      b.sprite = spriteLook(img->sprite);
      b.mode = b.sprite.mode;
      b.radius = std::min(r.w, r.h) * 0.22f;
    }
    return b;
  }

  // A see-through backdrop (a dimmed screen) whose first child is a rounded box drawn over it
  // (a panel): the backdrop leaves out the box's flat inside, and that inside is drawn once in
  // the colour that the two blended give, so that its pixels are blended once instead of twice.
  struct Backdrop {
    const GameObject* backdrop = nullptr;
    const GameObject* box = nullptr;
    glm::vec4 hole{};  // pixels: x0, y0, x1, y1
    Color inside{};
  } backdrop;

  void findBackdrop(const GameObject& o, float scale, int vw, int vh) {
    backdrop = {};
    if (o.childCount() == 0 || o.get<RawImage>() || o.get<Visual>()) return;
    if (const Label* l = o.get<Label>(); l && l->enabled() && !l->text.empty()) return;
    const BoxLook a = boxLook(o, widgetAlpha(o));
    if (a.mode != kUiSolid || a.fill < 1 || a.c.a <= 0.002f) return;
    // The box is what is drawn next: the first child, with no shadows of children before it.
    for (std::size_t i = 0; i < o.childCount(); ++i)
      if (const GameObject& c = o.childAt(i); c.activeSelf())
        if (const auto* sp = c.get<ShadowProjector>(); sp && sp->enabled()) return;
    const GameObject& child = o.childAt(0);
    if (!child.activeSelf() || widgetMotion(child).moved) return;
    const BoxLook b = boxLook(child, widgetAlpha(child));
    if (b.mode != kUiRounded || b.fill < 1 || b.c.a <= 0.002f) return;
    const float x = b.r.x * scale, y = b.r.y * scale, w = b.r.w * scale, h = b.r.h * scale;
    if (w <= 0 || h <= 0 || x + w <= 0 || y + h <= 0 || x >= static_cast<float>(vw) ||
        y >= static_cast<float>(vh))
      return;
    glm::vec4 in;
    if (!roundedInside(x, y, w, h, std::min({b.radius * scale, w * 0.5f, h * 0.5f}), in)) return;
    const float ax0 = a.r.x * scale, ay0 = a.r.y * scale;
    const float ax1 = ax0 + a.r.w * scale, ay1 = ay0 + a.r.h * scale;
    if (in.x < ax0 || in.y < ay0 || in.z > ax1 || in.w > ay1) return;
    // Blending A then B over d: b B + (1 - b) a A + (1 - b)(1 - a) d, which is one colour of
    // alpha 1 - (1 - a)(1 - b) blended over d.
    const float alpha = 1 - (1 - a.c.a) * (1 - b.c.a);
    const float k = (1 - b.c.a) * a.c.a;
    backdrop = {&o, &child, in,
                Color{(b.c.a * b.c.r + k * a.c.r) / alpha, (b.c.a * b.c.g + k * a.c.g) / alpha,
                      (b.c.a * b.c.b + k * a.c.b) / alpha, alpha}};
  }

  void drawWidget(GameObject& o, float scale, int vw, int vh) {
    const float alpha = widgetAlpha(o);
    if (alpha <= 0.002f) return;
    auto tint = [&](Color c) {
      if (auto* b = o.get<Button>(); b && b->enabled()) {
        const Color k = !b->isInteractable() ? b->disabledColor
                        : b->isPressed()     ? b->pressedColor
                                             : b->normalColor;
        c = {c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a};
      }
      c.a *= alpha;
      return c;
    };
    if (const BoxLook b = boxLook(o, alpha); b.mode >= 0) {
      const Rect& r = b.r;
      const Color& c = b.c;
      if (&o == backdrop.backdrop) {
        // The backdrop around the hole that its box fills: four strips that meet the hole's
        // pixel edges.
        const float x0 = r.x * scale, y0 = r.y * scale, x1 = x0 + r.w * scale, y1 = y0 + r.h * scale;
        const glm::vec4 hole = backdrop.hole;
        ++stats.widgets;
        uiPlain(x0, y0, x1, hole.y, c, vw, vh);
        uiPlain(x0, hole.w, x1, y1, c, vw, vh);
        uiPlain(x0, hole.y, hole.x, hole.w, c, vw, vh);
        uiPlain(hole.z, hole.y, x1, hole.w, c, vw, vh);
      } else {
        uiRect(r, c, b.mode, b.radius, b.fill, scale, vw, vh, 0, {0, 0, 1, 1},
               &o == backdrop.box ? &backdrop.inside : nullptr);
        if (const char* glyph = b.sprite.glyph) {
          const float lum = c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
          const Color gc = lum > 0.6f ? Color{0.1f, 0.1f, 0.12f, c.a} : Color{1, 1, 1, c.a};
          drawText(glyph, "DejaVuSans-Bold", static_cast<int>(std::min(r.w, r.h) * 0.55f), gc,
                   Label::Align::Center, r, scale, vw, vh);
        }
      }
    }
    if (auto* raw = o.get<RawImage>(); raw && raw->enabled()) {
      auto it = textures.find(raw->texture);
      if (it != textures.end() && it->second.color)
        uiRect(moved(raw->screenRect()), tint(raw->color), 4, 0, 1, scale, vw, vh, it->second.color);
    }
    if (auto* lab = o.get<Label>(); lab && lab->enabled() && !lab->text.empty()) {
      Color c = lab->color;
      c.a *= alpha;
      if (c.a > 0.002f)
        drawText(lab->text, lab->font,
                 motion.moved ? static_cast<int>(static_cast<float>(lab->shownFontSize()) * motion.scale)
                              : lab->shownFontSize(),
                 c, lab->align, moved(lab->screenRect()), scale, vw, vh,
                 motion.moved ? static_cast<int>(static_cast<float>(lab->fontFloor()) * motion.scale)
                              : lab->fontFloor());
    }
  }

  bool shadowsOn = true;  // the graphics quality's, for this frame
  void drawTree(GameObject& o, float scale, int vw, int vh) {
    if (!o.activeSelf()) return;
    const WidgetMotion outer = motion;
    const Vec2 outerPivot = motionPivot;
    if (const WidgetMotion m = widgetMotion(o); m.moved) {
      // Moves this widget and its subtree about its own centre (one animated level at a time).
      motion = m;
      const auto* w = o.get<Widget>();
      motionPivot = w ? w->screenRect().center() : Vec2{};
    }
    // A mask narrows the scissor to its rectangle for its whole subtree.
    const glm::ivec4 outerClip = clip;
    if (const auto* mask = o.get<RectMask>(); mask && mask->enabled())
      if (const auto* w = o.get<Widget>()) clipTo(w->screenRect(), scale);
    // A widget's own scale (a press animation) is in its screen rectangle already, about its pivot.
    if (&o != backdrop.box) findBackdrop(o, scale, vw, vh);
    drawWidget(o, scale, vw, vh);
    if (&o == backdrop.box) backdrop = {};
    if (const Visual* v = o.get<Visual>(); v && v->enabled() && v->kind != MeshKind::None) drawUiModel(*v);
    // Shadows lie under the models beside them.
    for (std::size_t i = 0; i < o.childCount(); ++i)
      if (GameObject& c = o.childAt(i); c.activeSelf())
        if (const auto* sp = c.get<ShadowProjector>(); sp && sp->enabled() && shadowsOn)
          drawShadow(c, *sp, scale, vw, vh);
    for (std::size_t i = 0; i < o.childCount(); ++i) drawTree(o.childAt(i), scale, vw, vh);
    motion = outer;
    motionPivot = outerPivot;
    if (clip != outerClip) setClip(outerClip);
  }

  // The scissor of the widget pass in pixels (x0, y0, x1, y1 from the bottom left); x1 < x0 for
  // none.
  glm::ivec4 clip{0, 0, -1, -1};
  void setClip(glm::ivec4 c) {
    clip = c;
    if (c.z < c.x) {
      glDisable(GL_SCISSOR_TEST);
      return;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(c.x, c.y, std::max(c.z - c.x, 0), std::max(c.w - c.y, 0));
  }
  // Narrows the scissor to `r` (virtual pixels), within the one already set.
  void clipTo(const Rect& r, float scale) {
    glm::ivec4 c{static_cast<int>(std::floor(r.x * scale)), static_cast<int>(std::floor(r.y * scale)),
                 static_cast<int>(std::ceil((r.x + r.w) * scale)),
                 static_cast<int>(std::ceil((r.y + r.h) * scale))};
    if (clip.z >= clip.x)
      c = {std::max(c.x, clip.x), std::max(c.y, clip.y), std::min(c.z, clip.z), std::min(c.w, clip.w)};
    // An empty intersection still clips: to nothing, not to everything.
    c.z = std::max(c.z, c.x);
    c.w = std::max(c.w, c.y);
    setClip(c);
  }

  // The interface frame of an object inside a widget: pixels of the virtual screen with the
  // nearest widget's centre as the origin of its children. Through it a model keeps the world's
  // conventions: +x on the screen's left, its nose (-z) toward the viewer when unturned.
  bool uiFrame(const GameObject& o, glm::mat4& out) const {
    glm::mat4 chain(1.0f);
    const GameObject* p = &o;
    for (; p && !p->get<Widget>(); p = p->parent()) {
      const Transform& t = p->transform();
      chain = trs(t.localPosition(), t.localRotation(), t.localScale()) * chain;
    }
    if (!p) return false;
    const Vec2 c = p->get<Widget>()->screenRect().center();
    // (x, y, z) to (right, up, into the screen): a half turn about y, as the main camera sees.
    const glm::mat4 flip = glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, -1));
    out = glm::translate(glm::mat4(1.0f), glm::vec3(c.x, c.y, 0)) * flip * chain;
    return true;
  }

  void drawShadow(const GameObject& o, const ShadowProjector& sp, float scale, int vw, int vh) {
    glm::mat4 m;
    if (!uiFrame(o, m)) return;
    const glm::vec4 at = m * glm::vec4(0, 0, 0, 1);
    const float w = 2 * sp.orthographicSize, h = w * 0.26f;
    const Rect r = moved(Rect{at.x - w / 2, at.y - h / 2, w, h});
    const float a = std::clamp(sp.strength, 0.0f, 1.0f) * groupAlpha(o);
    uiRect(r, Color{0, 0, 0, a}, 6, 0, 1, scale, vw, vh);
  }

  bool uiDepthCleared = false;
  bool uiModelView = false;  // the interface's models' view set in this frame
  double uiNow = 0;          // the frame's real seconds since start, for the interface's models

  // A 3D model inside an interface, in an orthographic view of the virtual screen, lit from
  // the upper left in front.
  void drawUiModel(const Visual& v) {
    glm::mat4 frame;
    if (!uiFrame(v.gameObject(), frame)) return;
    const GpuMesh& m = mesh(v);
    if (m.count == 0) return;
    const bool bake = content.bakesSize && content.bakesSize(v.kind);
    const glm::mat4 model = frame * trs(v.offset, v.rotation, bake ? Vec3::one() : v.size);
    const Vec2 screen = Canvas::screenSize();
    const glm::vec4 c = model[3];
    const float radius =
        m.radius * std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                             glm::length(glm::vec3(model[2]))});
    if (c.x + radius < 0 || c.x - radius > screen.x || c.y + radius < 0 || c.y - radius > screen.y) {
      ++stats.culled;
      return;
    }
    // Pixels of the virtual screen to clip space; depth spans 4000 pixels around the screen.
    const glm::mat4 proj = glm::ortho(0.0f, screen.x, 0.0f, screen.y, -2000.0f, 2000.0f) *
                           glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1));
    blend(true);  // a model fades with its widget group
    if (!uiModelView) {
      setMeshView({proj,
                   glm::normalize(glm::vec3(0.45f, -0.75f, 0.5f)),
                   {1, 0.97f, 0.9f},
                   {0.45f, 0.47f, 0.55f},
                   {0, 0, 0},
                   {0, 0},
                   {0, 0, 1, 0}});
      uiModelView = true;
    }
    // Their materials are not shown in the interface.
    const MeshUniforms& mu = useMesh(m.animation, false);
    const glm::mat3 nm = glm::inverseTranspose(glm::mat3(model));
    glUniformMatrix4fv(mu.model, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(mu.normalMat, 1, GL_FALSE, glm::value_ptr(nm));
    Color p = v.color;
    p.a *= groupAlpha(v.gameObject());
    glUniform4f(mu.paint, p.r, p.g, p.b, p.a);
    // Paper pieces fall in the interface as in a scene, from when they came into view, and glow
    // unlit; every other model stands still there.
    const bool falls = m.animation == MeshData::Animation::Fall;
    glUniform1f(mu.time, falls ? shownFor(v, uiNow) : 0);
    glUniform1f(mu.span, std::max(v.size.y, 1.0f));
    glUniform1i(mu.lit, falls ? 0 : 1);
    glDepthMask(GL_TRUE);
    if (!uiDepthCleared) {
      // Models inside the interface have a depth buffer of their own, cleared once a frame and
      // only in frames that draw one, over the whole screen whatever mask the model is under.
      if (clip.z >= clip.x) glDisable(GL_SCISSOR_TEST);
      glClear(GL_DEPTH_BUFFER_BIT);
      if (clip.z >= clip.x) glEnable(GL_SCISSOR_TEST);
      uiDepthCleared = true;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Paper pieces tumble and show both sides.
    if (falls)
      glDisable(GL_CULL_FACE);
    else
      glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glBindVertexArray(m.vao);
    glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
    ++stats.drawn;
    stats.triangles += m.count / 3;
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(emptyVao);
  }

  // The keyboard focus, over everything: a white band between two dark ones around the focused
  // button or slider, so that against any colour around it one of the bands stands out at 4.5:1
  // or more (no colour is within that of both white and black) and the white one against the
  // dark ones at 15:1.
  static constexpr float kFocusGap = 5;    // virtual pixels between the widget and the outline
  static constexpr float kFocusDark = 2;   // each dark band
  static constexpr float kFocusLight = 4;  // the white band
  void drawFocus(World& world, int vw, int vh, float scale) {
    Focus* focus = world.service<Focus>();
    const Focusable f = focus ? focus->shownOn() : Focusable{};
    if (!f) return;
    const Rect r = f.rect();
    if (r.w <= 0 || r.h <= 0) return;
    auto ring = [&](float grow, float width, Color c) {
      const float x0 = std::round((r.x - grow - width) * scale),
                  y0 = std::round((r.y - grow - width) * scale);
      const float x1 = std::round((r.x + r.w + grow + width) * scale);
      const float y1 = std::round((r.y + r.h + grow + width) * scale);
      const float t = std::max(1.0f, std::round(width * scale));
      uiPlain(x0, y0, x1, y0 + t, c, vw, vh);
      uiPlain(x0, y1 - t, x1, y1, c, vw, vh);
      uiPlain(x0, y0 + t, x0 + t, y1 - t, c, vw, vh);
      uiPlain(x1 - t, y0 + t, x1, y1 - t, c, vw, vh);
    };
    const Color dark{0.05f, 0.05f, 0.08f, 1}, light{1, 1, 1, 1};
    ring(kFocusGap, kFocusDark, dark);
    ring(kFocusGap + kFocusDark, kFocusLight, light);
    ring(kFocusGap + kFocusDark + kFocusLight, kFocusDark, dark);
  }

  void drawWidgets(World& world, int w, int h) {
    const Vec2 screen = Canvas::screenSize();
    const float scale = static_cast<float>(h) / std::max(screen.y, 1.0f);
    glViewport(0, 0, w, h);
    uiDepthCleared = false;
    uiModelView = false;
    uiNow = world.time().realtimeSinceStartup;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    blending = true;
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(emptyVao);
    setClip({0, 0, -1, -1});
    for (auto& [order, root] : canvases) {
      if (!root->activeInHierarchy()) continue;
      drawTree(*root, scale, w, h);
    }
    setClip({0, 0, -1, -1});
    drawFocus(world, w, h, scale);
    glBindVertexArray(0);
  }

  // ---- the frame

  // Notes which animated visuals are shown this frame without drawing, so that an effect shot
  // on a later frame is as far into its cycle as a player would see it.
  void observe(World& world) {
    frameNo = world.time().frameCount + 1;
    const double now = world.time().realtimeSinceStartup;
    world.forEachObject([&](GameObject& o) {
      if (!o.activeInHierarchy()) return;
      if (auto* v = o.get<Visual>();
          v && v->enabled() && v->kind != MeshKind::None && mesh(*v).animation != MeshData::Animation::None)
        shownFor(*v, now);
    });
  }

  void frame(World& world, int w, int h, GLuint fbo) {
    stats = {};
    boundProg = 0;  // another user of the context may have changed it
    frameNo = world.time().frameCount + 1;
    gather(world);
    SceneLook look = content.lookFor ? content.lookFor(world.sceneName()) : SceneLook{};
    world.forEachObject([&](GameObject& o) {
      if (auto* e = o.get<Environment>(); e && e->isActiveAndEnabled()) look = e->look;
    });
    const QualitySettings::Look quality = QualitySettings::look(QualitySettings::level());
    look.fogStart *= quality.fogReach;
    look.fogEnd *= quality.fogReach;
    shadowsOn = quality.shadows;

    bool screenDrawn = false;
    for (Camera* cam : cameras) {
      if (cam->targetTexture.empty()) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        drawCamera(world, *cam, w, h, look, screenDrawn);
        screenDrawn = true;
      } else {
        Target& t = textures[cam->targetTexture];
        const int tw = std::clamp(cam->targetWidth > 0 ? cam->targetWidth : w, 16, 4096);
        const int th = std::clamp(cam->targetHeight > 0 ? cam->targetHeight : h, 16, 4096);
        if (!t.make(tw, th)) continue;
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        drawCamera(world, *cam, tw, th, look);
      }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (!screenDrawn) {
      // No camera: the scene's sky gradient behind the widgets (menus). It covers every pixel
      // and is opaque, so nothing is cleared under it; models in the interface clear the depth
      // they use.
      glViewport(0, 0, w, h);
      glDisable(GL_DEPTH_TEST);
      glDisable(GL_BLEND);
      use(skyProg);
      // A flat gradient: a camera looking level.
      const glm::mat4 vp =
          projection(60, static_cast<float>(w) / static_cast<float>(std::max(h, 1)), 0.3f, 100);
      const glm::mat4 inv = glm::inverse(vp);
      glUniformMatrix4fv(su.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
      glUniform2f(su.rows, -1.0f, 1.0f);
      glUniform3f(su.top, look.skyTop.r, look.skyTop.g, look.skyTop.b);
      glUniform3f(su.horizon, look.horizon.r, look.horizon.g, look.horizon.b);
      glUniform3f(su.fog, look.skyTop.r * 0.6f, look.skyTop.g * 0.6f, look.skyTop.b * 0.6f);
      glUniform3f(su.sunDir, 0, 0, -1);
      glUniform3f(su.sun, 0, 0, 0);
      glBindVertexArray(emptyVao);
      glDrawArrays(GL_TRIANGLES, 0, kSkyGrid * kSkyGrid * 6);
    }
    drawWidgets(world, w, h);
    text.endFrame();
    // Forget effects whose objects were not seen for a while.
    if (frameNo % 300 == 0)
      for (auto it = shownAt.begin(); it != shownAt.end();)
        it = it->second.second + 2 < frameNo ? shownAt.erase(it) : std::next(it);
  }
};

GlRenderer::GlRenderer(RenderContent content) : impl_(std::make_unique<Impl>()) {
  impl_->content = std::move(content);
  impl_->ok = impl_->init();
}

GlRenderer::~GlRenderer() = default;

bool GlRenderer::ok() const { return impl_->ok; }
const RenderStats& GlRenderer::stats() const { return impl_->stats; }

void GlRenderer::render(World& world, int w, int h, unsigned fbo) {
  if (!impl_->ok || w <= 0 || h <= 0) return;
  impl_->frame(world, w, h, fbo);
}

void GlRenderer::observe(World& world) {
  if (impl_->ok) impl_->observe(world);
}

void GlRenderer::renderOffscreen(World& world, int w, int h) {
  if (!impl_->ok || w <= 0 || h <= 0 || !impl_->offscreen.make(w, h)) return;
  impl_->frame(world, w, h, impl_->offscreen.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::fillOffscreen(int w, int h) {
  if (!impl_->ok || w <= 0 || h <= 0 || !impl_->offscreen.make(w, h)) return;
  impl_->fillOnce(w, h, impl_->offscreen.fbo);
}

void GlRenderer::clearOffscreen(int w, int h) {
  if (!impl_->ok || w <= 0 || h <= 0 || !impl_->offscreen.make(w, h)) return;
  glBindFramebuffer(GL_FRAMEBUFFER, impl_->offscreen.fbo);
  glViewport(0, 0, w, h);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GlRenderer::renderToImage(World& world, int w, int h, std::vector<std::uint8_t>& rgba) {
  if (!impl_->ok || w <= 0 || h <= 0) return false;
  if (!impl_->offscreen.make(w, h)) {
    logLine("render: the offscreen buffer could not be made");
    return false;
  }
  impl_->frame(world, w, h, impl_->offscreen.fbo);
  return readOffscreen(w, h, rgba);
}

bool GlRenderer::readOffscreen(int w, int h, std::vector<std::uint8_t>& rgba) {
  if (!impl_->ok || w != impl_->offscreen.width || h != impl_->offscreen.height || !impl_->offscreen.fbo)
    return false;
  glBindFramebuffer(GL_FRAMEBUFFER, impl_->offscreen.fbo);
  rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // GL rows run from the bottom; images from the top.
  const std::size_t row = static_cast<std::size_t>(w) * 4;
  std::vector<std::uint8_t> tmp(row);
  for (int y = 0; y < h / 2; ++y) {
    std::uint8_t* a = rgba.data() + static_cast<std::size_t>(y) * row;
    std::uint8_t* b = rgba.data() + static_cast<std::size_t>(h - 1 - y) * row;
    std::copy(a, a + row, tmp.data());
    std::copy(b, b + row, a);
    std::copy(tmp.data(), tmp.data() + row, b);
  }
  // The picture is opaque whatever the blending left in alpha.
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

bool writePng(const std::string& path, int w, int h, const std::vector<std::uint8_t>& rgba) {
  if (w <= 0 || h <= 0 || rgba.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) {
    logLine("screenshot: no picture to write to " + path);
    return false;
  }
  // Encoded in memory and written here, so that a failed write or close (a full disk) is seen.
  std::vector<unsigned char> png;
  const auto append = [](void* to, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(to);
    out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
  };
  std::FILE* f = nullptr;
  bool ok = stbi_write_png_to_func(append, &png, w, h, 4, rgba.data(), w * 4) != 0 &&
            (f = std::fopen(path.c_str(), "wb")) != nullptr;
  if (f) {
    ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    ok = std::fclose(f) == 0 && ok;
  }
  if (!ok) logLine("screenshot: could not write " + path);
  return ok;
}

}  // namespace brak
