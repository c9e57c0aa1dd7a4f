// The menu scenes. Every widget that a controller holds is named after its field; a button that
// no field holds is named after the operation it calls.
//
// Sections: the main menu / its dialogs and the leaderboard screen / settings and credits /
// registration.
#include "content/main_menu.h"

#include <algorithm>
#include <string>

#include "content/meshes.h"
#include "content/sounds.h"
#include "content/ui.h"
#include "core/first_launch_script.h"
#include "platform/owned_callback.h"
#include "platform/widgets.h"
#include "platform/world.h"
#include "services/notification_controller.h"
#include "shell/leaderboard_screen.h"
#include "shell/main_menu_controller.h"
#include "ui/button_flick.h"
#include "ui/press_tween.h"

namespace brak::content {
namespace {

using ui::button;
using ui::iconButton;
using ui::image;
using ui::label;
using ui::onClick;
using ui::panel;
using ui::place;
using ui::text;

constexpr Vec2 kC = ui::kCentre;
// The places one online board shows (the client fetches as many).
constexpr int kOnlineBoardRows = 10;
constexpr Vec2 kTopLeft{0, 1}, kTopRight{1, 1}, kBottom{0.5f, 0}, kBottomLeft{0, 0}, kBottomRight{1, 0};
// The difficulty row's middle on a narrow screen, virtual pixels from the bottom: 10 px over the
// cars and roulette row (up to 263), and the row, 156 high with its line, ends under the car.
constexpr float kNarrowHardnessY = 351;
// The least height of a narrow screen that has room for the stacked difficulty row between the
// cars and roulette row and the quit button (down to 347 from the top), virtual pixels.
constexpr float kStackedRowHeight = kNarrowHardnessY + 78 + 10 + 347;
// The least height of a narrow screen that gives the title a row of its own, virtual pixels.
constexpr float kTitleRowHeight = 900;
// The one-line difficulty row's centre on a screen about square, from the bottom edge: just above
// the row of the start button (virtual pixels).
constexpr float kSquareHardnessY = 215;

GameObject& canvasOf(World& w) {
  GameObject& canvas = w.create("Canvas");
  canvas.add<Canvas>();
  return canvas;
}

GameObject& loadingPanelOn(World& w, GameObject& canvas) {
  GameObject& p = panel(w, canvas, "loadingPanel", Color{0, 0, 0, 1}, false).gameObject();
  text(w, p, "LoadingText", "loading", kC, {}, 48);
  return p;
}

// ---- the main menu --------------------------------------------------------------------------

void buildMenuButtons(World& w, GameObject& canvas, MainMenuController& menu) {
  Label& title = text(w, canvas, "Title", "gameTitle", kTopLeft, {270, -62}, 64, 500);
  title.color = Color{1, 0.92f, 0.55f, 1};
  menu.coinText = &ui::coinBalance(w, canvas, "coinText", kTopRight, {-150, -52});

  Image& best = image(w, canvas, "BestBox", Color{0, 0, 0, 0.55f});
  place(best, kTopLeft, {150, -135}, {260, 64});
  Label& bestTitle = text(w, best.gameObject(), "BestTitle", "best", {0, 0.5f}, {75, 0}, 30, 130);
  bestTitle.color = Color{0.8f, 0.85f, 0.95f, 1};
  menu.bestScoreText = &label(w, best.gameObject(), "bestScoreText", "0", {1, 0.5f}, {-62, 0}, 34, 110);

  Button& start =
      iconButton(w, canvas, "startGame", "play", "play", kBottom, {0, 95}, {380, 110}, ui::kPlayColour);
  start.gameObject().add<PressTween>();
  auto& flick = start.gameObject().add<ButtonFlick>();
  flick.buttonColors = {ui::kPlayColour, Color{0.3f, 0.85f, 0.42f, 1}};
  menu.startGame = &start;
  start.focusDefault = true;  // the keyboard focus starts where Enter presses

  menu.carsButton =
      &button(w, canvas, "carsButton", "cars", kBottomLeft, {}, {300, 96}, true, ui::kRareColour);
  menu.carsRoulette =
      &button(w, canvas, "carsRoulette", "roulette", kBottomRight, {}, {300, 96}, true, ui::kEpicColour);
  menu.settingsButton =
      &iconButton(w, canvas, "settingsButton", "settings", "settings", kTopRight, {}, {260, 76});
  Button& board = iconButton(w, canvas, "GPSLeaderboard", "leaderboards", "star", kTopRight, {}, {260, 76});
  onClick(board, [&menu] { menu.GPSLeaderboard(); });
  menu.facebookButton = &button(w, canvas, "facebookButton", "likeUs", kTopLeft, {150, -222}, {260, 76});
  // Under it, the way out: the quit panel, as Escape opens it.
  menu.quitButton = &iconButton(w, canvas, "quitButton", "quit", "close", kTopLeft, {150, -309}, {260, 76},
                                ui::kDangerColour);
  menu.checkGPSButton = &iconButton(w, canvas, "checkGPSButton", "signedIn", "star", kTopRight, {}, {260, 56},
                                    ui::kCommonColour);
  menu.checkGPSButton->gameObject().setActive(false);
  onClick(*menu.checkGPSButton, [&menu] { menu.GPSLeaderboard(); });

  // The difficulty row: its title, the three buttons, and under them a line saying what the
  // chosen one changes.
  Image& row = image(w, canvas, "HardnessBox", Color{0, 0, 0, 0.5f});
  Label& rowTitle = text(w, row.gameObject(), "HardnessTitle", "difficulty", kC, {}, 28, 360);
  const std::array<std::string_view, MainMenuController::kHardnessLevels> keys = {"easy", "normal", "hard"};
  for (int i = 0; i < MainMenuController::kHardnessLevels; ++i)
    menu.hardnessButtons.push_back(&button(w, row.gameObject(), "hardnessButtons" + std::to_string(i),
                                           keys[static_cast<std::size_t>(i)], kC, {}, {160, 52}));
  menu.hardnessHint =
      &text(w, row.gameObject(), "hardnessHint", MainMenuController::kHardnessHints[0], kC, {}, 20, 500);

  // A narrow screen (portrait, or about square) is too narrow for the title beside the coin
  // balance and for the three bottom buttons side by side: the title takes the top row alone,
  // the right-hand column moves down a row, and the cars and roulette buttons stand in a row
  // above the start button, with the difficulty row above them. On a wide one the difficulty row
  // stands in the left-hand column under the quit button, clear of the car in the middle of the
  // picture.
  ui::layout(w, canvas, [&menu, &title, &board, &row, &rowTitle] {
    const Vec2 screen = Canvas::screenSize();
    const bool narrow = ui::narrowScreen();
    // A narrow screen short of height (a square window) keeps the title beside the coin balance,
    // narrower, so that the right-hand column stays clear of the difficulty row.
    const bool titleRow = narrow && screen.y >= kTitleRowHeight;
    const float rightRow = titleRow ? -83 : 0;  // the right-hand column's shift, virtual pixels
    if (titleRow) {
      place(title, {0.5f, 1}, {0, -62}, {screen.x - 40, 80});  // clear of the row under it
    } else {
      const float width = std::min(500.0f, screen.x - 320);
      place(title, kTopLeft, {20 + width / 2, -62}, {width, 64 * 1.6f});
    }
    ui::placeCoinBalance(*menu.coinText, kTopRight, {-150, titleRow ? -135.0f : -52.0f});
    // The difficulty row stacked (see below), or in one line on a narrow screen about square,
    // where the cars and roulette buttons stand beside the start button so that the row keeps
    // below the car.
    const bool stacked = !narrow || (screen.y >= kStackedRowHeight && screen.y >= 1.25f * screen.x);
    const bool besidePlay = !narrow || !stacked;
    Image& start = *menu.startGame->gameObject().get<Image>();
    // About square: 15 apart and 20 from the edges, the start button 40 % of the row.
    const float squareSide = (screen.x - 70) * 0.3f;
    const float startWidth =
        narrow && besidePlay ? screen.x - 70 - 2 * squareSide : std::min(380.0f, screen.x - 40);
    start.sizeDelta.x = startWidth;
    GameObject* captionObject = start.gameObject().child("startGameLabel");
    if (Label* caption = captionObject ? captionObject->get<Label>() : nullptr) {
      // The caption fills the button right of its icon (see ui::iconButton).
      const float left = 2 * 12 + (110 - 2 * 12), width = startWidth - left - 12;
      caption->anchoredPosition.x = left + width / 2;
      caption->sizeDelta.x = width;
    }
    // Beside the start button, or in a row of their own above it.
    const float sideWidth = !narrow ? 300 : besidePlay ? squareSide : std::min(300.0f, (screen.x - 60) / 2);
    const Vec2 side = besidePlay ? Vec2{20 + sideWidth / 2, 95} : Vec2{20 + sideWidth / 2, 215};
    for (Button* b : {menu.carsButton, menu.carsRoulette}) {
      Image& i = *b->gameObject().get<Image>();
      i.anchoredPosition = {b == menu.carsButton ? side.x : -side.x, side.y};
      i.sizeDelta.x = sideWidth;
      i.gameObject().childAt(0).get<Label>()->sizeDelta.x = sideWidth - 24;
    }
    menu.settingsButton->gameObject().get<Image>()->anchoredPosition = {-150, -135 + rightRow};
    board.gameObject().get<Image>()->anchoredPosition = {-150, -222 + rightRow};
    menu.checkGPSButton->gameObject().get<Image>()->anchoredPosition = {-150, -300 + rightRow};

    // Three shapes of the row, positions from its centre: stacked (title, buttons, line) 540 wide
    // above the cars and roulette row on a tall narrow screen; one row, the title beside the
    // buttons and the line under them, where a narrow screen is too short for the stack under the
    // quit button or where the car stands lower, about square; stacked 420 wide in the left-hand
    // column on a wide screen.
    float buttonWidth = 160, rowWidth = 540, rowHeight = 156;
    Vec2 titleAt{0, 55}, firstButton{-170, 4}, hintAt{0, -48};
    float titleWidth = 360, hintWidth = 500;
    if (!narrow) {
      buttonWidth = 125, rowWidth = 420, firstButton.x = -135, hintWidth = 400;
      place(row, kTopLeft, {20 + rowWidth / 2, -357 - rowHeight / 2}, {rowWidth, rowHeight});
    } else if (stacked) {
      place(row, kBottom, {0, kNarrowHardnessY}, {rowWidth, rowHeight});
    } else {
      rowWidth = std::min(680.0f, screen.x - 40), rowHeight = 88, buttonWidth = 150, titleWidth = 150;
      const float left = -rowWidth / 2 + 12;
      titleAt = {left + titleWidth / 2, 0};
      firstButton = {left + titleWidth + 10 + buttonWidth / 2, 13};
      hintAt = {firstButton.x + buttonWidth + 10, -28}, hintWidth = 3 * buttonWidth + 20;
      place(row, kBottom, {0, kSquareHardnessY}, {rowWidth, rowHeight});
    }
    rowTitle.anchoredPosition = titleAt;
    rowTitle.sizeDelta.x = titleWidth;
    menu.hardnessHint->anchoredPosition = hintAt;
    menu.hardnessHint->sizeDelta.x = hintWidth;
    for (std::size_t i = 0; i < menu.hardnessButtons.size(); ++i) {
      Image& b = *menu.hardnessButtons[i]->gameObject().get<Image>();
      b.anchoredPosition = firstButton + Vec2{static_cast<float>(i) * (buttonWidth + 10), 0};
      b.sizeDelta = {buttonWidth, stacked ? 52.0f : 48.0f};
      b.gameObject().childAt(0).get<Label>()->sizeDelta.x = buttonWidth - 24;
    }
  });
}

// ---- its dialogs and the leaderboard screen ---------------------------------------------------

// One level's online board over the leaderboard screen: the level between the arrows that step
// to the previous and the next, a row per place (rank, name, score, watch), the player's own place
// and the way back. Virtual pixels from the box's centre; the rows 40 apart.
void buildOnlineBoard(World& w, GameObject& root, LeaderboardScreen& screen) {
  GameObject& box = ui::dialog(w, root, "onlineBoardPanel", "onlineBoards", {900, 680});
  screen.onlineBoardPanel = box.parent();
  screen.onlineBoardLevelText = &text(w, box, "onlineBoardLevelText", "levelCity", kC, {0, 222}, 32, 420);
  screen.onlineBoardLevelText->color = ui::kCoinColour;
  screen.previousBoardButton = &ui::spriteButton(w, box, "previousBoardButton", "arrowleft", kC, {-300, 222},
                                                 {96, 56}, Color{1, 1, 1, 0.9f}, true);
  screen.nextBoardButton = &ui::spriteButton(w, box, "nextBoardButton", "arrowright", kC, {300, 222},
                                             {96, 56}, Color{1, 1, 1, 0.9f}, true);
  for (int i = 0; i < kOnlineBoardRows; ++i) {
    const std::string n = std::to_string(i);
    Image& row = image(w, box, "onlineRows" + n, Color{1, 1, 1, i % 2 ? 0.05f : 0.1f}, false);
    place(row, kC, {0, 165 - 40.0f * static_cast<float>(i)}, {780, 38});
    screen.onlineRows.push_back(&row.gameObject());
    Label& rank = label(w, row.gameObject(), "onlineRankTexts" + n, "-", {0, 0.5f}, {45, 0}, 24, 70);
    Label& name = label(w, row.gameObject(), "onlineNameTexts" + n, "-", {0, 0.5f}, {290, 0}, 24, 400);
    name.align = Label::Align::Left;
    Label& score = label(w, row.gameObject(), "onlineScoreTexts" + n, "-", {1, 0.5f}, {-210, 0}, 24, 150);
    score.color = ui::kCoinColour;
    Button& watch = button(w, row.gameObject(), "onlineWatchButtons" + n, "watch", {1, 0.5f}, {-66, 0},
                           {120, 34}, /*shown=*/false);
    if (Label* caption = watch.gameObject().childAt(0).get<Label>()) caption->fontSize = 22;
    screen.onlineRankTexts.push_back(&rank);
    screen.onlineNameTexts.push_back(&name);
    screen.onlineScoreTexts.push_back(&score);
    screen.onlineWatchButtons.push_back(&watch);
  }
  screen.emptyBoardText = &text(w, box, "emptyBoardText", "noRunsYet", kC, {0, 60}, 28, 600);
  Label& placeTitle = text(w, box, "PlayerPlaceTitle", "yourPlace", kC, {-200, -238}, 28, 300);
  placeTitle.color = Color{0.8f, 0.85f, 0.95f, 1};
  screen.playerPlaceText = &label(w, box, "playerPlaceText", "-", kC, {160, -238}, 28, 340);
  screen.playerPlaceText->color = ui::kCoinColour;
  screen.closeBoardButton =
      &iconButton(w, box, "closeBoardButton", "back", "close", kC, {0, -290}, {240, 64}, ui::kDangerColour);
  screen.closeBoardButton->focusDefault = true;
}

void buildMenuDialogs(World& w, GameObject& canvas, MainMenuController& menu) {
  {
    GameObject& box = ui::dialog(w, canvas, "quitPanel", "quitTitle", {660, 320});
    menu.quitPanel = box.parent();
    text(w, box, "QuitText", "quitText", kC, {0, 20}, 30, 600);
    menu.yesButton = &button(w, box, "yesButton", "yes", kC, {-140, -90}, {240, 90}, true, ui::kDangerColour);
    menu.yesButton->focusDefault = true;
    menu.noButton = &button(w, box, "noButton", "no", kC, {140, -90}, {240, 90});
  }
  {
    GameObject& box = ui::dialog(w, canvas, "errorPanel", "errorTitle", {760, 360});
    menu.errorPanel = box.parent();
    Label& message = text(w, box, "ErrorText", "errorText", kC, {0, 15}, 30, 680);
    message.sizeDelta.y = 110;
    menu.okButton = &button(w, box, "okButton", "ok", kC, {0, -110}, {240, 90});
    menu.okButton->focusDefault = true;
  }
  {
    GameObject& root = w.create("LeaderboardScreen", &canvas);
    root.add<Widget>().fill();
    GameObject& box = ui::dialog(w, root, "leaderboardPanel", "leaderboards", {1120, 650});
    LeaderboardScreen& screen = root.add<LeaderboardScreen>();
    screen.leaderboardPanel = box.parent();
    for (int i = 0; i < kLevelCount; ++i) {
      const float x = i < 7 ? -275.0f : 275.0f;
      const float y = 190 - 62.0f * static_cast<float>(i % 7);
      Image& row = image(w, box, "LeaderboardRow" + std::to_string(i), Color{1, 1, 1, i % 2 ? 0.05f : 0.1f});
      place(row, kC, {x, y}, {520, 56});
      // The level's name, its best score, and the button that plays the best run's replay.
      Label& name = text(w, row.gameObject(), "LevelTitle" + std::to_string(i),
                         kLevelInfos[static_cast<std::size_t>(i)].titleKey, {0, 0.5f}, {140, 0}, 28, 260);
      name.align = Label::Align::Left;
      Label& score = label(w, row.gameObject(), "levelScoreTexts" + std::to_string(i), "-", {1, 0.5f},
                           {-190, 0}, 28, 110);
      score.color = ui::kCoinColour;
      screen.levelScoreTexts.push_back(&score);
      Button& watch = button(w, row.gameObject(), "watchButtons" + std::to_string(i), "watch", {1, 0.5f},
                             {-68, 0}, {120, 44}, /*shown=*/false);
      screen.watchButtons.push_back(&watch);
    }
    screen.closeLeaderboardButton = &iconButton(w, box, "closeLeaderboardButton", "close", "close", kC,
                                                {0, -265}, {260, 80}, ui::kDangerColour);
    // Online: the top ten beside the close button, the account in the title's corners.
    screen.onlineBoardsButton = &button(w, box, "onlineBoardsButton", "onlineBoards", kC, {-405, -265},
                                        {240, 80}, false, ui::kRareColour);
    screen.signOutButton = &button(w, box, "signOutButton", "signOut", kC, {-415, 268}, {220, 60}, false);
    screen.signInButton = &button(w, box, "signInButton", "signIn", kC, {-415, 268}, {220, 60}, false);
    screen.deleteAccountButton = &button(w, box, "deleteAccountButton", "deleteAccount", kC, {415, 268},
                                         {220, 60}, false, ui::kDangerColour);
    buildOnlineBoard(w, root, screen);
    {
      GameObject& ask = ui::dialog(w, root, "deleteAccountPanel", "deleteAccount", {760, 360});
      screen.deleteAccountPanel = ask.parent();
      Label& question = text(w, ask, "DeleteAccountText", "deleteAccountText", kC, {0, 20}, 28, 680);
      question.sizeDelta.y = 110;
      screen.deleteYesButton =
          &button(w, ask, "deleteYesButton", "yes", kC, {-140, -110}, {240, 90}, true, ui::kDangerColour);
      screen.deleteNoButton = &button(w, ask, "deleteNoButton", "no", kC, {140, -110}, {240, 90});
      screen.deleteNoButton->focusDefault = true;  // what Enter takes is the way back
    }
    // What a watch button says when it plays nothing, over the screen.
    GameObject& note = ui::dialog(w, root, "watchMessagePanel", "watch", {760, 360});
    screen.watchMessagePanel = note.parent();
    Label& noteText = text(w, note, "watchMessageText", "replayUnplayable", kC, {0, 15}, 30, 680);
    noteText.sizeDelta.y = 110;
    screen.watchMessageText = &noteText;
    screen.watchMessageOkButton = &button(w, note, "watchMessageOkButton", "ok", kC, {0, -110}, {240, 90});
    screen.closeLeaderboardButton->focusDefault = true;
    menu.leaderboardScreen = &screen;
  }
  menu.loadingPanel = &loadingPanelOn(w, canvas);
}

void buildMainMenu(World& w, const GameData& data) {
  const SoundBank& bank = sounds();
  buildMenuBackdrop(w, data);

  auto& reset = w.create("FirstLaunchScript").add<FirstLaunchScript>();
  reset.carsLength = data.catalogue.size();
  reset.quests = data.quests;
  reset.cars = data.catalogue.cars;

  GameObject& canvas = canvasOf(w);
  auto& menu = w.create("MainMenuController").add<MainMenuController>();
  menu.soLevelSettings = &data.catalogue;
  menu.quests = &data.quests;
  menu.levelSound = &bank.levelSound;
  menu.playButtonSound = &bank.playButtonSound;
  menu.carsButtonSound = &bank.carsButtonSound;
  menu.rouletteButtonSound = &bank.rouletteButtonSound;
  menu.facebookButtonSound = &bank.facebookButtonSound;
  menu.settingsButtonSound = &bank.settingsButtonSound;
  buildMenuButtons(w, canvas, menu);
  buildMenuDialogs(w, canvas, menu);

  // The daily reminder: a day in the menu gives the free reward again.
  auto& reminder = w.create("NotificationController").add<NotificationController>();
  reminder.rewardCoins = OwnedAction(menu, [&menu] { menu.Reward(); });
}

}  // namespace

// ---- registration ----------------------------------------------------------------------------

void registerMenuScenes(SceneRegistry& scenes, const GameData& data) {
  scenes.add(std::string(menuName(Menus::MainMenu)), [&data](World& w) { buildMainMenu(w, data); });
}

}  // namespace brak::content
