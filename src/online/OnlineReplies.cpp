/*
 * Turns the text of server replies into checked values. The public readers start with ParseObject,
 * then test the presence, type and range of the fields they need, with WholeIn for whole numbers
 * and ReadEntry for leaderboard entries. One bad element rejects the whole reply, so callers never
 * get a half-filled result. Transfer codes pass through NormalizeTransferCode, IsTransferCode and
 * GroupTransferCode in that order. The functions share no state and can be called in any order.
 */
#include "online/OnlineReplies.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "core/SaveKeys.h"
#include "platform/Utf8.h"

namespace anvil::online {
namespace {

using nlohmann::json;

std::optional<json> ParseObject(std::string_view body) {
    // Parsing without exceptions gives a discarded value for malformed text. Arrays and bare
    // values are refused too, so the readers can look up keys straight away.
    json j = json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

// A whole number (not a fraction, not a boolean) within [lo, hi].
std::optional<int64_t> WholeIn(const json& j, const char* key, int64_t lo, int64_t hi) {
    auto it = j.find(key);
    // The type is decided by how the number is written: 3 passes, but 3.0 is a floating-point
    // value and does not.
    if (it == j.end() || !it->is_number_integer()) return std::nullopt;
    int64_t v = 0;
    if (it->is_number_unsigned()) {
        const uint64_t u = it->get<uint64_t>();
        // The parser stores non-negative integers as unsigned. Without this test
        // 18446744073709551615 would turn into -1 in the cast.
        if (u > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
        v = static_cast<int64_t>(u);
    } else {
        v = it->get<int64_t>();
    }
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

bool IsHexKey(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

bool IsDisplayName(const std::string& s) {
    size_t count = 0;
    for (size_t i = 0; i < s.size();) {
        const platform::utf8::Decoded d = platform::utf8::Next(s, i);
        // Refuses broken UTF-8, the control characters below 0x20, and the range from DEL (0x7F)
        // to 0x9F.
        if (!d.valid || d.cp < 0x20 || (d.cp >= 0x7F && d.cp <= 0x9F)) return false;
        // Steps over the whole character, so the limit counts code points, not bytes: 16 Hangul
        // syllables take 48 bytes and still pass.
        i += d.length;
        ++count;
    }
    return count >= 1 && count <= 16;
}

namespace {

std::optional<RankData> ReadEntry(const json& j) {
    if (!j.is_object()) return std::nullopt;
    auto rank = WholeIn(j, "rank", 1, INT32_MAX);
    auto value = WholeIn(j, "value", 0, kHighestGrade);
    auto name = j.find("displayName");
    if (!rank || !value || name == j.end() || !name->is_string()) return std::nullopt;
    RankData e;
    // The cast cannot lose anything, as WholeIn has already held the rank to 1 through INT32_MAX.
    e.rank = static_cast<int32_t>(*rank);
    e.value = *value;
    e.displayName = name->get<std::string>();
    if (!IsDisplayName(e.displayName)) return std::nullopt;
    return e;
}

}  // namespace

std::optional<std::string> ReadLoginReply(std::string_view body) {
    auto j = ParseObject(body);
    if (!j) return std::nullopt;
    auto it = j->find("TbID");
    if (it == j->end() || !it->is_string()) return std::nullopt;
    std::string key = it->get<std::string>();
    if (!IsHexKey(key)) return std::nullopt;
    return key;
}

std::string ReadErrorText(std::string_view body) {
    auto j = ParseObject(body);
    if (!j) return {};
    auto it = j->find("error");
    return it != j->end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool ReadRegistered(std::string_view body) {
    auto j = ParseObject(body);
    if (!j) return false;
    auto it = j->find("registered");
    // Only a JSON true counts; a missing field, 1 or "true" reads as false.
    return it != j->end() && it->is_boolean() && it->get<bool>();
}

std::string NormalizeTransferCode(std::string_view typed) {
    std::string out;
    for (char c : typed) {
        if (c == ' ' || c == '-' || c == '\t') continue;
        out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return out;
}

bool IsTransferCode(std::string_view normalized) {
    if (normalized.size() != kTransferCodeLength) return false;
    for (char c : normalized)
        if (kTransferAlphabet.find(c) == std::string_view::npos) return false;
    return true;
}

std::string GroupTransferCode(std::string_view normalized) {
    std::string out;
    for (size_t i = 0; i < normalized.size(); ++i) {
        // The dash goes in before the fifth and ninth characters, not after a full group, so
        // "ABCD" stays without a trailing dash.
        if (i > 0 && i % 4 == 0) out += '-';
        out += normalized[i];
    }
    return out;
}

std::optional<TransferCode> ReadTransferReply(std::string_view body) {
    auto j = ParseObject(body);
    if (!j) return std::nullopt;
    auto code = j->find("code");
    // The raw length is limited before the text is copied and normalized. A code with its dashes
    // takes 14 characters, so 32 leaves room for extra spacing.
    if (code == j->end() || !code->is_string() || code->get_ref<const std::string&>().size() > 32)
        return std::nullopt;
    const std::string normalized = NormalizeTransferCode(code->get<std::string>());
    auto expires = WholeIn(*j, "expiresIn", 1, 7 * 86'400);
    if (!IsTransferCode(normalized) || !expires) return std::nullopt;
    // The code is grouped afresh whatever spacing the reply used: "abcd efghjkmn" comes out as
    // "ABCD-EFGH-JKMN".
    return TransferCode{GroupTransferCode(normalized), *expires};
}

std::optional<int64_t> ReadScoreReply(std::string_view body) {
    auto j = ParseObject(body);
    if (!j) return std::nullopt;
    auto raised = j->find("raised");
    // "raised" must be present as a boolean for the reply to be accepted, although only "best" is
    // returned.
    if (raised == j->end() || !raised->is_boolean()) return std::nullopt;
    return WholeIn(*j, "best", 0, kHighestGrade);
}

std::optional<LeaderboardReply> ReadLeaderboardReply(std::string_view body) {
    auto j = ParseObject(body);
    if (!j) return std::nullopt;
    LeaderboardReply out;
    auto top = j->find("top");
    if (top == j->end() || !top->is_array() || top->size() > 100) return std::nullopt;
    for (const json& e : *top) {
        auto entry = ReadEntry(e);
        // Places are 1, 2, 3... in order.
        if (!entry || entry->rank != static_cast<int32_t>(out.top.size()) + 1) return std::nullopt;
        out.top.push_back(std::move(*entry));
    }
    auto player = j->find("player");
    // The field itself is required: null means the player has no entry, while a missing field
    // rejects the reply.
    if (player == j->end()) return std::nullopt;
    if (!player->is_null()) {
        out.player = ReadEntry(*player);
        if (!out.player) return std::nullopt;
    }
    auto ranked = WholeIn(*j, "ranked", 0, INT64_MAX);
    // The total must agree with the entries: three top places with "ranked" 2 are refused, and so
    // is a player at place 50 of 40.
    if (!ranked || *ranked < static_cast<int64_t>(out.top.size())) return std::nullopt;
    if (out.player && out.player->rank > *ranked) return std::nullopt;
    out.ranked = *ranked;
    return out;
}

std::optional<std::vector<AchievementProgress>> ReadAchievementsReply(std::string_view body) {
    auto j = ParseObject(body);
    if (!j) return std::nullopt;
    auto list = j->find("achievements");
    if (list == j->end() || !list->is_array() || list->size() != 5) return std::nullopt;
    std::vector<AchievementProgress> out;
    for (const json& e : *list) {
        if (!e.is_object()) return std::nullopt;
        auto id = e.find("id");
        auto percent = e.find("percent");
        auto unlocked = e.find("unlocked");
        // The expected id follows from the entries read so far: with two in `out`, the next must
        // be "3". This also rules out duplicates and gaps.
        if (id == e.end() || !id->is_string() || id->get<std::string>() != std::to_string(out.size() + 1))
            return std::nullopt;
        // Any JSON number will do for the percentage, so both 100 and 37.5 pass.
        if (percent == e.end() || !percent->is_number() || unlocked == e.end() || !unlocked->is_boolean())
            return std::nullopt;
        const double p = percent->get<double>();
        if (!std::isfinite(p) || p < 0 || p > 100) return std::nullopt;
        out.push_back({id->get<std::string>(), p, unlocked->get<bool>()});
    }
    return out;
}

std::optional<CloudCopy> ReadCloudReply(std::string_view body) {
    auto j = ParseObject(body);
    if (!j) return std::nullopt;
    auto revision = WholeIn(*j, "revision", 0, INT64_MAX);
    auto forms = j->find("forms");
    // "savedAt" has to be a valid whole number, but it is not kept in the copy.
    if (!revision || !WholeIn(*j, "savedAt", 0, INT64_MAX) || forms == j->end() || !forms->is_object())
        return std::nullopt;
    CloudCopy copy;
    copy.revision = *revision;
    // Revision 0 stands for a cloud without a save, so forms beside it are a contradiction and
    // reject the reply.
    if (*revision == 0) {
        if (!forms->empty()) return std::nullopt;
        return copy;
    }
    // An equal count, together with finding each known key below, leaves no room for an unknown
    // one.
    if (forms->size() != save::kAll.size()) return std::nullopt;
    // The forms come out in the order of save::kAll, not in that of the reply.
    for (const SaveKey& key : save::kAll) {
        auto f = forms->find(key.key);
        if (f == forms->end() || !f->is_string() || f->get_ref<const std::string&>().size() > 65536)
            return std::nullopt;
        copy.forms.emplace_back(key.key, f->get<std::string>());
    }
    return copy;
}

std::optional<int64_t> ReadCloudSaved(std::string_view body) {
    auto j = ParseObject(body);
    if (!j) return std::nullopt;
    // Starts at 1, because 0 is the revision of a cloud that holds nothing.
    return WholeIn(*j, "revision", 1, INT64_MAX);
}

}  // namespace anvil::online
