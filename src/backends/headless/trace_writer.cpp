#include "backends/headless/trace_writer.h"

#include "platform/log.h"

namespace brak {

bool TraceWriter::open(const std::string& path) {
  out_.open(path, std::ios::binary | std::ios::trunc);
  if (!out_) {
    logLine("trace: cannot write " + path);
    return false;
  }
  return true;
}

bool TraceWriter::finish() {
  if (!out_.is_open()) return true;
  out_.flush();
  const bool ok = out_.good();
  out_.close();
  return ok && !out_.fail();
}

void TraceWriter::write(std::uint64_t frame, EngineWorld& world, const std::vector<std::string>& events) {
  if (!out_.is_open() || !out_.good()) return;  // a failed write stays failed: finish() reports it
  // Texts from the game (log lines, keys) may hold any bytes: replace what is not UTF-8.
  out_ << line(frame, world, events).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

nlohmann::ordered_json TraceWriter::line(std::uint64_t frame, EngineWorld& world,
                                         const std::vector<std::string>& events) {
  nlohmann::ordered_json line;
  line["frame"] = frame;
  line["scene"] = world.sceneName();
  line["timeScale"] = world.timeScale();
  line["time"] = world.time().time;
  line["realTime"] = world.time().realtimeSinceStartup;
  line["events"] = events;
  for (auto& s : sections_) s(line);
  return line;
}

}  // namespace brak
