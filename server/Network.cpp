// Network: address ranges and the forwarded client; see Network.h.
#include "Network.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace anvil::server {

namespace {

// The first 12 bytes of an IPv4 address in its 16-byte form; the 4 address bytes follow.
constexpr std::array<std::uint8_t, 12> kMappedPrefix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool IsMapped(const Address16& a) {
    return std::equal(kMappedPrefix.begin(), kMappedPrefix.end(), a.begin());
}

}  // namespace

// Accepts surrounding blanks and brackets. IPv4 is tried first and stored in mapped form, so a
// dotted address and its ::ffff: spelling give the same 16 bytes and compare equal.
std::optional<Address16> ParseAddress(std::string_view text) {
    text = Trim(text);
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    // 45 characters is the longest text an IPv6 address can have.
    if (text.empty() || text.size() > 45) return std::nullopt;
    std::string s(text);
    Address16 out{};
    in_addr v4{};
    if (inet_pton(AF_INET, s.c_str(), &v4) == 1) {
        std::copy(kMappedPrefix.begin(), kMappedPrefix.end(), out.begin());
        std::memcpy(out.data() + 12, &v4, 4);
        return out;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, s.c_str(), &v6) == 1) {
        std::memcpy(out.data(), &v6, 16);
        return out;
    }
    return std::nullopt;
}

std::string AddressText(const Address16& a) {
    char buf[INET6_ADDRSTRLEN] = {};
    if (IsMapped(a)) {
        inet_ntop(AF_INET, a.data() + 12, buf, sizeof buf);
    } else {
        inet_ntop(AF_INET6, a.data(), buf, sizeof buf);
    }
    return buf;
}

bool IsLoopback(const Address16& a) {
    if (IsMapped(a)) return a[12] == 127;
    Address16 one{};
    one[15] = 1;
    return a == one;
}

// Compares whole bytes first, then the bits left over. For an IPv4 /12, bits is 108: 13 whole
// bytes, then mask 0xF0 on the next. Expects bits from 0 to 128.
bool Cidr::Contains(const Address16& a) const {
    int whole = bits / 8;
    if (!std::equal(base.begin(), base.begin() + whole, a.begin())) return false;
    int rest = bits % 8;
    // Also keeps a /128 from reading a 17th byte.
    if (rest == 0) return true;
    auto mask = static_cast<std::uint8_t>(0xFF << (8 - rest));
    return (base[whole] & mask) == (a[whole] & mask);
}

std::optional<Cidr> ParseCidr(std::string_view text) {
    text = Trim(text);
    std::size_t slash = text.find('/');
    auto address = ParseAddress(text.substr(0, slash));
    if (!address) return std::nullopt;
    // The prefix counts over 32 bits only when the address was written dotted; a mapped address
    // written with colons counts over 128.
    bool v4 = IsMapped(*address) && text.substr(0, slash).find(':') == std::string_view::npos;
    int max = v4 ? 32 : 128;
    int bits = max;
    if (slash != std::string_view::npos) {
        std::string_view digits = text.substr(slash + 1);
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), bits);
        // The digits must fill the rest of the text and be in range, so "/", "/8x" and "/33" on
        // IPv4 are refused.
        if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() || bits < 0 ||
            bits > max)
            return std::nullopt;
    }
    Cidr cidr{*address, v4 ? 96 + bits : bits};
    // The base keeps only its prefix, so that "10.1.2.3/8" means 10.0.0.0/8.
    for (int i = cidr.bits; i < 128; ++i) cidr.base[i / 8] &= static_cast<std::uint8_t>(~(0x80 >> (i % 8)));
    return cidr;
}

bool AnyContains(const std::vector<Cidr>& ranges, const Address16& address) {
    for (const Cidr& c : ranges) {
        if (c.Contains(address)) return true;
    }
    return false;
}

// Walks the list from its right end, where the nearest proxy wrote. With "a, b, p" and p in the
// ranges, p is passed over and b is returned; a is not looked at.
std::optional<Address16> ForwardedClient(std::string_view header, const std::vector<Cidr>& trusted) {
    std::optional<Address16> client;
    while (!Trim(header).empty()) {
        std::size_t comma = header.rfind(',');
        std::string_view entry = comma == std::string_view::npos ? header : header.substr(comma + 1);
        header = comma == std::string_view::npos ? std::string_view{} : header.substr(0, comma);
        auto address = ParseAddress(entry);
        if (!address) return std::nullopt;
        client = address;
        if (!AnyContains(trusted, *address)) return client;
    }
    // Every entry was in the ranges: the leftmost one stands as the client. An empty header leaves
    // it unset.
    return client;
}

}  // namespace anvil::server
