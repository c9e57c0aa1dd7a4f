// The saved-state store opened on a file of arbitrary bytes: it reads, writes and closes, and a
// file it rejects is moved aside. Every run starts from an empty folder of this process.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "backends/desktop/sqlite_store.h"
#include "platform/log.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto quiet = brak::setLogSink([](std::string_view) {});
  static const fs::path dir =
      fs::temp_directory_path() / ("brakkalor-fuzz-store-" + std::to_string(::getpid()));
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  const fs::path file = dir / "saved_state.db";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  brak::ManualClock clock(638'000'000'000'000'000);
  {
    auto store =
        brak::SqliteStore::open(file.string(), clock, [](std::string_view key) { return key != "name"; });
    store->getInt("Coins");
    store->getString("name");
    store->setInt("Coins", store->getInt("Coins") + 1);
    store->setString("name", "fuzz");
    store->deleteKey("RaceCount");
    store->flush(std::chrono::milliseconds(0));
  }
  fs::remove_all(dir, ec);
  return 0;
}
