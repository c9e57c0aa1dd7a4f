// The server's reading of what a client sends: display names, request bodies and path parts.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "server/protocol.h"

namespace brak::test {
namespace {

using namespace server;

// Each row goes through `checkName`. A null `refusal` means the name must be accepted and stored
// byte for byte as `name`; otherwise the reason only has to contain the given phrase, so its other
// wording can change without breaking the row.
TEST(ServerProtocol, NamesAreNormalisedOrRefusedWithAReason) {
  const struct {
    const char* what;
    std::string raw;
    std::string name;     // as stored, when accepted
    const char* refusal;  // a part of the reason, when refused
  } rows[] = {
      {"plain", "Ada", "Ada", nullptr},
      {"decomposed ë, composed", "Zoe\xcc\x88", "Zo\xc3\xab", nullptr},
      {"CJK at the length cap", std::string(24 * 3, '\0'), "", nullptr},  // filled below
      {"one space inside", "Ada L", "Ada L", nullptr},
      {"empty", "", "", "empty"},
      {"25 characters", std::string(25, 'a'), "", "longer than 24"},
      {"a control character", "Ada\x07", "", "does not print"},
      {"a right-to-left override", "Ada\xe2\x80\xae", "", "does not print"},
      {"a private-use character", "\xee\x80\x80", "", "does not print"},
      {"a leading space", " Ada", "", "begins with a space"},
      {"a trailing space", "Ada ", "", "ends with a space"},
      {"two spaces", "Ada  L", "", "two spaces"},
      {"a no-break space", "Ada\xc2\xa0L", "", "other than the plain one"},
      {"broken UTF-8", "Ada\xc3", "", "UTF-8"},
  };
  // Rows are copied because the table is const and one of them is completed here.
  for (auto row : rows) {
    // The row is found by its text: if only one of the two spellings is changed, the row keeps its
    // 72 NUL bytes and an empty expected name.
    if (std::string(row.what) == "CJK at the length cap") {
      row.raw.clear();
      // 24 characters of three bytes each make 72 bytes, and the name must still pass, so the cap
      // counts characters. The 25 ASCII letters above are fewer bytes, yet one character too many.
      for (int i = 0; i < 24; ++i) row.raw += "\xe9\xbe\x99";  // 龙
      row.name = row.raw;
    }
    const NameCheck got = checkName(row.raw);
    if (row.refusal) {
      EXPECT_FALSE(got) << row.what;
      EXPECT_NE(got.refusal.find(row.refusal), std::string::npos) << row.what << ": " << got.refusal;
    } else {
      EXPECT_TRUE(got) << row.what << ": " << got.refusal;
      EXPECT_EQ(got.name, row.name) << row.what;
    }
  }
}

TEST(ServerProtocol, ARunBodyIsCheckedFieldByField) {
  const KeyPair keys = KeyPair::generate();
  const std::string replay = "{\"replay\":\"brakkalor\"}\n";
  // The signature is over "x", not over this run, and the body must still parse: `parseRun` judges
  // the signature's form, while `signatureHolds` judges what it covers.
  const nlohmann::json good{{"player", 7},
                            {"level", "City"},
                            {"score", 31},
                            {"endFrame", 1112},
                            {"replay", toBase64(replay)},
                            {"signature", toBase64(sign(keys.secretKey, "x"))}};
  const auto parsed = parseRun(good.dump());
  // An ASSERT, since the next lines dereference the value.
  ASSERT_TRUE(parsed.value) << parsed.refusal.reason;
  EXPECT_EQ(parsed.value->replay, replay);
  EXPECT_EQ(parsed.value->endFrame, 1112);

  // Builds the good body with one field changed, so a refusal can be traced to that field. A null
  // `value` removes the field, which means an explicit JSON null can't be tested through this
  // helper.
  const auto with = [&](const char* field, nlohmann::json value) {
    nlohmann::json j = good;
    if (value.is_null())
      j.erase(field);
    else
      j[field] = std::move(value);
    return j.dump();
  };
  // The status is part of the contract: 400 for a malformed body or field, 422 for a well-formed
  // level name that doesn't exist, 413 for size. The oversized body is all spaces, which is not
  // JSON either, so its 413 shows that size is judged first. The end frame row sends 60 * 60 * 60
  // * 24 + 1 = 5184001.
  const struct {
    const char* what;
    std::string body;
    int status;
    const char* reason;
  } rows[] = {
      {"not JSON", "{\"player\":", 400, "not a JSON object"},
      {"a list", "[1,2]", 400, "not a JSON object"},
      {"nested", with("level", {{"a", 1}}), 400, "nests"},
      {"no player", with("player", nullptr), 400, "\"player\""},
      {"a negative score", with("score", -1), 400, "\"score\" is out of range"},
      {"a score past 32 bits", with("score", 1ll << 40), 400, "\"score\" is out of range"},
      {"an end frame past a day", with("endFrame", 60ll * 60 * 60 * 24 + 1), 400,
       "\"endFrame\" is out of range"},
      {"an unknown level", with("level", "Moon"), 422, "names no level"},
      {"a replay that is not base64", with("replay", "%%%"), 400, "not base64"},
      {"an empty replay", with("replay", ""), 400, "empty"},
      {"a short signature", with("signature", toBase64(std::string(10, 'x'))), 400, "64 bytes"},
      {"a body past the cap", std::string(kMaxBodyBytes + 1, ' '), 413, "larger than"},
  };
  for (const auto& row : rows) {
    const auto got = parseRun(row.body);
    EXPECT_FALSE(got.value) << row.what;
    EXPECT_EQ(got.refusal.status, row.status) << row.what;
    EXPECT_NE(got.refusal.reason.find(row.reason), std::string::npos)
        << row.what << ": " << got.refusal.reason;
  }
}

// A signature covers every field of the claim and every byte of the replay.
TEST(ServerProtocol, ASignatureHoldsOnlyForWhatWasSigned) {
  const KeyPair keys = KeyPair::generate();
  const Signature s = sign(keys.secretKey, runMessage(7, "City", 31, 1112, "replay"));
  // The control case: without it, a `signatureHolds` that refused everything would pass this test.
  // Each line below changes one argument.
  EXPECT_TRUE(signatureHolds(keys.publicKey, s, runMessage(7, "City", 31, 1112, "replay")));
  EXPECT_FALSE(signatureHolds(keys.publicKey, s, runMessage(8, "City", 31, 1112, "replay")));
  EXPECT_FALSE(signatureHolds(keys.publicKey, s, runMessage(7, "Rally", 31, 1112, "replay")));
  EXPECT_FALSE(signatureHolds(keys.publicKey, s, runMessage(7, "City", 32, 1112, "replay")));
  EXPECT_FALSE(signatureHolds(keys.publicKey, s, runMessage(7, "City", 31, 1113, "replay")));
  EXPECT_FALSE(signatureHolds(keys.publicKey, s, runMessage(7, "City", 31, 1112, "replaz")));
  // The message is the signed one here; only the key pair differs.
  EXPECT_FALSE(signatureHolds(KeyPair::generate().publicKey, s, runMessage(7, "City", 31, 1112, "replay")));
}

TEST(ServerProtocol, PathPartsAreCheckedAsTheGameSpellsThem) {
  EXPECT_EQ(parseLevel("City"), "City");
  // Level names are case-sensitive.
  EXPECT_FALSE(parseLevel("city"));
  EXPECT_EQ(parseId("42"), 42);
  // The last value has twenty digits and exceeds 64 bits, so it must be refused and not wrap round
  // to some other id.
  for (const char* bad : {"", "0", "-1", "1x", "99999999999999999999"}) EXPECT_FALSE(parseId(bad)) << bad;
  // An empty limit means the default, whereas an empty id is refused.
  EXPECT_EQ(parseLimit(""), kDefaultBoardLimit);
  EXPECT_EQ(parseLimit("100"), 100);
  // With 100 accepted above, 0 and 101 pin both ends of the range.
  for (const char* bad : {"0", "101", "ten", "-5"}) EXPECT_FALSE(parseLimit(bad)) << bad;
}

}  // namespace
}  // namespace brak::test
