// The 3D view: posing models, projection, culling, light, shadows and the drawing order.
#include "platform/View3D.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"

namespace platform {

namespace {

constexpr float kPi = 3.14159265358979f;

float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 Normalized(Vec3 v, Vec3 fallback) {
    const float len = v.Length();
    return len > 1e-8f && std::isfinite(len) ? v * (1 / len) : fallback;
}
Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The camera's axes and lens for one frame.
struct Lens {
    Vec3 eye, right, up, forward;
    float tanHalf = 1, aspect = 1, nearClip = 0.05f;
    Rect rect;

    Lens(const Camera3D& c, Rect r) : eye(c.position), rect(r) {
        forward = Normalized(c.target - c.position, {0, 0, -1});
        right = Normalized(Cross(forward, c.up), {1, 0, 0});
        up = Cross(right, forward);
        const float fov = std::clamp(c.fieldOfView, 1.0f, 170.0f);
        tanHalf = std::tan(fov * kPi / 360.0f);
        aspect = r.h > 0 ? r.w / r.h : 1;
        nearClip = std::max(c.nearClip, 1e-4f);
    }
    float Depth(Vec3 p) const { return Dot(p - eye, forward); }
    // Canvas position of a point in front of the near clip.
    Vec2 ToCanvas(Vec3 p) const {
        const Vec3 v = p - eye;
        const float z = Dot(v, forward);
        const float nx = Dot(v, right) / (z * tanHalf * aspect);
        const float ny = Dot(v, up) / (z * tanHalf);
        return {rect.x + nx * rect.w / 2, rect.y + ny * rect.h / 2};
    }
};

// A model in world space for this frame.
struct Posed {
    const Model3D* model = nullptr;
    std::vector<Vec3> points;   // three per triangle
    std::vector<Vec3> corners;  // the distinct points, for ordering tests
    Vec3 centre;
    float distance = 0;  // eye to centre
    float lowest = 0;    // lowest point's height
};

Posed Pose(const Model3D& m, Vec3 eye) {
    Posed p;
    p.model = &m;
    const GameObject& o = *m.gameObject();
    const Vec3 pos = o.WorldPosition(), scale = o.WorldScale();
    const Quat rot = o.WorldRotation();
    p.points.reserve(m.triangles.size() * 3);
    for (const auto& t : m.triangles)
        for (const auto* v : {&t.a, &t.b, &t.c})
            p.points.push_back(pos + rot.Rotate(v->position.Scale(scale)));
    for (const Vec3& q : p.points)
        if (std::find(p.corners.begin(), p.corners.end(), q) == p.corners.end()) p.corners.push_back(q);
    Vec3 sum;
    p.lowest = p.corners.empty() ? pos.y : p.corners.front().y;
    for (const Vec3& q : p.corners) {
        sum = sum + q;
        p.lowest = std::min(p.lowest, q.y);
    }
    p.centre = p.corners.empty() ? pos : sum * (1.0f / static_cast<float>(p.corners.size()));
    p.distance = (p.centre - eye).Length();
    return p;
}

// True when a face plane of `a` has every corner of `b` outside it (so it parts the two) and the
// camera on the side given by `cameraOutside`.
bool PartedByFaceOf(const Posed& a, const Posed& b, Vec3 eye, bool cameraOutside) {
    constexpr float kEps = 1e-4f;
    for (size_t i = 0; i + 2 < a.points.size(); i += 3) {
        const Vec3 p = a.points[i];
        const Vec3 n = Normalized(Cross(a.points[i + 1] - p, a.points[i + 2] - p), Vec3::Zero());
        if (n == Vec3::Zero()) continue;
        const float cam = Dot(n, eye - p);
        if (cameraOutside ? cam <= kEps : cam >= -kEps) continue;
        bool all = true;
        for (const Vec3& q : b.corners)
            if (Dot(n, q - p) < -kEps) {
                all = false;
                break;
            }
        if (all) return true;
    }
    return false;
}

// True when `front` may hide part of `back` and so must be drawn after it: a face plane of one
// parts them, and the camera is on `front`'s side of it.
bool MustFollow(const Posed& front, const Posed& back, Vec3 eye) {
    return PartedByFaceOf(back, front, eye, true) || PartedByFaceOf(front, back, eye, false);
}

// Far to near, except that a model that may hide another always comes after it (convex models
// that do not pass through one another always have such an order).
std::vector<size_t> DrawingOrder(const std::vector<Posed>& models, Vec3 eye) {
    const size_t n = models.size();
    std::vector<std::vector<bool>> after(n, std::vector<bool>(n, false));  // after[i][j]: i follows j
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            const bool ij = MustFollow(models[i], models[j], eye);
            const bool ji = MustFollow(models[j], models[i], eye);
            if (ij != ji) (ij ? after[i][j] : after[j][i]) = true;  // both: they interpenetrate
        }
    std::vector<size_t> order;
    std::vector<bool> done(n, false);
    for (size_t step = 0; step < n; ++step) {
        size_t pick = n, fallback = n;
        for (size_t i = 0; i < n; ++i) {
            if (done[i]) continue;
            if (fallback == n || models[i].distance > models[fallback].distance) fallback = i;
            bool ready = true;
            for (size_t j = 0; j < n && ready; ++j)
                if (!done[j] && after[i][j]) ready = false;
            if (ready && (pick == n || models[i].distance > models[pick].distance)) pick = i;
        }
        if (pick == n) pick = fallback;  // a cycle: nearest wins
        done[pick] = true;
        order.push_back(pick);
    }
    return order;
}

void Emit(const Posed& p, const Lens& lens, const Light3D& light, Color tint, DrawList& out) {
    const Model3D& m = *p.model;
    const Vec3 toLight = Normalized(light.direction * -1.0f, {0, 1, 0});
    const Color modelTint = Mul(tint, m.color);
    out.BeginPart(reinterpret_cast<uintptr_t>(&m));
    for (size_t t = 0; t < m.triangles.size(); ++t) {
        const Model3D::Triangle& tri = m.triangles[t];
        const Vec3 a = p.points[t * 3], b = p.points[t * 3 + 1], c = p.points[t * 3 + 2];
        const Vec3 n = Cross(b - a, c - a);
        if (Dot(n, lens.eye - a) <= 0) continue;  // turned away
        if (lens.Depth(a) < lens.nearClip || lens.Depth(b) < lens.nearClip || lens.Depth(c) < lens.nearClip)
            continue;
        static const Model3D::Material kPlain;
        const Model3D::Material& mat =
            tri.material >= 0 && static_cast<size_t>(tri.material) < m.materials.size()
                ? m.materials[tri.material]
                : kPlain;
        Color col = Mul(mat.color, modelTint);
        if (mat.lit) {
            const float shade =
                light.ambient + light.diffuse * std::max(0.0f, Dot(Normalized(n, {0, 1, 0}), toLight));
            col = {col.r * shade, col.g * shade, col.b * shade, col.a};
        }
        out.AddTriangle(mat.texture, {lens.ToCanvas(a), col, tri.a.uv}, {lens.ToCanvas(b), col, tri.b.uv},
                        {lens.ToCanvas(c), col, tri.c.uv}, col.a < 1);
    }
}

// The caster's soft spot on the ground: beneath it along the light, square with the side of it
// that lies most nearly flat, larger and fainter the higher it is.
void EmitShadow(const Posed& p, const View3D& view, const Lens& lens, Color tint, DrawList& out) {
    const Model3D& m = *p.model;
    const float lift = std::max(0.0f, p.lowest - view.groundHeight);
    const float k = std::clamp(lift / std::max(view.shadowFadeHeight, 1e-3f), 0.0f, 1.0f);
    const float alpha = view.shadowStrength * (1 - k) * (1 - k) * tint.a * m.color.a;
    if (alpha <= 0.003f) return;
    const float half = m.shadowSize * (1 + 0.6f * k) / 2;
    Vec3 dir = Normalized(view.light.direction, {0, -1, 0});
    if (dir.y > -0.2f) dir = {0, -1, 0};  // a light from the side would throw it too far
    const float drop = p.centre.y - view.groundHeight;
    Vec3 c = p.centre + dir * (std::max(0.0f, drop) / -dir.y);
    c.y = view.groundHeight + 0.002f;  // just above the ground, so it never sinks into it

    const Quat rot = m.gameObject()->WorldRotation();
    Vec3 flat{1, 0, 0};
    float best = 2;
    for (Vec3 axis : {Vec3{1, 0, 0}, Vec3{0, 0, 1}, Vec3{0, 1, 0}}) {
        const Vec3 w = rot.Rotate(axis);
        if (std::abs(w.y) < best) {
            best = std::abs(w.y);
            flat = w;
        }
    }
    const Vec3 u = Normalized({flat.x, 0, flat.z}, {1, 0, 0}) * half;
    const Vec3 v{-u.z, 0, u.x};
    const Vec3 q[4] = {c - u + v, c + u + v, c + u - v, c - u - v};
    for (const Vec3& corner : q)
        if (lens.Depth(corner) < lens.nearClip) return;
    // The picture is black already: only its alpha is tinted (a colour tint would cost the
    // software renderer a multiply per channel and pixel for nothing).
    const Color col{1, 1, 1, alpha};
    const auto& pic = View3D::ShadowPicture();
    out.BeginPart(reinterpret_cast<uintptr_t>(&m) | 1);  // beside its caster's own part
    const DrawList::Vertex vs[4] = {{lens.ToCanvas(q[0]), col, {0, 1}},
                                    {lens.ToCanvas(q[1]), col, {1, 1}},
                                    {lens.ToCanvas(q[2]), col, {1, 0}},
                                    {lens.ToCanvas(q[3]), col, {0, 0}}};
    out.AddTriangle(pic, vs[0], vs[1], vs[2], true);
    out.AddTriangle(pic, vs[0], vs[2], vs[3], true);
}

}  // namespace

