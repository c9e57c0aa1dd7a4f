/*
 * Turns request bodies, path parts and display names into checked values, and builds, signs and
 * verifies the messages behind signed requests. The body parsers share one path: objectOf limits
 * size and nesting, the field helpers check type and range, and the first failure fills the
 * refusal and leaves the value empty. Checks on names, levels and replays come after that. The
 * base64 and signing functions set up libsodium before using it; that one-time set-up is the only
 * state kept here.
 */
#include "server/protocol.h"

#include <sodium.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <charconv>
#include <limits>

#include <nlohmann/json.hpp>

#include "backends/desktop/replay_file.h"
#include "core/types.h"

namespace brak::server {

namespace {
// libsodium must be set up once before its first use; it is safe to call again from any thread.
void sodiumReady() {
  // The first caller runs the initialiser while other threads wait for it; later calls cost no
  // more than a check.
  static const bool ready = sodium_init() >= 0;
  (void)ready;
}

// Base64 of a replay at the game's cap, with room for padding.
constexpr std::size_t kMaxReplayBase64 = (kMaxReplayBytes + 2) / 3 * 4;
// Scores and end frames past these are no run the game can finish (an end frame past a day of
// play is refused by the replay reader as well).
constexpr std::int64_t kMaxScore = std::numeric_limits<std::int32_t>::max();
constexpr auto kMaxEndFrame = static_cast<std::int64_t>(kMaxReplayEndFrame);

// For malformed bodies and fields. An oversized body or replay text gets 413 instead, and a
// well-formed name or level that is not acceptable gets 422.
Refusal bad(std::string reason) { return {400, std::move(reason)}; }

// The body as a JSON object, at most nested as deep as the requests are (one level).
std::optional<nlohmann::json> objectOf(std::string_view body, Refusal& refusal) {
  // Checked before parsing, so an oversized body costs no parser work or memory.
  if (body.size() > kMaxBodyBytes) {
    refusal = {413, "the request is larger than " + std::to_string(kMaxBodyBytes >> 10) + " KiB"};
    return std::nullopt;
  }
  bool tooDeep = false;
  nlohmann::json::parser_callback_t limit = [&](int depth, nlohmann::json::parse_event_t event,
                                                nlohmann::json&) {
    // The outermost object starts at depth 0, so {"a":{}} trips the test at its inner brace, with
    // depth 1. Returning false discards values but does not end the parse, hence the flag.
    if (event == nlohmann::json::parse_event_t::object_start ||
        event == nlohmann::json::parse_event_t::array_start)
      tooDeep |= depth >= 1;
    return !tooDeep;
  };
  // With exceptions off, a syntax error yields a discarded value instead of a throw. The flag is
  // tested first because a body nested too deep can come back discarded too, and would then get
  // the wrong reason.
  nlohmann::json j = nlohmann::json::parse(body.begin(), body.end(), limit, /*allow_exceptions=*/false);
  if (tooDeep) {
    refusal = bad("the body nests objects or lists; the requests are flat JSON objects");
    return std::nullopt;
  }
  if (j.is_discarded() || !j.is_object()) {
    refusal = bad("the body is not a JSON object");
    return std::nullopt;
  }
  return j;
}

// The limit counts bytes, not characters, and `out` is written only on success.
bool textField(const nlohmann::json& j, const char* name, std::size_t maxBytes, std::string& out,
               Refusal& refusal) {
  const auto it = j.find(name);
  if (it == j.end() || !it->is_string()) {
    refusal = bad(std::string("\"") + name + "\" is missing or not a text");
    return false;
  }
  const auto& text = it->get_ref<const std::string&>();
  if (text.size() > maxBytes) {
    refusal = bad(std::string("\"") + name + "\" is longer than " + std::to_string(maxBytes) + " bytes");
    return false;
  }
  out = text;
  return true;
}

// Both bounds are inclusive. A number written with a fraction, such as 5.0, is stored as floating
// point and refused.
bool wholeField(const nlohmann::json& j, const char* name, std::int64_t lo, std::int64_t hi,
                std::int64_t& out, Refusal& refusal) {
  const auto it = j.find(name);
  if (it == j.end() || !(it->is_number_integer() || it->is_number_unsigned())) {
    refusal = bad(std::string("\"") + name + "\" is missing or not a whole number");
    return false;
  }
  // Numbers above the signed range are compared while still unsigned: 18446744073709551615 would
  // turn into -1 below, which a negative `lo` could admit. The cast needs `hi` to be zero or more.
  if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(hi)) {
    refusal = bad(std::string("\"") + name + "\" is out of range");
    return false;
  }
  const auto v = it->get<std::int64_t>();
  if (v < lo || v > hi) {
    refusal = bad(std::string("\"") + name + "\" is out of range");
    return false;
  }
  out = v;
  return true;
}

// The text limit is the padded base64 length: 44 characters for 32 bytes, 88 for 64. Shorter text
// can still decode, so the exact size is checked afterwards.
template <std::size_t N>
bool bytesField(const nlohmann::json& j, const char* name, std::array<unsigned char, N>& out,
                Refusal& refusal) {
  std::string text;
  if (!textField(j, name, (N + 2) / 3 * 4, text, refusal)) return false;
  const auto bytes = fromBase64(text, N);
  if (!bytes || bytes->size() != N) {
    refusal = bad(std::string("\"") + name + "\" is not " + std::to_string(N) + " bytes in base64");
    return false;
  }
  std::copy(bytes->begin(), bytes->end(), out.begin());
  return true;
}
}  // namespace

