// Physics: resting on a floor, forces and their modes, teleports, trigger contacts with a tag
// filter, objects leaving the world, bad input, reading the up face, and repeatable runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/BoxCollider.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Rigidbody.h"
#include "platform/TriggerVolume.h"

using namespace platform;

namespace {

// A bare engine stepped one fixed step per frame, with a 20 m floor whose top is at y = 0.
class Scene {
public:
    Engine engine{Services{}};

    PhysicsWorld& world() { return PhysicsWorld::Of(engine); }

    GameObject* Floor(std::string tag = "Dice Table") {
        GameObject* floor = engine.CreateObject("Floor");
        floor->SetTag(std::move(tag));
        floor->localPosition = {0, -0.5f, 0};
        floor->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
        return floor;
    }

    GameObject* Box(std::string name, Vec3 at, float size = 1, float mass = 1) {
        GameObject* box = engine.CreateObject(std::move(name));
        box->localPosition = at;
        box->AddComponent<BoxCollider>()->SetSize({size, size, size});
        box->AddComponent<Rigidbody>()->SetMass(mass);
        return box;
    }

    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(Engine::kFixedStep);
    }
    void Seconds(float s) { Steps(static_cast<int>(s / Engine::kFixedStep + 0.5f)); }
};

// Enter/Stay/Exit reports of one volume, as "Enter:Name" lines.
struct Recorder {
    std::vector<std::string> lines;
    int stays = 0;
    void Listen(TriggerVolume* v) {
        v->onTriggerEnter.AddListener([this](GameObject* o) { lines.push_back("Enter:" + o->name()); });
        v->onTriggerStay.AddListener([this](GameObject*) { ++stays; });
        v->onTriggerExit.AddListener([this](GameObject* o) { lines.push_back("Exit:" + o->name()); });
    }
};

}  // namespace

TEST(Physics, DroppedBoxComesToRestOnTheFloorAndSleeps) {
    struct Case {
        float size;
        Quat start;
    };
    const Case cases[] = {
        {1.0f, Quat::Identity()},
        {0.2f, Quat::Identity()},               // die-sized: the collision margin must not show
        {0.2f, Quat::FromEuler({30, 20, 45})},  // lands on an edge, tips over onto a face
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size);
        Scene s;
        s.Floor();
        GameObject* box = s.Box("Box", {0, 2, 0}, c.size);
        box->localRotation = c.start;
        auto* rb = box->GetComponent<Rigidbody>();
        s.Seconds(6);
        EXPECT_NEAR(box->localPosition.y, c.size / 2, 0.01f * c.size);
        EXPECT_NEAR(box->localPosition.x, 0, 0.5f);
        EXPECT_TRUE(rb->IsSleeping());
        EXPECT_EQ(rb->velocity(), Vec3::Zero());
        // Resting on a face: the face pointing up points straight up.
        const Vec3 up = box->localRotation.Rotate(FaceNormal(UpFace(box->localRotation)));
        EXPECT_NEAR(up.y, 1, 1e-3f);
    }
}

