// The player's language and the interface texts in it. A label carries a localisation key
// (Label::localizeKey); refreshing the label (Label::refresh) replaces its text by the key's text
// in the current language. Applying a language refreshes every live label that has a key, and a
// label created later takes the current language when it is created.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace brak {

// A language by the code the localisation component stores under "locale", and the tag that
// names its text file (data/locales/<tag>.json) and the system locales that choose it.
struct Language {
  int code;
  std::string_view tag;
};

namespace language {
inline constexpr int kGerman = 15;
inline constexpr int kEnglish = 10;
inline constexpr int kRussian = 30;
inline constexpr int kIndonesian = 20;
inline constexpr int kSpanish = 34;
inline constexpr int kKorean = 23;
inline constexpr int kJapanese = 22;
inline constexpr int kPortuguese = 28;
inline constexpr int kFrench = 14;
inline constexpr int kTurkish = 37;
inline constexpr int kChinese = 40;  // simplified
}  // namespace language

// The languages of the game, in the order of the language chooser.
inline constexpr std::array<Language, 11> kLanguages = {{{language::kGerman, "de"},
                                                         {language::kEnglish, "en"},
                                                         {language::kRussian, "ru"},
                                                         {language::kIndonesian, "id"},
                                                         {language::kSpanish, "es"},
                                                         {language::kKorean, "ko"},
                                                         {language::kJapanese, "ja"},
                                                         {language::kPortuguese, "pt"},
                                                         {language::kFrench, "fr"},
                                                         {language::kTurkish, "tr"},
                                                         {language::kChinese, "zh"}}};

// The language with this code or tag, or null.
constexpr const Language* findLanguage(int code) {
  for (const Language& l : kLanguages)
    if (l.code == code) return &l;
  return nullptr;
}
constexpr const Language* findLanguage(std::string_view tag) {
  for (const Language& l : kLanguages)
    if (l.tag == tag) return &l;
  return nullptr;
}

class Localisation {
 public:
  virtual ~Localisation() = default;

  // The player's language: the code stored under "locale" when it is one of ours; with none
  // stored, the system's language when it is one of ours; else English.
  virtual int GetPlayerLanguage() = 0;
  // Stores `code` under "locale"; the write is committed before the call returns.
  virtual void SetPlayerLanguage(int code) = 0;
  // Makes `code` the current language and refreshes every live label that has a key. An
  // unknown code is logged and changes nothing.
  virtual void ApplyLanguage(int code) = 0;

  virtual int currentLanguage() const = 0;
  // The text of `key` in the current language; null when no language has the key.
  virtual const std::string* find(std::string_view key) const = 0;
  // The text of `key` in the language `code` (a language's own name, say); null when unknown.
  virtual const std::string* textIn(int code, std::string_view key) const = 0;
};

}  // namespace brak
