// Input scripts' keyboard, pad, stick, unplug, focus and resize verbs: parsed into their
// commands, fed through the key bindings, the gamepad and the application pause as the devices
// feed them (a resize to the virtual screen or to the window that takes it), and a bad line named
// with why it is bad.
#include <gtest/gtest.h>

#include <string>

#include "backends/headless/input_script.h"
#include "platform/widgets.h"

namespace brak::test {
namespace {

// The script is parsed once, then fed frame by frame. All three feeds share one cursor, `next`, so
// they go in rising frame order, and each beginFrame turns what was just fed into the key state
// checked below it.
TEST(InputScriptDevices, KeyboardPadAndStickLinesFeedTheBindingsAndTheGamepad) {
  const InputScript s =
      parseInputScript("0 keyboard J down\n0 pad DpadRight down\n1 stick -1\n2 pad A down\n", "s");
  ASSERT_TRUE(s.error.empty()) << s.error;
  ASSERT_EQ(s.commands.size(), 4u);
  Input in;
  in.nameSteering("LeftButton", "RightButton", "Horizontal");  // as the game does
  // J steers nothing until it is bound, so the binding has to be in place before frame 0 is fed.
  ASSERT_EQ(in.bindings().bind(Action::SteerLeft, KeyCode::J), KeyBindings::Outcome::Bound);
  std::size_t next = 0;
  feedInputScript(s, next, 0, in);
  // Read before beginFrame, while the presses are still pending: J gives LeftButton and the
  // d-pad's right gives RightButton, in the script's order.
  ASSERT_EQ(in.pendingPointers().size(), 2u) << "J and the d-pad hold their steering buttons";
  EXPECT_EQ(in.pendingPointers()[0].widget, "LeftButton");
  EXPECT_EQ(in.pendingPointers()[1].widget, "RightButton");
  in.clearPointers();
  in.beginFrame(0.1f);
  // J reads back as Key::A because it is bound to SteerLeft; the test never asks for a key named
  // J.
  EXPECT_TRUE(in.getKey(Key::A));
  EXPECT_TRUE(in.getKey(Key::PadRight));
  feedInputScript(s, next, 1, in);
  in.beginFrame(0.1f);
  EXPECT_TRUE(in.getKey(Key::PadLeft)) << "the stick holds the left side";
  feedInputScript(s, next, 2, in);
  in.beginFrame(0.1f);
  // The pad's A button arrives as Enter, and the press makes the gamepad the last device used
  // although the script began on the keyboard.
  EXPECT_TRUE(in.getKeyDown(Key::Enter));
  EXPECT_EQ(in.lastDevice(), InputDevice::Gamepad);
}

TEST(InputScriptDevices, AResizeSetsTheVirtualScreenOrHandsItToTheWindow) {
  // The virtual screen size is shared by the whole program, so it is put back at the end for the
  // tests that run after this one.
  const Vec2 saved = Canvas::screenSize();
  const InputScript s = parseInputScript("0 resize 560 1000\n3 resize 1920 1080\n", "s");
  ASSERT_TRUE(s.error.empty()) << s.error;
  Input in;
  std::size_t next = 0;
  feedInputScript(s, next, 0, in);
  EXPECT_EQ(Canvas::screenSize().x, 560);
  EXPECT_EQ(Canvas::screenSize().y, 1000);
  Vec2 asked{};
  // With a callback the feed hands the size over and leaves Canvas alone, so the width is still
  // the 560 that frame 0 set.
  feedInputScript(s, next, 3, in, [&](Vec2 size) { asked = size; });
  EXPECT_EQ(asked.x, 1920) << "a window takes it as its new size";
  EXPECT_EQ(asked.y, 1080);
  EXPECT_EQ(Canvas::screenSize().x, 560) << "and the virtual screen waits for the window";
  Canvas::screenSize() = saved;
}

TEST(InputScriptDevices, FocusAndUnplugLinesMoveTheApplicationPauseAsAWindowDoes) {
  const InputScript s =
      parseInputScript("0 focus lost\n1 focus gained\n2 pad A down\n3 pad A up\n4 pad unplug\n5 quit\n", "s");
  ASSERT_TRUE(s.error.empty()) << s.error;
  ASSERT_EQ(s.commands.size(), 6u);
  struct Step {
    bool wentDown, wentUp, held;
  };
  // Indexed by frame. Losing focus holds the pause until focus returns in frame 1, the pad's
  // presses in frames 2 and 3 leave it alone, and the unplug in frame 4 goes down and up within
  // one frame, so nothing is held afterwards.
  const Step steps[] = {{true, false, true},   {false, true, false}, {false, false, false},
                        {false, false, false}, {true, true, false},  {false, false, false}};
  Input in;
  std::size_t next = 0;
  for (std::uint64_t frame = 0; frame < std::size(steps); ++frame) {
    SCOPED_TRACE(frame);
    const bool quit = feedInputScript(s, next, frame, in);
    // The feed's result is true just for the frame that holds the quit line.
    EXPECT_EQ(quit, frame == 5);
    in.clearPointers();
    in.beginFrame(0.1f);
    EXPECT_EQ(in.getKeyDown(Key::AppPause), steps[frame].wentDown);
    EXPECT_EQ(in.getKeyUp(Key::AppPause), steps[frame].wentUp);
    EXPECT_EQ(in.getKey(Key::AppPause), steps[frame].held);
  }
}

TEST(InputScriptDevices, ABadDeviceLineIsNamedWithWhy) {
  struct Case {
    const char* line;
    const char* says;
  };
  // `says` is a fragment of the message, not all of it. "pad unplug now" has three words and so is
  // read as a button and its state, which is why it complains of a button called unplug. NaN has
  // its own case because comparisons with it are false, so a plain test for "below -1 or above 1"
  // would let it through.
  for (const Case& c :
       {Case{"5 keyboard Jay down", "unknown key code Jay"}, Case{"5 keyboard J", "keyboard takes"},
        Case{"5 keyboard J held", "down or up"}, Case{"5 pad X down", "unknown pad button X"},
        Case{"5 pad A", "pad takes"}, Case{"5 stick 1.5", "from -1 to 1"},
        Case{"5 stick nan", "from -1 to 1"}, Case{"5 stick left", "from -1 to 1"},
        Case{"5 stick", "stick takes"}, Case{"5 resize 1920", "a width and a height"},
        Case{"5 resize 15 720", "16 to 8192"}, Case{"5 resize 1280 9000", "16 to 8192"},
        Case{"5 resize 12.5 720", "16 to 8192"}, Case{"5 resize wide 720", "16 to 8192"},
        Case{"5 pad unplugged", "pad takes"}, Case{"5 pad unplug now", "unknown pad button unplug"},
        Case{"5 focus", "focus takes lost or gained"}, Case{"5 focus away", "focus takes lost or gained"},
        Case{"5 focus lost now", "focus takes lost or gained"}}) {
    SCOPED_TRACE(c.line);
    const InputScript s = parseInputScript(std::string("0 key A down\n") + c.line + "\n", "in.txt");
    EXPECT_TRUE(s.commands.empty());
    // rfind with position 0 can match just at the start, so this asks whether the message begins
    // with the file name and line.
    EXPECT_EQ(s.error.rfind("in.txt:2: ", 0), 0u) << s.error;
    EXPECT_NE(s.error.find(c.says), std::string::npos) << s.error;
  }
}

}  // namespace
}  // namespace brak::test
