/*
 * Turns one JSON file per language into key-to-text maps and serves texts from them in the current
 * language. Loading runs in two stages: loadLocales reads the files and limits their nesting, then
 * parseLocales checks each entry and compares every language with English. A LocaleTable takes the
 * resulting texts and answers lookups by key. Choosing a language is split: GetPlayerLanguage and
 * SetPlayerLanguage deal with the saved choice, while ApplyLanguage switches the table and
 * refreshes the labels. The position of a language in kLanguages ties its file, its map and its
 * code together.
 */
#include "engine/locale_table.h"

#include <cctype>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/data_file.h"
#include "platform/log.h"
#include "platform/store.h"
#include "platform/widgets.h"
#include "platform/world.h"

namespace brak {

namespace {

constexpr std::string_view kLocaleKey = "locale";
// Must be the position of English in kLanguages; currentIndex_ in the header starts at the same
// number.
constexpr std::size_t kEnglishIndex = 1;  // English is the reference file

// Counts without overlap, since each search resumes after the last match: "AAAA" holds "AAA" once,
// "AAAAAA" twice. `part` must not be empty, or the search would never advance.
std::size_t countOf(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size()))
    ++n;
  return n;
}

std::string fileName(const Language& l) { return std::string(l.tag) + ".json"; }

// The language part of a locale name such as "de_DE.UTF-8" or "pt_BR@euro", lower case.
std::string languagePart(std::string_view locale) {
  std::string out;
  for (char c : locale) {
    if (c == '_' || c == '.' || c == '@' || c == '-') break;
    // std::tolower is undefined for negative values, which a plain char can hold, hence the cast
    // to unsigned char.
    out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return out;
}

}  // namespace

LoadedLocales parseLocales(const std::vector<std::string>& files, const std::filesystem::path& dir) {
  LoadedLocales out;
  auto fail = [&](const Language& l, const std::string& what) {
    out.error = (dir / fileName(l)).string() + ": " + what;
    return out;
  };
  // Checked first because files[i] below is indexed by position in kLanguages.
  if (files.size() != kLanguages.size()) {
    out.error = dir.string() + ": expected " + std::to_string(kLanguages.size()) + " language files";
    return out;
  }
  LocaleTexts texts;
  texts.byLanguage.resize(kLanguages.size());
  for (std::size_t i = 0; i < kLanguages.size(); ++i) {
    const Language& lang = kLanguages[i];
    // With exceptions turned off, a syntax error comes back as a discarded value.
    nlohmann::json root = nlohmann::json::parse(files[i], nullptr, false);
    if (root.is_discarded()) return fail(lang, "not valid JSON");
    if (!root.is_object()) return fail(lang, "the file must be an object from key to text");
    for (const auto& [key, value] : root.items()) {
      if (key.empty()) return fail(lang, "an entry has an empty key");
      if (!value.is_string()) return fail(lang, "entry \"" + key + "\" is not a text");
      const std::string& text = value.get_ref<const std::string&>();
      if (text.empty()) return fail(lang, "entry \"" + key + "\" is empty");
      texts.byLanguage[i].emplace(key, text);
    }
  }
  // Every language holds exactly the reference keys, with the number placeholder where it has it.
  const auto& reference = texts.byLanguage[kEnglishIndex];
  // This needs a second pass: the language at index 0 is read before English, so there is nothing
  // to compare it with during the first.
  for (std::size_t i = 0; i < kLanguages.size(); ++i) {
    if (i == kEnglishIndex) continue;
    const auto& mine = texts.byLanguage[i];
    for (const auto& [key, text] : reference) {
      auto it = mine.find(key);
      if (it == mine.end()) return fail(kLanguages[i], "entry \"" + key + "\" is missing");
      if (countOf(it->second, "AAA") != countOf(text, "AAA"))
        return fail(kLanguages[i], "entry \"" + key + "\" must hold \"AAA\" as often as the English text");
    }
    // The loop above finds missing keys, this one finds extra keys; together they make both key
    // sets equal.
    for (const auto& [key, text] : mine)
      if (!reference.count(key)) return fail(kLanguages[i], "entry \"" + key + "\" is not an English key");
  }
  out.value = std::move(texts);
  return out;
}

