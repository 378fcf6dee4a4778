// Binding screens to their widgets: the check of the bound fields and what a screen missing one
// does, presses and toggles through weak handles, and their click sounds.
#include <gtest/gtest.h>

#include <deque>

#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Automation.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "scenes/MainScene.h"
#include "support/TestRun.h"
#include "ui/Binding.h"
#include "weapons/UIStrengthenDlg.h"

using namespace anvil;
using namespace platform;
using testing_support::TestRun;

namespace {

// A screen with two buttons and a list of labels, the first button bound to Press.
class TestScreen : public Component {
public:
    // The fields start as null and are filled by the test between BeginBuild() and EndBuild(),
    // before Awake() looks at them.
    Button* btnA = nullptr;
    Button* btnB = nullptr;
    std::vector<Text*> labels;
    bool bound = false;
    int presses = 0;
    int updates = 0;

    // FieldsBound() logs a line for each missing field and returns false if there is one. A list
    // with a null entry counts as missing. The handler is attached only to a whole screen, so a
    // broken one has nothing for a press to run.
    void Awake() override {
        bound = FieldsBound(*this, "TestScreen::Awake()",
                            {ANVIL_BOUND(btnA), ANVIL_BOUND(btnB), ANVIL_BOUND(labels)});
        if (bound) OnClick(btnA, this, &TestScreen::Press);
    }
    void Update(float) override { ++updates; }
    void Press() { ++presses; }
};

// A screen without bound fields, for the presses alone.
class Counter : public Component {
public:
    int presses = 0;
    void Press() { ++presses; }
};

// Returns the live history and not a copy, so a test has to note its size before a press and
// compare afterwards. The cast is unchecked and relies on the run using the null audio device.
const std::deque<NullAudioDevice::Played>& Sounds(TestRun& run) {
    return static_cast<NullAudioDevice&>(run.rt().audio()).history();
}

class Binding : public ::testing::Test {
protected:
    TestRun run;
    void SetUp() override { run.Frames(2); }  // the intro: the sound players exist
    Engine& e() { return run.engine(); }
    // The button gets no parent, so it is not destroyed along with a screen; a test can press it
    // afterwards or has to destroy it itself.
    Button* MakeButton(const char* name) { return e().CreateObject(name)->AddComponent<Button>(); }
};

TEST_F(Binding, AScreenMissingAFieldNamesItAndSwitchesItselfOff) {
    struct Case {
        bool a, b, label0, label1;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {true, true, true, true, {}},
        {true, false, true, true, {"TestScreen::Awake()[ field not bound : btnB"}},
        {false,
         true,
         true,
         false,
         {"TestScreen::Awake()[ field not bound : btnA", "TestScreen::Awake()[ field not bound : labels"}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        // Made in each case, even if the field is left null, so there is a button to press below.
        Button* a = MakeButton("a");
        GameObject* o = e().CreateObject("screen");
        e().BeginBuild();  // the fields are bound before the screen wakes, as a builder does
        auto* screen = o->AddComponent<TestScreen>();
        screen->btnA = c.a ? a : nullptr;
        screen->btnB = c.b ? MakeButton("b") : nullptr;
        // The list has two entries in all cases; a missing label is a null entry and not a shorter
        // list.
        screen->labels = {c.label0 ? o->AddComponent<Text>() : nullptr,
                          c.label1 ? o->AddComponent<Text>() : nullptr};
        e().EndBuild();
        run.Frames(2);
        // Read after the frames and just before the press, so sounds from the start of the screen
        // are not counted.
        const size_t sounds = Sounds(run).size();
        a->Click();

        // No expected error lines means a whole screen, and the checks below follow from this one
        // value.
        const bool whole = c.lines.empty();
        EXPECT_EQ(log.Texts(LogLevel::Error), c.lines);
        EXPECT_EQ(screen->bound, whole);
        EXPECT_EQ(screen->enabled(), whole);
        // Both the component and its object are switched off, not just the component.
        EXPECT_EQ(o->activeSelf(), whole);
        EXPECT_EQ(screen->updates > 0, whole) << "a switched-off screen gets no Update";
        EXPECT_EQ(screen->presses, whole ? 1 : 0) << "nor runs a handler";
        EXPECT_EQ(Sounds(run).size(), sounds + (whole ? 1 : 0));
        // Destroyed objects go when a frame runs, hence the frame below: the next case starts
        // without this screen and its button.
        e().Destroy(o);
        e().Destroy(a->gameObject());
        run.Frames(1);
    }
}

TEST_F(Binding, APressRunsTheHandlerThenItsClickAndNothingOnceTheScreenIsGone) {
    GameObject* o = e().CreateObject("screen");
    auto* screen = o->AddComponent<Counter>();
    struct Case {
        Click click;
        std::vector<std::string> sounds;
    };
    const Case cases[] = {
        {Click::normal, {"Sound/button"}}, {Click::heavy, {"Sound/button_1"}}, {Click::none, {}}};
    for (const Case& c : cases) {
        Button* b = MakeButton("b");
        size_t soundsAtPress = 0;
        // The lambda refers to locals of this pass of the loop, so the button may be pressed only
        // within it.
        OnClick(
            b, screen,
            [&](Counter& s) {
                ++s.presses;
                soundsAtPress = Sounds(run).size();
            },
            c.click);
        const size_t before = Sounds(run).size();
        b->Click();
        // For Click::normal the history has the same length inside the handler as before the
        // press, and one entry more afterwards.
        EXPECT_EQ(soundsAtPress, before) << "the handler runs before the click";
        std::vector<std::string> played;
        for (size_t i = before; i < Sounds(run).size(); ++i) played.push_back(Sounds(run)[i].path);
        EXPECT_EQ(played, c.sounds);
    }
    // One press per case, Click::none included: that choice silences the button but still runs the
    // handler.
    EXPECT_EQ(screen->presses, 3);

    // The button outlives the screen: its presses do nothing, not even the click.
    Button* left = MakeButton("left");
    // No click is chosen here. The default makes one sound on a live screen, as the first test
    // shows, so an unchanged history below means the press was dropped whole.
    OnClick(left, screen, &Counter::Press);
    e().Destroy(o);
    // The destruction takes effect in this frame; without it the weak handle could still find the
    // screen.
    run.Frames(1);
    const size_t sounds = Sounds(run).size();
    left->Click();
    EXPECT_EQ(Sounds(run).size(), sounds);
    OnClick(static_cast<Button*>(nullptr), screen, &Counter::Press);  // an absent button binds nothing
}

TEST_F(Binding, ALoneToggleClicksAtEveryChangeAGroupOnceAPress) {
    GameObject* o = e().CreateObject("screen");
    auto* screen = o->AddComponent<Counter>();
    std::vector<std::string> changes;
    // Makes a toggle under the screen which notes its changes as its name and a sign, such as
    // "gold+" for on. A null group makes it stand alone.
    auto make = [&](const char* name, ToggleGroup* group) {
        auto* t = e().CreateObject(name, o)->AddComponent<Toggle>();
        t->group = group;
        OnToggle(t, screen, [&changes, name](Counter&, bool on) {
            changes.push_back(name + std::string(on ? "+" : "-"));
        });
        return t;
    };
    Toggle* lone = make("lone", nullptr);
    size_t sounds = Sounds(run).size();
    lone->Click();
    lone->Click();
    EXPECT_EQ(changes, (std::vector<std::string>{"lone+", "lone-"}));
    EXPECT_EQ(Sounds(run).size(), sounds + 2);

    auto* group = o->AddComponent<ToggleGroup>();
    Toggle* cash = make("cash", group);
    Toggle* gold = make("gold", group);
    // One page has to be on at the start, or the press on gold would have nothing to turn off.
    cash->SetIsOn(true, false);
    // Forgets what the setup may have noted, so the list holds just the effects of the press on
    // gold.
    changes.clear();
    sounds = Sounds(run).size();
    gold->Click();
    // One press changes two toggles, and the one going off is told first. Both handlers run, yet
    // only one click is heard.
    EXPECT_EQ(changes, (std::vector<std::string>{"cash-", "gold+"}));
    EXPECT_EQ(Sounds(run).size(), sounds + 1) << "the page turned off does not click";
}

TEST_F(Binding, AStrengtheningPageMissingAButtonStaysShutAndTheMainScreenRuns) {
    // Builds the real main screen and then takes away one button, so the check runs on the page's
    // own fields and not on a test class.
    e().RegisterScene("BrokenMain", [](Engine& engine) {
        BuildMainScene(engine);
        // Unbound before the page wakes: the builder forgot the button.
        FindPath(engine, "*/strengthenDlg")->GetComponent<UIStrengthenDlg>()->btnStrengthen = nullptr;
    });
    LogCapture log;
    e().LoadSceneAsync("BrokenMain");
    // The scene loads asynchronously, so frames have to pass before the page has woken and its
    // error can be counted.
    run.Frames(30);
    EXPECT_EQ(log.Count(LogLevel::Error, "UIStrengthenDlg::Awake()[ field not bound : btnStrengthen"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "field not bound"), 1u) << "only the missing field is named";
    // A page that fails the check must not become the instance, or other screens would reach one
    // with a null button.
    EXPECT_EQ(UIStrengthenDlg::Instance(), nullptr) << "not registered";
    // The page is found by path because Instance() is null, and it is found although it is
    // switched off.
    GameObject* page = FindPath(e(), "*/strengthenDlg");
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->activeSelf()) << "the main screen's opening leaves it shut";
    // The rest of the main screen works: the mission panel opens.
    GameObject* open = FindPath(e(), "*/UIMisstionDlg/btnOpen");
    ASSERT_NE(open, nullptr);
    open->GetComponent<Button>()->Click();
    run.Frames(30);
    EXPECT_TRUE(FindPath(e(), "*/UIMisstionDlg/body")->activeSelf());
}

}  // namespace
