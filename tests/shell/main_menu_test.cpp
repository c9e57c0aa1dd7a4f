// The main menu on the game's own scenes: its creation on a fresh install, the level a run starts
// in, the quit and error panels with the Escape and Enter keys, the difficulty buttons, the daily
// reward, the leaderboard screen, and the menu buttons' scene changes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/replay_session.h"
#include "backends/desktop/local_leaderboard.h"
#include "backends/desktop/replay_shelf.h"
#include "content/scenes.h"
#include "core/catalogue.h"
#include "engine/world_fixture.h"
#include "platform/web.h"
#include "platform/widgets.h"
#include "services/brakkalor_gps.h"
#include "shell/leaderboard_screen.h"
#include "shell/main_menu_controller.h"
#include "support/locales.h"

namespace brak::test {
namespace {

const GameData& gameData() {
  static const auto loaded = loadGameData(BRAKKALOR_DATA);
  EXPECT_TRUE(loaded) << loaded.error;
  return *loaded.value;
}

// A connection that always answers: the probe succeeds at once.
class OnlineWeb final : public Web {
 public:
  WebCallRef probe() override {
    auto call = std::make_shared<WebCall>();
    call->done = true;
    call->reply.ok = true;
    call->reply.httpStatus = 204;
    return call;
  }
  WebCallRef postForm(const std::string&, const WebFormFields&) override { return probe(); }
};

class MainMenuTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    content::registerAll(scenes, templates, gameData(), "MainMenu");
    // The garage scenes are built elsewhere; a stand-in lets these tests see the change requested.
    for (const char* garage : {"Cars", "Roulette"})
      if (!scenes.find(garage))
        scenes.add(garage, [garage](World& w) { w.create(std::string("in") + garage); });
  }

  // Boots into the main menu, online or not, and returns its controller.
  MainMenuController& boot(bool online = false, Leaderboard* service = nullptr) {
    if (online) world().provide<Web>(&web);
    world().provide<Leaderboard>(service ? service : &board);
    locales = provideLocales(world(), store);
    world().loadSceneNow(content::kBootScene);
    for (int i = 0; i < 10 && world().sceneName() != "MainMenu"; ++i) frames(1);
    EXPECT_EQ(world().sceneName(), "MainMenu");
    frames(2);
    EXPECT_TRUE(MainMenuController::instance);
    return *MainMenuController::instance;
  }
  template <class T>
  T& widget(std::string_view name) {
    GameObject* o = world().find(name);
    EXPECT_NE(o, nullptr) << name;
    T* t = o ? o->get<T>() : nullptr;
    EXPECT_NE(t, nullptr) << name;
    return *t;
  }
  bool shown(std::string_view name) {
    bool found = false;
    world().forEachObject([&](GameObject& o) {
      if (o.name() == name) found = found || o.activeInHierarchy();
    });
    return found;
  }
  void click(std::string_view name) {
    widget<Button>(name).click();
    frames(1);
  }
  void key(Key k) {
    world().input().queueKey(k, true);
    frames(1);
    world().input().queueKey(k, false);
    frames(1);
  }
  // Frames until the scene is `name`, at most `max`; whether it came.
  bool until(std::string_view name, int max = 200) {
    for (int i = 0; i < max && world().sceneName() != name; ++i) frames(1);
    return world().sceneName() == name;
  }
  bool menuButtonsShown() {
    return shown("carsButton") && shown("startGame") && shown("carsRoulette") && shown("facebookButton");
  }
  bool menuButtonsHidden() {
    return !shown("carsButton") && !shown("startGame") && !shown("carsRoulette") && !shown("facebookButton");
  }
  void selectCar(int index) {
    store.setInt("Current Car", index);
    store.setInt("Car Unlock" + gameData().catalogue.cars[static_cast<std::size_t>(index)].carName, 1);
  }

  OnlineWeb web;
  std::unique_ptr<LocaleTable> locales;
  LocalLeaderboard board{store, ":memory:", clock};
};

TEST_F(MainMenuTest, AFreshInstallShowsNoCoinsAndTheFirstCarUnlocked) {
  MainMenuController& menu = boot();
  EXPECT_EQ(widget<Label>("coinText").text, "0");
  EXPECT_EQ(menu.coins, 0);
  EXPECT_EQ(store.getInt("Car UnlockSparrow"), 1);
  EXPECT_EQ(store.getInt("Quality"), 2);
  EXPECT_EQ(menu.levelSettings, &gameData().catalogue.cars[0]);
  EXPECT_FALSE(menu.internetConnected);
  // The automatic leaderboard call of the first visit shows nothing.
  EXPECT_FALSE(shown("errorPanel"));
  EXPECT_FALSE(shown("leaderboardPanel"));
  EXPECT_TRUE(menuButtonsShown());
}

