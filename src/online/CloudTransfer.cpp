// Moving the player to another device: a one-time code from the server on the old device (after
// the cloud copy is saved), claimed on the new one, which then takes the cloud copy.
#include <nlohmann/json.hpp>

#include <algorithm>

#include "core/GameDataManagement.h"
#include "online/CloudMgr.h"
#include "online/HttpMgr.h"
#include "platform/Engine.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "platform/Prefs.h"

namespace anvil {

namespace {

platform::HttpClient* Http() { return platform::Engine::Current().http(); }

TransferResult Ended(eTRANSFER result, int retryAfter = 0) {
    TransferResult r;
    r.result = result;
    r.retryAfter = retryAfter;
    return r;
}

std::string Status(const platform::HttpReply& reply) {
    return reply.transportFailed() ? reply.error : "status " + std::to_string(reply.status);
}

}  // namespace

void ServerCloud::IssueTransfer(std::function<void(const TransferResult&)> done) {
    if (m_transferBusy || onCloudDone) return done(Ended(eTRANSFER::busy));
    if (!IsLogin() || !Http()) return done(Ended(eTRANSFER::notSignedIn));
    m_transferBusy = true;
    // The copy first: the code moves the player, and the new device takes what the cloud holds.
    onCloudDone = [this, self = platform::Weak<ServerCloud>(this),
                   done = std::move(done)](bool saved) mutable {
        if (!self.Get()) return;
        if (!saved) {
            m_transferBusy = false;
            return done(Ended(eTRANSFER::saveFailed));
        }
        // The best grade too, so the player has its leaderboard entry, whose name the new device
        // takes (its next sign-in would otherwise rename the player after itself).
        const int64_t grade = GameDataManagement::Instance()->getStrengthenGrade();
        SetScore(grade);
        if (CloudMgr::Exists()) {
            CloudMgr& mgr = *CloudMgr::Instance();
            mgr.m_commitScore = std::max(mgr.m_commitScore, grade);
        }
        platform::HttpRequest request;
        request.method = "POST";
        request.path = "/transfer";
        SendAuthorized(std::move(request), [self, done = std::move(done)](const platform::HttpReply& reply) {
            if (ServerCloud* cloud = self.Get()) cloud->m_transferBusy = false;
            auto code = reply.status == 200 ? online::ReadTransferReply(reply.body) : std::nullopt;
            if (code) {
                platform::Log::Info("ServerCloud::IssueTransfer()[ a code valid for " +
                                    std::to_string(code->expiresIn) + " s ]");
                TransferResult r = Ended(eTRANSFER::done);
                r.code = std::move(*code);
                return done(r);
            }
            platform::Log::Warning("ServerCloud::IssueTransfer()[ " + Status(reply) + " ] : no code");
            done(Ended(reply.transportFailed() ? eTRANSFER::noNetwork : eTRANSFER::refused));
        });
    };
    WriteData();
}

void ServerCloud::ClaimTransfer(const std::string& code, std::function<void(const TransferResult&)> done) {
    if (m_transferBusy || onCloudDone) return done(Ended(eTRANSFER::busy));
    platform::HttpClient* http = Http();
    if (!http || !HttpMgr::Instance()) return done(Ended(eTRANSFER::notSignedIn));
    m_transferBusy = true;
    // This install's own id and secret, as its sign-in sends them: the player becomes theirs.
    nlohmann::json body{{"code", code}, {"UserID", HttpMgr::UserId()}, {"Pass", HttpMgr::Secret()}};
    platform::HttpRequest request;
    request.method = "POST";
    request.path = "/transfer/claim";
    request.body = body.dump();
    http->Send(std::move(request), [self = platform::Weak<ServerCloud>(this),
                                    done = std::move(done)](const platform::HttpReply& reply) mutable {
        ServerCloud* cloud = self.Get();
        if (!cloud) return;
        cloud->m_transferBusy = false;
        if (reply.status == 200) {
            if (auto key = online::ReadLoginReply(reply.body)) {
                platform::Log::Info("ServerCloud::ClaimTransfer()[ the player moved to this device ]");
                cloud->TookOverPlayer(*key);
                // Now the player's copy, as the options' load takes it (the scene reloads).
                cloud->onCloudDone = [done = std::move(done)](bool loaded) {
                    done(Ended(loaded ? eTRANSFER::done : eTRANSFER::copyNotLoaded));
                };
                cloud->AdoptPlayersName();
                return cloud->ReadData();
            }
            platform::Log::Error("ServerCloud::ClaimTransfer()[ the reply does not read ] : " + reply.body);
            return done(Ended(eTRANSFER::refused));
        }
        platform::Log::Warning("ServerCloud::ClaimTransfer()[ " + Status(reply) + " ] : nothing changed");
        if (reply.transportFailed()) return done(Ended(eTRANSFER::noNetwork));
        // A 429 is the wrong-code limit, or the address's rate of sign-ins (a claim is one),
        // which only asks for a moment's wait.
        if (reply.status == 429) {
            if (online::ReadErrorText(reply.body).find("wrong transfer codes") != std::string::npos)
                return done(Ended(eTRANSFER::tooManyTries, reply.retryAfter));
            return done(Ended(eTRANSFER::refused));
        }
        // Wrong, expired and spent codes answer alike. The rest (a registration at the same
        // moment, the store, a refused secret) is no fault of the code: it may be tried again.
        const bool codeRefused = reply.status >= 400 && reply.status < 500 && reply.status != 401 &&
                                 reply.status != 409 && reply.status != 413;
        done(Ended(codeRefused ? eTRANSFER::wrongCode : eTRANSFER::refused));
    });
}

void ServerCloud::TookOverPlayer(const std::string& key) {
    if (HttpMgr* mgr = HttpMgr::Instance()) mgr->SetUserKey(key);
    // What this install had waiting belonged to the player it had before.
    m_pendingScore.reset();
    m_retryIn = 0;
    platform::Prefs& prefs = platform::Engine::Current().prefs();
    prefs.SetInt(kRevisionKey, 0);
    prefs.Save();
    if (CloudMgr::Exists()) {
        CloudMgr& mgr = *CloudMgr::Instance();
        mgr.m_commitScore = 0;
        mgr.m_scoreTime = CloudMgr::kFirstReport;
    }
}

void ServerCloud::AdoptPlayersName() {
    platform::HttpRequest request;
    request.path = "/leaderboard?top=1";
    SendAuthorized(std::move(request), [](const platform::HttpReply& reply) {
        auto board = reply.status == 200 ? online::ReadLeaderboardReply(reply.body) : std::nullopt;
        // A player without a score has no entry: the name stays this install's.
        if (!board || !board->player) return;
        platform::Prefs& prefs = platform::Engine::Current().prefs();
        prefs.SetString(HttpMgr::kNickNameKey, board->player->displayName);
        prefs.Save();
    });
}

// ---- the manager

void CloudMgr::MoveToAnotherDevice(std::function<void(const TransferResult&)> done) {
    auto* cloud = IsLogin() ? dynamic_cast<ServerCloud*>(m_cloud) : nullptr;
    if (!cloud) return done(Ended(eTRANSFER::notSignedIn));
    cloud->IssueTransfer(std::move(done));
}

void CloudMgr::ContinueFromAnotherDevice(const std::string& typed,
                                         std::function<void(const TransferResult&)> done) {
    auto* cloud = dynamic_cast<ServerCloud*>(m_cloud);
    if (!cloud) return done(Ended(eTRANSFER::notSignedIn));
    const std::string code = online::NormalizeTransferCode(typed);
    if (!online::IsTransferCode(code)) return done(Ended(eTRANSFER::badForm));
    cloud->ClaimTransfer(code, std::move(done));
}

bool CloudMgr::transferBusy() const {
    auto* cloud = dynamic_cast<ServerCloud*>(m_cloud);
    return cloud && (cloud->transferBusy() || cloud->onCloudDone != nullptr);
}

}  // namespace anvil
