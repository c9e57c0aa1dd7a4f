// The car carousel: where it opens, the ends of the strip, video cars, the hints of locked cars,
// the celebration of a car the videos unlocked, power-ups, drags, play.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "content/meshes.h"
#include "garage/garage_fixture.h"
#include "garage/scroll_rect_selection.h"
#include "platform/render.h"
#include "platform/store.h"
#include "support/locales.h"

namespace brak::test {
namespace {

using content::meshId;
using content::MeshKind;

// Each test writes its save first, then calls open("Cars"), since the carousel reads its starting
// card from the store as it opens. After that it drives the carousel through its own methods, its
// buttons or queued input, and reads back widgets and store keys.
class CarouselTest : public GarageTest {
 protected:
  // Tests that open "Cars" more than once call this again after each open instead of keeping the
  // reference from the one before.
  ScrollRectSelection& carousel() {
    ScrollRectSelection* s = ScrollRectSelection::instance.get();
    EXPECT_NE(s, nullptr);
    return *s;
  }
  // The strip stands at 0 for entry 0 and moves left by one card spacing per entry, so entry 24
  // rests at -24 * 1100 = -26400.
  float stripX() { return carousel().panel->anchoredPosition.x; }
  // Lets the strip glide until it rests.
  void settle() {
    // The flag reads the other way round from what its name suggests for a glide: it is false
    // while the strip glides and true once the strip rests. The limit of 600 frames turns a glide
    // that does not end into a failed expectation instead of a hanging test.
    for (int i = 0; i < 600 && !carousel().isDragging; ++i) frames(1);
  }
};

TEST_F(CarouselTest, OpeningOnALentCarCentresItAndEndsTheLoan) {
  struct Case {
    int allShown;  // -1: absent
    int expectedGap;
  };
  // The gap is added to the race count of 40: with the key absent or 0 the stored count becomes
  // 46, with 1 it becomes 58. The current car is 2 on purpose, so that opening on 24 can only come
  // from the loan.
  for (const Case c : {Case{-1, 6}, Case{0, 6}, Case{1, 18}}) {
    store.setInt(keys::kTemporaryGift, 1);
    store.setInt(keys::kTempCar, 24);
    store.setInt(keys::kCurrentCar, 2);
    store.setInt(keys::kRaceCount, 40);
    if (c.allShown >= 0)
      store.setInt(keys::kAllTempCarShown, c.allShown);
    else
      store.deleteKey(keys::kAllTempCarShown);
    open("Cars");
    EXPECT_EQ(carousel().minButtonNum, 24);
    EXPECT_FLOAT_EQ(stripX(), -24 * 1100.0f);
    // Opening clears the loan flag itself. The last part of this test relies on that: it opens
    // again without resetting the flag and expects the current car.
    EXPECT_EQ(store.getInt(keys::kTemporaryGift), 0);
    EXPECT_EQ(store.getInt(keys::kTemporaryGiftRaceCount), 40 + c.expectedGap) << c.allShown;
  }
  // Without a loan it opens on the current car.
  store.setInt(keys::kCurrentCar, 3);
  open("Cars");
  EXPECT_EQ(carousel().minButtonNum, 3);
  // The label counts from 1, so entry 3 reads "4".
  EXPECT_EQ(widget<Label>("currentCarText").text, "4");
  EXPECT_EQ(widget<Label>("carNameText").text, cat().displayNames[3]);
  EXPECT_EQ(widget<Label>("localizeRarity").localizeKey, "common");
}

TEST_F(CarouselTest, TheEndsOfTheStripStopTheButtons) {
  open("Cars");
  ScrollRectSelection& s = carousel();
  s.leftButton->click();
  EXPECT_EQ(s.minButtonNum, 0);
  // True means at rest here, so the click at the left end has left the strip where it was.
  EXPECT_TRUE(s.isDragging) << "no glide starts at the left end";
  // The two entries after the cars are the power-ups: the magnet at buttonLength - 2 and the
  // shield last, at buttonLength - 1.
  s.GoToButton(s.buttonLength - 1);
  settle();
  s.rightButton->click();
  EXPECT_EQ(s.minButtonNum, s.buttonLength - 1);
  EXPECT_EQ(widget<Label>("localizeRarity").localizeKey, "powerUps");
  EXPECT_EQ(widget<Label>("carNameText").localizeKey, "shield");
  s.leftButton->click();
  EXPECT_EQ(s.minButtonNum, s.buttonLength - 2);
  EXPECT_EQ(widget<Label>("carNameText").localizeKey, "magnet");
  EXPECT_EQ(s.buttonLength, cat().size() + 2);
}

TEST_F(CarouselTest, RarityFollowsTheGroupEnds) {
  open("Cars");
  ScrollRectSelection& s = carousel();
  // The group ends are exclusive: the entry at endCommon is already rare and the one at endRare
  // already epic. No frame runs between the selection and the check, so the label has to change
  // with the selection and not with the glide.
  for (auto [entry, key] : {std::pair{0, "common"},
                            {cat().endCommon - 1, "common"},
                            {cat().endCommon, "rare"},
                            {cat().endRare - 1, "rare"},
                            {cat().endRare, "epic"},
                            {cat().size() - 1, "epic"}}) {
    s.GoToButton(entry);
    EXPECT_EQ(widget<Label>("localizeRarity").localizeKey, key) << entry;
  }
}

TEST_F(CarouselTest, AVideoCarPaidForElsewhereUnlocksWhenTheStripSettles) {
  const int car = 9;  // a common video car with target 3
  // These two pin the catalogue data the test depends on, so a changed catalogue stops it here and
  // not at a puzzling expectation further down.
  ASSERT_TRUE(cat().adsPurchaseCarNumbers[car]);
  ASSERT_EQ(cat().adsPurchaseTarget[car], 3);
  // The count has reached the target before the scene opens, so no video result arrives here and
  // settling on the card is the only thing that can unlock the car.
  store.setInt(keys::kAdsShownCount, 3);
  open("Cars");
  carousel().GoToButton(car);
  EXPECT_FALSE(owned(car)) << "not before the strip settles";
  settle();
  EXPECT_TRUE(owned(car));
  EXPECT_TRUE(shown("playButton"));
  EXPECT_FALSE(shown("adsPurchaseButton"));
}

TEST_F(CarouselTest, TargetThreeWithTwoWatchedShowsBothAndOneMoreUnlocks) {
  const int car = 9;
  store.setInt(keys::kAdsShownCount, 2);
  open("Cars");
  carousel().GoToButton(car);
  settle();
  EXPECT_TRUE(shown("adsPurchaseButton"));
  EXPECT_FALSE(shown("playButton"));
  EXPECT_EQ(widget<Label>("adsPurchaseCurrent").text, "2");
  EXPECT_EQ(widget<Label>("adsPurchaseAmount").text, "3");
  // Reports one video as watched: the count goes from 2 to 3, meets the target, and the car is
  // owned at once, with no frame in between.
  carousel().HandleShowResult();
  EXPECT_EQ(store.getInt(keys::kAdsShownCount), 3);
  EXPECT_TRUE(owned(car));
  EXPECT_FALSE(shown("adsPurchaseButton"));
}

// Each way a locked car is had, on its card, from a save set up for it.
TEST_F(CarouselTest, ALockedCarsCardSaysHowItIsHad) {
  auto texts = provideLocales(world(), store);
  struct Case {
    const char* what;
    int car;
    int videosWatched;
    int giftSpinPending;  // "GameStartedFirstTime"
    int language;
    const char* hint;  // empty: no padlock, no hint
  };
  // For video cars the hint gives the target less the videos watched: car 9 has target 3, so 1
  // watched leaves 2 and 2 watched leave 1, which also switches to the singular. Car 30 with 4
  // watched and 11 to go has target 15; car 10 with 1 watched and 4 to go has target 5.
  const Case cases[] = {
      {"a common roulette car", 1, 0, 0, language::kEnglish, "Win it in the roulette"},
      {"a rare roulette car", 18, 0, 0, language::kEnglish, "Win it in the roulette"},
      {"a video car, two to go", 9, 1, 0, language::kEnglish, "Watch 2 more videos to unlock"},
      {"a video car, one to go", 9, 2, 0, language::kEnglish, "Watch 1 more video to unlock"},
      {"an epic video car", 30, 4, 0, language::kEnglish, "Watch 11 more videos to unlock"},
      {"a video car in German", 10, 1, 0, language::kGerman, "Noch 4 Videos bis zur Freischaltung"},
      {"an epic car, the gift spin made", 23, 0, 0, language::kEnglish,
       "Lent to you for 3 races now and then"},
      {"an epic car, the gift spin to come", 23, 0, 1, language::kEnglish,
       "Your first roulette spin wins an epic car"},
      {"an epic car in Russian", 24, 0, 0, language::kRussian, "Иногда даётся напрокат на 3 заезда"},
      {"the starting car", 0, 0, 0, language::kEnglish, ""},
  };
  for (const Case& c : cases) {
    // Language, counts and current car are set before the scene opens, and making the locked car
    // the current one opens the strip on its card without a glide.
    texts->ApplyLanguage(c.language);
    store.setInt(keys::kAdsShownCount, c.videosWatched);
    store.setInt(keys::kGameStartedFirstTime, c.giftSpinPending);
    store.setInt(keys::kCurrentCar, c.car);
    open("Cars");
    // An assertion, because the label below is only worth reading when the hint is really on show.
    ASSERT_EQ(shown("lockHint"), *c.hint != 0) << c.what;
    if (*c.hint) {
      EXPECT_EQ(widget<Label>("lockHintText").text, c.hint) << c.what;
    }
  }
  // An owned car and the power-ups keep what they show, without a padlock; the hint follows the
  // centred entry along the strip at once, before the strip settles.
  texts->ApplyLanguage(language::kEnglish);
  own(1);
  store.setInt(keys::kCurrentCar, 1);
  open("Cars");
  EXPECT_FALSE(shown("lockHint"));
  // From the owned car 1 to car 2, which is locked; the hint is read before any frame has run.
  carousel().NextCar();
  EXPECT_TRUE(shown("lockHint"));
  EXPECT_EQ(widget<Label>("lockHintText").text, "Win it in the roulette");
  for (int entry : {cat().magnetEntry(), cat().shieldEntry()}) {
    carousel().GoToButton(entry);
    settle();
    EXPECT_FALSE(shown("lockHint")) << entry;
    EXPECT_TRUE(shown("infinityImage")) << entry;
  }
}

// The video that completes a video car's target, watched on the carousel: the car's card
// celebrates (a badge, confetti and, without reduced motion, a flash), and Play comes after.
TEST_F(CarouselTest, TheVideoThatCompletesTheTargetIsCelebratedAndThenPlayShows) {
  const int car = 9;  // target 3
  // The frames of one celebration at 60 a second. The waits below are counted from it: 15 +
  // (frames60 - 25) ends 10 frames before the celebration is over, and 15 more end 5 frames after
  // it.
  const int frames60 = static_cast<int>(ScrollRectSelection::kCelebrationSeconds * 60);
  for (int reducedMotion : {0, 1}) {
    store.setInt(keys::kReducedMotion, reducedMotion);
    // Both the video count and the unlock are put back for each pass, because the pass before
    // raised the count to 3 and unlocked the car.
    store.setInt(keys::kAdsShownCount, 2);
    store.setInt(keys::carUnlock(cat().cars[car].carName), 0);
    store.setInt(keys::kCurrentCar, car);
    open("Cars");
    EXPECT_FALSE(shown("unlockCelebration"));
    carousel().HandleShowResult();
    EXPECT_TRUE(owned(car));
    EXPECT_TRUE(carousel().celebrating());
    ASSERT_TRUE(shown("unlockCelebration"));
    EXPECT_TRUE(shown("unlockedBadge"));
    EXPECT_TRUE(shown("unlockConfetti"));
    EXPECT_FALSE(shown("lockHint")) << "the padlock goes with the lock";
    EXPECT_EQ(shown("unlockFlash"), reducedMotion == 0) << "reduced motion has no flash";
    const Visual& confetti = *world().find("unlockConfetti")->get<Visual>();
    EXPECT_EQ(confetti.kind, meshId(MeshKind::Confetti));
    EXPECT_EQ(confetti.variant == content::kSoftConfettiVariant, reducedMotion == 1);
    EXPECT_FALSE(shown("playButton")) << "Play waits for the celebration";
    EXPECT_FALSE(shown("adsPurchaseButton"));
    // The flash fades out.
    if (reducedMotion == 0) {
      const float start = widget<Image>("unlockFlash").color.a;
      frames(15);
      EXPECT_LT(widget<Image>("unlockFlash").color.a, start);
    } else {
      // The same 15 frames as in the other branch, so that the waits that follow fit both passes.
      frames(15);
    }
    frames(frames60 - 25);
    EXPECT_FALSE(shown("playButton")) << reducedMotion;
    frames(15);
    EXPECT_FALSE(carousel().celebrating());
    EXPECT_TRUE(shown("playButton")) << reducedMotion;
    EXPECT_FALSE(shown("unlockFlash"));
    EXPECT_TRUE(shown("unlockedBadge")) << "the badge stays on the car's card";
  }
  // Moving on during the celebration ends it; the next card, a locked video car, offers no Play.
  store.setInt(keys::kAdsShownCount, 2);
  // The current car is still car 9 from the loop, so with its lock back the scene opens on it
  // again.
  store.setInt(keys::carUnlock(cat().cars[car].carName), 0);
  open("Cars");
  carousel().HandleShowResult();
  carousel().rightButton->click();
  EXPECT_FALSE(shown("unlockCelebration"));
  EXPECT_FALSE(carousel().celebrating());
  // Waits past the time at which the celebration would have ended, so a Play button still due from
  // car 9 would show up on the next card. Car 10 stays locked: its target is 5 and only 3 videos
  // are counted.
  frames(frames60 + 30);
  EXPECT_EQ(carousel().minButtonNum, car + 1);
  EXPECT_FALSE(shown("playButton"));
  EXPECT_TRUE(shown("adsPurchaseButton"));
}

TEST_F(CarouselTest, ALockedCarThatIsNoVideoCarOffersNothing) {
  open("Cars");
  carousel().GoToButton(5);
  settle();
  EXPECT_FALSE(shown("playButton"));
  EXPECT_FALSE(shown("adsPurchaseButton"));
  EXPECT_FALSE(shown("infinityImage"));
}

TEST_F(CarouselTest, PowerUpsNeverShowPlay) {
  for (int ownedFlag : {0, 1}) {
    store.setInt(keys::kHasMagnet, ownedFlag);
    store.setInt(keys::kHasShield, ownedFlag);
    open("Cars");
    for (int entry : {cat().magnetEntry(), cat().shieldEntry()}) {
      carousel().GoToButton(entry);
      settle();
      EXPECT_FALSE(shown("playButton")) << entry << " owned " << ownedFlag;
      EXPECT_TRUE(shown("infinityImage"));
    }
    // The strip rests on the shield by now, yet the magnet's image is compared: its sprite depends
    // on the stored flag and not on which entry is centred.
    const bool star = widget<Image>("magnetImage").sprite == carousel().enabledMagnetSprite;
    EXPECT_EQ(star, ownedFlag == 1);
  }
}

TEST_F(CarouselTest, TheCentredModelIsEnlargedAndItsNeighbourShrunk) {
  open("Cars");
  ScrollRectSelection& s = carousel();
  EXPECT_FLOAT_EQ(s.vehicles[0]->localScale().x, 100);
  EXPECT_FLOAT_EQ(s.vehicles[0]->localPosition().y, -173);
  // Taken while car 1 is still the shrunk neighbour, so the factor of 1.4 below is the growth from
  // neighbour to centred card.
  const float shadow = s.carProjectors[1]->orthographicSize;
  s.NextCar();
  EXPECT_FLOAT_EQ(s.vehicles[0]->localScale().x, 70);
  EXPECT_FLOAT_EQ(s.vehicles[0]->localPosition().y, -184);
  EXPECT_FLOAT_EQ(s.vehicles[1]->localScale().x, 100);
  EXPECT_FLOAT_EQ(s.carProjectors[1]->orthographicSize, shadow * 1.4f);
  s.GoToButton(cat().magnetEntry());
  // Power-up models have a scale and depth of their own, so the 100 of a centred car does not
  // apply to them.
  Transform& magnet = *s.vehicles[static_cast<std::size_t>(cat().magnetEntry())];
  EXPECT_FLOAT_EQ(magnet.localScale().x, 1.5f);
  EXPECT_FLOAT_EQ(magnet.localPosition().z, -250);
  EXPECT_FLOAT_EQ(s.vehicles[1]->localScale().x, 70);
}

TEST_F(CarouselTest, AGlideEndsWithTheCardExactlyCentred) {
  // The arrows and the group buttons, from several cards, to either side.
  store.setInt(keys::kCurrentCar, 0);
  open("Cars");
  ScrollRectSelection& s = carousel();
  // Measured on the screen and not in the strip's own coordinates, so an error in the panel layout
  // shows as well as one in the strip's position.
  const float centre = widget<Widget>("DragArea").screenRect().center().x;
  auto centredOn = [&](int entry) {
    return s.carPanels[static_cast<std::size_t>(entry)]->screenRect().center().x;
  };
  struct Step {
    const char* how;
    int entry;  // where it leads
  };
  // For "left" and "right" the entry is the expected outcome of the click; for "group" it is also
  // the argument. Each step starts where the last one ended, so the order matters.
  const Step steps[] = {{"right", 1},
                        {"right", 2},
                        {"left", 1},
                        {"group", 12},
                        {"right", 13},
                        {"group", s.buttonLength - 1},
                        {"left", s.buttonLength - 2},
                        {"group", 0}};
  for (const Step& step : steps) {
    if (std::string(step.how) == "right")
      s.rightButton->click();
    else if (std::string(step.how) == "left")
      s.leftButton->click();
    else
      s.GoToButton(step.entry);
    ASSERT_EQ(s.minButtonNum, step.entry);
    settle();
    ASSERT_TRUE(s.isDragging) << "the glide to " << step.entry << " never ended";
    EXPECT_FLOAT_EQ(centredOn(step.entry), centre) << step.how << " to " << step.entry;
    EXPECT_FLOAT_EQ(stripX(), -ScrollRectSelection::kPanelSpacing * static_cast<float>(step.entry));
  }
}

TEST_F(CarouselTest, ADragPastHalfACardSelectsTheNeighbourInItsDirection) {
  struct Case {
    float cards;  // the drag, in card spacings (negative: toward the left, bringing the next car)
    int entry;    // where the strip comes to rest, from car 4
  };
  // The strip comes to rest at the nearest card. From car 4, at -4400, a drag of -0.6 cards moves
  // it by -660 to -5060, which is 4.6 cards along and rounds to 5; -0.4 gives 4.4 and falls back
  // to 4; -1.7 gives 5.7 and so passes a whole card to reach 6.
  const Case cases[] = {{-0.6f, 5}, {-0.4f, 4}, {0.6f, 3}, {0.4f, 4}, {-1.7f, 6}};
  // The mouse is pointer 0; each finger of a touch screen has a pointer of its own.
  for (int pointer : {0, 3}) {
    for (const Case& c : cases) {
      store.setInt(keys::kCurrentCar, 4);
      own(5);
      open("Cars");
      const float rest = stripX();
      const float drag = c.cards * ScrollRectSelection::kPanelSpacing;
      const Vec2 at = widget<Widget>("DragArea").screenRect().center();
      Input& in = world().input();
      // The press and both moves are handled in one frame, and the strip must then be off by the
      // whole drag, not just by the last move.
      in.queuePointer({PointerAction::Kind::Down, at, pointer, {}, false});
      in.queuePointer({PointerAction::Kind::Move, at + Vec2{drag / 2, 0}, pointer, {}, false});
      in.queuePointer({PointerAction::Kind::Move, at + Vec2{drag, 0}, pointer, {}, false});
      frames(1);
      EXPECT_FLOAT_EQ(stripX(), rest + drag) << pointer;
      EXPECT_TRUE(carousel().isDragging);
      EXPECT_FLOAT_EQ(carousel().lerpSpeed, 5);
      EXPECT_FALSE(shown("playButton"));
      in.queuePointer({PointerAction::Kind::Up, at + Vec2{drag, 0}, pointer, {}, false});
      frames(1);
      // Letting go clears the flag and starts the glide, which is what settle() waits on.
      EXPECT_FALSE(carousel().isDragging);
      settle();
      EXPECT_EQ(carousel().minButtonNum, c.entry) << c.cards << " cards, pointer " << pointer;
      EXPECT_FLOAT_EQ(stripX(), -ScrollRectSelection::kPanelSpacing * static_cast<float>(c.entry)) << c.cards;
      EXPECT_EQ(widget<Label>("currentCarText").text, std::to_string(c.entry + 1)) << c.cards;
      // Car 5 is owned, 4, 3 and 6 are not.
      EXPECT_EQ(shown("playButton"), c.entry == 5) << c.cards;
    }
  }
}

TEST_F(CarouselTest, PlayStartsARunWithTheSelectedCar) {
  own(1);
  open("Cars");
  carousel().rightButton->click();
  settle();
  ASSERT_TRUE(shown("playButton"));
  widget<Button>("playButton").click();
  EXPECT_EQ(store.getInt(keys::kCurrentCar), 1);
  EXPECT_EQ(store.getInt(keys::carHasQuest(1)), 1) << "the car got its quest";
  // The car and its quest are stored by the click itself, while the scene changes only as frames
  // run. The run may use any level in the car's list, so the scene name is looked up among them.
  frames(2);
  const auto& levels = cat().cars[1].level;
  const std::string scene = world().sceneName();
  EXPECT_TRUE(std::any_of(levels.begin(), levels.end(), [&](Levels l) { return levelName(l) == scene; }))
      << scene;
}

TEST_F(CarouselTest, TheBackKeyLoadsTheMainMenuBehindTheLoadingPanel) {
  open("Cars");
  world().input().queueKey(Key::Escape, true);
  // One frame shows the panel while the menu is still to come; the check has to stand before the
  // ten frames in which the scene is replaced.
  frames(1);
  EXPECT_TRUE(shown("loadingPanel"));
  frames(10);
  EXPECT_EQ(world().sceneName(), "MainMenu");
}

}  // namespace
}  // namespace brak::test
