// LeaderboardServer: routes and replies; see LeaderboardServer.h and server/README.md.
#include "LeaderboardServer.h"

#include <httplib.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "HtmlPage.h"
#include "Input.h"

namespace anvil::server {

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr const char* kJson = "application/json; charset=utf-8";

// Set when a request has been read, for the access line's duration.
thread_local Clock::time_point t_requestStart{};

// Wall-clock time, since these values are handed to the store as dates. Durations use the steady
// Clock instead, which does not jump when the system time is set.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void Reply(httplib::Response& res, int status, const json& body) {
    res.status = status;
    // Replies can carry a user key or a player's save, so no cache may keep them.
    res.set_header("Cache-Control", "no-store");
    res.set_content(body.dump(), kJson);
}

void Refuse(httplib::Response& res, const Refusal& refusal) {
    Reply(res, refusal.status, {{"error", refusal.error}});
}

Refusal UnknownKey() { return {401, "unknown or replaced TbID; sign in again"}; }

json EntryJson(const RankEntry& e) {
    return {{"rank", e.rank}, {"value", e.value}, {"displayName", e.displayName}};
}

// The path as it may appear in a log line: printable ASCII, bounded.
std::string LoggablePath(const std::string& path) {
    std::string out;
    for (char c : path.substr(0, 120)) {
        auto u = static_cast<unsigned char>(c);
        // The lower bound is 0x21, not 0x20, so a space is replaced too and the path stays one
        // word in the log.
        out += (u >= 0x21 && u < 0x7F) ? c : '?';
    }
    // A path of 121 bytes is logged as its first 120 and the dots.
    if (path.size() > 120) out += "...";
    return out;
}

const char* DefaultError(int status) {
    switch (status) {
        case 400: return "bad request";
        case 404: return "no such endpoint";
        case 405: return "method not allowed";
        case 413: return "the body is too large";
        case 414: return "the request line is too long";
        case 415: return "unsupported content type";
        // Statuses without a text of their own are split by class: 4xx is a refusal, 5xx a server
        // error.
        default: return status < 500 ? "refused" : "server error";
    }
}

// Frees a hashing slot however the hash ends.
class SlotGuard {
public:
    // Blocks the calling thread until a slot is free, so a burst of sign-ins queues up here.
    explicit SlotGuard(std::counting_semaphore<256>& s) : m_s(s) { m_s.acquire(); }
    ~SlotGuard() { m_s.release(); }
    // A copy would release the same slot a second time and let more hashes run than configured.
    SlotGuard(const SlotGuard&) = delete;
    SlotGuard& operator=(const SlotGuard&) = delete;

private:
    std::counting_semaphore<256>& m_s;
};

}  // namespace

LeaderboardServer::LeaderboardServer(Store& store, ServerConfig config, std::shared_ptr<spdlog::logger> log)
    : m_store(store),
      m_config(std::move(config)),
      m_log(std::move(log)),
      m_limiter(m_config.ratePerSecond, m_config.rateBurst),
      m_hashSlots(std::clamp(m_config.hashSlots, 1, 256)) {
    // A certificate path selects HTTPS, an empty one plain HTTP. A bad certificate does not throw
    // here; Bind() finds it through is_valid().
    if (!m_config.certFile.empty())
        m_http = std::make_unique<httplib::SSLServer>(m_config.certFile.c_str(), m_config.keyFile.c_str());
    else
        m_http = std::make_unique<httplib::Server>();
    int threads = std::max(1, m_config.threads);
    // httplib takes ownership of the pool it gets from this factory. `threads` is captured by
    // value because the factory runs later, when the server starts listening.
    m_http->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    m_http->set_payload_max_length(m_config.maxBody);
    // Replies go out in more than one write; without this, Nagle's algorithm holds the last one
    // back until the client's delayed acknowledgement (some 40 ms) on every kept-alive request.
    m_http->set_tcp_nodelay(true);
    m_http->set_keep_alive_max_count(1000);
    // An open connection occupies a pool thread while it waits for its next request, so the idle
    // time is kept short.
    m_http->set_keep_alive_timeout(2);
    m_http->set_read_timeout(5);
    m_http->set_write_timeout(5);
    m_http->set_default_headers({{"X-Content-Type-Options", "nosniff"}});
    Routes();
}

LeaderboardServer::~LeaderboardServer() = default;