TEST(Physics, ForceModesChangeTheVelocityByTheExpectedAmount) {
    // Each case gives a 2 kg body 1 m/s along x; a force acts during one step only.
    struct Case {
        const char* name;
        ForceMode mode;
        Vec3 amount;
    };
    const Case cases[] = {
        {"force", ForceMode::Force, {2 / Engine::kFixedStep, 0, 0}},  // F = m dv / dt
        {"impulse", ForceMode::Impulse, {2, 0, 0}},
        {"velocity change", ForceMode::VelocityChange, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        s.world().SetGravity(Vec3::Zero());
        GameObject* box = s.Box("Box", {0, 5, 0}, 1, 2);
        auto* rb = box->GetComponent<Rigidbody>();
        rb->AddForce(c.amount, c.mode);
        s.Steps(1);
        EXPECT_NEAR(rb->velocity().x, 1, 1e-4f);
        s.Steps(49);  // one second in all
        EXPECT_NEAR(rb->velocity().x, 1, 1e-4f);
        EXPECT_NEAR(box->localPosition.x, 1, 1e-3f);
        EXPECT_NEAR(box->localPosition.y, 5, 1e-6f);
    }
}

TEST(Physics, TorqueModesAndRelativeForces) {
    // A 6 kg unit cube has an inertia of 1 about each axis, so torque amounts read as rad/s.
    const std::pair<ForceMode, float> torques[] = {
        {ForceMode::Force, 1 / Engine::kFixedStep}, {ForceMode::Impulse, 1}, {ForceMode::VelocityChange, 1}};
    for (auto [mode, amount] : torques) {
        Scene s;
        s.world().SetGravity(Vec3::Zero());
        auto* rb = s.Box("Box", {0, 5, 0}, 1, 6)->GetComponent<Rigidbody>();
        rb->SetAngularDrag(0);
        rb->AddTorque({0, amount, 0}, mode);
        s.Steps(2);
        EXPECT_NEAR(rb->angularVelocity().y, 1, 1e-4f) << static_cast<int>(mode);
    }

    // A body turned a quarter about y pushes "forward" along its own x, which is world -z.
    Scene s;
    s.world().SetGravity(Vec3::Zero());
    GameObject* box = s.Box("Box", {0, 5, 0});
    box->localRotation = Quat::FromEuler({0, 90, 0});
    s.Steps(1);
    auto* rb = box->GetComponent<Rigidbody>();
    rb->AddRelativeForce({1, 0, 0}, ForceMode::VelocityChange);
    EXPECT_NEAR(rb->velocity().x, 0, 1e-5f);
    EXPECT_NEAR(rb->velocity().z, -1, 1e-5f);
}

TEST(Physics, TeleportsKinematicBodiesAndGravity) {
    Scene s;
    s.Floor();
    GameObject* box = s.Box("Box", {0, 0.5f, 0});
    auto* rb = box->GetComponent<Rigidbody>();
    s.Seconds(3);
    ASSERT_TRUE(rb->IsSleeping());

    // Moving the transform by hand wakes the body and it falls from there.
    box->localPosition = {3, 2, 0};
    s.Steps(1);
    EXPECT_FALSE(rb->IsSleeping());
    EXPECT_NEAR(box->localPosition.x, 3, 1e-5f);
    EXPECT_LT(box->localPosition.y, 2);

    // SetPosition/SetRotation move body and object together.
    rb->SetPosition({-2, 4, 1});
    rb->SetRotation(Quat::FromEuler({0, 0, 90}));
    EXPECT_EQ(box->localPosition, (Vec3{-2, 4, 1}));
    EXPECT_EQ(rb->position(), (Vec3{-2, 4, 1}));
    EXPECT_EQ(UpFace(rb->rotation()), BoxFace::PosX);

    // Without gravity it hangs where it is.
    rb->SetVelocity(Vec3::Zero());
    rb->SetUseGravity(false);
    s.Steps(20);
    EXPECT_NEAR(box->localPosition.y, 4, 1e-5f);

    // A kinematic body follows its transform and shoves the dynamic body it runs into.
    GameObject* pusher = s.Box("Pusher", {0, 0.5f, -3});
    pusher->GetComponent<Rigidbody>()->SetKinematic(true);
    GameObject* pushed = s.Box("Pushed", {0, 0.5f, 1});
    for (int i = 0; i < 100; ++i) {
        pusher->localPosition.z += 0.05f;  // 2.5 m/s towards the other box
        s.Steps(1);
    }
    EXPECT_NEAR(pusher->localPosition.z, 2, 1e-4f);
    EXPECT_NEAR(pusher->localPosition.y, 0.5f, 1e-6f);
    EXPECT_GT(pushed->localPosition.z, 2.95f);  // ahead of the pusher's front face
}

TEST(Physics, TriggerReportsEnterStayAndExitOfTaggedColliders) {
    // Two boxes fall through a volume hanging over the floor; the filter decides who is seen.
    struct Case {
        std::string filterTag;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"Dice Table", {"Enter:Tagged", "Exit:Tagged"}},
        {"", {"Enter:Plain", "Enter:Tagged", "Exit:Plain", "Exit:Tagged"}},
        {"Nothing has this", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("filter \"" + c.filterTag + "\"");
        Scene s;
        s.Floor("Ground");
        GameObject* tagged = s.Box("Tagged", {0.1f, 4, 0});
        tagged->SetTag("Dice Table");
        s.Box("Plain", {-2, 4, 0});
        GameObject* zone = s.engine.CreateObject("Zone");
        zone->localPosition = {0, 2, 0};
        auto* volume = zone->AddComponent<TriggerVolume>();
        volume->SetSize({6, 1, 6});
        volume->filterTag = c.filterTag;
        Recorder rec;
        rec.Listen(volume);
        s.Seconds(3);
        std::vector<std::string> sorted = rec.lines;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, c.expected);
        EXPECT_EQ(rec.stays > 0, !c.expected.empty());
        EXPECT_EQ(volume->contactCount(), 0u);
    }
}

