// Network: address ranges (CIDR) for the options that trust some peers, and the client's address
// behind trusted proxies.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace anvil::server {

// An IPv4 or IPv6 address as 16 bytes (IPv4 as ::ffff:a.b.c.d), so that one range type covers both.
using Address16 = std::array<std::uint8_t, 16>;

std::optional<Address16> ParseAddress(std::string_view text);
// The usual text form (IPv4 dotted for a mapped address).
std::string AddressText(const Address16& address);
bool IsLoopback(const Address16& address);

struct Cidr {
    Address16 base{};
    int bits = 128;  // prefix length over the 16 bytes (an IPv4 /8 is 96 + 8)
    bool Contains(const Address16& address) const;
};

// "10.0.0.0/8", "2001:db8::/32", or one address; none when it does not read.
std::optional<Cidr> ParseCidr(std::string_view text);
bool AnyContains(const std::vector<Cidr>& ranges, const Address16& address);

// The client behind a trusted proxy: from the X-Forwarded-For list, the rightmost address that is
// not itself a trusted proxy (the ones to its left are the client's own say). None when the
// header is absent or an entry does not read.
std::optional<Address16> ForwardedClient(std::string_view forwardedFor, const std::vector<Cidr>& trusted);

}  // namespace anvil::server
