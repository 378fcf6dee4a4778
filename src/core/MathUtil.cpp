// Money and number texts.
#include "core/MathUtil.h"

#include "core/StringFormat.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"

namespace anvil {

// Formats amounts and durations for display, with StringFormat doing the number layout and
// StringTable supplying the translated patterns. Durations below zero are shown as zero, and
// GetMoney falls back to plain separators for languages other than Korean.
std::string MathUtil::GetGoldString(int32_t n) {
    return StringFormat::Number(static_cast<int64_t>(n), "#,#0");
}

std::string MathUtil::GetlongGoldString(int64_t n) { return StringFormat::Number(n, "#,#0"); }

std::string MathUtil::GetTimeString(int64_t seconds) {
    const int64_t t = seconds < 0 ? 0 : seconds;
    // Each part is the remainder of the next larger unit: 90,061 seconds give 1, 1, 1 and 1.
    return StringFormat::Format(Tables::Get<StringTable>().GetText(1055),
                                {t / 86'400, (t % 86'400) / 3'600, (t % 3'600) / 60, t % 60});
}

std::string MathUtil::GetClockString(int64_t seconds) {
    const int64_t t = seconds < 0 ? 0 : seconds;
    return StringFormat::Format("{0:00}:{1:00}:{2:00}", {t / 3'600, (t % 3'600) / 60, t % 60});
}

std::string MathUtil::GetMoney(int64_t n) {
    const StringTable& texts = Tables::Get<StringTable>();
    if (texts.getLanguage() != eSTRING_TYPE::KOR) return GetlongGoldString(n);
    // Korean four-digit units; at most the two highest groups are shown.
    constexpr int64_t k4 = 10'000, k8 = 100'000'000, k12 = 1'000'000'000'000, k16 = 10'000'000'000'000'000;
    std::string out;
    auto unit = [&](int32_t text, int64_t v) { out += StringFormat::Format(texts.GetText(text), {v}); };
    // No remainder is needed for the top group, as the largest int64_t divided by k16 is only 922.
    if (n >= k16) unit(1374, n / k16);
    if (n >= k12) {
        if (const int64_t v = n / k12 % k4; v != 0) unit(1373, v);
    }
    // The upper bound hides this group once two higher ones exist. Likewise 123,456,789 shows 1
    // with text 1372 and 2345 with text 1371, and drops 6789.
    if (n >= k8 && n < k16) {
        if (const int64_t v = n / k8 % k4; v != 0) unit(1372, v);
    }
    if (n >= k4 && n < k12) {
        if (const int64_t v = n / k4 % k4; v != 0) unit(1371, v);
    }
    if (n < k8) {
        const int64_t r = n % k4;
        // Zero still prints "0", while 50,000 prints only its 5 with text 1371.
        if (n <= 0 || r >= 1) out += GetlongGoldString(r);
    }
    return out;
}

}  // namespace anvil
