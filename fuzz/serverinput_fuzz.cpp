// Fuzzes the leaderboard server's readers of client bodies: the first byte picks the reader, the
// rest is the body. Whatever a reader accepts must hold to the limits it promises.
#include <cstdint>
#include <string>
#include <string_view>

#include "Input.h"

using namespace anvil::server;

// Each reader returns something that tests true when it refuses a body, so a refusal ends the run
// quietly and the limits are checked only on what was accepted. A broken limit traps, which the
// fuzzer records as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without a first byte there is no reader to pick, and size - 1 would wrap round to a huge
    // length.
    if (size == 0) return 0;
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Remainder 4 has no case of its own and falls to the bearer reader: a first byte of 10 gives
    // 4, while 11 gives 5, the transfer claim.
    switch (data[0] % 6) {
        case 0: {
            LoginForm form;
            if (ReadLoginForm(body, form)) break;
            // The nickname is limited in characters, the user id and password below in bytes; an
            // empty Utf8Length result fails the check before it is dereferenced.
            auto chars = Utf8Length(form.nickName);
            if (!chars || *chars < 1 || *chars > kNickNameMaxChars || HasControlCharacter(form.nickName))
                __builtin_trap();
            if (form.userId.empty() || form.userId.size() > kUserIdMaxBytes || !Utf8Length(form.userId))
                __builtin_trap();
            if (form.pass.size() < kPassMinBytes || form.pass.size() > kPassMaxBytes) __builtin_trap();
            // A stored name is already composed: reading it again accepts it unchanged.
            std::string again = form.nickName;
            if (NormaliseNickName(again) || again != form.nickName) __builtin_trap();
            break;
        }
        case 1: {
            ScoreReport report;
            if (!ReadScoreReport(body, report) && (report.grade < 0 || report.grade > kMaxGrade))
                __builtin_trap();
            break;
        }
        case 2: {
            AchievementReport report;
            // Written as a negated range so that a NaN, which fails both comparisons, traps too.
            if (!ReadAchievementReport(body, report) && !(report.percent >= 0 && report.percent <= 100))
                __builtin_trap();
            break;
        }
        case 3: {
            CloudUpload upload;
            if (ReadCloudUpload(body, upload)) break;
            // An accepted upload carries exactly as many forms as there are form keys, so a
            // partial one must have been refused.
            if (upload.base < 0 || upload.forms.size() != kFormKeys.size()) __builtin_trap();
            for (const auto& [key, text] : upload.forms) {
                if (text.size() > kFormMaxBytes) __builtin_trap();
            }
            break;
        }
        case 5: {
            TransferClaimForm claim;
            if (ReadTransferClaim(body, claim)) break;
            if (claim.code.size() != kTransferCodeChars ||
                claim.code.find_first_not_of(kTransferAlphabet) != std::string::npos)
                __builtin_trap();
            if (claim.userId.empty() || claim.userId.size() > kUserIdMaxBytes || !Utf8Length(claim.userId))
                __builtin_trap();
            if (claim.pass.size() < kPassMinBytes || claim.pass.size() > kPassMaxBytes) __builtin_trap();
            break;
        }
        default: {
            std::string token;
            if (!ReadBearer(body, token) && token.size() != kTokenChars) __builtin_trap();
            break;
        }
    }
    return 0;
}
