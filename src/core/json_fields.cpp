/*
 * Turns a data file's text into a JSON tree and takes checked fields out of it, throwing a Fault
 * at the first check that does not hold. Text from readFile goes to parseJson, and the readers
 * then take values out of the resulting tree. They build on one another: field finds the value, a
 * type test follows, and fail joins the place held in Where with the detail. No state is kept
 * between calls, so the order of reads only decides which fault is reported first.
 */
#include "core/json_fields.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/data_file.h"

namespace brak::jsonfields {

// --- where a check is and how it fails ---

[[noreturn]] void fail(const Where& w, const std::string& detail) {
  // With an entry the message reads like: quests.json: quest 3 ("Turn3"): missing field "tag".
  // Without one, the middle part and its colon are left out.
  std::string m(w.source);
  m += ": ";
  if (!w.entry.empty()) {
    m += w.entry;
    m += ": ";
  }
  m += detail;
  throw Fault{std::move(m)};
}

std::string inQuotes(std::string_view s) {
  std::string out = "\"";
  out += s;
  out += '"';
  return out;
}

std::string describe(const json& j) {
  switch (j.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::object:
      return "an object";
    case json::value_t::array:
      return "a list";
    case json::value_t::string:
      return "text " + inQuotes(j.get_ref<const std::string&>());
    case json::value_t::boolean:
      return j.get<bool>() ? "true" : "false";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      return "the number " + j.dump();
    default:
      return "a value of another kind";
  }
}

std::string joined(std::initializer_list<std::string_view> names) {
  std::string out;
  for (std::string_view n : names) {
    if (!out.empty()) out += ", ";
    out += n;
  }
  return out;
}

std::string entryName(std::string_view kind, std::size_t index, std::string_view name) {
  std::string e = std::string(kind) + " " + std::to_string(index);
  if (!name.empty()) e += " (" + inQuotes(name) + ")";
  return e;
}

// --- typed field readers ---

void requireObject(const json& j, const Where& w, std::string_view what) {
  if (!j.is_object()) fail(w, std::string(what) + " must be an object, not " + describe(j));
}

void refuseUnknownFields(const json& obj, std::initializer_list<std::string_view> known, const Where& w) {
  // Stops at the first unknown name, so two misspelt fields are reported one load at a time.
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    if (std::find(known.begin(), known.end(), it.key()) == known.end()) {
      fail(w, "unknown field " + inQuotes(it.key()) + "; the fields are " + joined(known));
    }
  }
}

// The reference points into obj, which must outlive it. A null value counts as present here; the
// caller's type test refuses it.
const json& field(const json& obj, std::string_view name, const Where& w) {
  auto it = obj.find(name);
  if (it == obj.end()) fail(w, "missing field " + inQuotes(name));
  return *it;
}

std::string fieldError(std::string_view name, std::string_view wanted, const json& got) {
  return "field " + inQuotes(name) + " must be " + std::string(wanted) + ", not " + describe(got);
}

bool isBlank(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

std::string checkText(const json& j, std::string_view name, const Where& w) {
  if (!j.is_string()) fail(w, fieldError(name, "text", j));
  std::string s = j.get<std::string>();
  // The empty string is refused too, since all_of holds for an empty range. Other text is returned
  // with its outer blanks kept.
  if (isBlank(s)) fail(w, "field " + inQuotes(name) + " is empty");
  return s;
}

std::string readText(const json& obj, std::string_view name, const Where& w) {
  return checkText(field(obj, name, w), name, w);
}

bool readBool(const json& obj, std::string_view name, const Where& w) {
  const json& j = field(obj, name, w);
  if (!j.is_boolean()) fail(w, fieldError(name, "true or false", j));
  return j.get<bool>();
}

std::optional<std::int64_t> integerOf(const json& j) {
  // Tested first because is_number_integer is also true for unsigned values: 9223372036854775808
  // would wrap to a negative number below, instead of being held at the largest signed one. A
  // float such as 2.0 gives nullopt.
  if (j.is_number_unsigned()) {
    std::uint64_t u = j.get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(u);
  }
  if (j.is_number_integer()) return j.get<std::int64_t>();
  return std::nullopt;
}

std::int32_t readInt32(const json& obj, std::string_view name, const Where& w) {
  const json& j = field(obj, name, w);
  std::optional<std::int64_t> v = integerOf(j);
  if (!v) fail(w, fieldError(name, "a whole number", j));
  // A value capped by integerOf still lies outside this range, so huge numbers fail here too; dump
  // shows the number as parsed, not the capped one.
  if (*v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max()) {
    fail(w, "field " + inQuotes(name) + " is " + j.dump() + ", outside the 32-bit range");
  }
  return static_cast<std::int32_t>(*v);
}

const json& readList(const json& obj, std::string_view name, const Where& w) {
  const json& j = field(obj, name, w);
  if (!j.is_array()) fail(w, fieldError(name, "a list", j));
  return j;
}

// --- whole files ---

json parseJson(std::string_view text, std::string_view source) {
  // Measured on the raw text before parsing, as json::parse sets no nesting limit of its own.
  if (!jsonDepthWithin(text)) {
    throw Fault{std::string(source) + ": lists and objects are nested deeper than " +
                std::to_string(kMaxJsonDepth) + " levels"};
  }
  try {
    return json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    // Drop the library's "[json.exception.parse_error.101] " tag; the rest names line and column.
    std::string what = e.what();
    std::size_t close = what.find("] ");
    if (what.rfind("[json.exception", 0) == 0 && close != std::string::npos) what.erase(0, close + 2);
    // The library quotes the bytes it stopped at; keep the message printable for the log.
    for (char& ch : what) {
      if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) >= 0x7f) ch = '?';
    }
    throw Fault{std::string(source) + ": not valid JSON: " + what};
  }
}

std::string readFile(const std::filesystem::path& path) {
  FileText file = readDataFile(path);
  if (!file) throw Fault{std::move(file.error)};
  return std::move(file.text);
}

}  // namespace brak::jsonfields
