/*
 * Carries scores, achievements, the leaderboard and a copy of the save forms between the game and
 * its server. CloudMgr's calls and queued actions reach the adapter, whose requests go through
 * SendAuthorized, so a retired user key is handled in one place and leads to a new sign-in.
 * Replies come back through callbacks that fill the rank management, raise CloudMgr's events or
 * end a copy through Tell. A failed sign-in or score arms one shared timer, m_retryIn, which
 * Update counts down. StartOnline must run first, with an address stored; until then there is no
 * adapter and the calls do nothing or report failure.
 */
#include "online/CloudMgr.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "core/FileServer.h"
#include "core/GameDataManagement.h"
#include "core/InfoManagement.h"
#include "core/SaveKeys.h"
#include "core/ServerMgr.h"
#include "online/HttpMgr.h"
#include "online/RankManagement.h"
#include "platform/Engine.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "platform/Prefs.h"

namespace anvil {

namespace {

platform::HttpClient* Http() { return platform::Engine::Current().http(); }

// A reply the server may give again later: no reply at all, overload, a store failure.
bool WorthRetry(const platform::HttpReply& r) {
    // So 429 and 503 are tried again, while 400 is final. A 401 is not counted here, because
    // SendScore leaves on it before asking.
    return r.transportFailed() || r.status == 429 || r.status >= 500;
}

// SendAuthorized puts the user key on it.
platform::HttpRequest Request(std::string method, std::string path, std::string body = {}) {
    platform::HttpRequest r;
    r.method = std::move(method);
    r.path = std::move(path);
    r.body = std::move(body);
    return r;
}

}  // namespace

// ---- the adapter

void ServerCloud::Init() {
    if (platform::HttpClient* http = Http()) http->SetServer(HttpMgr::ms_Url);
    HttpMgr* mgr = gameObject()->GetComponent<HttpMgr>();
    if (!mgr) mgr = gameObject()->AddComponent<HttpMgr>();
    // The callback holds the adapter weakly, so a sign-in that ends after the adapter is gone does
    // nothing.
    mgr->onLoginDone = [self = platform::Weak<ServerCloud>(this)](bool ok) {
        ServerCloud* cloud = self.Get();
        if (!cloud) return;
        if (!ok) {
            // Arms the countdown in Update, which signs in again once it runs out.
            cloud->m_retryIn = kRetrySeconds;
            return;
        }
        HttpMgr* http = HttpMgr::Instance();
        if (http && http->signedInAsNewPlayer()) {
            // The player moved to another device: this one starts over at the server, with no
            // cloud copy yet, and its grade is news to the leaderboard.
            platform::Log::Info(
                "ServerCloud::Login()[ the player moved to another device ] : signed in as a new player");
            platform::Prefs& prefs = platform::Engine::Current().prefs();
            // With the revision at 0, the next upload names no earlier copy as its base. With
            // m_commitScore at 0, CheckScore takes a grade above 0 as unreported and sends it
            // after kFirstReport seconds.
            prefs.SetInt(kRevisionKey, 0);
            prefs.Save();
            if (CloudMgr::Exists()) {
                CloudMgr::Instance()->m_commitScore = 0;
                CloudMgr::Instance()->m_scoreTime = CloudMgr::kFirstReport;
            }
        }
        // What waited for the sign-in goes now.
        if (cloud->m_pendingScore) cloud->SendScore(*cloud->m_pendingScore);
        if (CloudMgr::Exists()) {
            // onSignedIn comes before onNewPlayer, so listeners to the second can count on the
            // work of the first being done.
            CloudMgr::Instance()->onSignedIn.Invoke();
            if (http && http->signedInAsNewPlayer()) CloudMgr::Instance()->onNewPlayer.Invoke();
        }
    };
}

// Signed in means that a user key is held; the server is not asked. A key retired there still
// counts until a reply with 401 makes SendAuthorized forget it.
bool ServerCloud::IsLogin() {
    HttpMgr* mgr = HttpMgr::Instance();
    return mgr && !mgr->getUserKey().empty();
}

// Returns before any answer: the outcome arrives in the onLoginDone callback set by Init, so Init
// has to come first.
void ServerCloud::Login() {
    HttpMgr* mgr = HttpMgr::Instance();
    if (!mgr || HttpMgr::ms_Url.empty()) return;
    mgr->Login(HttpMgr::UserId(), HttpMgr::NickName());
}

// A one-shot countdown: m_retryIn at or below 0 means it is not armed, and only a failure arms it.
// After a failure it holds 30, so with frames of 0.5 s it fires on the 60th and then rests until
// the next failure sets it again. While signed out, the sign-in goes first, and its callback sends
// the waiting score.
void ServerCloud::Update(float seconds) {
    // The next chance for what failed: a new sign-in, or the report again.
    const bool waiting = !IsLogin() || m_pendingScore;
    if (!waiting || m_retryIn <= 0) return;
    m_retryIn -= seconds;
    if (m_retryIn > 0) return;
    HttpMgr* mgr = HttpMgr::Instance();
    if (!IsLogin()) {
        if (mgr && !mgr->isSendLogin()) Login();
    } else if (m_pendingScore && !m_scoreInFlight) {
        SendScore(*m_pendingScore);
    }
}

// Without an HTTP client this returns and `done` is not called, so callers that owe somebody an
// ending, such as WriteData and ReadData, check the client themselves beforehand.
void ServerCloud::SendAuthorized(platform::HttpRequest request,
                                 std::function<void(const platform::HttpReply&)> done) {
    platform::HttpClient* http = Http();
    if (!http) return;
    if (HttpMgr* mgr = HttpMgr::Instance()) request.bearer = mgr->getUserKey();
    // Copied before the request is moved away: the reply handler compares it with the key held by
    // then.
    const std::string sentKey = request.bearer;
    http->Send(std::move(request), [self = platform::Weak<ServerCloud>(this), sentKey,
                                    done = std::move(done)](const platform::HttpReply& reply) {
        ServerCloud* cloud = self.Get();
        HttpMgr* mgr = HttpMgr::Instance();
        // Only when the key that was turned away is still the one held: a sign-in or a claim may
        // have brought a new one since.
        if (reply.status == 401 && cloud && mgr && mgr->getUserKey() == sentKey) {
            platform::Log::Info(
                "ServerCloud::SendAuthorized()[ the user key was retired ] : signing in again");
            // The key is forgotten before Login and before `done`, so by the time `done` sees the
            // 401 the new sign-in is already started or under way.
            mgr->ForgetUserKey();
            if (!mgr->isSendLogin()) cloud->Login();
        }
        // Runs even when the adapter is gone, so a `done` that uses the adapter needs its own weak
        // reference.
        if (done) done(reply);
    });
}

void ServerCloud::SetScore(int64_t score) {
    // A higher grade replaces one still waiting: the server keeps only the best.
    if (m_pendingScore && *m_pendingScore > score) score = *m_pendingScore;
    // Stored before sending, so a failed report is still there for the retry. With 120 waiting, a
    // new 100 leaves 120 in place and a new 150 replaces it. While a report is under way the value
    // is only stored, and the reply handler in SendScore picks it up.
    m_pendingScore = score;
    if (!m_scoreInFlight) SendScore(score);
}

void ServerCloud::SendScore(int64_t score) {
    platform::HttpClient* http = Http();
    if (!http) return;
    m_scoreInFlight = true;
    nlohmann::json body{{"grade", score}};
    SendAuthorized(Request("POST", "/score", body.dump()), [self = platform::Weak<ServerCloud>(this),
                                                            score](const platform::HttpReply& reply) {
        ServerCloud* cloud = self.Get();
        if (!cloud) return;
        // Cleared first, on success and failure alike: left set, it would keep SetScore and Update
        // from sending again.
        cloud->m_scoreInFlight = false;
        if (reply.status == 200 && online::ReadScoreReply(reply.body)) {
            platform::Log::Info("ServerCloud::SetScore()[ " + std::to_string(score) + " ] : reported");
            // A higher grade that came while this one was under way still goes.
            if (cloud->m_pendingScore && *cloud->m_pendingScore > score) {
                // If 120 was sent and 150 came meanwhile, 150 goes out now and stays pending until
                // its own reply. If the pending score is still 120, it is delivered and is reset
                // below.
                cloud->SendScore(*cloud->m_pendingScore);
            } else {
                cloud->m_pendingScore.reset();
            }
            return;
        }
        // The key was retired: the new sign-in sends the report again.
        if (reply.status == 401) return;
        if (WorthRetry(reply)) {
            platform::Log::Warning(
                "ServerCloud::SetScore()[ " +
                (reply.transportFailed() ? reply.error : "status " + std::to_string(reply.status)) +
                " ] : sent again later");
            cloud->m_retryIn = kRetrySeconds;
            return;
        }
        // Refused for good (a grade out of range): sending it again would be refused again.
        platform::Log::Error("ServerCloud::SetScore()[ status " + std::to_string(reply.status) +
                             " ] : " + reply.body);
        cloud->m_pendingScore.reset();
    });
}

// `show` decides only whether onRankingReady is raised; the data is stored and the prize check
// made either way. The handler works on singletons and not on the adapter, so it holds no
// reference to it.
void ServerCloud::FetchLeaderboard(bool show) {
    SendAuthorized(Request("GET", "/leaderboard?top=10"), [show](const platform::HttpReply& reply) {
        if (reply.status != 200) {
            platform::Log::Warning(
                "ServerCloud::ShowRanking()[ " +
                (reply.transportFailed() ? reply.error : "status " + std::to_string(reply.status)) + " ]");
            return;
        }
        auto board = online::ReadLeaderboardReply(reply.body);
        if (!board) {
            platform::Log::Error("ServerCloud::ShowRanking()[ the leaderboard does not read ]");
            return;
        }
        RankManagement& ranks = *RankManagement::Instance();
        ranks.SetPlayerScore(board->player);
        ranks.SetScoreList(std::move(board->top));
        // The list first: the prize's notice then stands in front of it (and the back key closes
        // the notice first).
        if (show && CloudMgr::Exists()) CloudMgr::Instance()->onRankingReady.Invoke();
        // Asked after both the player's score and the list are in, so the place belongs to this
        // reply. Places 1 to 10 qualify, the same ten the request asks for, and only when no time
        // remains.
        const int32_t place = ranks.GetPlayerRank();
        if (place >= 1 && place <= 10 && ranks.GetRemainTime() <= 0) ranks.ReceiveData();
    });
}

void ServerCloud::ShowRanking() { FetchLeaderboard(true); }
void ServerCloud::LoadScoreList() { FetchLeaderboard(false); }

void ServerCloud::ShowAchievement() {
    SendAuthorized(Request("GET", "/achievements"), [](const platform::HttpReply& reply) {
        auto list = reply.status == 200 ? online::ReadAchievementsReply(reply.body) : std::nullopt;
        if (!list) {
            platform::Log::Warning("ServerCloud::ShowAchievement()[ status " + std::to_string(reply.status) +
                                   " ]");
            return;
        }
        // The list lives only until this handler returns, so a listener that wants it later has to
        // copy it.
        if (CloudMgr::Exists()) CloudMgr::Instance()->onAchievementsReady.Invoke(*list);
    });
}

// A percent outside 0 to 100 is pulled to the nearer end: 130 is sent as 100 and -5 as 0.
void ServerCloud::SetAchievement(const std::string& id, float percent) {
    nlohmann::json body{{"id", id}, {"percent", std::clamp(percent, 0.0f, 100.0f)}};
    // The result is not examined; progress only rises at the server, so a lost report costs little.
    SendAuthorized(Request("POST", "/achievements", body.dump()), {});
}

void ServerCloud::SetAchievement_step(const std::string& id, int32_t step) {
    SetAchievement(id, static_cast<float>(std::clamp(step, 0, 100)));
}

namespace {

// The callback is moved out and the member cleared before the call, because a set onCloudDone is
// the mark of a copy under way. Otherwise a `done` that starts another copy would be turned away
// as busy.
void Tell(ServerCloud* cloud, bool ok) {
    if (cloud->onCloudDone) {
        auto done = std::move(cloud->onCloudDone);
        cloud->onCloudDone = nullptr;
        done(ok);
    }
}

// Gives nullptr when the key's server is not a FileServer; WriteData then leaves that form out,
// and TakeCopy refuses the whole copy.
InfoManagement* ManagementOf(const std::string& key) {
    auto* server = dynamic_cast<FileServer*>(ServerMgr::Instance()->GetServer(key));
    return server ? server->management() : nullptr;
}

// Every form through its management's reader, or none: on a refusal the ones taken go back.
// All within one frame, so the save files change in one save point.
bool TakeCopy(const CloudCopy& copy) {
    // Holds each form already replaced, with its earlier text. If the third of three forms is
    // refused, the first two are set back from here. The refused one is not in the list, so
    // SetData must leave its data unchanged when it returns false. The copy decides which forms
    // are touched: one it lacks keeps its local data.
    std::vector<std::pair<InfoManagement*, std::string>> taken;
    for (const auto& [key, form] : copy.forms) {
        InfoManagement* m = ManagementOf(key);
        std::string before = m ? m->GetData() : std::string();
        if (!m || !m->SetData(form)) {
            platform::Log::Error("ServerCloud::ReadData()[ " + key +
                                 " does not read ] : the copy is not taken");
            for (auto& [done, text] : taken) done->SetData(text);
            return false;
        }
        taken.emplace_back(m, std::move(before));
    }
    return true;
}

}  // namespace

void ServerCloud::WriteData() {
    platform::HttpClient* http = Http();
    if (!http) return Tell(this, false);
    nlohmann::json forms = nlohmann::json::object();
    for (const SaveKey& key : save::kAll)
        if (InfoManagement* m = ManagementOf(key.key)) forms[key.key] = m->GetData();
    // The revision this install last saved or loaded, or 0 if none. The server compares it with
    // its own to notice a save from another device.
    const int base = platform::Engine::Current().prefs().GetInt(kRevisionKey, 0);
    nlohmann::json body{{"base", base}, {"forms", forms}};
    SendAuthorized(Request("PUT", "/cloud", body.dump()),
                   [self = platform::Weak<ServerCloud>(this)](const platform::HttpReply& reply) {
                       ServerCloud* cloud = self.Get();
                       if (!cloud) return;
                       auto revision =
                           reply.status == 200 ? online::ReadCloudSaved(reply.body) : std::nullopt;
                       if (!revision) {
                           // 409: another device saved since; the player loads that copy first.
                           platform::Log::Warning("ServerCloud::WriteData()[ status " +
                                                  std::to_string(reply.status) + " ] " + reply.error);
                           return Tell(cloud, false);
                       }
                       platform::Prefs& prefs = platform::Engine::Current().prefs();
                       // Stored only on success, so a failed upload is repeated on the same base.
                       // The preference holds an int, hence the cap for a larger revision.
                       prefs.SetInt(kRevisionKey, static_cast<int>(std::min<int64_t>(*revision, INT32_MAX)));
                       prefs.Save();
                       Tell(cloud, true);
                   });
}

void ServerCloud::ReadData() {
    platform::HttpClient* http = Http();
    if (!http) return Tell(this, false);
    SendAuthorized(Request("GET", "/cloud"), [self = platform::Weak<ServerCloud>(this)](
                                                 const platform::HttpReply& reply) {
        ServerCloud* cloud = self.Get();
        if (!cloud) return;
        auto copy = reply.status == 200 ? online::ReadCloudReply(reply.body) : std::nullopt;
        // The order matters: TakeCopy changes the local saves, so it runs only once the reply has
        // been read and its revision is not 0, which stands for no copy.
        if (!copy || copy->revision == 0 || !TakeCopy(*copy)) {
            platform::Log::Warning("ServerCloud::ReadData()[ status " + std::to_string(reply.status) +
                                   " ] : no copy taken");
            return Tell(cloud, false);
        }
        platform::Engine& engine = platform::Engine::Current();
        // Written only after every form was taken. The next upload then builds on this copy; with
        // the old revision it would be refused as out of date.
        engine.prefs().SetInt(kRevisionKey, static_cast<int>(std::min<int64_t>(copy->revision, INT32_MAX)));
        engine.prefs().Save();
        // The screens show the copy from a fresh scene.
        engine.LoadSceneAsync(engine.activeSceneName());
        Tell(cloud, true);
    });
}

// ---- the manager

ServerCloud* CloudMgr::CloudCopyTo(std::function<void(bool)>& done) {
    auto* cloud = IsLogin() ? dynamic_cast<ServerCloud*>(m_cloud) : nullptr;
    // One at a time: a copy, a move or a claim under way keeps its own ending.
    if (!cloud || cloud->transferBusy() || cloud->onCloudDone) {
        if (done) done(false);
        return nullptr;
    }
    // `done` is a reference to the caller's function and is moved from only here, so on refusal it
    // has already been told false and nothing is stored.
    cloud->onCloudDone = std::move(done);
    return cloud;
}

void CloudMgr::SaveCloudCopy(std::function<void(bool)> done) {
    if (ServerCloud* cloud = CloudCopyTo(done)) cloud->WriteData();
}

void CloudMgr::LoadCloudCopy(std::function<void(bool)> done) {
    if (ServerCloud* cloud = CloudCopyTo(done)) cloud->ReadData();
}

// Also true during the upload that precedes a transfer code and the download that follows a claim,
// since both set onCloudDone.
bool CloudMgr::cloudCopyBusy() const {
    auto* cloud = dynamic_cast<ServerCloud*>(m_cloud);
    return cloud && cloud->onCloudDone != nullptr;
}

// Only stores the address; it is put to use when StartOnline reads it.
void CloudMgr::SetServerUrl(const std::string& url) {
    platform::Prefs& prefs = platform::Engine::Current().prefs();
    prefs.SetString(kServerUrlKey, url);
    prefs.Save();
}

std::string CloudMgr::ServerUrl() { return platform::Engine::Current().prefs().GetString(kServerUrlKey); }

void CloudMgr::StartOnline() {
    const std::string url = ServerUrl();
    if (url.empty()) return;
    // Set before Init, which hands this address to the HTTP client, and before Login, which does
    // nothing while it is empty.
    HttpMgr::ms_Url = url;
    CloudMgr* mgr = Instance();
    if (!mgr->m_cloud) mgr->Init();
    mgr->Login();
}

void CloudMgr::Init() {
    // A second call keeps the existing adapter, with its pending score and callbacks.
    if (m_cloud) return;
    auto* cloud = gameObject()->AddComponent<ServerCloud>();
    m_cloud = cloud;
    cloud->Init();
}

void CloudMgr::Login() {
    if (m_cloud) m_cloud->Login();
}

void CloudMgr::SetScore(int64_t score) {
    if (IsLogin()) m_cloud->SetScore(score);
}

void CloudMgr::ShowRank() {
    if (IsLogin()) m_cloud->ShowRanking();
}

void CloudMgr::ShowAchievement() {
    if (IsLogin()) m_cloud->ShowAchievement();
}

// The time runs only while signed in with a grade above the last one committed. From a start at 0,
// grade 40 is reported after 10 s; a later rise to 45 then waits 300 s, counted from the rise.
// Further rises in that time go out in the same report.
void CloudMgr::CheckScore(float seconds) {
    if (!IsLogin()) return;
    const int64_t grade = GameDataManagement::Instance()->getStrengthenGrade();
    if (m_commitScore >= grade) return;
    m_scoreTime -= seconds;
    if (m_scoreTime > 0) return;
    // Marked when handed over, not when confirmed: from here the adapter's pending score takes
    // care of sending it again.
    m_commitScore = grade;
    m_scoreTime = kNextReport;
    SetScore(grade);
}

void CloudMgr::UpdateAction_Success() {
    if (m_ActionList.empty()) return;
    // Taken off first: an action may empty the queue (the achievements screen does).
    std::unique_ptr<CloudState> first = std::move(m_ActionList.front());
    // One action runs per call. The local pointer owns it, so it stays alive through ActionLogic
    // even when that clears the queue.
    m_ActionList.pop_front();
    first->ActionLogic();
}

// ---- the queued actions

namespace {
CloudBase* Adapter() { return CloudMgr::Exists() ? CloudMgr::Instance()->getCloudBase() : nullptr; }
}  // namespace

void Cloud_login::ActionLogic() {
    if (CloudBase* c = Adapter()) c->Login();
}
// Goes straight to the adapter without setting onCloudDone, so this action brings no callback of
// its own to hear how the upload ended.
void Cloud_SaveData::ActionLogic() {
    if (CloudBase* c = Adapter()) c->WriteData();
}
void Cloud_SetAchievement::ActionLogic() {
    if (CloudBase* c = Adapter()) c->SetAchievement(id, m_percent);
}
void Cloud_SetAchievement_step::ActionLogic() {
    if (CloudBase* c = Adapter()) c->SetAchievement_step(id, step);
}
// Leaves m_commitScore as it is, so CheckScore may still report the same grade on its own timer.
void Cloud_SetScore::ActionLogic() {
    if (CloudBase* c = Adapter()) c->SetScore(score);
}
void Cloud_LoadScore::ActionLogic() {
    if (CloudBase* c = Adapter()) c->LoadScoreList();
}
void Cloud_ShowAchievement::ActionLogic() {
    if (!Adapter()) return;
    CloudMgr::Instance()->ShowAchievement();
    // Drops the actions still queued behind this one; without an adapter the return above leaves
    // them in place.
    CloudMgr::Instance()->EndAction();
}
void Cloud_ShowRank::ActionLogic() {
    if (CloudBase* c = Adapter()) c->ShowRanking();
}

}  // namespace anvil
