// Dice on the table, headless: reading the face up, the detectors' rule, repeats on an edge and
// after a fall, the two seconds before a report, and a seed that gives the same faces every time.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "dice/DiceObject.h"
#include "dice/DiceSideDetector.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Math.h"
#include "platform/Random.h"
#include "platform/Rigidbody.h"
#include "platform/Runtime.h"
#include "platform/TriggerVolume.h"
#include "scenes/DiceTableBuilder.h"
#include "support/TestRun.h"

using namespace platform;
using anvil::DiceObject;

namespace {

struct Report {
    std::string diceType;
    int32_t value;
    double time;
};

class DiceTest : public testing_support::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        table = anvil::MakeDiceTable(e());
    }
    DiceObject* Die(const std::string& name, Vec3 at = {0, 0, 0}) {
        DiceObject* d = anvil::MakeDice(table.world, name, name + "Type", at);
        d->onResult.AddListener([this, d](DiceObject* who, const std::string& type, int32_t v) {
            EXPECT_EQ(who, d);
            reports.push_back({type, v, e().time()});
        });
        return d;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) e().Frame(Engine::kFixedStep);
    }
    // A throw that has already happened: the die put down by hand, marked as rolling.
    void LayDown(DiceObject* d, Quat rotation, Vec3 at) {
        d->Roll(at, {0, 0, 1}, 0, 0);
        // Off and on again drops the throw's spin before it acts; the die stays rolling.
        d->gameObject()->SetActive(false);
        d->gameObject()->SetActive(true);
        d->rig->SetRotation(rotation);
        d->rig->SetPosition(at);
    }

    anvil::DiceTable table;
    std::vector<Report> reports;
};

}  // namespace

TEST_F(DiceTest, ADieLaidOnEachFaceReportsTheFaceUp) {
    // Which of the die's own axes points up, and the value a real die shows there.
    const std::pair<Vec3, int> cases[] = {
        {{0, 0, 0}, 1},  {{180, 0, 0}, 6}, {{-90, 0, 0}, 2},
        {{90, 0, 0}, 5}, {{0, 0, 90}, 3},  {{0, 0, -90}, 4},
    };
    for (auto [euler, value] : cases) {
        SCOPED_TRACE(testing::Message() << "turned " << euler.x << "," << euler.y << "," << euler.z);
        reports.clear();
        DiceObject* d = Die("dice" + std::to_string(value));
        const Quat q = Quat::FromEuler(euler);
        LayDown(d, q, {0, anvil::DiceTableLayout::kDieSize / 2 + 0.01f, 0});
        Steps(150);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].value, value);
        EXPECT_EQ(reports[0].diceType, d->diceType);
        EXPECT_FALSE(d->rolling);
        EXPECT_EQ(d->throwCount(), 1);
        e().Destroy(d->gameObject());
        Steps(1);
    }
}

TEST_F(DiceTest, TheLastDetectorToTouchOrLeaveTheTableDecides) {
    DiceObject* d = Die("dice");
    auto volume = [&](int side) {
        return d->gameObject()->FindChild("side" + std::to_string(side))->GetComponent<TriggerVolume>();
    };
    GameObject* rim = table.table->FindChild("rimLeft");
    struct Step {
        int side;
        bool enter;
        GameObject* other;
        int32_t roll;
        bool isEnter;
    };
    // Entering with 3 and then leaving with 4 leaves 4 and no contact; the rim is not the table.
    const Step steps[] = {
        {3, true, table.table, 3, true}, {5, true, rim, 3, true},  {4, false, table.table, 4, false},
        {2, true, table.table, 2, true}, {2, false, rim, 2, true},
    };
    for (const Step& st : steps) {
        auto& ev = st.enter ? volume(st.side)->onTriggerEnter : volume(st.side)->onTriggerExit;
        ev.Invoke(st.other);
        EXPECT_EQ(d->roll, st.roll) << st.side;
        EXPECT_EQ(d->isEnter, st.isEnter) << st.side;
    }
}

