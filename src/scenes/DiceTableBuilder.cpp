// Building the dice table, the dice and their view, with the pictures they are drawn with.
#include "scenes/DiceTableBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "dice/DiceObject.h"
#include "dice/DiceSideDetector.h"
#include "platform/Bitmap.h"
#include "platform/BoxCollider.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/Rigidbody.h"
#include "platform/TriggerVolume.h"
#include "platform/View3D.h"

namespace anvil {

using platform::Bitmap;
using platform::BoxFace;
using platform::Color;
using platform::GameObject;
using platform::Model3D;
using platform::Vec2;
using platform::Vec3;
using L = DiceTableLayout;

namespace {

constexpr BoxFace kFaces[6] = {BoxFace::PosX, BoxFace::NegX, BoxFace::PosY,
                               BoxFace::NegY, BoxFace::PosZ, BoxFace::NegZ};
// The value each face of the box shows, in BoxFace order: 1 on top, 2 in front, 3 to the right.
constexpr int kFaceValues[6] = {3, 4, 1, 6, 2, 5};

// Repeatable grain for the cloth and the wood (the same picture on every run).
float Noise(int x, int y, uint32_t seed) {
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFF) / 65535.0f;
}

Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

std::shared_ptr<const Bitmap> FacePicture(int pips) {
    constexpr int kSize = 128;
    auto b = std::make_shared<Bitmap>(kSize, kSize, Color::FromHex("#CFC9BE"));
    // A lighter inner square with soft corners: the rounded edge of a real die.
    b->FillRoundedRect(3, 3, kSize - 3, kSize - 3, 22, Color::FromHex("#E9E5DC"));
    b->FillRoundedRect(8, 8, kSize - 8, kSize - 8, 20, Color::FromHex("#F7F5F0"));
    const float lo = kSize * 0.26f, mid = kSize * 0.5f, hi = kSize * 0.74f, r = kSize * 0.085f;
    // Pips of each value, as (column, row) of a three by three grid.
    static constexpr int kPips[6][6][2] = {
        {{1, 1}},
        {{0, 0}, {2, 2}},
        {{0, 0}, {1, 1}, {2, 2}},
        {{0, 0}, {2, 0}, {0, 2}, {2, 2}},
        {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}},
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}},
    };
    const float grid[3] = {lo, mid, hi};
    std::vector<std::array<float, 2>> at;
    at.reserve(static_cast<size_t>(pips));
    for (int i = 0; i < pips; ++i) at.push_back({grid[kPips[pips - 1][i][0]], grid[kPips[pips - 1][i][1]]});
    for (auto [x, y] : at) {
        b->FillCircle(x, y + 1.2f, r + 1.5f, {1, 1, 1, 0.7f});  // the lit lower lip of the hollow
        b->FillCircle(x, y, r, Color::FromHex("#17161A"));
    }
    return b;
}

const std::shared_ptr<const Bitmap>& Face(int value) {
    static const std::array<std::shared_ptr<const Bitmap>, 6> faces = {
        FacePicture(1), FacePicture(2), FacePicture(3), FacePicture(4), FacePicture(5), FacePicture(6)};
    return faces[static_cast<size_t>(std::clamp(value, 1, 6) - 1)];
}

// Green cloth under a lamp: brighter in the middle, with a fine weave.
const std::shared_ptr<const Bitmap>& FeltPicture() {
    static const std::shared_ptr<const Bitmap> felt = [] {
        constexpr int kW = 200, kH = 240;
        auto b = std::make_shared<Bitmap>(kW, kH);
        const Color base = Color::FromHex("#1F7A45");
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const float dx = (static_cast<float>(x) + 0.5f) / kW - 0.5f,
                            dy = (static_cast<float>(y) + 0.5f) / kH - 0.5f;
                const float lamp = 1.08f - 0.75f * (dx * dx + dy * dy);
                const float weave = 0.93f + 0.1f * Noise(x, y, 7) + 0.03f * ((x + y) % 2);
                b->Set(x, y, Shade(base, lamp * weave));
            }
        return std::shared_ptr<const Bitmap>(std::move(b));
    }();
    return felt;
}

