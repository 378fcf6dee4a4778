// HttpMgr: signs the player in at the game server ("Login_step.php") and keeps the user key it
// returns. The password is not the player's id (anyone who learned an id could sign in as that
// player) but a random secret made once per installation and kept in the scrambled preferences.
#pragma once

#include <functional>
#include <string>

#include "platform/Component.h"
#include "platform/Object.h"

namespace anvil {

class HttpMgr : public platform::Component {
public:
    static constexpr const char* kLoginPath = "/Login_step.php";
    // Scrambled preferences: this installation's player id and secret.
    static constexpr const char* kUserIdKey = "OnlineUserID";
    static constexpr const char* kSecretKey = "OnlineSecret";
    // Plain preferences: the name shown on the leaderboard.
    static constexpr const char* kNickNameKey = "NickName";
    // Plain preferences: 1 once this install has signed in (a later registration is news).
    static constexpr const char* kSignedInKey = "OnlineSignedIn";

    static inline std::string ms_Url;  // the server address; the endpoint is ms_Url + kLoginPath

    static HttpMgr* Instance() { return ms_instance.Get(); }
    static std::string getUrl() { return ms_Url + kLoginPath; }
    const std::string& getUserKey() const { return m_userKey; }
    bool isSendLogin() const { return m_isSendLogin; }
    // The key stopped working (the server retired it): sign in again for a new one.
    void ForgetUserKey() { m_userKey.clear(); }
    // The key a claimed transfer code gave: this install now plays the player who moved here.
    void SetUserKey(std::string key);
    // The last sign-in registered a new player although this install had signed in before.
    bool signedInAsNewPlayer() const { return m_newPlayer; }

    // Called once a sign-in ended, true when it gave a key.
    std::function<void(bool)> onLoginDone;

    void Awake() override { ms_instance = this; }
    void Login(const std::string& strID, const std::string& strNickName);

    // This installation's id, secret and name, made (and stored) on first use.
    static std::string UserId();
    static std::string Secret();
    static std::string NickName();

    // The value under `key` of a JSON object text read as a 32-bit integer, or 0.
    static int32_t GetConvertInt(const std::string& data, const std::string& key);
    static bool GetConvertBool(const std::string& data, const std::string& key) {
        return GetConvertInt(data, key) != 0;
    }

private:
    static inline platform::Weak<HttpMgr> ms_instance;
    std::string m_userKey;
    bool m_isSendLogin = false;
    bool m_newPlayer = false;
    // Remembers that this install has a player at the server.
    static void NoteSignedIn();
};

// The form body of a sign-in (application/x-www-form-urlencoded).
std::string UrlEncodeForm(std::initializer_list<std::pair<std::string, std::string>> fields);

}  // namespace anvil
