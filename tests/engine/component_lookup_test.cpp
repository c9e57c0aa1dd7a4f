// Looking up a behaviour by its class on an object: by the class itself or by a class it extends.
#include <gtest/gtest.h>

#include "platform/object.h"
#include "platform/widgets.h"

namespace brak {
namespace {

// Each lookup is asked several times over, so that the answers given once a class has been met
// are checked as well as the first.
TEST(ComponentLookup, FindsABehaviourByItsClassOrAClassItExtendsEveryTimeItIsAsked) {
  GameObject imageHolder("image"), widgetHolder("widget"), labelHolder("label"), buttonHolder("button");
  Image& image = imageHolder.add<Image>();
  Widget& widget = widgetHolder.add<Widget>();
  Label& label = labelHolder.add<Label>();
  WidgetGroup& group = buttonHolder.add<WidgetGroup>();
  Button& button = buttonHolder.add<Button>();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(imageHolder.get<Widget>(), &image);
    EXPECT_EQ(imageHolder.get<Image>(), &image);
    EXPECT_EQ(imageHolder.get<Label>(), nullptr);
    EXPECT_EQ(widgetHolder.get<Widget>(), &widget);
    EXPECT_EQ(widgetHolder.get<Image>(), nullptr);
    EXPECT_EQ(labelHolder.get<Widget>(), &label);
    EXPECT_EQ(labelHolder.get<Image>(), nullptr);
    // The second behaviour of an object is found past a first of another class.
    EXPECT_EQ(buttonHolder.get<Button>(), &button);
    EXPECT_EQ(buttonHolder.get<WidgetGroup>(), &group);
    EXPECT_EQ(buttonHolder.get<Widget>(), nullptr);
    EXPECT_EQ(buttonHolder.get<Behaviour>(), &group);
  }
}

}  // namespace
}  // namespace brak