TEST_F(MainMenuTest, ACarStartsOneOfItsOwnLevels) {
  struct Case {
    int car;
    std::set<Levels> levels;
  };
  const Case cases[] = {{0, {Levels::City}},
                        {2, {Levels::Farmland}},
                        {1, {Levels::City, Levels::Bridge, Levels::Port}},
                        {4, {Levels::Desert, Levels::Wardesert, Levels::Rally}}};
  for (const Case& c : cases) {
    std::set<Levels> reached;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE(testing::Message() << "car " << c.car << " seed " << seed);
      world_.reset();
      random.reseed(seed);
      selectCar(c.car);
      MainMenuController& menu = boot();
      menu.StartGame();
      EXPECT_FALSE(widget<Button>("startGame").interactable);
      EXPECT_TRUE(c.levels.count(menu.level)) << levelName(menu.level);
      reached.insert(menu.level);
    }
    EXPECT_EQ(reached, c.levels) << "car " << c.car;
  }
}

TEST_F(MainMenuTest, StartingALockedCarFallsBackToTheFirstAndLoadsItsLevelThroughTheFader) {
  MainMenuController& menu = boot();
  store.setInt("Current Car", 5);  // Cobblestone, locked
  click("startGame");
  EXPECT_EQ(store.getInt("Current Car"), 0);
  EXPECT_EQ(menu.level, Levels::City);
  // The start selects the car's quest through the shared quest rules.
  EXPECT_TRUE(store.hasKey("Current Quest"));
  EXPECT_TRUE(until("City", 120));
}

TEST_F(MainMenuTest, TheBackKeyOpensAndClosesTheQuitPanel) {
  MainMenuController& menu = boot();
  key(Key::Escape);
  EXPECT_TRUE(shown("quitPanel"));
  EXPECT_TRUE(menuButtonsHidden());
  EXPECT_TRUE(menu.isQuitPanel);
  key(Key::Escape);
  EXPECT_FALSE(shown("quitPanel"));
  EXPECT_TRUE(menuButtonsShown());
  EXPECT_FALSE(menu.isQuitPanel);
  // Closed with "no", one press opens it again.
  key(Key::Escape);
  click("noButton");
  EXPECT_FALSE(shown("quitPanel"));
  EXPECT_TRUE(menuButtonsShown());
  key(Key::Escape);
  EXPECT_TRUE(shown("quitPanel"));
  EXPECT_FALSE(world().quitRequested());
  click("yesButton");
  EXPECT_TRUE(world().quitRequested());
}

TEST_F(MainMenuTest, ChoosingADifficultyGreysOnlyItsButtonAndSaysWhatItChanges) {
  boot();
  // A save that never chose one plays easy.
  EXPECT_EQ(widget<Label>("hardnessHint").text, "Obstacles far apart");
  const char* const kHints[] = {"Obstacles far apart", "More obstacles, closer together",
                                "Twice as many obstacles, tight gaps"};
  for (int chosen : {1, 0, 2, 1}) {
    SCOPED_TRACE(chosen);
    click("hardnessButtons" + std::to_string(chosen));
    EXPECT_EQ(store.getInt("Hardness"), chosen);
    for (int i = 0; i < MainMenuController::kHardnessLevels; ++i)
      EXPECT_EQ(widget<Button>("hardnessButtons" + std::to_string(i)).isInteractable(), i != chosen) << i;
    EXPECT_EQ(widget<Label>("hardnessHint").text, kHints[chosen]);
  }
  // A greyed button ignores clicks.
  click("hardnessButtons1");
  EXPECT_EQ(store.getInt("Hardness"), 1);
  // The saved difficulty greys its button on the next visit.
  world_.reset();
  boot();
  EXPECT_FALSE(widget<Button>("hardnessButtons1").isInteractable());
  EXPECT_TRUE(widget<Button>("hardnessButtons0").isInteractable());
  EXPECT_EQ(widget<Label>("hardnessHint").text, kHints[1]);
  // A value that is no button's greys none, and the levels play it as normal.
  store.setInt("Hardness", 7);
  world_.reset();
  boot();
  for (int i = 0; i < MainMenuController::kHardnessLevels; ++i)
    EXPECT_TRUE(widget<Button>("hardnessButtons" + std::to_string(i)).isInteractable()) << i;
  EXPECT_EQ(widget<Label>("hardnessHint").text, kHints[1]);
}

