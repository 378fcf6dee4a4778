// HtmlPage: the public page of the top 100. Every text a player chose is escaped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Store.h"

namespace anvil::server {

std::string HtmlEscape(std::string_view text);
std::string LeaderboardPage(const std::vector<RankEntry>& top, std::int64_t ranked);

}  // namespace anvil::server
