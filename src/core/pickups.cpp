// The pickup table and its check.
#include "core/pickups.h"

#include <array>
#include <cassert>

namespace brak {
namespace {

// The order of the rows must follow PickupKind, because pickupInfo takes the kind's value as an
// index. The coin names one template for every level, while the other three point at the field of
// LevelSettings that holds the level's own.
constexpr std::array<PickupInfo, kPickupKindCount> kPickups = {{
    {.kind = PickupKind::Coin,
     .tag = "Coin",
     .templateName = "pickup/coin",
     .levelTemplate = nullptr,
     .mesh = "Coin",
     .effect = "",
     .sound = "coinSound",
     .worth = 120,
     .volume = 1.4f,
     .seconds = 0},
    {.kind = PickupKind::Turn360,
     .tag = "Turn360",
     .templateName = "",
     .levelTemplate = &LevelSettings::turn360,
     .mesh = "Turn360",
     .effect = "",
     .sound = "turn360Sound",
     .worth = 260,
     .volume = 2.2f,
     .seconds = 0},
    {.kind = PickupKind::Shield,
     .tag = "Shield",
     .templateName = "",
     .levelTemplate = &LevelSettings::shield,
     .mesh = "Shield",
     .effect = "ShieldEffect",
     .sound = "powerUpSound",
     .worth = 200,
     .volume = 2.2f,
     .seconds = 0},
    {.kind = PickupKind::Hiding,
     .tag = "Hiding",
     .templateName = "",
     .levelTemplate = &LevelSettings::hideObstaclesPowerUp,
     .mesh = "Hide",
     .effect = "",
     .sound = "powerUpSound",
     .worth = 160,
     .volume = 2.2f,
     .seconds = 4},
}};

// What a kind needs beyond what every row needs: the shield shows its bubble round the car while
// the car holds it, and the hiding lasts a while.
struct KindNeeds {
  std::string_view name;
  bool effect = false;
  bool seconds = false;
};
KindNeeds needsOf(PickupKind kind) {
  switch (kind) {
    case PickupKind::Coin:
      return {"Coin"};
    case PickupKind::Turn360:
      return {"Turn360"};
    case PickupKind::Shield:
      return {"Shield", true, false};
    case PickupKind::Hiding:
      return {"Hiding", false, true};
  }
  // Reached only by a value outside the enum, which then has an empty name and no extra needs.
  return {};
}

}  // namespace

std::span<const PickupInfo> pickups() { return kPickups; }

const PickupInfo& pickupInfo(PickupKind kind) {
  const auto i = static_cast<std::size_t>(kind);
  // The assert guards both the range and the row order, but only in builds without NDEBUG.
  assert(i < kPickups.size() && kPickups[i].kind == kind);
  return kPickups[i];
}

// The pointer goes into the constant table, so it stays valid for the whole run.
const PickupInfo* pickupByTag(std::string_view tag) {
  for (const PickupInfo& p : kPickups)
    if (p.tag == tag) return &p;
  return nullptr;
}

std::vector<std::string> checkPickups(std::span<const PickupInfo> rows) {
  std::vector<std::string> faults;
  std::array<int, kPickupKindCount> seen{};
  for (const PickupInfo& p : rows) {
    const auto k = static_cast<std::size_t>(p.kind);
    // This test must come before the kind is used as an index into seen.
    if (k >= kPickupKindCount) {
      faults.push_back("a row of no known kind");
      continue;
    }
    const KindNeeds needs = needsOf(p.kind);
    const std::string name(needs.name);
    auto lacks = [&](std::string_view what) { faults.push_back(name + ": " + std::string(what)); };
    ++seen[k];
    if (p.tag.empty()) lacks("no tag");
    // The two sides are equal when the row has neither template or has both; the empty name then
    // tells which of the two it is.
    if (p.templateName.empty() == (p.levelTemplate == nullptr))
      lacks(p.templateName.empty() ? "no template" : "both a template and a level's template");
    if (p.mesh.empty()) lacks("no mesh");
    if (p.sound.empty()) lacks("no sound");
    // Written as a negation so that NaN is reported as well as zero and negative values.
    if (!(p.worth > 0)) lacks("no worth to the autopilot");
    if (!(p.volume > 0)) lacks("no volume");
    if (needs.effect && p.effect.empty()) lacks("no effect");
    if (needs.seconds && !(p.seconds > 0)) lacks("no duration");
    // Only earlier rows are compared, by address within the one span, so a pair sharing a tag is
    // reported once, at the later row.
    for (const PickupInfo& q : rows)
      if (&q < &p && !p.tag.empty() && q.tag == p.tag) lacks("a tag another row has");
  }
  // Counts per kind are judged after all rows are read; rows of no known kind were not counted.
  for (std::size_t k = 0; k < kPickupKindCount; ++k)
    if (seen[k] != 1)
      faults.push_back(std::string(needsOf(static_cast<PickupKind>(k)).name) +
                       (seen[k] == 0 ? ": no row" : ": more than one row"));
  return faults;
}

}  // namespace brak
