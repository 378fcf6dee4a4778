// Input: readers of everything a client sends (form and JSON bodies, the user key, query
// numbers). Each checks every field before anything is stored and names the first bad one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace anvil::server {

// The highest strengthening grade of the game.
inline constexpr int kMaxGrade = 3900;
inline constexpr std::size_t kUserIdMaxBytes = 64;
inline constexpr std::size_t kPassMinBytes = 16;
inline constexpr std::size_t kPassMaxBytes = 128;
inline constexpr std::size_t kNickNameMaxChars = 16;
inline constexpr int kNickNameMaxMarks = 3;
// One save form as text; a full inventory is a few kilobytes, so this leaves ample room.
inline constexpr std::size_t kFormMaxBytes = 64 * 1024;
// A user key: 128 random bits as lowercase hexadecimal.
inline constexpr std::size_t kTokenChars = 32;

// A transfer code: 12 characters of an alphabet without look-alikes (no 0/O, 1/I/L), shown in
// groups of four ("ABCD-EFGH-JKMN"). The alphabet has 31 symbols, so a code holds 12 * log2(31)
// = 59.4 bits.
inline constexpr std::string_view kTransferAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
inline constexpr std::size_t kTransferCodeChars = 12;

// The five achievements, by their identifiers at the games service.
inline constexpr std::array<std::string_view, 5> kAchievementIds = {"1", "2", "3", "4", "5"};
// The seven save forms of a cloud copy, in the game's load order.
inline constexpr std::array<std::string_view, 7> kFormKeys = {
    "gameData", "invenData", "eventData", "castleData", "misstionData", "rankData", "workData"};

// Code points in valid UTF-8 (shortest forms only, no surrogates, at most U+10FFFF); none if invalid.
std::optional<std::size_t> Utf8Length(std::string_view text);
// True when the valid UTF-8 text holds a control character (U+0000..U+001F, U+007F..U+009F).
bool HasControlCharacter(std::string_view utf8);

// An application/x-www-form-urlencoded body; none on a bad escape or a field given twice.
std::optional<std::map<std::string, std::string>> ParseForm(std::string_view body);

// A refusal: the HTTP status and the text of {"error": ...}. Empty text means accepted.
struct Refusal {
    int status = 0;
    std::string error;
    explicit operator bool() const { return !error.empty(); }
};

struct LoginForm {
    std::string userId;
    std::string pass;
    std::string nickName;
};
Refusal ReadLoginForm(std::string_view body, LoginForm& out);

// Checks one NickName and puts it in Unicode's composed form (NFC), so that names that look alike
// are stored alike: 1 to 16 code points of UTF-8 once composed, no control or invisible formatting
// characters, no line or paragraph separators, no unassigned code points, at most
// kNickNameMaxMarks combining marks on one character, and something visible.
Refusal NormaliseNickName(std::string& nickName);

// "Bearer <TbID>" from the Authorization header value (empty when the header is absent).
Refusal ReadBearer(std::string_view header, std::string& token);

struct ScoreReport {
    int grade = 0;
};
Refusal ReadScoreReport(std::string_view body, ScoreReport& out);

struct AchievementReport {
    std::string id;
    double percent = 0;
};
Refusal ReadAchievementReport(std::string_view body, AchievementReport& out);

struct CloudUpload {
    std::int64_t base = 0;
    std::map<std::string, std::string> forms;
};
Refusal ReadCloudUpload(std::string_view body, CloudUpload& out);

// A body that carries nothing: empty, or the empty JSON object.
Refusal ReadEmptyBody(std::string_view body);

// {"code": ..., "UserID": ..., "Pass": ...}: UserID and Pass by the sign-in's rules; the code in
// its stored form (dashes and spaces dropped, upper case), which must be 12 characters of
// kTransferAlphabet.
struct TransferClaimForm {
    std::string code;
    std::string userId;
    std::string pass;
};
Refusal ReadTransferClaim(std::string_view body, TransferClaimForm& out);
// The 12 characters as they are shown: "ABCD-EFGH-JKMN".
std::string ShowTransferCode(std::string_view code);

// A count from the query string: decimal digits, at least 1, capped at `max`; absent gives `fallback`.
Refusal ReadCount(std::string_view name, std::string_view text, bool present, int fallback, int max,
                  int& out);

}  // namespace anvil::server
