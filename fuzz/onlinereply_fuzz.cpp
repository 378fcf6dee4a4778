// Fuzzes the readers of the game server's replies: none may crash, and what one accepts holds
// only values in range (places from 1 in order, grades 0 to the highest, five achievements, a transfer code
// of twelve letters and digits).
#include <cstdint>
#include <string_view>

#include "online/OnlineReplies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    using namespace anvil::online;
    if (auto key = ReadLoginReply(body); key && key->size() != 32) __builtin_trap();
    if (auto best = ReadScoreReply(body); best && (*best < 0 || *best > kHighestGrade)) __builtin_trap();
    if (auto board = ReadLeaderboardReply(body)) {
        int32_t place = 0;
        for (const auto& e : board->top)
            if (e.rank != ++place || e.value < 0 || e.value > kHighestGrade || e.displayName.empty())
                __builtin_trap();
        if (board->player && (board->player->rank < 1 || board->player->rank > board->ranked))
            __builtin_trap();
    }
    if (auto list = ReadAchievementsReply(body)) {
        if (list->size() != 5) __builtin_trap();
        for (const auto& a : *list)
            if (!(a.percent >= 0 && a.percent <= 100)) __builtin_trap();
    }
    if (auto copy = ReadCloudReply(body)) {
        if (copy->revision < 0 || (copy->revision == 0) != copy->forms.empty()) __builtin_trap();
        for (const auto& [key, form] : copy->forms)
            if (form.size() > 65536) __builtin_trap();
    }
    if (auto saved = ReadCloudSaved(body); saved && *saved < 1) __builtin_trap();
    if (auto code = ReadTransferReply(body)) {
        if (code->code.size() != 14 || !IsTransferCode(NormalizeTransferCode(code->code)) ||
            code->expiresIn < 1)
            __builtin_trap();
    }
    (void)ReadRegistered(body);
    (void)ReadErrorText(body);
    return 0;
}
