// Widgets and input: front-most hits, covers that block, drags that cancel clicks, toggle groups,
// tweens, the back key.
#include <gtest/gtest.h>

#include "platform/Input.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"
#include "support/TestRun.h"

using namespace platform;
using testing_support::PlatformTest;

namespace {

// Builds small widget scenes in the engine that the PlatformTest base supplies, feeds them pointer
// and key input, and checks counters, flags and positions. A button's listener adds to a counter
// owned by the test, and input goes in through e().input() with a frame run before its effect is
// read. Positions are centre points, and a smaller z is nearer the viewer.
class WidgetsTest : public PlatformTest {
protected:
    // The Image gives the button its area to hit. The listener keeps the raw counter pointer, so
    // the counter must outlive the last click.
    Button* MakeButton(const std::string& name, Vec3 pos, Vec2 size, int* clicks,
                       GameObject* parent = nullptr) {
        GameObject* o = e().CreateObject(name, parent);
        o->localPosition = pos;
        o->AddComponent<Image>()->size = size;
        auto* b = o->AddComponent<Button>();
        b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
    void Tap(Vec2 at) {
        e().input().PointerDown(at);
        e().input().PointerUp(at);
        Frames(1);
    }
};

TEST_F(WidgetsTest, ClickGoesToTheFrontMostControlAndACoverBlocksIt) {
    int back = 0, front = 0;
    MakeButton("back", {0, 0, 0}, {200, 200}, &back);
    // Front spans x 0 to 100 and back spans -100 to 100, so a tap at 60 lies on both and one at
    // -80 on back alone.
    Button* f = MakeButton("front", {50, 0, -10}, {100, 100}, &front);
    Tap({60, 0});
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 0);
    Tap({-80, 0});
    EXPECT_EQ(back, 1);
    // A dim cover nearer the viewer takes the touch and does nothing with it.
    GameObject* cover = e().CreateObject("cover");
    cover->localPosition = {0, 0, -1000};
    // The cover has an Image but no Button: being hit is enough to stop a tap from reaching what
    // lies behind.
    cover->AddComponent<Image>()->size = {720, 1280};
    Tap({60, 0});
    Tap({-80, 0});
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 1);
    cover->SetActive(false);
    f->SetInteractable(false);
    Tap({60, 0});
    EXPECT_EQ(front, 1) << "a disabled button does not click";
}

TEST_F(WidgetsTest, ChildLabelsDoNotStealClicksAndEqualDepthFollowsTreeOrder) {
    int a = 0, b = 0;
    Button* first = MakeButton("a", {0, 0, 0}, {100, 100}, &a);
    auto* label = e().CreateObject("text", first->gameObject())->AddComponent<Text>();
    // As large as the button, so the tap at the centre lands on the label too and must still count
    // for its parent.
    label->size = {100, 100};
    Tap({0, 0});
    EXPECT_EQ(a, 1);
    MakeButton("b", {0, 0, 0}, {100, 100}, &b);  // later sibling at the same depth is in front
    Tap({0, 0});
    EXPECT_EQ(b, 1);
    EXPECT_EQ(a, 1);
}

TEST_F(WidgetsTest, MovingPastTheDragThresholdScrollsInsteadOfClicking) {
    GameObject* area = e().CreateObject("list");
    auto* scroll = area->AddComponent<ScrollArea>();
    scroll->size = {400, 400};
    scroll->content = e().CreateObject("content", area);
    scroll->contentSize = {400, 1000};
    int clicks = 0;
    MakeButton("item0", {0, 0, 0}, {300, 100}, &clicks, scroll->content);
    auto& in = e().input();
    in.PointerDown({0, 0});
    in.PointerMove({0, 5});  // within the threshold: still a press
    in.PointerUp({0, 5});
    Frames(1);
    EXPECT_EQ(clicks, 1);
    in.PointerDown({0, 0});
    // Moving 60 units gives up the press and becomes a scroll offset of 60, so the click count
    // stays at 1.
    in.PointerMove({0, 60});
    in.PointerUp({0, 60});
    Frames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(scroll->scrollOffset(), 60);
    // The range is the content's height less the area's, 1000 - 400 = 600, which caps 60 + 10000.
    scroll->ScrollBy(10000);
    EXPECT_FLOAT_EQ(scroll->scrollOffset(), 600) << "clamped to the content";
}

TEST_F(WidgetsTest, ToggleGroupKeepsExactlyOneOn) {
    GameObject* g = e().CreateObject("tabs");
    auto* group = g->AddComponent<ToggleGroup>();
    std::vector<Toggle*> tabs;
    std::vector<int> changes(3, 0);
    for (int i = 0; i < 3; ++i) {
        GameObject* o = e().CreateObject("tab" + std::to_string(i), g);
        o->localPosition = {i * 120.0f, 0, 0};
        o->AddComponent<Image>()->size = {100, 100};
        auto* t = o->AddComponent<Toggle>();
        t->group = group;
        t->graphic = e().CreateObject("lit", o);
        t->onValueChanged.AddListener([&changes, i](bool) { ++changes[i]; });
        tabs.push_back(t);
    }
    // Turning off a tab here must not notify, or the counts at the end would be higher.
    for (auto* t : tabs) t->SetIsOn(false);  // joins the group
    tabs[0]->SetIsOn(true);
    // Tabs stand 120 apart, so this hits the middle of the second; the group then turns the first
    // off.
    Tap({120, 0});
    EXPECT_FALSE(tabs[0]->isOn());
    EXPECT_TRUE(tabs[1]->isOn());
    EXPECT_TRUE(tabs[1]->graphic->activeSelf());
    EXPECT_FALSE(tabs[0]->graphic->activeSelf());
    Tap({120, 0});  // the lit one stays lit
    EXPECT_TRUE(tabs[1]->isOn());
    EXPECT_EQ(changes, (std::vector<int>{2, 1, 0}));  // on, then off
}

TEST_F(WidgetsTest, PositionTweenEndsOnItsTargetAndFiresOnce) {
    GameObject* o = e().CreateObject("panel");
    auto* tw = o->AddComponent<TweenPosition>();
    tw->from = {573, 0, 0};
    tw->to = {79, 0, 0};
    tw->duration = 0.25f;
    int finished = 0;
    tw->onFinished.AddListener([&] { ++finished; });
    Frames(1);  // Start
    // Runs on past the 0.25 second duration, so a second firing of onFinished would show.
    for (int i = 0; i < 30; ++i) Frames(1);
    EXPECT_FLOAT_EQ(o->localPosition.x, 79);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(tw->enabled());
    // Restart returns the panel to its start at once, before a frame runs, and plays again
    // although the finished tween had disabled itself.
    tw->Restart();
    EXPECT_FLOAT_EQ(o->localPosition.x, 573);
    for (int i = 0; i < 30; ++i) Frames(1);
    EXPECT_EQ(finished, 2);
}

TEST_F(WidgetsTest, BackKeyIsSeenForOneFrame) {
    struct Watcher : Component {
        int seen = 0;
        void Update(float) override { seen += engine().input().GetBackKeyDown() ? 1 : 0; }
    };
    auto* w = e().CreateObject("w")->AddComponent<Watcher>();
    Frames(1);
    e().input().BackKey();
    // Update polls in each of three frames, so a count of 1 shows the key was cleared after one.
    Frames(3);
    EXPECT_EQ(w->seen, 1);
}

}  // namespace
