// Money and number texts.
#include "core/MathUtil.h"

#include <cstdint>

#include "core/StringFormat.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"

namespace anvil {

std::string MathUtil::GetGoldString(int32_t n) {
    return StringFormat::Number(static_cast<int64_t>(n), "#,#0");
}

std::string MathUtil::GetlongGoldString(int64_t n) { return StringFormat::Number(n, "#,#0"); }

// Each remainder strips the larger unit first: 93,784 seconds become 1 day, 2 hours, 3 minutes and
// 4 seconds.
std::string MathUtil::GetTimeString(int64_t seconds) {
    const int64_t t = seconds < 0 ? 0 : seconds;
    return StringFormat::Format(Tables::Get<StringTable>().GetText(1055),
                                {t / 86'400, (t % 86'400) / 3'600, (t % 3'600) / 60, t % 60});
}

// Hours are not wrapped into days, so 108,000 seconds give 30:00:00.
std::string MathUtil::GetClockString(int64_t seconds) {
    const int64_t t = seconds < 0 ? 0 : seconds;
    return StringFormat::Format("{0:00}:{1:00}:{2:00}", {t / 3'600, (t % 3'600) / 60, t % 60});
}

namespace {

// The two highest four-digit groups with their unit texts (1371 to 1374: 10^4 to 10^16), the
// last group below 10^4 in "#,#0".
std::string UnitMoney(int64_t n) {
    // The ranges below overlap so that an amount passes at most two of them. 1,234,567,890,123
    // shows 1 with text 1373 and 2345 with text 1372; the rest is cut. A group that is zero is
    // left out.
    const StringTable& texts = Tables::Get<StringTable>();
    constexpr int64_t k4 = 10'000, k8 = 100'000'000, k12 = 1'000'000'000'000, k16 = 10'000'000'000'000'000;
    std::string out;
    auto unit = [&](int32_t text, int64_t v) { out += StringFormat::Format(texts.GetText(text), {v}); };
    if (n >= k16) unit(1374, n / k16);
    if (n >= k12) {
        if (const int64_t v = n / k12 % k4; v != 0) unit(1373, v);
    }
    if (n >= k8 && n < k16) {
        if (const int64_t v = n / k8 % k4; v != 0) unit(1372, v);
    }
    if (n >= k4 && n < k12) {
        if (const int64_t v = n / k4 % k4; v != 0) unit(1371, v);
    }
    if (n < k8) {
        const int64_t r = n % k4;
        // Zero still has to print something, while an exact multiple such as 20,000 ends after its
        // unit text.
        if (n <= 0 || r >= 1) out += MathUtil::GetlongGoldString(r);
    }
    return out;
}

// "987.6 quadrillion": texts 3103 to 3107 name 10^6, 10^9 ... 10^18.
std::string ScaledMoney(int64_t n) {
    int64_t scale = 1'000'000'000'000'000'000;
    int32_t text = 3107;
    // Scale and text id step down together, from 10^18 with 3107 to 10^6 with 3103, stopping at
    // the first scale that fits into n.
    while (scale > 1'000'000 && n < scale) {
        scale /= 1'000;
        --text;
    }
    if (n < scale) return MathUtil::GetlongGoldString(n);
    // Dividing by a tenth of the scale avoids n * 10, which could overflow.
    // 987,654,000,000,000,000 at scale 10^15 gives 9876 tenths, hence "987.6"; a zero decimal is
    // dropped.
    const int64_t tenths = n / (scale / 10);
    std::string value = MathUtil::GetlongGoldString(tenths / 10);
    if (tenths % 10 != 0) value += "." + std::to_string(tenths % 10);
    return StringFormat::Format(Tables::Get<StringTable>().GetText(text), {value});
}

}  // namespace

std::string MathUtil::GetMoney(int64_t n) {
    if (Tables::Get<StringTable>().getLanguage() != eSTRING_TYPE::KOR) return GetlongGoldString(n);
    // Korean four-digit units; at most the two highest groups are shown.
    return UnitMoney(n);
}

std::string MathUtil::GetShortMoney(int64_t n, int fullDigits) {
    const eSTRING_TYPE language = Tables::Get<StringTable>().getLanguage();
    if (language == eSTRING_TYPE::KOR) return UnitMoney(n);
    // Every 64-bit amount has at most 19 digits.
    int64_t limit = 1;
    // Stops at 10^18, the largest power of ten an int64_t holds; 19 digits or more are handled by
    // the test below instead. With fullDigits 6, 999,999 stays in full and 1,000,000 is shortened.
    for (int i = 0; i < fullDigits && i < 18; ++i) limit *= 10;
    if (fullDigits >= 19 || n < limit) return GetlongGoldString(n);
    return language == eSTRING_TYPE::JAP ? UnitMoney(n) : ScaledMoney(n);
}

}  // namespace anvil
