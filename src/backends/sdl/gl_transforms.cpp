// The renderer's matrices.
#include "backends/sdl/gl_transforms.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace brak::glr {

glm::vec3 g(Vec3 v) { return {v.x, v.y, v.z}; }

glm::mat4 rotationMatrix(Quat q) {
  const Vec3 x = q * Vec3{1, 0, 0}, y = q * Vec3{0, 1, 0}, z = q * Vec3{0, 0, 1};
  glm::mat4 m(1.0f);
  m[0] = glm::vec4(g(x), 0);
  m[1] = glm::vec4(g(y), 0);
  m[2] = glm::vec4(g(z), 0);
  return m;
}

// Scaling the columns applies the scale before the turn, so the result is translation times
// rotation times scale.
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

// glm indexes the column first, so r, u and f fill rows here. The last column takes the eye to the
// origin: for the point p itself, dot(r, p) - dot(r, p) is 0.
glm::mat4 viewMatrix(const Camera& cam) {
  const Transform& t = cam.transform();
  const Quat q = t.rotation();
  const glm::vec3 r = g(q * Vec3{1, 0, 0}), u = g(q * Vec3{0, 1, 0}), f = g(q * Vec3{0, 0, 1});
  const glm::vec3 p = g(cam.viewPosition());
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

// The field of view is the vertical one: 90 degrees makes t 1. m[2][3] copies depth into w, so at
// depth n, z is (n(f + n) - 2fn) / (f - n) = -n, and divided by w = n that is -1.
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

}  // namespace brak::glr
