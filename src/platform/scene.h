// Templates and scenes. A template is a tree of objects with their behaviours, kept outside any
// scene; instantiating copies it whole. A scene is built by a named builder function that
// creates its objects in a world.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object.h"

namespace brak {

class Template {
 public:
  explicit Template(std::string name) : root_(std::make_unique<GameObject>(name)), name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  GameObject& root() { return *root_; }
  const GameObject& root() const { return *root_; }

 private:
  std::unique_ptr<GameObject> root_;
  std::string name_;
};

// Templates by name, for the whole run of the program.
class TemplateLibrary {
 public:
  // Adds a template and returns it for filling in. A second template of the same name replaces
  // the first.
  Template& add(std::string name);
  const Template* find(std::string_view name) const;
  std::size_t size() const { return templates_.size(); }

 private:
  std::map<std::string, std::unique_ptr<Template>, std::less<>> templates_;
};

class World;
using SceneBuilder = std::function<void(World&)>;

class SceneRegistry {
 public:
  void add(std::string name, SceneBuilder builder);
  const SceneBuilder* find(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, SceneBuilder, std::less<>> builders_;
};

// Progress of a background scene load.
struct SceneLoad {
  std::string scene;
  float progress = 0;  // 0 to 1
  bool isDone = false;
  bool active = false;
};

}  // namespace brak
