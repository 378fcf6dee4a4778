/*
 * Signs the player in with a form POST and keeps the user key read from the reply. The id and
 * secret come from the scrambled preferences and the name from the plain ones, each made and saved
 * the first time it is read. Login raises m_isSendLogin, and the reply callback lowers it, stores
 * the key and reports through onLoginDone. SetUserKey is the other way a key arrives; both paths
 * end in NoteSignedIn, whose stored mark later tells a first registration from a repeated one.
 */
#include "online/HttpMgr.h"

#include <nlohmann/json.hpp>

#include <charconv>

#include "online/OnlineReplies.h"
#include "platform/Engine.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "platform/Prefs.h"

namespace anvil {

std::string UrlEncodeForm(std::initializer_list<std::pair<std::string, std::string>> fields) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        for (const std::string* s : {&name, &value}) {
            // Unsigned, because a negative char would be invalid for isalnum and would give a
            // negative index into kHex. Bytes are escaped one by one: a space becomes %20, and the
            // two UTF-8 bytes C3 A9 become %C3%A9.
            for (unsigned char c : *s) {
                if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                    out += static_cast<char>(c);
                } else {
                    out += '%';
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                }
            }
            if (s == &name) out += '=';
        }
    }
    return out;
}

namespace {
// The value kept under `key` in the scrambled preferences; made of `bytes` random bytes, and kept,
// the first time, or when what is kept is shorter than `shortest`.
std::string KeptRandomHex(const char* key, size_t bytes, size_t shortest) {
    platform::Prefs& prefs = platform::Engine::Current().securePrefs();
    std::string value = prefs.GetString(key);
    // With a `shortest` of 1 any non-empty id is kept, while a secret under 32 characters is
    // replaced.
    if (value.size() < shortest) {
        value = platform::RandomSecretHex(bytes);
        prefs.SetString(key, value);
        prefs.Save();
    }
    return value;
}
}  // namespace

std::string HttpMgr::UserId() { return KeptRandomHex(kUserIdKey, 16, 1); }

std::string HttpMgr::Secret() { return KeptRandomHex(kSecretKey, 32, 32); }

std::string HttpMgr::NickName() {
    platform::Prefs& prefs = platform::Engine::Current().prefs();
    std::string nick = prefs.GetString(kNickNameKey);
    if (nick.empty()) {
        // "Smith" and four digits until the player picks a name.
        const std::string hex = platform::RandomSecretHex(2);
        // Two random bytes reach at most 65535, and the remainder keeps four digits, which with
        // the terminator fill `digits`: ffff gives 5535, 0007 gives "0007".
        const unsigned n = static_cast<unsigned>(std::stoul(hex, nullptr, 16)) % 10000;
        char digits[5];
        std::snprintf(digits, sizeof digits, "%04u", n);
        nick = std::string("Smith") + digits;
        prefs.SetString(kNickNameKey, nick);
        prefs.Save();
    }
    return nick;
}

void HttpMgr::Login(const std::string& strID, const std::string& strNickName) {
    // One sign-in at a time: a call made meanwhile is dropped, and onLoginDone is not called for
    // it.
    if (m_isSendLogin) return;
    platform::HttpClient* http = engine().http();
    if (!http) return;
    platform::HttpRequest request;
    request.method = "POST";
    request.path = kLoginPath;
    request.contentType = "application/x-www-form-urlencoded";
    request.body = UrlEncodeForm({{"UserID", strID}, {"Pass", Secret()}, {"NickName", strNickName}});
    m_isSendLogin = true;
    // The component may be gone when the reply comes, so the callback holds it weakly and then
    // does nothing.
    http->Send(std::move(request), [self = platform::Weak<HttpMgr>(this)](const platform::HttpReply& reply) {
        HttpMgr* mgr = self.Get();
        if (!mgr) return;
        // Lowered before onLoginDone runs, so a handler may call Login again at once.
        mgr->m_isSendLogin = false;
        bool ok = false;
        if (reply.transportFailed()) {
            platform::Log::Warning("WWW Login Error: " + reply.error);
        } else if (auto key = online::ReadLoginReply(reply.body)) {
            mgr->m_userKey = *key;
            // The mark must be read before NoteSignedIn sets it, or an install's very first
            // registration would count as a repeated one.
            mgr->m_newPlayer = online::ReadRegistered(reply.body) &&
                               platform::Engine::Current().prefs().GetInt(kSignedInKey, 0) == 1;
            NoteSignedIn();
            ok = true;
        } else {
            platform::Log::Warning("HttpMgr::Login()[ status " + std::to_string(reply.status) +
                                   " ] : no user key");
        }
        if (mgr->onLoginDone) mgr->onLoginDone(ok);
    });
}

void HttpMgr::SetUserKey(std::string key) {
    m_userKey = std::move(key);
    m_newPlayer = false;
    NoteSignedIn();
}

void HttpMgr::NoteSignedIn() {
    platform::Prefs& prefs = platform::Engine::Current().prefs();
    if (prefs.GetInt(kSignedInKey, 0) == 1) return;
    prefs.SetInt(kSignedInKey, 1);
    prefs.Save();
}

int32_t HttpMgr::GetConvertInt(const std::string& data, const std::string& key) {
    nlohmann::json j = nlohmann::json::parse(data, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return 0;
    auto it = j.find(key);
    if (it == j.end()) return 0;
    // The value read from its text, as the service writes numbers either way.
    std::string text = it->is_string() ? it->get<std::string>() : it->dump();
    int32_t v = 0;
    // Reads the leading digits only, so 12, "12" and 12.7 all give 12; text that starts with no
    // number, or a value beyond 32 bits, gives 0.
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    return r.ec == std::errc{} ? v : 0;
}

}  // namespace anvil
