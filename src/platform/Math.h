// Small value types of the engine layer: vectors, rotations, colours.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

namespace platform {

// Defines the plain values in which positions, rotations, colours and areas are passed around.
// They own nothing, and their operators and helpers return new values rather than changing the
// operands. Comparison with == is exact, without tolerance, so computed results that differ by
// rounding are unequal.
struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    // z may be left out: Vec3(3, 4) lies at z = 0.
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 Scale(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    constexpr bool operator==(const Vec3&) const = default;
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    // t is not clamped: from 0 to 10, t = 1.5 gives 15.
    static Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
};

// Unit quaternion; Euler angles are in degrees, applied z, then x, then y.
struct Quat {
    // The defaults are the identity rotation, which Identity() relies on.
    float x = 0, y = 0, z = 0, w = 1;
    constexpr bool operator==(const Quat&) const = default;
    static constexpr Quat Identity() { return {}; }
    static Quat FromEuler(Vec3 degrees);
    Vec3 ToEuler() const;
    Quat operator*(const Quat& o) const;
    Vec3 Rotate(Vec3 v) const;
    static Quat Slerp(Quat a, Quat b, float t);
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    // "#RRGGBB" or "#RRGGBBAA"; anything else gives opaque white.
    static Color FromHex(std::string_view hex);
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    // Alpha is blended like the other channels, and t is not clamped here either.
    static Color Lerp(Color a, Color b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // centre x, centre y, width, height
    // Edges count as inside: x = 10 and w = 4 cover 8 to 12 inclusive, so two touching rects both
    // contain a point on their common edge. A negative size contains nothing.
    bool Contains(Vec2 p) const {
        return p.x >= x - w / 2 && p.x <= x + w / 2 && p.y >= y - h / 2 && p.y <= y + h / 2;
    }
};

}  // namespace platform