// ---- draw lists ----------------------------------------------------------------------------

void DrawList::BeginPart(uintptr_t key) {
    Part p;
    p.key = key;
    p.firstVertex = static_cast<uint32_t>(vertices.size());
    parts.push_back(p);
}

void DrawList::AddTriangle(const std::shared_ptr<const Bitmap>& texture, const Vertex& a, const Vertex& b,
                           const Vertex& c, bool blend) {
    if (runs.empty() || runs.back().texture != texture || runs.back().blend != blend) {
        Run r;
        r.texture = texture;
        r.firstVertex = static_cast<uint32_t>(vertices.size());
        r.blend = blend;
        runs.push_back(std::move(r));
    }
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    runs.back().vertexCount += 3;
    if (!parts.empty()) parts.back().vertexCount += 3;
}

// ---- models --------------------------------------------------------------------------------

int Model3D::AddMaterial(Material m) {
    materials.push_back(std::move(m));
    return static_cast<int>(materials.size()) - 1;
}

void Model3D::AddTriangle(Vertex a, Vertex b, Vertex c, int material) {
    triangles.push_back({a, b, c, material});
}

void Model3D::AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, int material, Vec2 uvMin, Vec2 uvMax) {
    // a bottom left, b bottom right, c top right, d top left of the picture (texture y down).
    const Vertex va{a, {uvMin.x, uvMax.y}}, vb{b, {uvMax.x, uvMax.y}}, vc{c, {uvMax.x, uvMin.y}},
        vd{d, {uvMin.x, uvMin.y}};
    AddTriangle(va, vb, vc, material);
    AddTriangle(va, vc, vd, material);
}

