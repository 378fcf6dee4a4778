// MathUtil: number and time formatting for every screen: thousands separators and the money
// text (Korean four-digit units or separators, by the stored language choice).
#pragma once

#include <cstdint>
#include <string>

namespace anvil {

class MathUtil {
public:
    static int32_t GetDay(int32_t t) { return t / 86400; }
    static int32_t GetHour(int32_t t) { return (t % 86400) / 3600; }
    static int32_t GetMinute(int32_t t) { return (t % 3600) / 60; }
    static int32_t GetSecond(int32_t t) { return (t % 3600) % 60; }
    // Time left in words: days, hours, minutes and seconds (text 1055; the rank prize); a time
    // already past reads as zero.
    static std::string GetTimeString(int64_t seconds);
    // A time left as a clock, "HH:MM:SS" with every hour counted ("30:00:00"); never negative.
    static std::string GetClockString(int64_t seconds);
    // "#,#0" in the invariant culture: 1,234,567, 0, -1,234.
    static std::string GetGoldString(int32_t n);
    static std::string GetlongGoldString(int64_t n);
    // An amount as shown on screen.
    static std::string GetMoney(int64_t n);
    // An amount where a long figure would not fit: as GetMoney below 10^`fullDigits`, otherwise
    // shortened the language's way: four-digit units in Korean and Japanese ("98京7654兆"), one
    // decimal and the scale's name in English ("987.6 quadrillion", "30 trillion"; cut, never rounded
    // up).
    // Korean money is always written in units, so it is the same as GetMoney.
    static std::string GetShortMoney(int64_t n, int fullDigits);
};

}  // namespace anvil
