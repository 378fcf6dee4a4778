// The games service: CloudMgr (the game-wide entry point: the score commit on a timer and a queue
// of service actions), CloudBase (what a service adapter does; by default nothing) and ServerCloud,
// the adapter that speaks to the game's own server (anvil-server) through HttpMgr's sign-in.
// Without a server address there is no adapter: the player is "not signed in" and every call is
// inert.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/XcSingleton.h"
#include "online/OnlineReplies.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/HttpTransport.h"

namespace anvil {

// How a move to another device ended, for the screens to say.
enum class eTRANSFER {
    done,           // issued: `code` holds the code; claimed: the copy is taken and the scene reloads
    notSignedIn,    // no server, or (issuing) not signed in
    busy,           // a move, a claim or a cloud copy is under way
    saveFailed,     // issuing: the cloud copy could not be saved first, so no code was made
    badForm,        // claiming: not 12 letters and digits; nothing was sent
    noNetwork,      // no reply from the server
    wrongCode,      // claiming: wrong, expired or already used
    tooManyTries,   // claiming: too many wrong codes; `retryAfter` seconds to wait
    refused,        // the server could not do it now (or its reply did not read)
    copyNotLoaded,  // claiming: the player moved here, but its cloud copy could not be taken yet
};

struct TransferResult {
    eTRANSFER result = eTRANSFER::refused;
    TransferCode code;   // when issued
    int retryAfter = 0;  // seconds, with tooManyTries
};

class CloudBase : public platform::Component {
public:
    virtual void Init() {}
    virtual bool IsLogin() { return false; }
    virtual void Login() {}
    virtual void ShowRanking() {}
    virtual void ShowAchievement() {}
    virtual void SetScore(int64_t score) {}
    virtual void SetAchievement(const std::string& id, float percent) {}
    virtual void SetAchievement_step(const std::string& id, int32_t step) {}
    virtual float GetAchievement(const std::string& id) { return 0; }
    virtual void LoadAchievements() {}
    virtual void LoadScore() {}
    virtual void LoadScoreList() {}
    virtual void WriteData() {}
    virtual void ReadData() {}
};

// The adapter of anvil-server. Reports that fail in transport (or that the server turned away for
// a while) are kept and sent again at the next chance: the next sign-in, or every kRetrySeconds of
// play. Nothing here opens an error box.
class ServerCloud final : public CloudBase {
public:
    static constexpr float kRetrySeconds = 30;

    void Init() override;
    bool IsLogin() override;
    void Login() override;
    void ShowRanking() override;
    void ShowAchievement() override;
    void SetScore(int64_t score) override;
    void SetAchievement(const std::string& id, float percent) override;
    // A stepped achievement counts its steps in percent.
    void SetAchievement_step(const std::string& id, int32_t step) override;
    float GetAchievement(const std::string& id) override { return 0; }
    void LoadScoreList() override;
    // The cloud copy of the seven save forms: WriteData uploads them on the revision last seen;
    // ReadData downloads the copy, takes it only when every form reads (all or none, one save
    // point) and reloads the scene. `onCloudDone` hears how it ended.
    void WriteData() override;
    void ReadData() override;
    std::function<void(bool)> onCloudDone;
    static constexpr const char* kRevisionKey = "CloudRevision";

    // Moving the player between devices (see CloudMgr).
    void IssueTransfer(std::function<void(const TransferResult&)> done);
    void ClaimTransfer(const std::string& code, std::function<void(const TransferResult&)> done);
    bool transferBusy() const { return m_transferBusy; }

    void Update(float seconds) override;
    // A score waiting to be sent again, if any.
    std::optional<int64_t> pendingScore() const { return m_pendingScore; }

private:
    std::optional<int64_t> m_pendingScore;
    bool m_scoreInFlight = false;
    bool m_transferBusy = false;
    float m_retryIn = 0;
    void SendScore(int64_t score);
    // Sends a request with the user key. A 401 means the key was retired (the player moved to
    // another device, or signed in elsewhere): the key is forgotten and a new sign-in starts, then
    // `done` hears the reply as it came.
    void SendAuthorized(platform::HttpRequest request, std::function<void(const platform::HttpReply&)> done);
    // After a claim: this install now plays the player who moved here.
    void TookOverPlayer(const std::string& key);
    // The moved player's name from the leaderboard, kept so the next sign-in does not rename it.
    void AdoptPlayersName();
    // Fetches the leaderboard into the rank management; then pays the weekly prize when due and,
    // when `show`, opens the rank list.
    void FetchLeaderboard(bool show);
};

class CloudState {
public:
    virtual ~CloudState() = default;
    virtual void ActionLogic() {}
};

class CloudMgr : public PersistentMgr<CloudMgr> {
public:
    static constexpr const char* kObjectName = "CloudMgr";
    // The stored preference of the server address ("http://host:port"); empty: offline.
    static constexpr const char* kServerUrlKey = "ServerUrl";
    static constexpr float kFirstReport = 10;  // seconds
    static constexpr float kNextReport = 300;  // seconds

