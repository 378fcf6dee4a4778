// Dice on the table, headless: reading the face up, repeats on an edge and after a fall, the two
// seconds before a report, and a seed that gives the same faces every time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dice/DiceObject.h"
#include "dice/DiceSideDetector.h"
#include "dice/DiceTableBuilder.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Math.h"
#include "platform/Random.h"
#include "platform/Rigidbody.h"
#include "platform/Runtime.h"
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
        {{0, 0, 0}, 1}, {{180, 0, 0}, 6}, {{-90, 0, 0}, 2}, {{90, 0, 0}, 5}, {{0, 0, 90}, 3}, {{0, 0, -90}, 4},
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
