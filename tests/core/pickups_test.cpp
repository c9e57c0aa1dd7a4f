// The pickup table: every row has what its kind needs, each kind has one row, the tags find their
// rows; and the check catches a row that lacks a tag, a template, a mesh, a sound, a worth, a
// volume, or what its own kind needs (the shield's effect, the hiding's duration).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/pickups.h"

namespace brak::test {
namespace {

// Copies the game's rows into a fresh vector, so a test can damage them while the shared table
// behind pickups() stays as it was.
std::vector<PickupInfo> table() { return {pickups().begin(), pickups().end()}; }
// Uses the kind's value as an index, so it relies on rows standing in enum order and does no
// bounds check. The reference points into the vector and is dead once a push_back reallocates it.
PickupInfo& row(std::vector<PickupInfo>& t, PickupKind k) { return t[static_cast<std::size_t>(k)]; }

TEST(PickupTable, EveryRowHasWhatItsKindNeeds) {
  EXPECT_EQ(checkPickups(pickups()), std::vector<std::string>{});
  // ASSERT stops the test here on a wrong row count, before the lookups below are tried.
  ASSERT_EQ(pickups().size(), kPickupKindCount);
  for (const PickupInfo& p : pickups()) {
    // Addresses are compared, not contents: both lookups must return the table's own row, so an
    // equal copy would fail.
    EXPECT_EQ(&pickupInfo(p.kind), &p) << p.tag;
    EXPECT_EQ(pickupByTag(p.tag), &p) << p.tag;
  }
}

TEST(PickupTable, TagsTheCarKnowsFindTheirRowsAndOthersNone) {
  struct Case {
    const char* tag;
    // Null means the tag must find no row.
    const PickupInfo* row;
  };
  // The last four must miss: two tags that belong to no pickup, "coin" because matching is
  // case-sensitive, and the empty tag.
  const Case cases[] = {{"Coin", &pickupInfo(PickupKind::Coin)},
                        {"Turn360", &pickupInfo(PickupKind::Turn360)},
                        {"Shield", &pickupInfo(PickupKind::Shield)},
                        {"Hiding", &pickupInfo(PickupKind::Hiding)},
                        {"Obstacle", nullptr},
                        {"Zombie", nullptr},
                        {"coin", nullptr},
                        {"", nullptr}};
  for (const Case& c : cases) EXPECT_EQ(pickupByTag(c.tag), c.row) << c.tag;
}

TEST(PickupTable, TheCheckNamesWhatABadRowLacks) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas below can't capture anything.
    void (*spoil)(std::vector<PickupInfo>&);
    // The complete list in the order reported. A spoiler must therefore cause no side faults:
    // giving Coin's row the kind 9 yields two entries, the unknown kind first and then the missing
    // Coin row.
    std::vector<std::string> faults;
  };
  const Case cases[] = {
      {"no tag", [](std::vector<PickupInfo>& t) { row(t, PickupKind::Coin).tag = ""; }, {"Coin: no tag"}},
      {"no template",
       [](std::vector<PickupInfo>& t) { row(t, PickupKind::Shield).levelTemplate = nullptr; },
       {"Shield: no template"}},
      {"two templates",
       [](std::vector<PickupInfo>& t) { row(t, PickupKind::Turn360).templateName = "pickup/spin"; },
       {"Turn360: both a template and a level's template"}},
      {"no mesh",
       [](std::vector<PickupInfo>& t) { row(t, PickupKind::Hiding).mesh = ""; },
       {"Hiding: no mesh"}},
      {"no sound",
       [](std::vector<PickupInfo>& t) { row(t, PickupKind::Coin).sound = ""; },
       {"Coin: no sound"}},
      {"no worth",
       [](std::vector<PickupInfo>& t) { row(t, PickupKind::Turn360).worth = 0; },
       {"Turn360: no worth to the autopilot"}},
      {"no volume",
       [](std::vector<PickupInfo>& t) { row(t, PickupKind::Shield).volume = -1; },
       {"Shield: no volume"}},
      {"a shield without its bubble",
       [](std::vector<PickupInfo>& t) { row(t, PickupKind::Shield).effect = ""; },
       {"Shield: no effect"}},
      {"a hiding that lasts no time",
       [](std::vector<PickupInfo>& t) { row(t, PickupKind::Hiding).seconds = 0; },
       {"Hiding: no duration"}},
      {"a kind with no row", [](std::vector<PickupInfo>& t) { t.pop_back(); }, {"Hiding: no row"}},
      {"a kind with two rows",
       [](std::vector<PickupInfo>& t) {
         // Taken by value, so the push_back below can't invalidate it.
         PickupInfo again = row(t, PickupKind::Coin);
         // A new tag keeps the repeated-tag fault out of the result, leaving just the repeated
         // kind.
         again.tag = "Coin2";
         t.push_back(again);
       },
       {"Coin: more than one row"}},
      {"two rows with one tag",
       [](std::vector<PickupInfo>& t) { row(t, PickupKind::Hiding).tag = "Shield"; },
       {"Hiding: a tag another row has"}},
      {"a row of no kind",
       [](std::vector<PickupInfo>& t) { row(t, PickupKind::Coin).kind = static_cast<PickupKind>(9); },
       {"a row of no known kind", "Coin: no row"}},
  };
  for (const Case& c : cases) {
    // Copied anew for each case, or the damage from earlier cases would add its faults to later
    // ones.
    std::vector<PickupInfo> t = table();
    c.spoil(t);
    EXPECT_EQ(checkPickups(t), c.faults) << c.name;
  }
}

}  // namespace
}  // namespace brak::test
