/*
 * Reads the server's reply and sets the switches in Const as it goes, with no rollback.
 * ApplyServerReply checks the nesting, then the JSON, then the overall status, and only a status
 * of 1 leads on to the entries of "data". An absent "status", "data" or entry is not an error and
 * leaves its switches unchanged.
 */
#include "services/request_server.h"

#include <cctype>
#include <charconv>

#include <nlohmann/json.hpp>

#include "platform/data_file.h"
#include "platform/log.h"
#include "services/const.h"

namespace brak {
namespace {

// A status: a JSON string holding a whole decimal integer (an optional sign, then digits).
bool readStatus(const nlohmann::json& value, int& out) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars accepts a minus but no plus, so the plus is skipped here; "+1" reads as 1.
  if (first != last && *first == '+') ++first;
  if (first == last) return false;
  auto [end, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && end == last;
}

void malformed(std::string_view what) {
  logLine("RequestServer: malformed reply (" + std::string(what) + "); the other switches keep their values");
}

}  // namespace

bool ApplyServerReply(std::string_view text) {
  if (!jsonDepthWithin(text)) {
    malformed("lists and objects are nested too deep");
    return false;
  }
  const auto reply = nlohmann::json::parse(text, nullptr, false);
  if (reply.is_discarded() || !reply.is_object()) {
    malformed("not a JSON object");
    return false;
  }
  const auto status = reply.find("status");
  if (status == reply.end()) return true;
  int value = 0;
  if (!readStatus(*status, value)) {
    malformed("\"status\" is not a decimal string");
    return false;
  }
  // Another number, such as "0", makes a valid reply but does not turn adShow off.
  if (value != 1) return true;
  Const::adShow = true;

  const auto data = reply.find("data");
  if (data == reply.end()) return true;
  if (!data->is_object()) {
    malformed("\"data\" is not an object");
    return false;
  }
  struct Entry {
    const char* id;
    bool* target;
  };
  const Entry entries[] = {
      {"1002", &Const::permanent_banner}, {"1011", &Const::forceToExit}, {"1014", &Const::autoVedio}};
  // Table order matters: if "1002" is valid and "1011" has its status as a bare number,
  // permanent_banner is already set, while forceToExit and autoVedio keep their values.
  for (const Entry& e : entries) {
    const auto entry = data->find(e.id);
    if (entry == data->end()) continue;
    const nlohmann::json* entryStatus = nullptr;
    if (entry->is_object()) {
      const auto s = entry->find("status");
      if (s != entry->end()) entryStatus = &*s;
    }
    if (!entryStatus || !readStatus(*entryStatus, value)) {
      malformed(std::string("entry \"") + e.id + "\" has no decimal status");
      return false;
    }
    *e.target = value == 1;
  }
  return true;
}

}  // namespace brak