// Polished wood with its grain running along the picture's width, or along its height.
std::shared_ptr<const Bitmap> MakeWood(bool grainDown) {
    constexpr int kLong = 256, kShort = 32;
    auto b = grainDown ? std::make_shared<Bitmap>(kShort, kLong) : std::make_shared<Bitmap>(kLong, kShort);
    const Color base = Color::FromHex("#8A5A2E");
    for (int y = 0; y < b->height(); ++y)
        for (int x = 0; x < b->width(); ++x) {
            const int along = grainDown ? y : x, across = grainDown ? x : y;
            const float f = static_cast<float>(across) + 2.5f * std::sin(static_cast<float>(along) * 0.045f +
                                                                         static_cast<float>(across) * 0.2f);
            const float grain = 0.5f + 0.5f * std::sin(f * 1.3f);
            b->Set(x, y, Shade(base, 0.82f + 0.16f * grain + 0.06f * Noise(along / 3, across, 11)));
        }
    return b;
}

const std::shared_ptr<const Bitmap>& WoodPicture(bool grainDown) {
    static const std::shared_ptr<const Bitmap> pictures[2] = {MakeWood(false), MakeWood(true)};
    return pictures[grainDown ? 1 : 0];
}

GameObject* Rim(GameObject* parent, const char* name, Vec3 centre, Vec3 size) {
    // The grain runs along the piece, on top as on its sides.
    const bool alongZ = size.z > size.x;
    GameObject* o = parent->engine().CreateObject(name, parent);
    o->localPosition = centre;
    auto* box = o->AddComponent<platform::BoxCollider>();
    // The wall stops a die well above the wood: one bounding high off the rim stays on the table.
    const float top = centre.y + size.y / 2, wallTop = L::kWallHeight;
    box->SetSize({size.x, size.y + (wallTop - top), size.z});
    box->SetCenter({0, (wallTop - top) / 2, 0});
    box->SetFriction(L::kRimFriction);
    box->SetRestitution(L::kRimRestitution);
    auto* model = o->AddComponent<Model3D>();
    const int wood = model->AddMaterial({WoodPicture(false), Color::White(), true});
    const int flat = alongZ ? model->AddMaterial({WoodPicture(true), Color::White(), true}) : wood;
    const int faces[6] = {wood, wood, flat, flat, wood, wood};
    model->AddBox({0, 0, 0}, size, faces);
    return o;
}

}  // namespace

int DiceFaceValue(Vec3 face) {
    for (int i = 0; i < 6; ++i) {
        const Vec3 n = platform::FaceNormal(kFaces[i]);
        if (n.x * face.x + n.y * face.y + n.z * face.z > 0.5f) return kFaceValues[i];
    }
    return 0;
}

DiceTable MakeDiceTable(platform::Engine& engine, const std::string& name) {
    DiceTable t;
    t.world = engine.CreateObject(name);
    t.table = engine.CreateObject("DiceTable", t.world);
    t.table->SetTag(DiceSideDetector::kTableTag);
    // A thick slab whose top is the felt.
    auto* slab = t.table->AddComponent<platform::BoxCollider>();
    slab->SetSize({L::kFeltWidth, 0.4f, L::kFeltDepth});
    slab->SetCenter({0, -0.2f, 0});
    slab->SetFriction(L::kFeltFriction);
    slab->SetRestitution(L::kFeltRestitution);
    auto* felt = t.table->AddComponent<Model3D>();
    felt->ground = true;
    const int cloth = felt->AddMaterial({FeltPicture(), Color::White(), false});
    const float hw = L::kFeltWidth / 2, hd = L::kFeltDepth / 2;
    felt->AddQuad({-hw, 0, hd}, {hw, 0, hd}, {hw, 0, -hd}, {-hw, 0, -hd}, cloth);

    // The rim stands on the table's edge and reaches below the felt, so the table looks thick.
    const float bottom = -0.12f, h = L::kRimHeight - bottom, cy = bottom + h / 2;
    const float rw = L::kRimWidth;
    Rim(t.table, "rimLeft", {-hw - rw / 2, cy, 0}, {rw, h, L::kFeltDepth + 2 * rw});
    Rim(t.table, "rimRight", {hw + rw / 2, cy, 0}, {rw, h, L::kFeltDepth + 2 * rw});
    Rim(t.table, "rimFar", {0, cy, -hd - rw / 2}, {L::kFeltWidth, h, rw});
    Rim(t.table, "rimNear", {0, cy, hd + rw / 2}, {L::kFeltWidth, h, rw});

    const float mx = hw - L::kMarkerInset, mz = hd - L::kMarkerInset;
    const Vec3 corners[4] = {{-mx, L::kMarkerHeight, -mz},
                             {mx, L::kMarkerHeight, -mz},
                             {-mx, L::kMarkerHeight, mz},
                             {mx, L::kMarkerHeight, mz}};
    for (int i = 0; i < 4; ++i) {
        GameObject* m = engine.CreateObject("position" + std::to_string(i), t.world);
        m->localPosition = corners[i];
        t.positionList.push_back(m);
    }
    return t;
}

