// The renderer's GL programs.
//
// Sections: the shaders' sources, compiling and linking, the programs and their state.
#include "backends/sdl/gl_programs.h"

#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "platform/log.h"

namespace brak::glr {
namespace {

// ---- the shaders' sources ---------------------------------------------------------------------

// The mesh programs' (kMeshAnims): ANIM and MATERIAL are defined before it.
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
uniform vec4 uDim;   // a see-through colour over the whole screen, folded in (alpha 0: none)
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
  rgb = mix(rgb, uFog, fog);
  // Under a dim the colour is laid on as the framebuffer would hold it: no brighter than white.
  if (uDim.a > 0.0) rgb = mix(min(rgb, vec3(1.0)), uDim.rgb, uDim.a);
  vColor = vec4(rgb, aColor.a * uPaint.a * alpha);
  gl_Position = uViewProj * w;
}
)";

// Everything is worked out per vertex: on a software rasteriser each operation per pixel costs.
constexpr const char* kMeshFs = R"(
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

// The sky's grid (kSkyGrid).
constexpr const char* kSkyVs = R"(#version 330 core
uniform mat4 uInvViewProj;
uniform vec2 uRows;  // the band of the screen the sky covers, bottom and top in NDC
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uFog;
uniform vec3 uSunDir;
uniform vec3 uSun;
uniform vec4 uDim;  // as the meshes'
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
  if (uDim.a > 0.0) col = mix(min(col, vec3(1.0)), uDim.rgb, uDim.a);
  vColor = col;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The version line stands in the source itself because the sky is linked without a prefix; the
// mesh and interface sources have none and get theirs from build(). Alpha is fixed at 1, so the
// sky covers what it is drawn over even with blending on.
constexpr const char* kSkyFs = R"(#version 330 core
in vec3 vColor;
out vec4 oColor;
void main() { oColor = vec4(vColor, 1.0); }
)";

// Parts of the rectangle (uPart, pixels) may be drawn alone, up to four in one draw (six
// vertices each): the bands of a rounded box's corners and edges, whose inside is drawn plain.
constexpr const char* kUiVs = R"(
uniform vec4 uRect;      // x, y, w, h in pixels, origin at the bottom left
uniform vec4 uPart[4];   // x0, y0, x1, y1 in pixels: the parts of uRect drawn; x1 <= x0 for all of it
uniform vec2 uViewport;  // pixels
uniform vec4 uUv;        // u0, v0, u1, v1
out vec2 vUv;
out vec2 vLocal;
void main() {
  const vec2 kCorners[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(0, 1));
  vec2 c = kCorners[gl_VertexID % 6];
  vec4 part = uPart[gl_VertexID / 6];
  vec2 p;
  if (part.z > part.x) {
    // Corners picked, not interpolated, so that parts that meet share their edges exactly.
    p = vec2(c.x < 0.5 ? part.x : part.z, c.y < 0.5 ? part.y : part.w);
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

// The scene drawn at a render scale, stretched over the frame: a strip of four corners over the
// screen (made from the vertex index), the picture sampled linearly.
const char* kStretchVs = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 c = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  vUv = c;
  gl_Position = vec4(c * 2.0 - 1.0, 0.0, 1.0);
}
)";
// The picture's alpha is copied along with its colour, so the blend state at the time of the draw
// decides whether the stretch replaces the target's pixels or mixes with them.
const char* kStretchFs = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTex;
out vec4 oColor;
void main() { oColor = texture(uTex, vUv); }
)";

// ---- compiling and linking --------------------------------------------------------------------

// `prefix`: lines put before the source (its version and defines), or null.
GLuint compile(GLenum type, const char* src, std::string& error, const char* prefix = nullptr) {
  GLuint s = glCreateShader(type);
  // GL joins the two strings as one source, the prefix first, since a #version line must come
  // before any other code. A null prefix becomes an empty string because GL needs a valid pointer
  // for each part. The null lengths mean that both end at their terminator. GL copies the text, so
  // the caller's prefix may go away after the call.
  const char* parts[2] = {prefix ? prefix : "", src};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // A longer log is cut to 1023 characters and its terminator.
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Returns a program that the caller owns, or 0 with the log in `error`, leaving no shader or
// program behind on failure. The prefix goes before both sources, so the vertex and the fragment
// shader see the same defines. `error` is left alone on success, which lets build() pass one
// string through many calls.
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
  // Deleting an attached shader only marks it: GL keeps it until the program itself is deleted.
  // Doing it here, before the link status is known, covers success and failure alike.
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

}  // namespace