TEST_F(MainMenuTest, TheDailyRewardCountsUpAHundredCoinsThenOpensTheRoulette) {
  store.setInt("GameStartedFirstTime", 1);
  MainMenuController& menu = boot();
  store.setInt("Coins", 40);
  menu.coins = 40;
  menu.Reward();
  EXPECT_EQ(store.getInt("Coins"), 140);  // saved at once
  // Four a frame, the first four at once: 25 frames for the hundred.
  std::vector<std::string> shownTexts = {widget<Label>("coinText").text};
  for (int i = 0; i < 24; ++i) {
    frames(1);
    shownTexts.push_back(widget<Label>("coinText").text);
  }
  EXPECT_EQ(shownTexts[0], "44");
  EXPECT_EQ(shownTexts[1], "48");
  EXPECT_EQ(shownTexts[23], "136");
  EXPECT_EQ(shownTexts[24], "140");
  EXPECT_TRUE(until("Roulette", 60));
  EXPECT_EQ(store.getInt("Coins"), 140);
}

TEST_F(MainMenuTest, LeavingMidCountUpKeepsExactlyTheHundredCoins) {
  MainMenuController& menu = boot();
  menu.Reward();
  frames(5);
  EXPECT_NE(widget<Label>("coinText").text, "100");
  world().loadSceneNow("Settings");
  frames(40);
  EXPECT_EQ(store.getInt("Coins"), 100);
  EXPECT_EQ(world().sceneName(), "Settings");
}

// A leaderboard service whose player is not signed in until asked; the sign-in completes later.
class SignedOutBoard final : public Leaderboard {
 public:
  bool isSignedIn() const override { return signedIn; }
  void signIn(Done done) override { pending = std::move(done); }
  void reportScore(std::string_view, std::int64_t, Done) override {}
  void showLeaderboard(std::string_view) override { ++shown; }
  void complete(bool ok) {
    signedIn = ok;
    if (auto d = std::move(pending)) d(ok);
  }
  bool signedIn = false;
  Done pending;
  int shown = 0;
};

// Offline, and with no server at all, the screen opens on this device's bests: no probe decides.
TEST_F(MainMenuTest, TheLeaderboardButtonOfflineOpensTheScreenWithLocalBests) {
  board.reportScore(leaderboardOf(Levels::City), 321, {});
  MainMenuController& menu = boot(false);
  EXPECT_FALSE(menu.internetConnected);
  click("GPSLeaderboard");
  ASSERT_TRUE(shown("leaderboardPanel"));
  EXPECT_FALSE(shown("errorPanel"));
  EXPECT_EQ(widget<Label>("levelScoreTexts0").text, "321");
  EXPECT_EQ(widget<Label>("levelScoreTexts4").text, "-");
  // Nothing online to offer: no top ten, no account.
  for (const char* online : {"onlineBoardsButton", "signOutButton", "deleteAccountButton"})
    EXPECT_FALSE(shown(online)) << online;
  EXPECT_FALSE(menu.isQuitPanel);
  // The back key closes it and leaves the menu's buttons; the quit panel does not come.
  key(Key::Escape);
  EXPECT_FALSE(shown("leaderboardPanel"));
  EXPECT_TRUE(menuButtonsShown());
  EXPECT_FALSE(shown("quitPanel"));
  // Enter closes it too.
  click("GPSLeaderboard");
  key(Key::Enter);
  EXPECT_FALSE(shown("leaderboardPanel"));
}

// A service whose screen is its own and needs the connection (a phone's) still gets the error
// panel offline; OK gives the buttons back.
TEST_F(MainMenuTest, AServiceThatNeedsTheConnectionOpensTheErrorPanelOffline) {
  MainMenuController& menu = boot(false);
  SignedOutBoard phone;
  world().provide<Leaderboard>(&phone);
  click("GPSLeaderboard");
  EXPECT_TRUE(shown("errorPanel"));
  EXPECT_EQ(phone.shown, 0);
  EXPECT_TRUE(menuButtonsHidden());
  EXPECT_TRUE(menu.isQuitPanel);
  click("okButton");
  EXPECT_FALSE(shown("errorPanel"));
  EXPECT_TRUE(menuButtonsShown());
  EXPECT_FALSE(menu.isQuitPanel);
  // The back key while it is open gives the buttons back but leaves the panel until OK.
  click("GPSLeaderboard");
  key(Key::Escape);
  EXPECT_TRUE(shown("errorPanel"));
  EXPECT_TRUE(menuButtonsShown());
  EXPECT_FALSE(shown("quitPanel"));
  // Enter presses OK.
  key(Key::Enter);
  EXPECT_FALSE(shown("errorPanel"));
  world().provide<Leaderboard>(&board);
}

