// A small 3D view: a widget on the canvas that shows the models of a world (metres, y up) through
// a perspective camera, lit by one directional light, with soft shadows on the ground. Models
// take their pose from their objects, so a model on an object with a Rigidbody follows the body.
// The view works out what to draw (culled, lit, ordered, in canvas units) without any backend;
// a backend only fills the triangles it is handed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Widgets.h"

namespace platform {

class GameObject;

// Triangles ready to fill: canvas positions (origin at the centre, y up), one colour and a
// picture per triangle, in the order they are to be drawn (far to near). The picture's texture
// coordinates run 0..1 from its top left. Mesh widgets and 3D views both come down to this.
struct DrawList {
    struct Vertex {
        Vec2 position;
        Color color;
        Vec2 uv;
    };
    // Consecutive triangles sharing one picture (none: flat colour).
    struct Run {
        std::shared_ptr<const Bitmap> texture;
        uint32_t firstVertex = 0;
        uint32_t vertexCount = 0;
        bool blend = false;  // some of it is see-through
    };
    // The triangles of one thing shown (a model, a shadow), so that a backend can tell what
    // moved from one frame to the next and draw again only there; `key` names the thing in
    // every frame. Triangles added before any part belong to none.
    struct Part {
        uintptr_t key = 0;
        uint32_t firstVertex = 0;
        uint32_t vertexCount = 0;
    };
    std::vector<Vertex> vertices;  // three per triangle
    std::vector<Run> runs;
    std::vector<Part> parts;  // in drawing order

    // Empties the list, keeping its memory for the next frame.
    void Clear() {
        vertices.clear();
        runs.clear();
        parts.clear();
    }
    // The triangles added from now on show the thing named `key`.
    void BeginPart(uintptr_t key);
    void AddTriangle(const std::shared_ptr<const Bitmap>& texture, const Vertex& a, const Vertex& b,
                     const Vertex& c, bool blend);
    size_t triangleCount() const { return vertices.size() / 3; }
};

struct Camera3D {
    Vec3 position{0, 3, 3};
    Vec3 target{0, 0, 0};
    Vec3 up{0, 1, 0};
    float fieldOfView = 40;  // vertical, degrees
    float nearClip = 0.05f;  // metres; triangles reaching closer are left out
};

struct Light3D {
    Vec3 direction{-0.3f, -1, -0.4f};  // the way the light travels
    float ambient = 0.55f;             // share of the colour every face gets
    float diffuse = 0.5f;              // added for a face turned straight to the light
};

// A shape in its object's own axes (metres), drawn by the 3D views that see its object. It is
// taken to be convex: its faces turned to the camera never overlap one another. Triangles are
// wound counter-clockwise seen from outside; those turned away from the camera are not drawn.
class Model3D : public Component {
public:
    struct Material {
        std::shared_ptr<const Bitmap> texture;  // none: a flat colour
        Color color = Color::White();           // multiplies the picture
        bool lit = true;                        // shaded by the light; false: as it is
    };
    struct Vertex {
        Vec3 position;
        Vec2 uv;
    };
    struct Triangle {
        Vertex a, b, c;
        int material = 0;
    };

    std::vector<Material> materials;
    std::vector<Triangle> triangles;
    Color color = Color::White();  // tints the whole model (alpha fades it)
    // Ground models (a table top) are drawn before everything else and take the shadows.
    bool ground = false;
    // Width of the soft shadow the model casts on the ground (metres); 0 casts none.
    float shadowSize = 0;

    int AddMaterial(Material m);
    void AddTriangle(Vertex a, Vertex b, Vertex c, int material);
    // Corners in order around the face; the picture's top left at `a`, its top right at `b`.
    void AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, int material, Vec2 uvMin = {0, 0}, Vec2 uvMax = {1, 1});
    // A box of `size` around `centre`; `faceMaterials` in BoxFace order (+x, -x, +y, -y, +z, -z).
    // Side faces show their picture upright (its top towards +y); the top and bottom faces have
    // the picture's top towards -z and +z respectively.
    void AddBox(Vec3 centre, Vec3 size, const int (&faceMaterials)[6]);
};

// The widget: its rectangle on the canvas is the picture of what the camera sees (the camera's
// field of view spans the rectangle's height).
class View3D : public Widget {
public:
    View3D() { raycastTarget = false; }

    Camera3D camera;
    Light3D light;
    // The models drawn are those at or below this object; none set: every model of the engine.
    Weak<GameObject> world;
    // Height of the ground the shadows lie on, and how strong they are at rest (0..1).
    float groundHeight = 0;
    float shadowStrength = 0.6f;
    // A shadow fades out as its caster rises this far above its rest height.
    float shadowFadeHeight = 1.2f;
    // Painted over the rectangle first (alpha 0: nothing, what lies behind shows).
    Color background{0, 0, 0, 0};

    // Where a world point lands on the canvas for a view rectangle `rect`; false when it lies
    // behind the camera's near clip.
    bool Project(Vec3 world, Rect rect, Vec2* canvas) const;

    // What this view draws in `rect` this frame (the background not included), appended to
    // `out`: ground models, then shadows, then the other models so that a model that may hide
    // another is drawn after it. `tint` multiplies every colour (the widget's own colour and fades).
    void Build(Rect rect, Color tint, DrawList& out) const;

    // The models the view would draw now, in drawing order (for tests and tools).
    std::vector<const Model3D*> ModelsInOrder() const;

    // The soft spot every shadow is drawn with (dark, fading out towards its edge).
    static const std::shared_ptr<const Bitmap>& ShadowPicture();
};

}  // namespace platform