// ---- the programs and their state -------------------------------------------------------------

bool GlPrograms::build() {
  std::string err;
  bool meshesBuilt = true;
  // Builds 6 x 2 = 12 programs. Both loop conditions test the flag, so the first failure ends both
  // loops and `err` keeps that program's log. The later stages each depend on the one before in
  // the same way: sky, then stretch, then interface.
  for (int a = 0; a < kMeshAnims && meshesBuilt; ++a)
    for (int mat = 0; mat < 2 && meshesBuilt; ++mat) {
      // The array indices become the defines: meshProgs[2][1] is compiled with ANIM 2 and MATERIAL
      // 1, the puffs with a material. useMesh() indexes by the enum's value, so the order of
      // MeshData::Animation must agree with the #if branches in kMeshVs.
      const std::string prefix = "#version 330 core\n#define ANIM " + std::to_string(a) +
                                 "\n#define MATERIAL " + std::to_string(mat) + "\n";
      meshProgs[a][mat].id = link(kMeshVs, kMeshFs, err, prefix.c_str());
      meshesBuilt = meshProgs[a][mat].id != 0;
    }
  if (meshesBuilt) skyProg = link(kSkyVs, kSkyFs, err);
  if (skyProg) stretchProg = link(kStretchVs, kStretchFs, err);
  for (int m = 0; m < kUiModes && stretchProg; ++m) {
    // The number is a UiMode, so the enum's order must agree with the MODE branches in kUiFs. MODE
    // 0 matches none of them and keeps just the cut at the fill fraction.
    const std::string prefix = "#version 330 core\n#define MODE " + std::to_string(m) + "\n";
    uiProgs[m] = link(kUiVs, kUiFs, err, prefix.c_str());
    if (!uiProgs[m]) break;
  }
  // One test covers all the stages: the last interface program is built only if everything before
  // it was. Programs already linked when a later one fails stay in their fields, and the
  // destructor deletes them.
  if (!uiProgs[kUiModes - 1]) {
    logLine("render: shaders did not build: " + err);
    return false;
  }
  // Gives -1 for a uniform that the compiled variant does not use, such as uTime with ANIM 0 or
  // uTint with MATERIAL 0. GL ignores a value set at location -1, so callers can set the same
  // uniforms on every variant without asking which it has.
  auto L = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
  for (auto& row : meshProgs)
    for (MeshProgram& mp : row) {
      const GLuint p = mp.id;
      // Filled by position: the names must stay in the order of MeshUniforms' fields. All are
      // GLint, so a swapped pair would compile and send values to the wrong uniform.
      mp.u = {L(p, "uModel"),   L(p, "uViewProj"), L(p, "uNormalMat"), L(p, "uPaint"),
              L(p, "uTime"),    L(p, "uSpan"),     L(p, "uSunDir"),    L(p, "uSun"),
              L(p, "uAmbient"), L(p, "uFog"),      L(p, "uFogScale"),  L(p, "uDepthRow"),
              L(p, "uLit"),     L(p, "uTint"),     L(p, "uUv"),        L(p, "uDim")};
    }
  su = {L(skyProg, "uInvViewProj"), L(skyProg, "uRows"),   L(skyProg, "uTop"), L(skyProg, "uHorizon"),
        L(skyProg, "uFog"),         L(skyProg, "uSunDir"), L(skyProg, "uSun"), L(skyProg, "uDim")};
  for (int m = 0; m < kUiModes; ++m) {
    const GLuint u = uiProgs[m];
    // uPart is an array, and its plain name gives the location of element 0, from which several
    // parts can be set in one call. The order follows UiUniforms' fields.
    uiu[m] = {L(u, "uRect"), L(u, "uPart"),   L(u, "uViewport"), L(u, "uUv"), L(u, "uColor"),
              L(u, "uSize"), L(u, "uRadius"), L(u, "uFill"),     L(u, "uTex")};
    glUseProgram(u);
    // glUniform writes to the program in use, hence the glUseProgram before it. A program keeps
    // its uniforms' values, so pointing the sampler at texture unit 0 once is enough, and drawing
    // only has to bind the texture there.
    glUniform1i(uiu[m].tex, 0);
  }
  glUseProgram(stretchProg);
  glUniform1i(L(stretchProg, "uTex"), 0);
  // The calls above went round use(), so boundProg still holds its initial 0; unbinding makes GL
  // agree with it.
  glUseProgram(0);
  // A core profile refuses to draw with no vertex array bound, even when the shader makes its
  // corners from gl_VertexID and reads no attributes.
  glGenVertexArrays(1, &emptyVao);
  return true;
}

