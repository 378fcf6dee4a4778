// Quaternion and colour helpers.
#include "platform/Math.h"

#include <numbers>

namespace platform {

namespace {
// Converts between Euler angles and quaternions, combines, applies and blends rotations, and
// parses hex colours. Angles are in degrees outside and radians inside; kDeg multiplies on the way
// in and divides on the way out. The rotation code takes unit quaternions for granted and doesn't
// check.
constexpr float kDeg = std::numbers::pi_v<float> / 180.0f;
}

Quat Quat::FromEuler(Vec3 d) {
    // Rotation order z, x, y (as a scene editor shows it): q = qy * qx * qz.
    const float cx = std::cos(d.x * kDeg / 2), sx = std::sin(d.x * kDeg / 2);
    // Quaternions hold half angles: 90 degrees about y gives sy = cy = 0.7071.
    const float cy = std::cos(d.y * kDeg / 2), sy = std::sin(d.y * kDeg / 2);
    const float cz = std::cos(d.z * kDeg / 2), sz = std::sin(d.z * kDeg / 2);
    Quat qx{sx, 0, 0, cx}, qy{0, sy, 0, cy}, qz{0, 0, sz, cz};
    return qy * qx * qz;
}

Vec3 Quat::ToEuler() const {
    // Inverse of FromEuler for the y * x * z order.
    const float sinx = 2 * (w * x - y * z);
    // Rounding can push sinx just past 1, where asin gives NaN. x stays within 90 degrees either
    // way, so FromEuler({120, 0, 0}) reads back as about (60, 180, 180), the same rotation.
    float ex = std::abs(sinx) >= 1 ? std::copysign(90.0f, sinx) : std::asin(sinx) / kDeg;
    float ey = std::atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y)) / kDeg;
    float ez = std::atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z)) / kDeg;
    return {ex, ey, ez};
}

// The right-hand rotation acts first.
Quat Quat::operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::Rotate(Vec3 v) const {
    // v' = q v q*, expanded.
    const Vec3 u{x, y, z};
    const float s = w;
    auto dot = [](Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    auto cross = [](Vec3 a, Vec3 b) {
        return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    return u * (2.0f * dot(u, v)) + v * (s * s - dot(u, u)) + cross(u, v) * (2.0f * s);
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation; flipping b takes the shorter way round.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // sin(th) nears zero here and would spoil the division below, so nearly equal rotations are
    // mixed linearly and scaled back to unit length.
    if (d > 0.9995f) {
        Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        const float n = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
        return {r.x / n, r.y / n, r.z / n, r.w / n};
    }
    const float th = std::acos(d), s = std::sin(th);
    const float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Color Color::FromHex(std::string_view hex) {
    if (!hex.empty() && hex[0] == '#') hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8) return White();
    auto nib = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < hex.size() / 2; ++i) {
        const int hi = nib(hex[2 * i]), lo = nib(hex[2 * i + 1]);
        // One bad digit discards the channels already read.
        if (hi < 0 || lo < 0) return White();
        // "80" gives 128 / 255 = 0.502; with six digits alpha keeps its 1.
        ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {ch[0], ch[1], ch[2], ch[3]};
}

}  // namespace platform