TEST(Physics, FaceDetectorsOnABodyTouchTheTableOnlyWhenTheirFaceIsDown) {
    Scene s;
    GameObject* table = s.Floor("Dice Table");
    GameObject* die = s.Box("Die", {0, 1, 0}, 0.2f);
    // A thin volume just outside each of the two y faces, poking through the face a little.
    auto detector = [&](const char* name, float y) {
        GameObject* d = s.engine.CreateObject(name, die);
        d->localPosition = {0, y, 0};
        auto* v = d->AddComponent<TriggerVolume>();
        v->SetSize({0.16f, 0.02f, 0.16f});
        v->filterTag = "Dice Table";
        return v;
    };
    TriggerVolume* bottom = detector("Bottom", -0.1f);
    TriggerVolume* top = detector("Top", 0.1f);
    Recorder bottomRec, topRec;
    bottomRec.Listen(bottom);
    topRec.Listen(top);
    s.Seconds(4);
    EXPECT_EQ(bottomRec.lines, (std::vector<std::string>{"Enter:Floor"}));
    EXPECT_TRUE(bottom->IsTouching(table));
    EXPECT_TRUE(topRec.lines.empty());
    EXPECT_FALSE(top->IsTouching(table));

    // Switching the die off and on again forgets the contact silently, then reports it afresh.
    die->SetActive(false);
    EXPECT_EQ(bottom->contactCount(), 0u);
    die->SetActive(true);
    s.Steps(1);
    EXPECT_EQ(bottomRec.lines, (std::vector<std::string>{"Enter:Floor", "Enter:Floor"}));
}

TEST(Physics, ObjectsLeaveTheWorldWhenDestroyedOrDisabled) {
    // A box resting inside a volume on the floor; it is destroyed, or switched off and on.
    for (bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "destroyed" : "disabled");
        Scene s;
        s.Floor();
        GameObject* box = s.Box("Box", {0, 0.5f, 0});
        GameObject* zone = s.engine.CreateObject("Zone");
        zone->localPosition = {0, 0.5f, 0};
        auto* volume = zone->AddComponent<TriggerVolume>();
        volume->SetSize({2, 2, 2});
        Recorder rec;
        rec.Listen(volume);
        s.Steps(5);
        std::sort(rec.lines.begin(), rec.lines.end());  // both begin on the first step
        ASSERT_EQ(rec.lines, (std::vector<std::string>{"Enter:Box", "Enter:Floor"}));
        const size_t objects = s.world().objectCount();  // floor, box, volume
        EXPECT_EQ(objects, 3u);

        if (destroy)
            s.engine.Destroy(box);
        else
            box->SetActive(false);
        s.Steps(1);
        EXPECT_EQ(s.world().objectCount(), objects - 1);
        const int stays = rec.stays;
        s.Steps(10);
        EXPECT_EQ(rec.stays - stays, 10);  // only the floor is still inside
        EXPECT_EQ(volume->contactCount(), 1u);
        // A destroyed collider is forgotten without a report; a disabled one has left.
        const std::vector<std::string> after =
            destroy ? std::vector<std::string>{"Enter:Box", "Enter:Floor"}
                    : std::vector<std::string>{"Enter:Box", "Enter:Floor", "Exit:Box"};
        EXPECT_EQ(rec.lines, after);
        if (!destroy) {
            box->SetActive(true);
            s.Steps(1);
            EXPECT_EQ(s.world().objectCount(), objects);
            EXPECT_EQ(rec.lines.back(), "Enter:Box");
        }
    }
}

