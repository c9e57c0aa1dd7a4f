/*
 * Keeps templates and scene builders by name; a lookup of an unknown name gives null rather than
 * an error.
 */
#include "platform/scene.h"

namespace brak {

Template& TemplateLibrary::add(std::string name) {
  auto t = std::make_unique<Template>(name);
  Template& ref = *t;
  // The reference stays good because only the pointer moves. Adding a name again destroys the
  // template it held before.
  templates_[std::move(name)] = std::move(t);
  return ref;
}

const Template* TemplateLibrary::find(std::string_view name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? nullptr : it->second.get();
}

void SceneRegistry::add(std::string name, SceneBuilder builder) {
  builders_[std::move(name)] = std::move(builder);
}

const SceneBuilder* SceneRegistry::find(std::string_view name) const {
  auto it = builders_.find(name);
  return it == builders_.end() ? nullptr : &it->second;
}

std::vector<std::string> SceneRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [n, b] : builders_) out.push_back(n);
  return out;
}

}  // namespace brak