// Must succeed before Run(), which listens on the socket opened here. Each failure is logged and
// gives false.
bool LeaderboardServer::Bind() {
    if (!m_http->is_valid()) {
        m_log->error("cannot read the certificate {} or the key {}", m_config.certFile, m_config.keyFile);
        return false;
    }
    // Port 0 lets the system pick a free port, and m_port then holds the one it picked.
    if (m_config.port == 0) {
        m_port = m_http->bind_to_any_port(m_config.host);
        if (m_port <= 0) {
            m_log->error("cannot listen on {}:0", m_config.host);
            return false;
        }
    } else {
        if (!m_http->bind_to_port(m_config.host, m_config.port)) {
            m_log->error("cannot listen on {}:{}", m_config.host, m_config.port);
            return false;
        }
        m_port = m_config.port;
    }
    return true;
}

void LeaderboardServer::Run() {
    // m_running is set before m_stopRequested is read, while Stop() sets m_stopRequested before it
    // reads m_running. Whichever comes first, either Run() sees the request and never listens, or
    // Stop() sees that a run is under way and waits for it. Swapping the lines would let a stop
    // get lost between the two.
    m_running = true;
    if (!m_stopRequested) m_http->listen_after_bind();
    // Also ends the wait in Stop() when listening has failed or was skipped.
    m_running = false;
}

