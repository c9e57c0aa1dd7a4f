// The quest-type and task-sentence rows: a table whose row lacks what its kind needs is refused,
// naming the row; a type or sentence value without a row finds none instead of reading past the
// table; and the keys the rows name are in the language files.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/quests.h"
#include "engine/locale_table.h"

namespace brak::test {
namespace {

// A table to break: the game's own rows, copied.
struct Rows {
  std::vector<QuestTypeRow> types;
  std::vector<QuestTextRow> texts;
};

Rows gameRows() {
  return Rows{{questTypes().begin(), questTypes().end()}, {questTexts().begin(), questTexts().end()}};
}

constexpr QuestText kNoSuchSentence[] = {static_cast<QuestText>(7)};
constexpr QuestText kBothScoreSentences[] = {QuestText::Get_AAA_scores, QuestText::Gain_scores};

struct BadRow {
  const char* name;
  std::function<void(Rows&)> breakIt;
  bool sentenceRow;  // the fault is in a sentence row, not a type row
  int row;
  std::string_view what;  // part of the fault's text
};

void PrintTo(const BadRow& bad, std::ostream* os) { *os << bad.name; }

class BrokenQuestRows : public testing::TestWithParam<BadRow> {};

TEST_P(BrokenQuestRows, AreRefusedNamingTheRow) {
  const BadRow& bad = GetParam();
  Rows rows = gameRows();
  bad.breakIt(rows);
  const QuestRowFault fault = questRowFault(rows.types, rows.texts);
  ASSERT_TRUE(fault) << "no fault found";
  EXPECT_EQ(fault.sentenceRow, bad.sentenceRow) << fault.what;
  EXPECT_EQ(fault.row, bad.row) << fault.what;
  EXPECT_NE(fault.what.find(bad.what), std::string_view::npos) << fault.what;
}

// Rows, by type: 0 Turn360, 1 WallTap, 2 Ball, 3 Scores, 4 Ads. Sentences in QuestText order.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BrokenQuestRows,
    testing::Values(
        BadRow{"TypeWithoutName", [](Rows& r) { r.types[0].name = {}; }, false, 0, "has no name"},
        BadRow{"TypeWithoutTraceName", [](Rows& r) { r.types[2].traceName = {}; }, false, 2,
               "has no trace name"},
        BadRow{"TypeWithoutLabel", [](Rows& r) { r.types[3].labelKey = {}; }, false, 3, "has no label key"},
        BadRow{"TypeWithoutSentence", [](Rows& r) { r.types[1].texts = {}; }, false, 1,
               "allows no task sentence"},
        BadRow{"TypeAllowingASentenceWithoutRow", [](Rows& r) { r.types[4].texts = kNoSuchSentence; }, false,
               4, "allows a sentence without a row"},
        BadRow{"CarFeatureWithoutWhatACarLacks", [](Rows& r) { r.types[0].carLacks = {}; }, false, 0,
               "names a car feature without what a car lacks"},
        BadRow{"WhatACarLacksWithoutAFeature", [](Rows& r) { r.types[1].carLacks = "no walls"; }, false, 1,
               "names a car feature without what a car lacks"},
        BadRow{"TypesSwapped", [](Rows& r) { std::swap(r.types[0], r.types[1]); }, false, 0, "out of order"},
        // A type dropped from the middle: the rows after it no longer hold their values.
        BadRow{"TypeWithoutRow", [](Rows& r) { r.types.erase(r.types.begin() + 2); }, false, 2,
               "out of order"},
        BadRow{"TypeNameRepeated", [](Rows& r) { r.types[4].name = "Ball"; }, false, 4,
               "repeats the name of an earlier type"},
        BadRow{"TraceNameRepeated", [](Rows& r) { r.types[4].traceName = "Scores"; }, false, 4,
               "repeats the trace name"},
        BadRow{"SentenceOfTwoTypes", [](Rows& r) { r.types[0].texts = kBothScoreSentences; }, true, 0,
               "more than one type"},
        BadRow{"SentenceOfNoType",
               [](Rows& r) {
                 r.texts.push_back({.text = static_cast<QuestText>(7), .name = "Drive_AAA_metres"});
               },
               true, 7, "allowed by no type"},
        BadRow{"SentenceWithoutName", [](Rows& r) { r.texts[5].name = {}; }, true, 5, "has no name"},
        BadRow{"SentenceNameRepeated", [](Rows& r) { r.texts[1].name = "Get_AAA_scores"; }, true, 1,
               "repeats the name"},
        BadRow{"SentencesSwapped", [](Rows& r) { std::swap(r.texts[0], r.texts[1]); }, true, 0,
               "out of order"},
        BadRow{"OnlyTargetWithoutWhatItMeans", [](Rows& r) { r.texts[6].onlyTargetMeans = {}; }, true, 6,
               "only target without what it reads as"},
        BadRow{"NegativeOnlyTarget", [](Rows& r) { r.texts[2].onlyTarget = -1; }, true, 2,
               "negative only target"}),
    [](const testing::TestParamInfo<BadRow>& info) { return std::string(info.param.name); });

// The trace, the loader and the run look a row up by the value: a value past the rows, or the
// type value 0 that no quest has, finds none.
TEST(QuestRows, AValueWithoutARowFindsNone) {
  for (int v : {-1, 0, 6, 1000}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(findQuestType(static_cast<QuestInfo::Type>(v)), nullptr);
  }
  for (int v : {-1, 7, 1000}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(findQuestText(static_cast<QuestText>(v)), nullptr);
    EXPECT_EQ(questTextName(static_cast<QuestText>(v)), "");
  }
  for (const QuestTypeRow& row : questTypes()) {
    const QuestTypeRow* found = findQuestType(row.type);
    ASSERT_NE(found, nullptr) << row.name;
    EXPECT_EQ(found->name, row.name);
  }
  for (const QuestTextRow& row : questTexts()) EXPECT_EQ(questTextName(row.text), row.name);
}

// The language files hold exactly English's keys, so an English key is in every language. A
// sentence shown through its key holds the target where its name does.
TEST(QuestRows, EveryKeyTheRowsNameIsInTheLanguageFiles) {
  const LoadedLocales loaded = loadLocales(std::filesystem::path(BRAKKALOR_DATA) / "locales");
  ASSERT_TRUE(loaded.value) << loaded.error;
  std::size_t english = 0;
  while (english < kLanguages.size() && kLanguages[english].code != language::kEnglish) ++english;
  ASSERT_LT(english, kLanguages.size());
  const auto& en = loaded.value->byLanguage[english];
  for (const QuestTypeRow& row : questTypes()) EXPECT_TRUE(en.contains(row.labelKey)) << row.name;
  for (const QuestTextRow& row : questTexts()) {
    if (row.sentenceKey.empty()) continue;
    const auto text = en.find(row.sentenceKey);
    ASSERT_NE(text, en.end()) << row.name;
    EXPECT_EQ(text->second.find("AAA") != std::string::npos, row.name.find("AAA") != std::string_view::npos)
        << row.name;
  }
}

}  // namespace
}  // namespace brak::test
