// Balance formulas, computed in unsigned arithmetic where they are meant to wrap.
#include "core/Define.h"

#include <algorithm>
#include <string>
#include <type_traits>

#include "platform/Log.h"
#include "tables/ItemTable.h"
#include "tables/Tables.h"

namespace anvil {

namespace {

// Two's-complement wrapping arithmetic without signed overflow, in the width of S.
template <class S>
struct Wrap {
    using U = std::make_unsigned_t<S>;
    U v;
    Wrap(S x) : v(static_cast<U>(x)) {}
    static Wrap Raw(U x) {
        Wrap w(0);
        w.v = x;
        return w;
    }
    friend Wrap operator+(Wrap a, Wrap b) { return Raw(static_cast<U>(a.v + b.v)); }
    friend Wrap operator*(Wrap a, Wrap b) { return Raw(static_cast<U>(a.v * b.v)); }
    S get() const { return static_cast<S>(v); }
};
using W = Wrap<int64_t>;
using W32 = Wrap<int32_t>;

// a = max(0, x - 1), without the overflow of x - 1 at the type's minimum.
template <class S>
S A(S x) {
    return x > 1 ? static_cast<S>(x - 1) : S{0};
}

// Truncating division that cannot trap (the minimum divided by -1 wraps like the rest).
template <class S>
S Div(S a, S b) {
    using U = std::make_unsigned_t<S>;
    if (b == -1) return static_cast<S>(static_cast<U>(U{0} - static_cast<U>(a)));
    return a / b;
}

}  // namespace

int32_t Define::GetStgSuccRate(int32_t g) {
    if (g < 2) return max_stg_succ_rate;
    return std::max<int64_t>(10000 - 5 * static_cast<int64_t>(g), 1);
}

int64_t Define::GetStgNeedGold(int32_t g) {
    const int64_t a = A(g);
    return (W(a) * (W(1024) * W(a) * W(a / 10) + W(300)) + W(100)).get();
}

int64_t Define::GetStgSell_profit(int32_t g) {
    const int64_t a = A(g);
    return (W(7200) * W(a) * W(a) * W(a) + W(50) * W(a)).get();
}

int64_t Define::GetStgSellCost(int32_t g) {
    // The sum of GetStgNeedGold(k) for k = 1 .. g-1 in closed form, so a wild grade from a damaged
    // save costs no time. Unsigned 128-bit: the divisions act on exact small values, and what
    // wraps afterwards wraps away in the final reduction to 64 bits, like the term-by-term sum.
    __extension__ typedef unsigned __int128 I128;
    const I128 n = g < 2 ? 0 : static_cast<I128>(g) - 1;  // terms a = 0 .. n-1
    const I128 Q = n / 10, R = n % 10;
    const I128 s1 = Q * (Q - 1) / 2, s2 = (Q - 1) * Q * (2 * Q - 1) / 6, s3 = s1 * s1;
    I128 tail = 0;  // the last, partial block of ten: a = 10Q .. 10Q+R-1, each with floor(a/10) = Q
    for (I128 r = 0; r < R; ++r) tail += (10 * Q + r) * (10 * Q + r);
    const I128 squares = 1000 * s3 + 900 * s2 + 285 * s1 + Q * tail;
    const I128 sum = 1024 * squares + 300 * (n * (n - 1) / 2) + 100 * n;
    const W wrapped = W::Raw(static_cast<uint64_t>(sum));
    return (wrapped + W(GetStgSell_profit(g))).get();
}

const ItemRecord* Define::GetStgItemRecord(int32_t g) {
    return Tables::Get<ItemTable>().GetRecord(g / gab_stg_grade + 1);
}

int32_t Define::GetGrade_min(int32_t n) { return std::max((W32(30) * W32(n) + W32(-30)).get(), 1); }

int32_t Define::GetGrade_max(int32_t n) { return (W32(30) * W32(n) + W32(-1)).get(); }

int64_t Define::GetLevelUp(int64_t x, int64_t base, int64_t step, int64_t rate) {
    const int64_t a = A(x);
    return (W(base) + W(a) * W(step) * (W(1) + W(Div(a, rate)))).get();
}

int32_t Define::GetLevelUp32(int32_t x, int32_t base, int32_t step, int32_t rate) {
    const int32_t a = A(x);
    return (W32(base) + W32(a) * W32(step) * (W32(1) + W32(Div(a, rate)))).get();
}

int64_t Define::GetLevelup_normal(int64_t x, int64_t base, int64_t step) {
    return (W(base) + W(A(x)) * W(step)).get();
}

int32_t Define::GetLevelup_normal32(int32_t x, int32_t base, int32_t step) {
    return (W32(base) + W32(A(x)) * W32(step)).get();
}

int64_t Define::GetLevelUp_add(int64_t x, int64_t /*base*/, int64_t step, int64_t rate) {
    const int64_t q = Div(A(x), rate);
    const int64_t sq = (W(step) * W(q)).get();
    platform::Log::Info(" : " + std::to_string(sq) + " up : " + std::to_string(q));
    return (W(sq) * W(q)).get();
}

int64_t Define::GetLevelUp_squ(int64_t x, int64_t base, int64_t s0, int64_t r0, int64_t s1, int64_t r1,
                               int64_t s2, int64_t r2, int64_t s3, int64_t r3) {
    const int64_t a = A(x);
    const W inner =
        W(s0) * W(Div(a, r0)) + W(s1) * W(Div(a, r1)) + W(s2) * W(Div(a, r2)) + W(s3) * W(Div(a, r3));
    return (W(base) + W(a) * inner).get();
}

int32_t Define::GetDragonAbility_Fire(int32_t x) { return (W32(60) + W32(55) * W32(A(x))).get(); }
int32_t Define::GetDragonAbility_Land(int32_t x) { return (W32(60) + W32(55) * W32(A(x))).get(); }
int32_t Define::GetDragonAbility_Steel(int32_t x) { return (W32(60) + W32(55) * W32(A(x))).get(); }
int32_t Define::GetDragonAbility_Ice(int32_t x) { return (W32(60) + W32(55) * W32(A(x))).get(); }
int32_t Define::GetDragonAbility_Sliver(int32_t x) { return (W32(6000) + W32(4000) * W32(A(x))).get(); }

}  // namespace anvil
