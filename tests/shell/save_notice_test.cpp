// The on-screen notice of a session whose progress cannot be saved: it survives scene loads,
// says so on a label, and hides itself after its time in real seconds (a paused game too).
#include <gtest/gtest.h>

#include "content/boot_services.h"
#include "engine/world_fixture.h"
#include "platform/widgets.h"
#include "shell/save_notice.h"

namespace brak::test {
namespace {

class SaveNoticeTest : public WorldTest {};

TEST_F(SaveNoticeTest, ShowsItsLineAcrossSceneLoadsThenHides) {
  scenes.add("A", [](World&) {});
  scenes.add("B", [](World&) {});
  world().loadSceneNow("A");
  content::showSaveNotice(world());
  frames(1);
  world().loadSceneNow("B");
  world().setTimeScale(0);  // a paused run: the notice still counts real time
  frames(1);
  GameObject* panel = world().find("noticePanel");
  ASSERT_NE(panel, nullptr) << "the notice did not survive the scene load";
  GameObject* text = world().find("noticeText");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->get<Label>()->text, SaveNotice::kText);
  EXPECT_TRUE(panel->activeInHierarchy());
  const int shownFrames = static_cast<int>(SaveNotice::kShowSeconds * 60);
  frames(shownFrames - 10);
  EXPECT_TRUE(panel->activeInHierarchy()) << "hidden too early";
  frames(20);
  EXPECT_FALSE(panel->activeInHierarchy()) << "still shown after its time";
}

}  // namespace
}  // namespace brak::test
