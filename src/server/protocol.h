// The leaderboard's wire protocol, shared by the server and its clients: what each signed
// request covers, how its JSON body is read and checked, and display names.
//
// Every request that changes a player's data is signed with the player's Ed25519 key; the server
// keeps the public key only. A signed message is a short text header naming the request and its
// fields, one per line, followed (for a run) by the replay's bytes, so that no two different
// requests sign the same bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brak::server {

using PublicKey = std::array<unsigned char, 32>;
using SecretKey = std::array<unsigned char, 64>;
using Signature = std::array<unsigned char, 64>;

// One player's key pair (the secret key stays with the player's game).
struct KeyPair {
  PublicKey publicKey{};
  SecretKey secretKey{};
  static KeyPair generate();
};

// What each kind of request signs.
std::string registerMessage(const PublicKey& key, std::string_view name);
std::string runMessage(std::int64_t player, std::string_view level, std::int64_t score, std::int64_t endFrame,
                       std::string_view replay);
std::string deleteMessage(std::int64_t player);

Signature sign(const SecretKey& key, std::string_view message);
bool signatureHolds(const PublicKey& key, const Signature& signature, std::string_view message);

std::string toBase64(const unsigned char* bytes, std::size_t size);
template <std::size_t N>
std::string toBase64(const std::array<unsigned char, N>& bytes) {
  return toBase64(bytes.data(), N);
}
inline std::string toBase64(std::string_view bytes) {
  return toBase64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}
// Standard base64 with padding; empty on anything else, or when more than `maxBytes` come out.
std::optional<std::string> fromBase64(std::string_view text, std::size_t maxBytes);
std::string toHex(std::string_view bytes);

// A display name as the boards show it: NFC-normalised Unicode of 1 to 24 code points, made of
// printable characters (letters, marks, numbers, punctuation, symbols, the plain space), without
// spaces at either end or two in a row. The name comes back normalised, or the reason it is not
// one.
struct NameCheck {
  std::string name;
  std::string refusal;
  explicit operator bool() const { return refusal.empty(); }
};
inline constexpr int kMaxNameCodePoints = 24;
NameCheck checkName(std::string_view raw);

// A request the server refuses before it touches the store: the HTTP status and the reason.
struct Refusal {
  int status = 400;
  std::string reason;
};

struct RegisterRequest {
  PublicKey publicKey{};
  std::string name;     // normalised: what the boards show
  std::string rawName;  // as sent: what the signature covers
  Signature signature{};
};
struct RunRequest {
  std::int64_t player = 0;
  std::string level;
  std::int64_t score = 0;
  std::int64_t endFrame = 0;
  std::string replay;  // the file's bytes
  Signature signature{};
};
struct DeleteRequest {
  Signature signature{};
};

// The largest request body the server reads: a replay at the game's cap, in base64, and the rest.
inline constexpr std::size_t kMaxBodyBytes = 256u << 10;

// Each reads a body and checks every field (types, ranges, sizes, the level's name); none checks
// a signature, which needs the player's key from the store.
template <typename T>
struct Parsed {
  std::optional<T> value;
  Refusal refusal;
};
Parsed<RegisterRequest> parseRegister(std::string_view body);
Parsed<RunRequest> parseRun(std::string_view body);
Parsed<DeleteRequest> parseDelete(std::string_view body);

// Path parts: a level's name as the game spells it, a positive id, a board's length.
std::optional<std::string> parseLevel(std::string_view text);
std::optional<std::int64_t> parseId(std::string_view text);
inline constexpr int kDefaultBoardLimit = 10;
inline constexpr int kMaxBoardLimit = 100;
std::optional<int> parseLimit(std::string_view text);  // empty text gives the default

}  // namespace brak::server