// Meant to be called from another thread than Run(), which blocks. Nothing here clears
// m_stopRequested, so a later Run() returns without listening.
void LeaderboardServer::Stop() {
    m_stopRequested = true;
    // listen_after_bind() ignores a stop that comes before it has started: wait for it.
    while (m_running && !m_http->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_http->stop();
}

void LeaderboardServer::Routes() {
    httplib::Server& http = *m_http;

    http.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        // httplib handles a request from routing to the access line on one thread, so a
        // thread-local value is enough and parallel requests do not mix.
        t_requestStart = Clock::now();
        // Unhandled tells httplib to go on to the normal routes.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Refusals that httplib makes itself (unknown path, body too large) get the same JSON form.
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // Only an empty body is filled in, so a refusal that a handler has already written keeps
        // its own text.
        if (res.body.empty()) Reply(res, res.status, {{"error", DefaultError(res.status)}});
    });
    http.set_logger([log = m_log](const httplib::Request& req, const httplib::Response& res) {
        // Never the query, headers or body: they carry user keys and passwords.
        if (t_requestStart != Clock::time_point{}) {
            double ms = std::chrono::duration<double, std::milli>(Clock::now() - t_requestStart).count();
            log->info("{} \"{} {}\" {} {} {:.1f}ms", req.remote_addr, req.method, LoggablePath(req.path),
                      res.status, res.body.size(), ms);
        } else {
            log->info("{} \"{} {}\" {} {}", req.remote_addr, req.method, LoggablePath(req.path), res.status,
                      res.body.size());
        }
        // The pool thread is reused, so a start time left here would give a wrong duration to a
        // later request that never reaches routing.
        t_requestStart = {};
    });

    // Every route: the rate limit first, then the handler; a failing store is a 503, not a crash.
    auto route = [this](auto handler) {
        // `handler` is captured by value because httplib keeps the returned function long after
        // Routes() has ended.
        return [this, handler](const httplib::Request& req, httplib::Response& res) {
            int retryAfter = 1;
            // Counted per remote address. A refused request never reaches its handler, so it costs
            // neither a password hash nor a store call.
            if (!m_limiter.Take(req.remote_addr, retryAfter)) {
                res.set_header("Retry-After", std::to_string(retryAfter));
                Refuse(res, {429, "too many requests; try again later"});
                return;
            }
            try {
                handler(req, res);
            } catch (const StoreError& e) {
                m_log->error("{} {}: {}", req.method, LoggablePath(req.path), e.what());
                Refuse(res, {503, "the store is unavailable"});
            } catch (const std::bad_alloc&) {
                m_log->error("{} {}: out of memory", req.method, LoggablePath(req.path));
                Refuse(res, {503, "the server is busy"});
            } catch (const std::exception& e) {
                m_log->error("{} {}: {}", req.method, LoggablePath(req.path), e.what());
                Refuse(res, {500, "internal error"});
            }
        };
    };

    // The player named by the Authorization header, or a refusal (an absent header is one too
    // unless `optional`).
    auto authenticate = [this](const httplib::Request& req, bool optional,
                               std::optional<std::int64_t>& player) {
        player.reset();
        std::string header = req.get_header_value("Authorization");
        // This accepts the request with `player` still empty, so a caller that passes `optional`
        // must test it before use.
        if (header.empty() && optional) return Refusal{};
        std::string token;
        if (auto r = ReadBearer(header, token)) return r;
        // The store is asked by hash, so the plain key does not leave this function.
        player = m_store.PlayerByToken(TokenHash(token));
        if (!player) return UnknownKey();
        return Refusal{};
    };

    http.Post("/Login_step.php", route([this](const httplib::Request& req, httplib::Response& res) {
                  std::string type = req.get_header_value("Content-Type");
                  // Only the start is compared, so a parameter such as "; charset=utf-8" may
                  // follow.
                  if (!type.starts_with("application/x-www-form-urlencoded"))
                      return Refuse(res, {415, "send the fields as application/x-www-form-urlencoded"});
                  LoginForm form;
                  if (auto r = ReadLoginForm(req.body, form)) return Refuse(res, r);
                  // Twice at most: a first registration can lose a race to another one of the same UserID,
                  // and then the Pass is checked against the winner's.
                  for (int attempt = 0; attempt < 2; ++attempt) {
                      auto account = m_store.FindAccount(form.userId);
                      // Made afresh on each attempt. Only its hash goes to the store, so the reply
                      // is the one place where the client can get the key.
                      std::string token = NewToken();
                      if (!account) {
                          std::string hash;
                          {
                              // The slot covers the hash alone and is given back before the store
                              // call. At the interactive cost of 64 MiB a hash, 4 slots bound the
                              // hashing memory to 256 MiB.
                              SlotGuard slot(m_hashSlots);
                              hash = HashPassword(form.pass, m_config.passwordCost);
                          }
                          auto id =
                              m_store.Register(form.userId, hash, form.nickName, TokenHash(token), NowMs());
                          // No id means the UserID was taken since FindAccount(). The next turn
                          // finds that account and goes on to the password check below.
                          if (!id) continue;
                          m_log->info("player {} registered", *id);
                          return Reply(res, 200, {{"TbID", token}, {"registered", true}});
                      }
                      std::string rehash;
                      {
                          SlotGuard slot(m_hashSlots);
                          // The early return on a wrong Pass also frees the slot, through the
                          // guard's destructor.
                          if (!VerifyPassword(account->passHash, form.pass))
                              return Refuse(res, {401, "wrong Pass for this UserID"});
                          // Sign-in is the moment to move to new costs, since the plain Pass is at
                          // hand only now. The second hash reuses the slot already held; taking
                          // another could block for good when there is just one.
                          if (NeedsRehash(account->passHash, m_config.passwordCost))
                              rehash = HashPassword(form.pass, m_config.passwordCost);
                      }
                      // `rehash` is empty when the stored hash already has the current costs.
                      m_store.SignIn(account->id, TokenHash(token), form.nickName, rehash);
                      return Reply(res, 200, {{"TbID", token}, {"registered", false}});
                  }
                  // Reached only when both attempts found no account and yet could not register
                  // one.
                  Refuse(res, {409, "this UserID is being registered; try again"});
              }));

    // The key and the report in one call to the store; the refusals come in the usual order
    // (the key first), so a report that does not read asks about the key on its own.
    http.Post("/score", route([this, authenticate](const httplib::Request& req, httplib::Response& res) {
                  std::string token;
                  if (auto r = ReadBearer(req.get_header_value("Authorization"), token))
                      return Refuse(res, r);
                  ScoreReport report;
                  // With an unknown key and a grade of 4000 the client gets the 401, not the 400,
                  // because the key is looked up before the report is refused.
                  if (auto r = ReadScoreReport(req.body, report)) {
                      std::optional<std::int64_t> player;
                      if (auto unknown = authenticate(req, false, player)) return Refuse(res, unknown);
                      return Refuse(res, r);
                  }
                  // No result means the key is unknown, so a valid report needs no separate lookup
                  // first.
                  auto update = m_store.ReportScoreByToken(TokenHash(token), report.grade, NowMs());
                  if (!update) return Refuse(res, UnknownKey());
                  Reply(res, 200, {{"best", update->best}, {"raised", update->raised}});
              }));

    http.Get(
        "/leaderboard", route([this, authenticate](const httplib::Request& req, httplib::Response& res) {
            int count = 0;
            // Without "top" the list has 10 entries, and a larger request is lowered to topMax.
            if (auto r = ReadCount("top", req.get_param_value("top"), req.has_param("top"), 10,
                                   m_config.topMax, count))
                return Refuse(res, r);
            // The key is optional here; one that is given must be known.
            std::string token;
            const std::string header = req.get_header_value("Authorization");
            if (!header.empty()) {
                if (auto r = ReadBearer(header, token)) return Refuse(res, r);
            }
            // Without a key the store gets an empty string, not the hash of one, so it can tell a
            // visitor from a player.
            Board board = m_store.Leaderboard(count, token.empty() ? std::string() : TokenHash(token));
            // keyKnown counts only when a key was given; a visitor without one still gets the
            // list.
            if (!token.empty() && !board.keyKnown) return Refuse(res, UnknownKey());
            json top = json::array();
            for (const RankEntry& e : board.top) top.push_back(EntryJson(e));
            // Stays null in the reply when the board has no entry of the player's own, so the
            // field is present either way.
            json own = nullptr;
            if (board.own) own = EntryJson(*board.own);
            Reply(res, 200, {{"top", std::move(top)}, {"player", std::move(own)}, {"ranked", board.ranked}});
        }));

    http.Get("/achievements",
             route([this, authenticate](const httplib::Request& req, httplib::Response& res) {
                 std::optional<std::int64_t> player;
                 if (auto r = authenticate(req, false, player)) return Refuse(res, r);
                 auto stored = m_store.Achievements(*player);
                 json list = json::array();
                 // Walks the fixed list, not the stored rows, so the reply has every achievement
                 // in the same order and those without a row show 0 percent.
                 for (std::string_view id : kAchievementIds) {
                     double percent = 0;
                     for (const auto& a : stored) {
                         if (a.id == id) percent = a.percent;
                     }
                     // "unlocked" is worked out from the percentage here and in the POST reply
                     // below, so the two must keep the same limit of 100.
                     list.push_back({{"id", id}, {"percent", percent}, {"unlocked", percent >= 100}});
                 }
                 Reply(res, 200, {{"achievements", std::move(list)}});
             }));

    http.Post("/achievements",
              route([this, authenticate](const httplib::Request& req, httplib::Response& res) {
                  std::optional<std::int64_t> player;
                  // The key is checked before the body is read, so a request with both wrong gets
                  // the 401.
                  if (auto r = authenticate(req, false, player)) return Refuse(res, r);
                  AchievementReport report;
                  if (auto r = ReadAchievementReport(req.body, report)) return Refuse(res, r);
                  double stored = m_store.RaiseAchievement(*player, report.id, report.percent);
                  // Answers with the value the store returned, which need not be the reported one.
                  Reply(res, 200, {{"id", report.id}, {"percent", stored}, {"unlocked", stored >= 100}});
              }));

    http.Get(
        "/cloud", route([this, authenticate](const httplib::Request& req, httplib::Response& res) {
            std::optional<std::int64_t> player;
            if (auto r = authenticate(req, false, player)) return Refuse(res, r);
            CloudCopy copy = m_store.LoadCloud(*player);
            // The client sends this revision back as "base" in its next upload.
            Reply(res, 200, {{"revision", copy.revision}, {"savedAt", copy.savedAt}, {"forms", copy.forms}});
        }));

    http.Put("/cloud", route([this, authenticate](const httplib::Request& req, httplib::Response& res) {
                 std::optional<std::int64_t> player;
                 if (auto r = authenticate(req, false, player)) return Refuse(res, r);
                 CloudUpload upload;
                 if (auto r = ReadCloudUpload(req.body, upload)) return Refuse(res, r);
                 // `base` is the revision the upload builds on. If a client sends 3 after another
                 // device has moved the copy to 4, nothing is saved and the 409 carries revision
                 // 4, so neither device silently overwrites the other.
                 CloudResult result = m_store.SaveCloud(*player, upload.base, upload.forms, NowMs());
                 if (!result.saved)
                     return Reply(res, 409,
                                  {{"error", "the cloud copy has changed since revision " +
                                                 std::to_string(upload.base) + "; download it first"},
                                   {"revision", result.revision}});
                 Reply(res, 200, {{"revision", result.revision}});
             }));

    http.Get("/", route([this](const httplib::Request&, httplib::Response& res) {
                 std::string page = LeaderboardPage(m_store.Top(100), m_store.RankedCount());
                 // The page loads nothing and runs no script, so everything is forbidden except
                 // its own inline style block.
                 res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
                 // Unlike no-store in Reply(), this lets a browser keep the public page but makes
                 // it ask again before showing it.
                 res.set_header("Cache-Control", "no-cache");
                 res.set_content(page, "text/html; charset=utf-8");
             }));

    http.Get("/healthz", route([this](const httplib::Request&, httplib::Response& res) {
                 // Ping() reports failure by throwing, and route() turns a StoreError into the
                 // 503, so the reply below is sent only when the store answers.
                 m_store.Ping();
                 Reply(res, 200, {{"status", "ok"}, {"store", m_store.Kind()}});
             }));
}

}  // namespace anvil::server