void Model3D::AddBox(Vec3 centre, Vec3 size, const int (&faceMaterials)[6]) {
    const Vec3 half = size * 0.5f;
    auto extent = [&](Vec3 axis) {
        return std::abs(axis.x) * half.x + std::abs(axis.y) * half.y + std::abs(axis.z) * half.z;
    };
    constexpr BoxFace kFaces[6] = {BoxFace::PosX, BoxFace::NegX, BoxFace::PosY,
                                   BoxFace::NegY, BoxFace::PosZ, BoxFace::NegZ};
    for (int i = 0; i < 6; ++i) {
        Vec3 n;
        switch (kFaces[i]) {
            case BoxFace::PosX: n = {1, 0, 0}; break;
            case BoxFace::NegX: n = {-1, 0, 0}; break;
            case BoxFace::PosY: n = {0, 1, 0}; break;
            case BoxFace::NegY: n = {0, -1, 0}; break;
            case BoxFace::PosZ: n = {0, 0, 1}; break;
            case BoxFace::NegZ: n = {0, 0, -1}; break;
        }
        // The picture's up: +y on the sides, -z on top, +z underneath; right = up x normal.
        const Vec3 up = n.y > 0.5f ? Vec3{0, 0, -1} : n.y < -0.5f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
        const Vec3 right = Cross(up, n);
        const Vec3 c = centre + n * extent(n);
        const Vec3 r = right * extent(right), u = up * extent(up);
        AddQuad(c - r - u, c + r - u, c + r + u, c - r + u, faceMaterials[i]);
    }
}