// Needs the GL context still current if build() made anything. The tests for 0 mean that an object
// that was never built makes no GL calls at all, and that one whose build stopped halfway frees
// just what it has.
GlPrograms::~GlPrograms() {
  if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
  for (auto& row : meshProgs)
    for (MeshProgram& mp : row)
      if (mp.id) glDeleteProgram(mp.id);
  if (skyProg) glDeleteProgram(skyProg);
  if (stretchProg) glDeleteProgram(stretchProg);
  for (GLuint p : uiProgs)
    if (p) glDeleteProgram(p);
}

void GlPrograms::use(GLuint program) {
  // Skips the GL call when the program is already in use. This holds only while programs are
  // changed through here; code that calls glUseProgram itself must set boundProg to match, or to
  // 0, or a later use() may wrongly return early.
  if (boundProg == program) return;
  glUseProgram(program);
  boundProg = program;
}

// Sends nothing to GL: it stores the values and raises the view's number, which makes every mesh
// program's copy out of date. Programs that draw nothing in this view therefore cost nothing. The
// number rises even when the values are the same as before, so call it once per view and not per
// mesh.
void GlPrograms::setMeshView(const MeshView& v) {
  meshView = v;
  ++meshViewNo;
}

// Sets only what the whole view shares. The model and normal matrices, paint, time, span, lighting
// switch, tint and texture offset belong to the visual and are left to the caller, who sets them
// through the returned locations while this program is still in use.
const MeshUniforms& GlPrograms::useMesh(MeshData::Animation anim, bool material) {
  MeshProgram& p = meshProgs[static_cast<int>(anim)][material ? 1 : 0];
  use(p.id);
  // For example, a program last used in view 1 holds view = 1; after the next setMeshView() the
  // number is 2, so its first use uploads the eight values and later uses in view 2 skip them.
  // Both numbers start at 0, so setMeshView() must come before the first mesh is drawn.
  if (p.view != meshViewNo) {
    const MeshView& v = meshView;
    glUniformMatrix4fv(p.u.viewProj, 1, GL_FALSE, glm::value_ptr(v.viewProj));
    glUniform3f(p.u.sunDir, v.sunDir.x, v.sunDir.y, v.sunDir.z);
    glUniform3f(p.u.sun, v.sun.x, v.sun.y, v.sun.z);
    glUniform3f(p.u.ambient, v.ambient.x, v.ambient.y, v.ambient.z);
    glUniform3f(p.u.fog, v.fog.x, v.fog.y, v.fog.z);
    glUniform2f(p.u.fogScale, v.fogScale.x, v.fogScale.y);
    glUniform4f(p.u.depthRow, v.depthRow.x, v.depthRow.y, v.depthRow.z, v.depthRow.w);
    glUniform4f(p.u.dim, v.dim.x, v.dim.y, v.dim.z, v.dim.w);
    p.view = meshViewNo;
  }
  return p.u;
}

void GlPrograms::blend(bool on) {
  // The flag stands in for asking GL, so GL_BLEND has to be switched through here; a change made
  // elsewhere would leave the flag behind and the next call could be skipped.
  if (on == blending) return;
  if (on)
    glEnable(GL_BLEND);
  else
    glDisable(GL_BLEND);
  blending = on;
}

}  // namespace brak::glr