    std::array<std::string, 5> m_achievementList{"1", "2", "3", "4", "5"};
    std::string rankIdx = "grade";
    CloudBase* m_cloud = nullptr;
    std::list<std::unique_ptr<CloudState>> m_ActionList;
    int64_t m_commitScore = 0;
    float m_scoreTime = kFirstReport;

    // The server address: stored by `--server URL`, read at each start.
    static void SetServerUrl(const std::string& url);
    static std::string ServerUrl();
    // At the start of a run: with an address set, the adapter is made and signs in.
    static void StartOnline();

    // What the screens show, raised as the server's replies come (the game wires the screens).
    // A sign-in succeeded.
    platform::Event<> onSignedIn;
    // The leaderboard asked for by ShowRank has arrived (the rank management holds it).
    platform::Event<> onRankingReady;
    // The player's achievements asked for by ShowAchievement have arrived.
    platform::Event<const std::vector<AchievementProgress>&> onAchievementsReady;
    // This install, signed in before, was signed in as a new player: its player moved to another
    // device (its keys were retired there). Play goes on here under the new player.
    platform::Event<> onNewPlayer;

    CloudBase* getCloudBase() const { return m_cloud; }
    void Init();
    void Login();
    void SetScore(int64_t score);
    void ShowRank();
    void ShowAchievement();
    // The options' save and load buttons (after their confirmations): nothing while signed out;
    // `done(ok)` is told the end.
    void SaveCloudCopy(std::function<void(bool)> done);
    void LoadCloudCopy(std::function<void(bool)> done);
    // An upload or download of the cloud copy waits for its reply.
    bool cloudCopyBusy() const;
    // "Move to another device" (signed in only): saves the cloud copy, then asks the server for a
    // one-time code that moves the player to the install that claims it. `done` hears the code or
    // why there is none.
    void MoveToAnotherDevice(std::function<void(const TransferResult&)> done);
    // "Continue from another device": claims the typed code (spaces, dashes and case do not
    // matter) for this install, then takes the player's cloud copy and reloads the scene. A claim
    // that fails changes nothing on this device.
    void ContinueFromAnotherDevice(const std::string& typed, std::function<void(const TransferResult&)> done);
    // A move, a claim or a cloud copy waits for its reply.
    bool transferBusy() const;
    void CheckScore(float seconds);
    void AddAction(std::unique_ptr<CloudState> action) { m_ActionList.push_back(std::move(action)); }
    void EndAction() { m_ActionList.clear(); }
    void UpdateAction_Success();
    void UpdateAction_Failed() { m_ActionList.clear(); }

    bool IsLogin() const { return m_cloud && m_cloud->IsLogin(); }
    void Update(float seconds) override { CheckScore(seconds); }

private:
    // The signed-in server adapter, told to report to `done`; nullptr (and `done(false)`) otherwise.
    ServerCloud* CloudCopyTo(std::function<void(bool)>& done);
};

// The queued actions; each does nothing while there is no adapter.
class Cloud_login : public CloudState {
public:
    void ActionLogic() override;
};
class Cloud_SaveData : public CloudState {
public:
    void ActionLogic() override;
};
class Cloud_LoadData : public CloudState {};
class Cloud_SetAchievement : public CloudState {
public:
    std::string id;
    float m_percent = 0;
    void ActionLogic() override;
};
class Cloud_SetAchievement_step : public CloudState {
public:
    std::string id;
    int32_t step = 0;
    void ActionLogic() override;
};
class Cloud_SetScore : public CloudState {
public:
    int64_t score = 0;
    void ActionLogic() override;
};
class Cloud_LoadScore : public CloudState {
public:
    void ActionLogic() override;
};
class Cloud_PlayerLoadScore : public CloudState {};
class Cloud_LoadAchievement : public CloudState {};
class Cloud_ShowAchievement : public CloudState {
public:
    void ActionLogic() override;
};
class Cloud_ShowRank : public CloudState {
public:
    void ActionLogic() override;
};

}  // namespace anvil
