// The publisher's switch-state reply and how it sets the remote switches in Const.
//
//   {"gameid":"..","gamename":"..","platid":"..","platname":"..","status":"1",
//    "data":{"1002":{"status":"1"},"1011":{"status":"0"},"1014":{"status":"1"}},
//    "Versionnumber":".."}
//
// "status" "1" turns adShow on; then entries "1002", "1011" and "1014" of "data" set
// permanent_banner, forceToExit and autoVedio. Statuses are decimal strings; processing stops at
// the first one that is not, and switches set before it keep their new values.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace brak {

struct PlatData {
  std::string status;
};

// The shape of the reply (what the server sends; the bridge reads only "status" and "data").
struct ServerData {
  std::string gameid, gamename, platid, platname, status;
  std::map<std::string, PlatData> data;
  std::string Versionnumber;
};

// Applies a reply to Const's switches. A reply that is not a JSON object, or a status that is
// not a decimal string, is logged; switches not yet reached keep their values. Returns false
// when the reply was malformed.
bool ApplyServerReply(std::string_view text);

}  // namespace brak
