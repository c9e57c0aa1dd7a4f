// The headless trace: one JSON object per frame (JSON Lines), written after the frame, with the
// frame's clocks and the events that happened in it. Later sections (the run, the car, the road)
// are added by the content layer for level scenes.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine_world.h"

namespace brak {

class TraceWriter {
 public:
  using Section = std::function<void(nlohmann::ordered_json& line)>;

  // False (with one log line) when the file cannot be written.
  bool open(const std::string& path);
  bool isOpen() const { return out_.is_open(); }
  void addSection(Section s) { sections_.push_back(std::move(s)); }
  // Flushes and closes the file. False when any line could not be written (a full disk).
  bool finish();
  // `frame` counts from 0 at boot.
  void write(std::uint64_t frame, EngineWorld& world, const std::vector<std::string>& events);
  // The line that write() would write, without writing it.
  nlohmann::ordered_json line(std::uint64_t frame, EngineWorld& world,
                              const std::vector<std::string>& events);

 private:
  std::ofstream out_;
  std::vector<Section> sections_;
};

}  // namespace brak