TEST_F(MainMenuTest, OnlineTheLeaderboardScreenListsEveryLevelsBest) {
  board.reportScore(leaderboardOf(Levels::City), 321, {});
  board.reportScore(leaderboardOf(Levels::SkyRocks), 45, {});
  MainMenuController& menu = boot(true);
  EXPECT_TRUE(menu.internetConnected);
  EXPECT_FALSE(shown("leaderboardPanel"));  // the first visit's automatic call ran before the probe ended
  click("GPSLeaderboard");
  ASSERT_TRUE(shown("leaderboardPanel"));
  EXPECT_FALSE(shown("errorPanel"));
  EXPECT_EQ(widget<Label>("levelScoreTexts0").text, "321");
  EXPECT_EQ(widget<Label>("levelScoreTexts13").text, "45");
  EXPECT_EQ(widget<Label>("levelScoreTexts4").text, "-");
  EXPECT_EQ(widget<Label>("LevelTitle0").text, "City");
  // Escape closes the screen, not the menu.
  key(Key::Escape);
  EXPECT_FALSE(shown("leaderboardPanel"));
  EXPECT_FALSE(shown("quitPanel"));
  click("GPSLeaderboard");
  click("closeLeaderboardButton");
  EXPECT_FALSE(shown("leaderboardPanel"));
}

// The leaderboard screen beside a shelf whose best City run is kept but broken.
class WatchMessageTest : public MainMenuTest {
 protected:
  void SetUp() override {
    MainMenuTest::SetUp();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "best-City.jsonl") << "{\"replay\":\"brakkalor\",\"format\":2}\n";
    world().provide<Replays>(&replays);
  }
  void TearDown() override {
    MainMenuTest::TearDown();
    std::filesystem::remove_all(folder);
  }
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("brakkalor-watch-" + std::to_string(::getpid()));
  ReplayShelf shelf{folder};
  BestReplays replays{shelf, BRAKKALOR_DATA, /*headless=*/true};
};

// A watch that cannot play says so over the screen; OK or Enter closes the message, and the
// screen stays open until it is closed in turn.
TEST_F(WatchMessageTest, AReplayThatCannotPlaySaysSoOverTheLeaderboardScreen) {
  boot(true);
  click("GPSLeaderboard");
  ASSERT_TRUE(shown("watchButtons0"));
  EXPECT_FALSE(shown("watchMessagePanel"));
  click("watchButtons0");
  EXPECT_TRUE(shown("watchMessagePanel"));
  EXPECT_EQ(widget<Label>("watchMessageText").text,
            "This replay cannot be played by this version of the game.");
  key(Key::Enter);
  EXPECT_FALSE(shown("watchMessagePanel"));
  EXPECT_TRUE(shown("leaderboardPanel"));
  click("watchButtons0");
  click("watchMessageOkButton");
  EXPECT_FALSE(shown("watchMessagePanel"));
  EXPECT_TRUE(shown("leaderboardPanel"));
  key(Key::Escape);
  EXPECT_FALSE(shown("leaderboardPanel"));
}

// A leaderboard service as a server's boards have come: City's and Port's, the player placed on
// City's; it keeps what the screen asked of it.
class ServedBoard final : public Leaderboard {
 public:
  ServedBoard() {
    boards[std::string(leaderboardOf(Levels::City))].top = {
        {1, "Ola", 70, 41}, {2, "Zoë K", 50, 0}, {2, "Kenji", 50, 43}};
    boards[std::string(leaderboardOf(Levels::City))].playerRank = 2;
    boards[std::string(leaderboardOf(Levels::City))].playerScore = 50;
    boards[std::string(leaderboardOf(Levels::Port))].top = {{1, "Marta", 9, 77}};
  }
  bool isSignedIn() const override { return signedIn; }
  void signIn(Done done) override { done(signedIn = true); }
  void reportScore(std::string_view, std::int64_t, Done) override {}
  void showLeaderboard(std::string_view id) override { screenRequested.raise(id); }
  bool opensOffline() const override { return true; }
  const OnlineBoard* onlineBoard(std::string_view id) const override {
    const auto it = boards.find(std::string(id));
    return it == boards.end() ? nullptr : &it->second;
  }
  bool watchOnline(std::int64_t run) override {
    watched.push_back(run);
    return watched.size() == 1;  // one fetch at a time: the second waits for the first
  }
  bool hasAccount() const override { return account; }
  void signOut() override { signedIn = false; }
  void deleteAccount(Done done) override {
    ++deletes;
    account = false;
    done(true);
  }
  std::map<std::string, OnlineBoard> boards;
  std::vector<std::int64_t> watched;
  bool signedIn = true, account = true;
  int deletes = 0;
};