// ---- the view ------------------------------------------------------------------------------

namespace {

std::vector<const Model3D*> Collect(const View3D& view) {
    std::vector<Model3D*> found;
    if (GameObject* root = view.world.Get()) {
        root->GetComponentsInChildren<Model3D>(found);
    } else {
        view.engine().ForEachRoot([&](GameObject* r) { r->GetComponentsInChildren<Model3D>(found); });
    }
    std::vector<const Model3D*> out;
    for (Model3D* m : found)
        if (m->enabled() && m->IsAlive() && !m->gameObject()->destroyPending() && !m->triangles.empty())
            out.push_back(m);
    return out;
}

struct Scene {
    std::vector<Posed> ground, standing;
    std::vector<size_t> groundOrder, standingOrder;
};

Scene Arrange(const View3D& view) {
    Scene s;
    const Vec3 eye = view.camera.position;
    for (const Model3D* m : Collect(view)) (m->ground ? s.ground : s.standing).push_back(Pose(*m, eye));
    for (size_t i = 0; i < s.ground.size(); ++i) s.groundOrder.push_back(i);
    std::stable_sort(s.groundOrder.begin(), s.groundOrder.end(),
                     [&](size_t a, size_t b) { return s.ground[a].distance > s.ground[b].distance; });
    s.standingOrder = DrawingOrder(s.standing, eye);
    return s;
}

}  // namespace

bool View3D::Project(Vec3 p, Rect rect, Vec2* canvas) const {
    const Lens lens(camera, rect);
    if (lens.Depth(p) < lens.nearClip) return false;
    if (canvas) *canvas = lens.ToCanvas(p);
    return true;
}

void View3D::Build(Rect rect, Color tint, DrawList& out) const {
    if (rect.w <= 0 || rect.h <= 0) return;
    const Lens lens(camera, rect);
    const Scene s = Arrange(*this);
    for (size_t i : s.groundOrder) Emit(s.ground[i], lens, light, tint, out);
    for (const Posed& p : s.standing)
        if (p.model->shadowSize > 0) EmitShadow(p, *this, lens, tint, out);
    for (size_t i : s.standingOrder) Emit(s.standing[i], lens, light, tint, out);
}

std::vector<const Model3D*> View3D::ModelsInOrder() const {
    const Scene s = Arrange(*this);
    std::vector<const Model3D*> out;
    for (size_t i : s.groundOrder) out.push_back(s.ground[i].model);
    for (size_t i : s.standingOrder) out.push_back(s.standing[i].model);
    return out;
}

const std::shared_ptr<const Bitmap>& View3D::ShadowPicture() {
    static const std::shared_ptr<const Bitmap> picture = [] {
        constexpr int kSize = 64;
        auto b = std::make_shared<Bitmap>(kSize, kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // A rounded square: dark in the middle, fading smoothly to nothing at the edge.
                const float fx = std::abs((static_cast<float>(x) + 0.5f) / kSize * 2 - 1);
                const float fy = std::abs((static_cast<float>(y) + 0.5f) / kSize * 2 - 1);
                const float d = std::pow(std::pow(fx, 4.0f) + std::pow(fy, 4.0f), 0.25f);
                const float t = std::clamp((1 - d) / 0.6f, 0.0f, 1.0f);
                b->Set(x, y, {0, 0, 0, t * t * (3 - 2 * t)});
            }
        return std::shared_ptr<const Bitmap>(std::move(b));
    }();
    return picture;
}

}  // namespace platform
