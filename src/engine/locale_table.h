// The localisation component: every language's texts by key, loaded from data/locales/<tag>.json
// and checked on load, the current language, and the player's language in the saved state.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/localisation.h"

namespace brak {

class World;
class Store;

// Every language's texts: key -> text, one map per language in the order of kLanguages.
struct LocaleTexts {
  std::vector<std::map<std::string, std::string, std::less<>>> byLanguage;
};

// Loads and checks the eleven files in `dir`. English is the reference: every other file must hold
// exactly its keys, each text non-empty and with as many "AAA" (the number) as the English one.
// On failure `error` names the file and the entry at fault.
struct LoadedLocales {
  std::optional<LocaleTexts> value;
  std::string error;
};
LoadedLocales loadLocales(const std::filesystem::path& dir);
// The same checks on texts already read: `files` in the order of kLanguages.
LoadedLocales parseLocales(const std::vector<std::string>& files, const std::filesystem::path& dir);

// The system's language from the environment, by glibc's order: LC_ALL, LC_MESSAGES or LANG name
// the locale; unless it is "C" or "POSIX", the LANGUAGE list comes first. Null when none of ours.
using EnvLookup = std::function<const char*(const char*)>;
const Language* systemLanguage(const EnvLookup& env);

class LocaleTable final : public Localisation {
 public:
  LocaleTable(World& world, Store& store, LocaleTexts texts, EnvLookup env = {});

  int GetPlayerLanguage() override;
  void SetPlayerLanguage(int code) override;
  void ApplyLanguage(int code) override;
  int currentLanguage() const override { return current_; }
  const std::string* find(std::string_view key) const override;
  const std::string* textIn(int code, std::string_view key) const override;

  // The texts of one language (for checks); null for an unknown code.
  const std::map<std::string, std::string, std::less<>>* texts(int code) const;

 private:
  World& world_;
  Store& store_;
  LocaleTexts texts_;
  EnvLookup env_;
  int current_ = language::kEnglish;
  std::size_t currentIndex_ = 1;
};

}  // namespace brak