KeyPair KeyPair::generate() {
  sodiumReady();
  KeyPair k;
  crypto_sign_keypair(k.publicKey.data(), k.secretKey.data());
  return k;
}

// Signer and verifier must build identical bytes, so changing this layout breaks the signatures of
// clients that use the old one. The name goes in exactly as passed, without normalising.
std::string registerMessage(const PublicKey& key, std::string_view name) {
  return "brakkalor register 1\nkey=" + toBase64(key) + "\nname=" + std::string(name) + "\n";
}

// The replay goes in as raw bytes, not base64, with its length in the header: a two-byte replay
// gives "replay=2", a line break, then the two bytes. Zero bytes survive, since append takes the
// view's size.
std::string runMessage(std::int64_t player, std::string_view level, std::int64_t score, std::int64_t endFrame,
                       std::string_view replay) {
  std::string m = "brakkalor run 1\nplayer=" + std::to_string(player) + "\nlevel=" + std::string(level) +
                  "\nscore=" + std::to_string(score) + "\nend=" + std::to_string(endFrame) +
                  "\nreplay=" + std::to_string(replay.size()) + "\n";
  m.append(replay);
  return m;
}

// The first line differs from the other messages', so a signature made for a run does not hold for
// a deletion.
std::string deleteMessage(std::int64_t player) {
  return "brakkalor delete 1\nplayer=" + std::to_string(player) + "\n";
}

Signature sign(const SecretKey& key, std::string_view message) {
  sodiumReady();
  Signature s{};
  // The null pointer skips the length output, as an Ed25519 signature has a fixed 64 bytes. The
  // public key is not passed because libsodium's secret key contains it.
  crypto_sign_detached(s.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size(), key.data());
  return s;
}

bool signatureHolds(const PublicKey& key, const Signature& signature, std::string_view message) {
  sodiumReady();
  return crypto_sign_verify_detached(signature.data(), reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(), key.data()) == 0;
}

