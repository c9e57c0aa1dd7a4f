// The daily reminder: "LastEnter", one repeating reminder a day ahead, the reward after a full
// day in the menu; and the desktop schedule kept in the save file and shown when due.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/desktop/scheduled_notifications.h"
#include "core/keys.h"
#include "engine/world_fixture.h"
#include "services/notification_controller.h"

namespace brak::test {
namespace {

// The long long factor keeps the multiplication out of 32-bit int, where a count of ticks could
// overflow.
constexpr Ticks kHour = 3600LL * kTicksPerSecond;
// Far enough from zero that a test can place the last visit 25 hours earlier and still get a
// positive time.
constexpr Ticks kStart = 1000 * kHour;

class ReminderTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    clock.set(kStart);
    scenes.add("MainMenu", [this](World& w) {
      auto& c = w.create("NotificationController").add<NotificationController>();
      c.rewardCoins = OwnedAction(c, [this] { ++rewards; });
    });
  }
  // Created on first use and provided to the world at the same time. open() calls it before
  // loading the menu, so the controller finds the service when it starts.
  ScheduledNotifications& service() {
    if (!service_) {
      service_ = std::make_unique<ScheduledNotifications>(
          ":memory:", clock, world().frameStarted(),
          [this](const std::string&, const std::string&) {
            ++shown;
            return true;
          },
          [this](std::string_view e) { traced.emplace_back(e); });
      world().provide<Notifications>(service_.get());
    }
    return *service_;
  }
  NotificationController& open() {
    service();
    EXPECT_TRUE(world().loadSceneNow("MainMenu"));
    frames(1);
    return *world().find("NotificationController")->get<NotificationController>();
  }
  // Frames of 1/60 s while the clock moves on by the same.
  void wait(double seconds) {
    // Adding 0.5 rounds to the nearest frame, so a product that falls just short of a whole number
    // does not lose one: 0.9 s gives 54 frames.
    const int n = static_cast<int>(seconds * 60 + 0.5);
    for (int i = 0; i < n; ++i) {
      // The manual clock does not follow the world's frames, so both are moved here; the day is
      // measured on one and the frames run on the other.
      clock.advance(kTicksPerSecond / 60);
      frames(1);
    }
  }
  int rewards = 0, shown = 0;
  std::vector<std::string> traced;
  std::unique_ptr<ScheduledNotifications> service_;
};

TEST_F(ReminderTest, TheFirstStartSchedulesOneDailyReminderADayAhead) {
  open();
  EXPECT_EQ(store.getString(keys::kLastEnter), std::to_string(kStart));
  ASSERT_EQ(service().entries().size(), 1u);
  const auto& e = service().entries().front();
  EXPECT_EQ(e.due, kStart + 24 * kHour);
  EXPECT_DOUBLE_EQ(e.repeatSeconds, 86400);
  // Delay and repeat are both a day in seconds: 24 * 3600 = 86400.
  EXPECT_EQ(traced, std::vector<std::string>{"notify:Brakkalor|Get your free spin|86400|86400"});
  EXPECT_EQ(rewards, 0);
}

TEST_F(ReminderTest, AStartADayAndMoreLaterGrantsTheRewardASecondAfterTheMenuOpens) {
  store.setString(keys::kLastEnter, std::to_string(kStart - 25 * kHour));
  open();
  EXPECT_TRUE(traced.empty());  // restored, not scheduled
  // The two waits close in on the one-second mark: nothing after 0.9 s, the reward by 1.2 s.
  wait(0.9);
  EXPECT_EQ(rewards, 0);
  wait(0.3);
  EXPECT_EQ(rewards, 1);
  // Granting the reward also moves the stored time forward, so the next full day counts from now.
  EXPECT_GT(std::stoll(store.getString(keys::kLastEnter)), kStart);
  EXPECT_EQ(service().ScheduledCount(), 1);
}

TEST_F(ReminderTest, AStartTwoHoursLaterWaitsTheRestOfTheDay) {
  store.setString(keys::kLastEnter, std::to_string(kStart - 2 * kHour));
  open();
  // Two of the 24 hours had passed, so 22 remain. The clock jumps to 5 s before the end; waiting 3
  // s leaves 2 s to go, and 3.5 s more ends 1.5 s past it, beyond the extra second.
  clock.advance(22 * kHour - 5 * kTicksPerSecond);
  wait(3);
  EXPECT_EQ(rewards, 0);
  wait(3.5);  // the day is over, then one more second
  EXPECT_EQ(rewards, 1);
}

TEST_F(ReminderTest, ALastEnterThatIsNoNumberSchedulesAnew) {
  // Text that is not a number is treated like a first start: the present time is stored and a
  // reminder is scheduled.
  store.setString(keys::kLastEnter, "tomorrow");
  open();
  EXPECT_EQ(store.getString(keys::kLastEnter), std::to_string(kStart));
  EXPECT_EQ(traced.size(), 1u);
}

TEST_F(ReminderTest, AWeekOfSchedulingLeavesOneReminder) {
  NotificationController& c = open();
  const int id = service().entries().front().id;
  for (int day = 0; day < 7; ++day) {
    // Each round schedules again. The entry is replaced under the same id rather than joined by a
    // second, and its due time counts from the latest call.
    clock.advance(24 * kHour);
    c.TimerNotification();
  }
  ASSERT_EQ(service().ScheduledCount(), 1);
  EXPECT_EQ(service().entries().front().id, id);
  EXPECT_EQ(service().entries().front().due, clock.now() + 24 * kHour);
}

TEST(ScheduledNotifications, TheScheduleOutlivesTheProcessAndIsShownWhenDue) {
  namespace fs = std::filesystem;
  std::string dir = (fs::temp_directory_path() / "brak_notify_XXXXXX").string();
  // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer.
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string file = (fs::path(dir) / "saved_state.db").string();
  ManualClock clock(kStart);
  Event<> frame;
  int shown = 0;
  auto count = [&](const std::string& title, const std::string&) {
    EXPECT_EQ(title, "T");
    ++shown;
    return true;
  };
  {
    // The block ends this object's life before the next one opens the same file, which stands for
    // the program closing and starting again.
    ScheduledNotifications first(file, clock, frame, count, {});
    NotificationSettings daily;
    daily.id = first.GenerateNotificationId();
    daily.title = "T";
    daily.delaySeconds = 3600;
    daily.repeat = true;
    daily.repeatIntervalSeconds = 86400;
    first.SendCustom(daily);
    // A copy of the daily one, so both fall due after 3600 s; it differs in its id and in not
    // repeating.
    NotificationSettings once = daily;
    once.id = first.GenerateNotificationId();
    once.repeat = false;
    first.SendCustom(once);
    EXPECT_NE(once.id, daily.id);
  }
  ScheduledNotifications again(file, clock, frame, count, {});
  ASSERT_EQ(again.ScheduledCount(), 2);
  frame.raise();
  EXPECT_EQ(shown, 0);
  clock.advance(2 * kHour);
  frame.raise();
  EXPECT_EQ(shown, 2);
  ASSERT_EQ(again.ScheduledCount(), 1);  // the one-off is gone, the daily one moved on a day
  // The next time is the old due time plus a day, 1 h + 24 h = 25 h. Counting from the moment it
  // was shown, at 2 h, would give 26 h and let the reminder drift.
  EXPECT_EQ(again.entries().front().due, kStart + 25 * kHour);
  frame.raise();
  EXPECT_EQ(shown, 2);
  // With an error code, a failed clean-up does not throw and so cannot fail the test.
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace brak::test