LoadedLocales loadLocales(const std::filesystem::path& dir) {
  // Read as every data file is: a regular file of bounded size, never a FIFO, a device or a sparse
  // giant, and nested no deeper than the JSON from outside may be.
  std::vector<std::string> files;
  for (const Language& l : kLanguages) {
    const std::filesystem::path p = dir / fileName(l);
    FileText file = readDataFile(p);
    if (!file) return {std::nullopt, file.error};
    // Depth is measured on the raw text, before parseLocales builds nested values from it.
    if (!jsonDepthWithin(file.text))
      return {std::nullopt,
              p.string() + ": nests lists and objects deeper than " + std::to_string(kMaxJsonDepth)};
    files.push_back(std::move(file.text));
  }
  return parseLocales(files, dir);
}

const Language* systemLanguage(const EnvLookup& env) {
  // An unset variable and an empty one both read as empty, so LC_ALL="" still lets LANG decide.
  auto get = [&](const char* name) -> std::string_view {
    const char* v = env ? env(name) : std::getenv(name);
    return v ? std::string_view(v) : std::string_view();
  };
  std::string_view locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = get(name);
    if (!locale.empty()) break;
  }
  // An empty locale does not stop here, so LANGUAGE is still consulted when none of the three is
  // set.
  if (locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return nullptr;
  std::string_view list = get("LANGUAGE");
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    // With "xx:de_AT:en", an unknown "xx" is skipped and "de" is tried next, before "en".
    if (const Language* l = findLanguage(std::string_view(languagePart(list.substr(0, colon))))) return l;
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return findLanguage(std::string_view(languagePart(locale)));
}

LocaleTable::LocaleTable(World& world, Store& store, LocaleTexts texts, EnvLookup env)
    : world_(world), store_(store), texts_(std::move(texts)), env_(std::move(env)) {
  // Guarantees a map for every index, so find can index without a check even if fewer maps were
  // passed in.
  texts_.byLanguage.resize(kLanguages.size());
}

int LocaleTable::GetPlayerLanguage() {
  if (store_.hasKey(kLocaleKey)) {
    const int stored = store_.getInt(kLocaleKey);
    if (findLanguage(stored)) return stored;
    logLine("localisation: saved language " + std::to_string(stored) +
            " is not one of ours; using the system's");
  }
  const Language* system = systemLanguage(env_);
  return system ? system->code : language::kEnglish;
}

// Only saves the choice; the texts shown change with ApplyLanguage. The code is checked when
// GetPlayerLanguage reads it back.
void LocaleTable::SetPlayerLanguage(int code) {
  store_.setInt(kLocaleKey, code);
  store_.save();
}

void LocaleTable::ApplyLanguage(int code) {
  std::size_t index = kLanguages.size();
  for (std::size_t i = 0; i < kLanguages.size(); ++i)
    if (kLanguages[i].code == code) index = i;
  if (index == kLanguages.size()) {
    logLine("localisation: no language with code " + std::to_string(code));
    return;
  }
  // Both fields change together and before the refresh, so a lookup made while labels refresh
  // already gets the new language.
  current_ = code;
  currentIndex_ = index;
  world_.forEachObject([](GameObject& o) {
    if (auto* label = o.get<Label>()) label->refresh();
  });
}

const std::string* LocaleTable::find(std::string_view key) const {
  const auto& mine = texts_.byLanguage[currentIndex_];
  if (auto it = mine.find(key); it != mine.end()) return &it->second;
  const auto& reference = texts_.byLanguage[kEnglishIndex];
  if (auto it = reference.find(key); it != reference.end()) return &it->second;
  return nullptr;
}

// Unlike find, this does not fall back to English: null means that language lacks the key or the
// code is unknown.
const std::string* LocaleTable::textIn(int code, std::string_view key) const {
  const auto* mine = texts(code);
  if (!mine) return nullptr;
  auto it = mine->find(key);
  return it == mine->end() ? nullptr : &it->second;
}

const std::map<std::string, std::string, std::less<>>* LocaleTable::texts(int code) const {
  for (std::size_t i = 0; i < kLanguages.size(); ++i)
    if (kLanguages[i].code == code) return &texts_.byLanguage[i];
  return nullptr;
}

}  // namespace brak