std::string toBase64(const unsigned char* bytes, std::size_t size) {
  sodiumReady();
  // The encoded length counts a terminating zero: 32 bytes ask for 45 characters and 44 remain
  // after the resize.
  std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

std::optional<std::string> fromBase64(std::string_view text, std::size_t maxBytes) {
  sodiumReady();
  // A cheap bound before allocating. Padding makes the estimate up to two bytes too high, hence
  // the allowance: 88 characters give 66, which passes for a limit of 64. The exact length is
  // tested after decoding.
  if (text.size() / 4 * 3 > maxBytes + 2) return std::nullopt;
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium stops at the first foreign character and still reports
  // success, so the end must be compared with the text's end. No characters are ignored, so line
  // breaks are refused. Empty text decodes to an empty string, not to a failure.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                        nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size() || length > maxBytes)
    return std::nullopt;
  out.resize(length);
  return out;
}

std::string toHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // The bytes are read as unsigned, since a negative char would index outside the digits. 0xAF
  // gives "af".
  for (const unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// Decodes to UTF-16, normalises, then judges the normalised text, so "e" followed by a combining
// accent counts as one code point.
NameCheck checkName(std::string_view raw) {
  // Ample for 24 code points of four bytes each, before normalisation.
  constexpr std::size_t kMaxRawBytes = 256;
  if (raw.empty()) return {{}, "the name is empty"};
  if (raw.size() > kMaxRawBytes)
    return {{}, "the name is longer than " + std::to_string(kMaxRawBytes) + " bytes"};
  UErrorCode status = U_ZERO_ERROR;
  // UTF-8 never needs more UTF-16 units than it has bytes, so this buffer holds whatever passed
  // the size check.
  UChar units[kMaxRawBytes];
  int32_t length = 0;
  u_strFromUTF8(units, static_cast<int32_t>(std::size(units)), &length, raw.data(),
                static_cast<int32_t>(raw.size()), &status);
  if (U_FAILURE(status)) return {{}, "the name is not valid UTF-8"};
  // ICU owns this shared instance; it must not be deleted.
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return {{}, "names cannot be normalised on this server"};
  const icu::UnicodeString normal = nfc->normalize(icu::UnicodeString(units, length), status);
  if (U_FAILURE(status)) return {{}, "the name cannot be normalised"};
  int32_t points = 0;
  UChar32 previous = 0;
  // Steps by code point: a character held in two UTF-16 units counts once.
  for (int32_t i = 0; i < normal.length(); i = normal.moveIndex32(i, 1)) {
    const UChar32 c = normal.char32At(i);
    ++points;
    switch (u_charType(c)) {
      case U_CONTROL_CHAR:
      // Format characters include the zero-width joiner, so emoji sequences built with it are
      // refused.
      case U_FORMAT_CHAR:
      case U_PRIVATE_USE_CHAR:
      case U_SURROGATE:
      // What counts as unassigned depends on the Unicode data of the ICU in use, so a newer
      // character can be refused until ICU is updated.
      case U_UNASSIGNED:
      case U_LINE_SEPARATOR:
      case U_PARAGRAPH_SEPARATOR:
        return {{}, "the name holds a character that does not print (U+" + [c] {
                  char hex[16];
                  std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(c));
                  return std::string(hex);
                }() + ")"};
      case U_SPACE_SEPARATOR:
        // A no-break space (U+00A0), for example, stops here.
        if (c != U' ') return {{}, "the name holds a space other than the plain one"};
        if (i == 0) return {{}, "the name begins with a space"};
        if (previous == U' ') return {{}, "the name holds two spaces in a row"};
        break;
      default:
        break;
    }
    previous = c;
  }
  // The loop cannot tell which space is the last; after it, `previous` holds the final code point.
  if (previous == U' ') return {{}, "the name ends with a space"};
  if (points > kMaxNameCodePoints)
    return {{}, "the name is longer than " + std::to_string(kMaxNameCodePoints) + " characters"};
  std::string out;
  normal.toUTF8String(out);
  return {std::move(out), {}};
}

Parsed<RegisterRequest> parseRegister(std::string_view body) {
  Parsed<RegisterRequest> p;
  const auto j = objectOf(body, p.refusal);
  if (!j) return p;
  RegisterRequest r;
  std::string name;
  // The chain stops at the first bad field, whose reason is the one reported. The 1024-byte limit
  // is looser than checkName's 256, so a name of 300 bytes gets 422 from there, not 400.
  if (!bytesField(*j, "publicKey", r.publicKey, p.refusal) || !textField(*j, "name", 1024, name, p.refusal) ||
      !bytesField(*j, "signature", r.signature, p.refusal))
    return p;
  NameCheck checked = checkName(name);
  if (!checked) {
    p.refusal = {422, checked.refusal};
    return p;
  }
  r.name = std::move(checked.name);
  // Both forms are kept because they may differ; a signature made over the sent bytes would fail
  // against the normalised ones.
  r.rawName = std::move(name);
  p.value = std::move(r);
  return p;
}

Parsed<RunRequest> parseRun(std::string_view body) {
  Parsed<RunRequest> p;
  const auto j = objectOf(body, p.refusal);
  if (!j) return p;
  RunRequest r;
  std::string replay64;
  if (!wholeField(*j, "player", 1, std::numeric_limits<std::int64_t>::max(), r.player, p.refusal) ||
      !textField(*j, "level", 64, r.level, p.refusal) ||
      !wholeField(*j, "score", 0, kMaxScore, r.score, p.refusal) ||
      !wholeField(*j, "endFrame", 0, kMaxEndFrame, r.endFrame, p.refusal) ||
      !bytesField(*j, "signature", r.signature, p.refusal))
    return p;
  if (!parseLevel(r.level)) {
    p.refusal = {422, "\"level\" names no level of the game (\"" + r.level + "\")"};
    return p;
  }
  // Not read with textField, which would answer an oversized text with 400 instead of 413.
  const auto it = j->find("replay");
  if (it == j->end() || !it->is_string()) {
    p.refusal = bad("\"replay\" is missing or not a text");
    return p;
  }
  const auto& text = it->get_ref<const std::string&>();
  if (text.size() > kMaxReplayBase64) {
    p.refusal = {
        413, "the replay is larger than the game's cap of " + std::to_string(kMaxReplayBytes >> 10) + " KiB"};
    return p;
  }
  // Text that fits the base64 cap can still decode to as many as two bytes too many, so the byte
  // cap is applied again here.
  auto bytes = fromBase64(text, kMaxReplayBytes);
  if (!bytes) {
    p.refusal = bad("\"replay\" is not base64, or larger than the game's cap of " +
                    std::to_string(kMaxReplayBytes >> 10) + " KiB");
    return p;
  }
  // Needed because empty text is valid base64 for no bytes.
  if (bytes->empty()) {
    p.refusal = bad("the replay is empty");
    return p;
  }
  r.replay = std::move(*bytes);
  p.value = std::move(r);
  return p;
}

// Other fields in the object are ignored, here as in the other two parsers.
Parsed<DeleteRequest> parseDelete(std::string_view body) {
  Parsed<DeleteRequest> p;
  const auto j = objectOf(body, p.refusal);
  if (!j) return p;
  DeleteRequest r;
  if (!bytesField(*j, "signature", r.signature, p.refusal)) return p;
  p.value = r;
  return p;
}

// A recognised name comes back unchanged, as a copy that does not depend on the caller's buffer.
std::optional<std::string> parseLevel(std::string_view text) {
  if (!levelFromName(text)) return std::nullopt;
  return std::string(text);
}

std::optional<std::int64_t> parseId(std::string_view text) {
  std::int64_t v = 0;
  // The largest 64-bit id has 19 digits; a 19-digit number beyond it fails in from_chars as out of
  // range.
  if (text.empty() || text.size() > 19) return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The end test refuses "12x". from_chars accepts no leading blank or plus sign, and "-5" falls
  // to the lower bound.
  if (ec != std::errc() || end != text.data() + text.size() || v < 1) return std::nullopt;
  return v;
}

std::optional<int> parseLimit(std::string_view text) {
  if (text.empty()) return kDefaultBoardLimit;
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Values out of range are refused, not clamped: 100 passes, 0 and 101 do not.
  if (ec != std::errc() || end != text.data() + text.size() || v < 1 || v > kMaxBoardLimit)
    return std::nullopt;
  return v;
}

}  // namespace brak::server
