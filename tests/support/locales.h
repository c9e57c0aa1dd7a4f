// The game's real language files as a world's localisation, for tests that read what labels say.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/locale_table.h"
#include "platform/world.h"

namespace brak::test {

inline const LocaleTexts& gameLocales() {
  static const LocaleTexts texts = [] {
    auto loaded = loadLocales(std::filesystem::path(BRAKKALOR_DATA) / "locales");
    EXPECT_TRUE(loaded.value) << loaded.error;
    return loaded.value ? *loaded.value : LocaleTexts{};
  }();
  return texts;
}

// Provides the game's texts in English to `world`; the returned table lives as long as the test.
// The environment plays no part, so the machine's locale cannot change what a test reads.
inline std::unique_ptr<LocaleTable> provideLocales(World& world, Store& store) {
  auto table = std::make_unique<LocaleTable>(world, store, gameLocales(),
                                             [](const char*) -> const char* { return nullptr; });
  world.provide<Localisation>(table.get());
  table->ApplyLanguage(language::kEnglish);
  return table;
}

}  // namespace brak::test