TEST(Physics, ABoxWithoutItsBodyStaysBehindAsStaticCollider) {
    Scene s;
    s.Floor();
    GameObject* base = s.Box("Base", {0, 0.5f, 0});
    s.Steps(1);
    s.engine.Destroy(base->GetComponent<Rigidbody>());
    s.Steps(1);
    EXPECT_EQ(s.world().objectCount(), 2u);  // floor and the box, now static
    GameObject* top = s.Box("Top", {0, 3, 0});
    s.Seconds(4);
    EXPECT_NEAR(top->localPosition.y, 1.5f, 0.01f);
    EXPECT_NEAR(base->localPosition.y, 0.5f, 1e-6f);
}

TEST(Physics, BadInputIsLoggedAndIgnored) {
    Scene s;
    GameObject* box = s.Box("Box", {0, 5, 0});
    auto* rb = box->GetComponent<Rigidbody>();
    auto* col = box->GetComponent<BoxCollider>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    LogCapture log;
    rb->SetMass(-1);
    rb->SetMass(0);
    rb->AddForce({nan, 0, 0});
    rb->AddTorque({0, nan, 0}, ForceMode::Impulse);
    rb->SetVelocity({0, 0, nan});
    rb->SetRotation({0, 0, 0, 0});
    col->SetSize({nan, 1, 1});
    s.world().SetGravity({0, nan, 0});
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 8u);
    col->SetSize({-2, 1, 1});  // made positive, with a warning
    EXPECT_EQ(col->size(), (Vec3{2, 1, 1}));
    EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
    EXPECT_EQ(rb->mass(), 1);
    s.Steps(10);
    EXPECT_TRUE(std::isfinite(box->localPosition.x) && std::isfinite(box->localPosition.y));
    EXPECT_EQ(s.world().gravity(), (Vec3{0, -9.81f, 0}));
}

TEST(Physics, UpFaceIsTheFacePointingMostNearlyUp) {
    const std::pair<Vec3, BoxFace> cases[] = {
        {{0, 0, 0}, BoxFace::PosY},   {{180, 0, 0}, BoxFace::NegY}, {{0, 0, 90}, BoxFace::PosX},
        {{0, 0, -90}, BoxFace::NegX}, {{-90, 0, 0}, BoxFace::PosZ}, {{90, 0, 0}, BoxFace::NegZ},
        {{0, 123, 0}, BoxFace::PosY}, {{20, 0, 10}, BoxFace::PosY}, {{0, 45, 80}, BoxFace::PosX},
    };
    for (auto [euler, face] : cases)
        EXPECT_EQ(UpFace(Quat::FromEuler(euler)), face) << euler.x << "," << euler.y << "," << euler.z;
    EXPECT_EQ(UpFace(Quat::Identity(), {1, 0, 0}), BoxFace::PosX);
}

