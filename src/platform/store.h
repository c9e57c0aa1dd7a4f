// The saved state: one persistent key-value store of 32-bit integers and texts by text key.
// Every write is visible to every later read in the same process; back ends decide how it
// reaches the disk. Reading an integer from a text key gives 0, reading text from an integer
// key gives empty text, and an absent key reads as 0 or empty text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brak {

class Store {
 public:
  virtual ~Store() = default;

  virtual std::int32_t getInt(std::string_view key) = 0;
  virtual void setInt(std::string_view key, std::int32_t value) = 0;
  virtual std::string getString(std::string_view key) = 0;
  virtual void setString(std::string_view key, std::string_view value) = 0;
  virtual bool hasKey(std::string_view key) = 0;
  virtual void deleteKey(std::string_view key) = 0;
  // Pushes pending changes to storage. Back ends that commit on every write do nothing more.
  virtual void save() = 0;
};

}  // namespace brak
