// Readers of the game server's replies. Each checks every field it takes (type, range, form) and
// gives nothing for a reply that does not read, so a broken or hostile server changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace anvil {

// One leaderboard entry.
struct RankData {
    int32_t rank = 0;         // place, from 1
    int64_t value = 0;        // the best grade
    std::string displayName;  // the player's name
};

struct LeaderboardReply {
    std::vector<RankData> top;       // places in order
    std::optional<RankData> player;  // the caller's own entry
    int64_t ranked = 0;
};

struct AchievementProgress {
    std::string id;
    double percent = 0;
    bool unlocked = false;
};

// A transfer code the server issued for moving the player to another device.
struct TransferCode {
    std::string code;       // 12 characters, as shown: groups of four joined by dashes
    int64_t expiresIn = 0;  // seconds it stays valid
};

struct CloudCopy {
    int64_t revision = 0;
    std::vector<std::pair<std::string, std::string>> forms;  // save key -> form text
};

namespace online {

constexpr int64_t kHighestGrade = 3900;
constexpr size_t kTransferCodeLength = 12;
// The letters and digits of a transfer code: none that reads as another (0/O, 1/I/L).
constexpr std::string_view kTransferAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";

// 1 to 16 code points of valid UTF-8, no control characters (the server's rule for names).
bool IsDisplayName(const std::string& s);

// {"TbID": 32 lowercase hex digits, ...}: the user key.
std::optional<std::string> ReadLoginReply(std::string_view body);
// The "error" text of a refusal ({"error": "..."}), or empty.
std::string ReadErrorText(std::string_view body);
// Whether a sign-in reply says the server registered a new player ("registered": true).
bool ReadRegistered(std::string_view body);
// {"code": 12 characters of kTransferAlphabet (dashes and spaces between them allowed),
// "expiresIn": seconds from 1 to a week}.
std::optional<TransferCode> ReadTransferReply(std::string_view body);
// A transfer code as a player types it: upper-cased, without spaces and dashes. Other
// characters stay, so a code with them does not pass IsTransferCode.
std::string NormalizeTransferCode(std::string_view typed);
// 12 characters of kTransferAlphabet (after NormalizeTransferCode).
bool IsTransferCode(std::string_view normalized);
// "ABCDEFGHJKMN" -> "ABCD-EFGH-JKMN"; a part typed so far keeps its groups ("ABCDE" -> "ABCD-E").
std::string GroupTransferCode(std::string_view normalized);
// {"best": B, "raised": bool}: the stored best grade.
std::optional<int64_t> ReadScoreReply(std::string_view body);
// {"top": [entries], "player": entry or null, "ranked": N}; places rise from 1 one by one.
std::optional<LeaderboardReply> ReadLeaderboardReply(std::string_view body);
// {"revision": R, "savedAt": MS, "forms": {...}}: revision 0 with no forms, or R > 0 with exactly
// the seven save keys, each a text of at most 65536 bytes.
std::optional<CloudCopy> ReadCloudReply(std::string_view body);
// {"revision": R}: the revision a save made.
std::optional<int64_t> ReadCloudSaved(std::string_view body);
// {"achievements": [{"id", "percent", "unlocked"} x5]}, ids "1" to "5" in order.
std::optional<std::vector<AchievementProgress>> ReadAchievementsReply(std::string_view body);

}  // namespace online
}  // namespace anvil