TEST(Physics, TwoIdenticalSeededRunsGiveIdenticalPoses) {
    // Six dice thrown with seeded random forces and torques; every float must match exactly.
    auto run = [](uint64_t seed) {
        Scene s;
        s.Floor();
        Random random(seed);
        std::vector<GameObject*> dice;
        for (int i = 0; i < 6; ++i) {
            GameObject* die = s.Box("Die" + std::to_string(i), {-1.5f + 0.6f * i, 1.5f, -2}, 0.2f, 0.1f);
            auto* rb = die->GetComponent<Rigidbody>();
            rb->AddForce(Vec3{0.2f, 0.3f, 1} * (random.Range(1300, 1600) / 100.0f));
            rb->AddTorque(
                {float(random.Range(0, 360)), float(random.Range(0, 360)), float(random.Range(0, 360))});
            dice.push_back(die);
        }
        s.Seconds(3);
        std::vector<float> poses;
        for (GameObject* d : dice) {
            const Vec3 p = d->localPosition;
            const Quat q = d->localRotation;
            poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        return poses;
    };
    const std::vector<float> a = run(42), b = run(42), c = run(43);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    EXPECT_NE(std::memcmp(a.data(), c.data(), a.size() * sizeof(float)), 0);
}

TEST(Physics, TriggersSeeBoxesOffTheirObjectsCentreAndReportEndingsFirst) {
    // A table whose box hangs below its object (its top at the object), a volume off its own
    // centre, and two volumes where one contact ends as the other begins in the same step.
    Scene s;
    GameObject* table = s.engine.CreateObject("Table");
    table->SetTag("Dice Table");
    auto* slab = table->AddComponent<BoxCollider>();
    slab->SetSize({4, 0.4f, 4});
    slab->SetCenter({0, -0.2f, 0});
    GameObject* probe = s.engine.CreateObject("Probe");
    probe->localPosition = {0, 0.5f, 0};
    auto* low = probe->AddComponent<TriggerVolume>();
    low->SetSize({0.2f, 0.02f, 0.2f});
    low->SetCenter({0, -0.5f, 0});  // around the felt, half a metre below its object
    low->filterTag = "Dice Table";
    GameObject* other = s.engine.CreateObject("Other");
    other->localPosition = {1, 0.5f, 0};
    auto* high = other->AddComponent<TriggerVolume>();
    high->SetSize({0.2f, 0.02f, 0.2f});
    high->filterTag = "Dice Table";
    std::vector<std::string> order;
    low->onTriggerEnter.AddListener([&](GameObject*) { order.push_back("low enter"); });
    low->onTriggerExit.AddListener([&](GameObject*) { order.push_back("low exit"); });
    high->onTriggerEnter.AddListener([&](GameObject*) { order.push_back("high enter"); });
    high->onTriggerExit.AddListener([&](GameObject*) { order.push_back("high exit"); });
    s.Steps(1);
    EXPECT_TRUE(low->IsTouching(table));
    EXPECT_FALSE(high->IsTouching(table));
    EXPECT_EQ(order, (std::vector<std::string>{"low enter"}));
    // Only the later volume touches; then it leaves as the earlier one arrives, in one step: the
    // ending is reported first though the earlier volume is tested first.
    probe->localPosition.y = 1;
    other->localPosition.y = 0;
    s.Steps(1);
    order.clear();
    probe->localPosition.y = 0.5f;
    other->localPosition.y = 1;
    s.Steps(1);
    EXPECT_EQ(order, (std::vector<std::string>{"high exit", "low enter"}));
}

TEST(Physics, ABodyCalmForItsSleepDelaySleeps) {
    // Dropped onto the floor: it lands within half a second and is still from then on.
    for (float delay : {0.2f, 1.0f, 2.0f}) {
        SCOPED_TRACE(delay);
        Scene s;
        s.Floor();
        auto* rb = s.Box("Box", {0, 1, 0}, 0.2f)->GetComponent<Rigidbody>();
        rb->SetSleepDelay(delay);
        int steps = 0;
        while (!rb->IsSleeping() && steps < 300) {
            s.Steps(1);
            ++steps;
        }
        const float asleepAt = static_cast<float>(steps) * Engine::kFixedStep;
        EXPECT_GT(asleepAt, delay);
        EXPECT_LT(asleepAt, delay + 0.8f);
        EXPECT_EQ(rb->velocity(), Vec3::Zero());
        // A push wakes it; it needs the whole delay again.
        rb->AddForce({0, 0, 5}, ForceMode::Impulse);
        s.Steps(1);
        EXPECT_FALSE(rb->IsSleeping());
    }
    // Thresholds above the speed it moves at: it sleeps though it is still sliding.
    Scene s;
    s.world().SetGravity(Vec3::Zero());
    auto* rb = s.Box("Slider", {0, 5, 0})->GetComponent<Rigidbody>();
    rb->SetSleepDelay(0.1f);
    rb->SetVelocity({0.5f, 0, 0});
    s.Steps(20);
    EXPECT_FALSE(rb->IsSleeping());
    rb->SetSleepThresholds(1, 1);
    s.Steps(20);
    EXPECT_TRUE(rb->IsSleeping());
}
