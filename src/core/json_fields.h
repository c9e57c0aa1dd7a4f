// The checked readers that the data-file loaders (the catalogue, the quest list) build on: each
// reads one field of a parsed JSON object, or refuses it with a message that names the file, the
// entry and what was found instead.
#pragma once

// Index: where a check is and how it fails / typed field readers / whole files.
// Every check raises a Fault carrying the finished message; `guarded` turns a Fault, or any
// exception the JSON library or the allocator raises, into an error result.

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/loaded.h"

namespace brak::jsonfields {

using nlohmann::json;

// --- where a check is and how it fails ---

struct Fault {
  std::string message;
};

// Where a check is: the file, and the entry in it ("car 12 (\"Vortex\")"), empty for the top.
struct Where {
  std::string_view source;
  std::string entry;
};

[[noreturn]] void fail(const Where& w, const std::string& detail);

std::string inQuotes(std::string_view s);
// What a value is, for a message: "text \"ten\"", "the number 4", "a list", ...
std::string describe(const json& j);
std::string joined(std::initializer_list<std::string_view> names);
template <std::size_t N>
std::string joined(const std::array<std::string_view, N>& names) {
  std::string out;
  for (std::string_view n : names) {
    if (!out.empty()) out += ", ";
    out += n;
  }
  return out;
}
// An entry of a list by its index and, once known, its name: "quest 3 (\"Turn3\")".
std::string entryName(std::string_view kind, std::size_t index, std::string_view name);

// --- typed field readers ---

void requireObject(const json& j, const Where& w, std::string_view what);
// Refuses fields the format does not have: a misspelt flag would otherwise be read as absent.
void refuseUnknownFields(const json& obj, std::initializer_list<std::string_view> known, const Where& w);
const json& field(const json& obj, std::string_view name, const Where& w);
std::string fieldError(std::string_view name, std::string_view wanted, const json& got);
bool isBlank(std::string_view s);
std::string checkText(const json& j, std::string_view name, const Where& w);
std::string readText(const json& obj, std::string_view name, const Where& w);
bool readBool(const json& obj, std::string_view name, const Where& w);
// A whole number; an unsigned one beyond the signed range reads as the largest signed value.
std::optional<std::int64_t> integerOf(const json& j);
std::int32_t readInt32(const json& obj, std::string_view name, const Where& w);
const json& readList(const json& obj, std::string_view name, const Where& w);

// An enumeration given by its name, or by its number where `numbers` allows it. `names` holds
// the names of the values firstValue, firstValue + 1, ... in order.
template <class E, std::size_t N>
E readEnum(const json& obj, std::string_view name, const std::array<std::string_view, N>& names,
           int firstValue, bool numbers, const Where& w) {
  const json& j = field(obj, name, w);
  std::string expected = "one of " + joined(names);
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    for (std::size_t i = 0; i < N; ++i) {
      if (names[i] == s) return static_cast<E>(firstValue + static_cast<int>(i));
    }
    fail(w, "unknown " + std::string(name) + " " + inQuotes(s) + "; expected " + expected);
  }
  if (numbers) {
    if (std::optional<std::int64_t> v = integerOf(j)) {
      std::int64_t last = firstValue + static_cast<std::int64_t>(N) - 1;
      if (*v >= firstValue && *v <= last) return static_cast<E>(*v);
      fail(w, std::string(name) + " " + std::to_string(*v) + " is not a valid value; the values are " +
                  std::to_string(firstValue) + " to " + std::to_string(last) + " (" + expected + ")");
    }
  }
  fail(w, fieldError(name, expected, j));
}

// --- whole files ---

// `source` names the file in messages.
json parseJson(std::string_view text, std::string_view source);
std::string readFile(const std::filesystem::path& path);

template <class T, class Build>
Loaded<T> guarded(std::string_view source, Build build) {
  try {
    return Loaded<T>::ok(build());
  } catch (const Fault& f) {
    return Loaded<T>::fail(f.message);
  } catch (const std::exception& e) {
    return Loaded<T>::fail(std::string(source) + ": cannot be read: " + e.what());
  }
}

}  // namespace brak::jsonfields