// The main menu on such a service, offline: no probe answers.
class ServedBoardTest : public MainMenuTest {
 protected:
  void SetUp() override {
    MainMenuTest::SetUp();
    boot(false, &served);
    click("GPSLeaderboard");
  }
  // The scene goes before the service that its screen holds.
  void TearDown() override {
    world_.reset();
    MainMenuTest::TearDown();
  }
  ServedBoard served;
};

TEST_F(ServedBoardTest, TheTopTenShowsEachPlaceStepsThroughTheBoardsAndWatchesARun) {
  ASSERT_TRUE(shown("onlineBoardsButton"));
  click("onlineBoardsButton");
  ASSERT_TRUE(shown("onlineBoardPanel"));
  EXPECT_EQ(widget<Label>("onlineBoardLevelText").text, "City");
  struct Place {
    const char* rank;
    const char* name;
    const char* score;
    bool watch;  // a place whose run the server keeps
  };
  const Place city[] = {{"#1", "Ola", "70", true}, {"#2", "Zoë K", "50", false}, {"#2", "Kenji", "50", true}};
  for (std::size_t i = 0; i < std::size(city); ++i) {
    const std::string n = std::to_string(i);
    SCOPED_TRACE(n);
    EXPECT_TRUE(shown("onlineRows" + n));
    EXPECT_EQ(widget<Label>("onlineRankTexts" + n).text, city[i].rank);
    EXPECT_EQ(widget<Label>("onlineNameTexts" + n).text, city[i].name);
    EXPECT_EQ(widget<Label>("onlineScoreTexts" + n).text, city[i].score);
    EXPECT_EQ(shown("onlineWatchButtons" + n), city[i].watch);
  }
  EXPECT_FALSE(shown("onlineRows3"));
  EXPECT_FALSE(shown("emptyBoardText"));
  EXPECT_EQ(widget<Label>("playerPlaceText").text, "#2   50");

  // The arrows pass over the levels that have no board, round the list both ways.
  click("nextBoardButton");
  EXPECT_EQ(widget<Label>("onlineBoardLevelText").text, "Port");
  EXPECT_EQ(widget<Label>("onlineNameTexts0").text, "Marta");
  EXPECT_FALSE(shown("onlineRows1"));
  EXPECT_EQ(widget<Label>("playerPlaceText").text, "-");
  click("nextBoardButton");
  EXPECT_EQ(widget<Label>("onlineBoardLevelText").text, "City");
  click("previousBoardButton");
  EXPECT_EQ(widget<Label>("onlineBoardLevelText").text, "Port");

  // Watch asks for the place's run; one asked while a fetch is under way says so.
  click("onlineWatchButtons0");
  EXPECT_EQ(served.watched, (std::vector<std::int64_t>{77}));
  EXPECT_FALSE(shown("watchMessagePanel"));
  click("onlineWatchButtons0");
  EXPECT_TRUE(shown("watchMessagePanel"));
  // Escape steps back: the message, the board, then the screen.
  key(Key::Escape);
  EXPECT_FALSE(shown("watchMessagePanel"));
  EXPECT_TRUE(shown("onlineBoardPanel"));
  key(Key::Escape);
  EXPECT_FALSE(shown("onlineBoardPanel"));
  EXPECT_TRUE(shown("leaderboardPanel"));
  key(Key::Escape);
  EXPECT_FALSE(shown("leaderboardPanel"));
  EXPECT_FALSE(shown("quitPanel"));
}