TEST_F(DiceTest, AtRestWithinTwoSecondsItReportsOnceTwoSecondsHavePassed) {
    DiceObject* d = Die("dice");
    const double start = e().time();
    LayDown(d, Quat::Identity(), {0.2f, anvil::DiceTableLayout::kDieSize / 2, 0.1f});
    Steps(99);  // 1.98 s: long at rest, not yet two seconds
    EXPECT_TRUE(d->rig->velocity().Length() < DiceObject::kRestSpeed);
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(d->rolling);
    Steps(1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NEAR(reports[0].time - start, 2.0, 1e-6);
    EXPECT_EQ(reports[0].value, 1);
    Steps(200);
    EXPECT_EQ(reports.size(), 1u) << "one report per throw";
}

TEST_F(DiceTest, ADieOnAnEdgeOrFallenOffTheTableIsThrownAgain) {
    using L = anvil::DiceTableLayout;
    const float s = L::kDieSize;
    struct Case {
        const char* name;
        Quat rotation;
        Vec3 at;
        bool gravity;
        const char* line;
    };
    const Case cases[] = {
        // Balanced on an edge (held there: no gravity), no detector near the felt.
        {"edge",
         Quat::FromEuler({0, 0, 45}),
         {0, s * 0.7072f, 0},
         false,
         "DiceObject::FixedUpdate()[ thrown again: no face on the table ] : dice"},
        // Pushed off the table: below -10 after 1.43 s, but the height counts only from 2 s.
        {"fall",
         Quat::Identity(),
         {3, 0.5f, 0},
         true,
         "DiceObject::FixedUpdate()[ thrown again: fell off the table ] : dice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiceObject* d = Die("dice");
        LayDown(d, Quat::Identity(), {0, s / 2, 0});
        Steps(5);  // flat on the felt first: a face is read
        ASSERT_TRUE(d->isEnter);
        d->rig->SetRotation(c.rotation);
        d->rig->SetPosition(c.at);
        d->rig->SetUseGravity(c.gravity);
        LogCapture log;
        Steps(94);
        EXPECT_EQ(d->roll, 1) << "the face read last stays";
        EXPECT_FALSE(d->isEnter) << "but it has left the felt";
        EXPECT_EQ(d->throwCount(), 1);
        Steps(1);
        EXPECT_TRUE(log.Has(LogLevel::Info, c.line));
        EXPECT_EQ(log.Count(LogLevel::Info, "thrown again"), 1u);
        EXPECT_EQ(d->throwCount(), 2);
        // Thrown again from the same start (on the felt here), with gravity, a new force and spin.
        EXPECT_TRUE(d->rolling);
        EXPECT_FLOAT_EQ(d->time(), 0);
        EXPECT_TRUE(d->rig->useGravity());
        EXPECT_LT((d->gameObject()->WorldPosition() - Vec3{0, s / 2, 0}).Length(), 0.1f);
        EXPECT_TRUE(reports.empty());
        e().Destroy(d->gameObject());
        Steps(1);
    }
}

TEST(DiceSeed, TheSameSeedThrowsTheSameFaces) {
    // Throws of a pair as the dice table makes them, from a fresh run each time.
    auto run = [](uint64_t seed) {
        const std::filesystem::path dir = testing_support::MakeTempDir("dice-seed");
        platform::RuntimeOptions o;
        o.dataDir = dir;
        o.seeded = true;
        o.seed = seed;
        o.logToFile = false;
        std::string error;
        auto rt = Runtime::Create(std::move(o), &error);
        EXPECT_TRUE(rt) << error;
        Engine& e = rt->engine();
        anvil::DiceTable t = anvil::MakeDiceTable(e);
        std::array<DiceObject*, 2> dice{};
        std::array<int32_t, 2> got{};
        for (int i = 0; i < 2; ++i) {
            dice[i] = anvil::MakeDice(t.world, "dice" + std::to_string(i), "", {0.3f * i, 0, 0});
            dice[i]->onResult.AddListener(
                [&got, i](DiceObject*, const std::string&, int32_t v) { got[i] = v; });
        }
        std::vector<int32_t> faces;
        for (int n = 0; n < 4; ++n) {
            std::vector<GameObject*> left = t.positionList;
            got = {};
            for (DiceObject* d : dice) {
                const int pick = e.random().Range(0, static_cast<int>(left.size()));
                const Vec3 at = left[pick]->WorldPosition();
                left.erase(left.begin() + pick);
                const Vec3 to = t.table->WorldPosition() - at;
                d->Roll(at, to * (1 / to.Length()), 13, 16);
            }
            int steps = 0;
            for (; (got[0] == 0 || got[1] == 0) && steps < 500; ++steps) e.Frame(Engine::kFixedStep);
            faces.insert(faces.end(), {got[0], got[1], steps});
        }
        rt.reset();
        std::filesystem::remove_all(dir);
        return faces;
    };
    const std::vector<int32_t> a = run(5), b = run(5), c = run(6);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    for (size_t i = 0; i < a.size(); i += 3)
        EXPECT_TRUE(a[i] >= 1 && a[i] <= 6 && a[i + 1] >= 1 && a[i + 1] <= 6);
}