DiceObject* MakeDice(GameObject* parent, const std::string& name, const std::string& diceType, Vec3 at) {
    platform::Engine& engine = parent->engine();
    GameObject* o = engine.CreateObject(name, parent);
    o->SetWorldPosition(at + Vec3{0, L::kDieSize / 2, 0});
    const float s = L::kDieSize;
    auto* box = o->AddComponent<platform::BoxCollider>();
    box->SetSize({s, s, s});
    box->SetFriction(L::kDieFriction);
    box->SetRestitution(L::kDieRestitution);
    auto* rb = o->AddComponent<platform::Rigidbody>();
    rb->SetMass(L::kDieMass);
    rb->SetDrag(L::kDieDrag);
    rb->SetAngularDrag(L::kDieAngularDrag);
    rb->SetMaxAngularVelocity(L::kDieMaxSpin);
    rb->SetSleepDelay(L::kDieSleepDelay);

    auto* model = o->AddComponent<Model3D>();
    model->shadowSize = s * 1.9f;
    int faces[6];
    for (int i = 0; i < 6; ++i) faces[i] = model->AddMaterial({Face(kFaceValues[i]), Color::White(), true});
    model->AddBox({0, 0, 0}, {s, s, s}, faces);

    auto* die = o->AddComponent<DiceObject>();
    die->diceType = diceType;
    // Each detector is a thin slab over the middle of a face, poking a little out of it: it
    // touches the felt only while that face lies on it (tilted by up to about 25 degrees, as
    // against another die or the rim), never while the die stands on an edge.
    const float thin = s * 0.1f, wide = s * 0.4f;
    for (int i = 0; i < 6; ++i) {
        const Vec3 n = platform::FaceNormal(kFaces[i]);
        GameObject* side = engine.CreateObject("side" + std::to_string(7 - kFaceValues[i]), o);
        side->localPosition = n * (s / 2);
        auto* volume = side->AddComponent<platform::TriggerVolume>();
        volume->SetSize({n.x != 0 ? thin : wide, n.y != 0 ? thin : wide, n.z != 0 ? thin : wide});
        auto* detector = side->AddComponent<DiceSideDetector>();
        // The face on the felt is the one opposite the face that is up.
        detector->sideNr = 7 - kFaceValues[i];
        detector->dice = die;
    }
    return die;
}

platform::View3D* MakeDiceView(GameObject* parent, const DiceTable& table, Vec3 position, Vec2 size) {
    GameObject* o = parent->engine().CreateObject("diceView", parent);
    o->localPosition = position;
    auto* view = o->AddComponent<platform::View3D>();
    view->size = size;
    view->world = table.world;
    view->camera.position = {0, 5.3f, 3.9f};
    view->camera.target = {0, -0.2f, 0.1f};
    view->camera.fieldOfView = 40;
    // From above, the left and the front, as the flat meshes are lit.
    view->light.direction = {0.45f, -1, -0.35f};
    view->groundHeight = table.table->WorldPosition().y;
    view->background = Color::FromHex("#17141A");
    return view;
}

}  // namespace anvil