TEST_F(ServedBoardTest, TheAccountIsDeletedOnlyOnceTheQuestionIsAnsweredYes) {
  ASSERT_TRUE(shown("signOutButton"));
  ASSERT_TRUE(shown("deleteAccountButton"));
  // No, Escape and Enter all leave the account.
  click("deleteAccountButton");
  EXPECT_TRUE(shown("deleteAccountPanel"));
  click("deleteNoButton");
  EXPECT_FALSE(shown("deleteAccountPanel"));
  for (Key k : {Key::Escape, Key::Enter}) {
    click("deleteAccountButton");
    key(k);
    EXPECT_FALSE(shown("deleteAccountPanel"));
    EXPECT_TRUE(shown("leaderboardPanel"));
  }
  EXPECT_EQ(served.deletes, 0);
  click("deleteAccountButton");
  click("deleteYesButton");
  EXPECT_EQ(served.deletes, 1);
  EXPECT_FALSE(shown("deleteAccountPanel"));
  EXPECT_TRUE(shown("leaderboardPanel"));
  EXPECT_FALSE(shown("deleteAccountButton"));
  EXPECT_FALSE(shown("signOutButton"));
}

TEST_F(ServedBoardTest, SigningOutHidesTheSignOutButtonAndKeepsTheAccount) {
  click("signOutButton");
  EXPECT_FALSE(served.signedIn);
  EXPECT_FALSE(shown("signOutButton"));
  EXPECT_TRUE(shown("deleteAccountButton"));
  EXPECT_TRUE(shown("leaderboardPanel"));
}

TEST_F(MainMenuTest, SigningInFirstShowsTheLeaderboardsOnAndroidButNotOnIos) {
  for (bool ios : {false, true}) {
    SCOPED_TRACE(ios ? "IOSGSLeaderboard" : "GPSLeaderboard");
    world_.reset();
    SignedOutBoard signedOut;
    MainMenuController& menu = boot(true);
    world().provide<Leaderboard>(&signedOut);
    ios ? menu.IOSGSLeaderboard() : menu.GPSLeaderboard();
    EXPECT_EQ(signedOut.shown, 0);
    ASSERT_TRUE(signedOut.pending);
    signedOut.complete(true);
    EXPECT_EQ(signedOut.shown, ios ? 0 : 1);
    EXPECT_TRUE(shown("checkGPSButton"));
    // Signed in, both show the leaderboards at once.
    ios ? menu.IOSGSLeaderboard() : menu.GPSLeaderboard();
    EXPECT_EQ(signedOut.shown, ios ? 1 : 2);
    world().provide<Leaderboard>(&board);
  }
}

TEST_F(MainMenuTest, TheCheckButtonFollowsTheSignIn) {
  MainMenuController& menu = boot();
  EXPECT_FALSE(shown("checkGPSButton"));
  menu.OnConnectionResponse(true);
  EXPECT_TRUE(shown("checkGPSButton"));
  menu.OnConnectionResponse(false);
  EXPECT_FALSE(shown("checkGPSButton"));
}

TEST_F(MainMenuTest, EnterPressesStartWithItsPressAnimation) {
  boot();
  key(Key::Enter);
  EXPECT_FALSE(widget<Button>("startGame").interactable);
  frames(3);
  EXPECT_LT(world().find("startGame")->transform().localScale().x, 1.0f);  // shrinking
  EXPECT_TRUE(until("City", 120));
}

// Needs the "Cars" and "Roulette" scenes: the fixture stands in for them where they are missing.
TEST_F(MainMenuTest, MenuButtonsOpenTheirPagesBehindTheLoadingPanel) {
  const std::pair<const char*, const char*> cases[] = {
      {"carsButton", "Cars"}, {"carsRoulette", "Roulette"}, {"settingsButton", "Settings"}};
  for (const auto& [button, scene] : cases) {
    SCOPED_TRACE(button);
    world_.reset();
    boot();
    click(button);
    EXPECT_EQ(world().sceneName(), "MainMenu");  // 0.1 real seconds first
    frames(8);
    EXPECT_TRUE(world().sceneName() != "MainMenu" || shown("loadingPanel"));
    EXPECT_TRUE(until(scene, 60));
  }
}

TEST_F(MainMenuTest, SettingsAndCreditsLeadBack) {
  boot();
  click("settingsButton");
  ASSERT_TRUE(until("Settings", 60));
  click("Credits");
  ASSERT_TRUE(until("Credits", 60));
  key(Key::Escape);
  ASSERT_TRUE(until("Settings", 60));
  click("BackToMenu");
  ASSERT_TRUE(until("MainMenu", 60));
  EXPECT_TRUE(menuButtonsShown());
}

}  // namespace
}  // namespace brak::test
