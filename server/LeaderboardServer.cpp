// LeaderboardServer: connections, framing, routes and replies; see LeaderboardServer.h and
// server/README.md.
#include "LeaderboardServer.h"

#include <fmt/format.h>
#include <openssl/ssl.h>
#include <spdlog/spdlog.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <chrono>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <unordered_map>

#include "HtmlPage.h"
#include "Input.h"
#include "Metrics.h"
#include "RateLimiter.h"
#include "StaticFiles.h"

namespace anvil::server {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using nlohmann::json;
using Clock = std::chrono::steady_clock;
using Request = http::request<http::string_body>;
template <class T>
using awaitable = asio::awaitable<T>;
using Executor = asio::io_context::executor_type;

constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);
constexpr const char* kJson = "application/json; charset=utf-8";
constexpr std::uint32_t kHeaderLimit = 16 * 1024;
// Bytes read ahead of the parser: a pipelined request or two, never a body (bodies go straight
// into the request).
constexpr std::size_t kReadAhead = 64 * 1024;
// What an idle connection reads its next request's first bytes into.
constexpr std::size_t kIdleRead = 2048;
// After a refusal that leaves a body unread, what is drained (and for how long) before closing,
// so that the reply is not lost to a reset.
constexpr std::size_t kDrainBytes = 1024 * 1024;
constexpr auto kDrainTime = std::chrono::seconds(1);

// A transfer code lives a day; a claiming address or user id may get five codes wrong an hour.
constexpr auto kTransferLifetime = std::chrono::hours(24);
constexpr int kTransferTries = 5;
constexpr auto kTransferWindow = std::chrono::hours(1);

// What a claim's tries are counted by: the address (an IPv6 one by its /64, which one household
// or host usually holds) and the claiming user id, each as a hash, so the store keeps neither.
std::vector<std::string> TransferTryKeys(const std::string& address, const std::string& userId) {
    std::string where = address;
    if (auto parsed = ParseAddress(address)) {
        Address16 a = *parsed;
        const bool v4 = std::all_of(a.begin(), a.begin() + 10, [](std::uint8_t b) { return b == 0; }) &&
                        a[10] == 0xFF && a[11] == 0xFF;
        if (!v4) std::fill(a.begin() + 8, a.end(), std::uint8_t{0});
        where = AddressText(a);
    }
    return {TokenHash("address " + where), TokenHash("user " + userId)};
}

// A password hash takes a core for tens of milliseconds; the threads that serve requests come first.
void YieldToServing() {
    thread_local bool lowered = false;
    if (lowered) return;
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
    lowered = true;
}

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = kJson;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<WebFile> file;
    bool close = false;
    // The route it answered, for the metrics ("other" when none).
    std::string route = "other";
    // The body's size as sent, for the access line.
    std::uint64_t sent = 0;
};

Reply JsonReply(int status, const json& body) {
    Reply r;
    r.status = status;
    r.body = body.dump();
    r.headers.emplace_back("Cache-Control", "no-store");
    return r;
}

Reply Refuse(const Refusal& refusal) { return JsonReply(refusal.status, {{"error", refusal.error}}); }

Reply Refuse(int status, std::string error) { return Refuse(Refusal{status, std::move(error)}); }

Reply RetryLater(int status, std::string error, int seconds) {
    Reply r = Refuse(status, std::move(error));
    r.headers.emplace_back("Retry-After", std::to_string(seconds));
    return r;
}

Refusal UnknownKey() { return {401, "unknown or replaced TbID; sign in again"}; }

json EntryJson(const RankEntry& e) {
    return {{"rank", e.rank}, {"value", e.value}, {"displayName", e.displayName}};
}

// A string as json::dump writes it (the same escapes, UTF-8 as it is); false, with nothing
// written, for a text that is not UTF-8, which dump refuses.
bool AppendJsonString(std::string& out, std::string_view text) {
    if (!Utf8Length(text)) return false;
    out += '"';
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20)
                    fmt::format_to(std::back_inserter(out), "\\u{:04x}", c);
                else
                    out += ch;
        }
    }
    out += '"';
    return true;
}

bool AppendEntry(std::string& out, const RankEntry& e) {
    out += "{\"displayName\":";
    if (!AppendJsonString(out, e.displayName)) return false;
    fmt::format_to(std::back_inserter(out), ",\"rank\":{},\"value\":{}}}", e.rank, e.value);
    return true;
}

// The leaderboard's reply, the busiest of all, written straight out: the text json::dump would
// make of {"player", "ranked", "top"} (keys in its order), without building the object first.
std::optional<std::string> BoardText(const Board& board) {
    std::string out;
    out.reserve(64 + 64 * board.top.size());
    out += "{\"player\":";
    if (!board.own)
        out += "null";
    else if (!AppendEntry(out, *board.own))
        return std::nullopt;
    fmt::format_to(std::back_inserter(out), ",\"ranked\":{},\"top\":[", board.ranked);
    for (std::size_t i = 0; i < board.top.size(); ++i) {
        if (i > 0) out += ',';
        if (!AppendEntry(out, board.top[i])) return std::nullopt;
    }
    out += "]}";
    return out;
}

// The path as it may appear in a log line: printable ASCII, bounded.
std::string LoggablePath(std::string_view path) {
    std::string out;
    for (char c : path.substr(0, 120)) {
        auto u = static_cast<unsigned char>(c);
        out += (u >= 0x21 && u < 0x7F) ? c : '?';
    }
    if (path.size() > 120) out += "...";
    return out;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string Header(const Request& req, http::field f) { return std::string(req[f]); }

// A store call refused because too many are waiting already.
struct Busy {};

// One framing for the body, read strictly: anything a proxy in front could read otherwise is refused.
Refusal CheckFraming(const Request& req) {
    auto lengths = req.count(http::field::content_length);
    auto codings = req.count(http::field::transfer_encoding);
    if (lengths > 1 ||
        (lengths == 1 && req[http::field::content_length].find(',') != beast::string_view::npos))
        return {400, "more than one Content-Length"};
    if (lengths > 0 && codings > 0) return {400, "both Content-Length and Transfer-Encoding"};
    if (codings > 1 || (codings == 1 && Lower(Trim(req[http::field::transfer_encoding])) != "chunked"))
        return {400, "the only Transfer-Encoding taken is chunked"};
    if (req.version() < 11 && codings > 0) return {400, "Transfer-Encoding in HTTP/1.0"};
    if (req.count(http::field::content_encoding) > 0 &&
        Lower(Trim(req[http::field::content_encoding])) != "identity")
        return {415, "the body must not be compressed (Content-Encoding)"};
    return {};
}

// A connection as the stop sees it; touched only on its io thread.
struct Conn {
    explicit Conn(Executor e) : exec(std::move(e)) {}
    Executor exec;
    beast::tcp_stream* tcp = nullptr;
    bool idle = false;
    Address16 peer{};
};

// One /healthz request waiting for the store's answer.
struct HealthWait {
    explicit HealthWait(const asio::any_io_executor& ex) : timer(ex) {}
    asio::steady_timer timer;
    std::atomic<int> result{0};  // 0 no answer yet, 1 answered, 2 failed
};

}  // namespace

struct LeaderboardServer::Impl {
    Impl(Store& s, ServerConfig c, std::shared_ptr<spdlog::logger> l)
        : store(s),
          config(std::move(c)),
          log(std::move(l)),
          access(AccessLog(*log)),
          contexts(MakeContexts(IoThreadCount(config))),
          ioc(*contexts.front()),
          storePool(static_cast<std::size_t>(std::max(1, config.threads))),
          hashPool(static_cast<std::size_t>(HashSlotCount(config))),
          healthPool(1),
          limiter(config.ratePerSecond, config.rateBurst),
          signInLimiter(config.signInRate, config.signInBurst),
          hashFree(HashSlotCount(config)) {
        metrics.hashSlots = HashSlotCount(config);
        if (!config.webRoot.empty()) web = std::make_unique<WebRoot>(config.webRoot);
    }

    ~Impl() {
        // Store calls and hashes still running post their ends to the io context: it must outlive them.
        storePool.join();
        hashPool.join();
        healthPool.stop();
        healthPool.join();
        // Coroutines cut off by a forced stop are destroyed with the io context, and they release
        // what they hold here: it goes first, while the rest still lives.
        acceptor.reset();
        stopTimer.reset();
        conns.clear();
        healthWaiters.clear();
        contexts.clear();
    }

    std::int64_t NowMs() const {
        auto now = config.clock ? config.clock() : std::chrono::system_clock::now();
        return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    }

    static std::vector<std::unique_ptr<asio::io_context>> MakeContexts(int n) {
        std::vector<std::unique_ptr<asio::io_context>> out;
        for (int i = 0; i < std::max(1, n); ++i) out.push_back(std::make_unique<asio::io_context>(1));
        return out;
    }
    void StopAll() {
        for (auto& c : contexts) c->stop();
    }

    static int IoThreadCount(const ServerConfig& c) {
        if (c.ioThreads > 0) return c.ioThreads;
        return static_cast<int>(std::max(4u, std::thread::hardware_concurrency() / 2));
    }

    static int HashSlotCount(const ServerConfig& c) {
        if (c.hashSlots > 0) return c.hashSlots;
        return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    }

    // The access lines go to the same place as the log, in order with its other lines, but are
    // not flushed one by one: with every request waiting on a write under the sink's lock the
    // io threads queued on each other. They are flushed with the next other line, every second,
    // and at the stop.
    static std::shared_ptr<spdlog::logger> AccessLog(const spdlog::logger& events) {
        auto access =
            std::make_shared<spdlog::logger>(events.name(), events.sinks().begin(), events.sinks().end());
        access->set_level(events.level());
        access->flush_on(spdlog::level::off);
        return access;
    }
    static constexpr auto kAccessFlush = std::chrono::seconds(1);
    awaitable<void> FlushAccess() {
        asio::steady_timer timer(co_await asio::this_coro::executor);
        while (!stopping) {
            timer.expires_after(kAccessFlush);
            auto [ec] = co_await timer.async_wait(kTuple);
            if (ec) break;
            access->flush();
        }
    }

    Store& store;
    ServerConfig config;
    std::shared_ptr<spdlog::logger> log;
    std::shared_ptr<spdlog::logger> access;
    // One io context for each io thread, run by that thread alone: a connection lives on one of
    // them from its accept to its close, so its steps never pass between threads or take a strand.
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    // The first: the acceptor and the stop.
    asio::io_context& ioc;
    std::size_t nextContext = 0;
    std::optional<tcp::acceptor> acceptor;
    asio::thread_pool storePool;
    asio::thread_pool hashPool;
    asio::thread_pool healthPool;
    RateLimiter limiter;
    RateLimiter signInLimiter;
    Metrics metrics;
    std::atomic<int> hashFree;
    std::atomic<int> storePending{0};
    std::unique_ptr<WebRoot> web;

    std::mutex tlsMutex;
    std::shared_ptr<ssl::context> tls;

    std::mutex connMutex;
    std::map<Address16, int> perAddress;
    std::unordered_map<Conn*, std::shared_ptr<Conn>> conns;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> stopping{false};
    std::optional<asio::steady_timer> stopTimer;

    std::mutex healthMutex;
    bool pingRunning = false;
    std::vector<std::shared_ptr<HealthWait>> healthWaiters;

    // ---- TLS -------------------------------------------------------------------------------
    std::shared_ptr<ssl::context> MakeTls(std::string& error) {
        try {
            auto ctx = std::make_shared<ssl::context>(ssl::context::tls_server);
            ctx->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                             ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 |
                             ssl::context::single_dh_use);
            ctx->use_certificate_chain_file(config.certFile);
            ctx->use_private_key_file(config.keyFile, ssl::context::pem);
            if (SSL_CTX_check_private_key(ctx->native_handle()) != 1) {
                error = "the key does not belong to the certificate";
                return nullptr;
            }
            return ctx;
        } catch (const std::exception& e) {
            error = e.what();
            return nullptr;
        }
    }

    std::shared_ptr<ssl::context> CurrentTls() {
        std::lock_guard lock(tlsMutex);
        return tls;
    }

    // ---- pools -----------------------------------------------------------------------------
    // Runs `f` on `pool` and resumes on the caller's executor with its result (or its exception).
    template <class F>
    awaitable<std::invoke_result_t<F&>> OnPool(asio::thread_pool& pool, F f) {
        using R = std::invoke_result_t<F&>;
        if constexpr (std::is_void_v<R>) {
            co_await asio::co_spawn(
                pool,
                [&]() -> awaitable<void> {
                    f();
                    co_return;
                },
                asio::use_awaitable);
        } else {
            std::optional<R> out;
            co_await asio::co_spawn(
                pool,
                [&]() -> awaitable<void> {
                    out.emplace(f());
                    co_return;
                },
                asio::use_awaitable);
            co_return std::move(*out);
        }
    }

    // A store call counted as waiting for as long as it lives; refused as busy (Busy thrown) when
    // too many wait already.
    struct StoreCall {
        std::atomic<int>& pending;
        explicit StoreCall(Impl& impl) : pending(impl.storePending) {
            if (pending.fetch_add(1) >= impl.config.threads + impl.config.storeQueue) {
                --pending;
                throw Busy{};
            }
        }
        ~StoreCall() { --pending; }
        StoreCall(const StoreCall&) = delete;
        StoreCall& operator=(const StoreCall&) = delete;
    };

    // A store call, off the io threads; refused as busy when too many wait already.
    template <class F>
    awaitable<std::invoke_result_t<F&>> OnStore(F f) {
        const StoreCall call(*this);
        co_return co_await OnPool(storePool, std::move(f));
    }

    // A read: made here when the store's reads never wait, else on the store pool.
    template <class F>
    awaitable<std::invoke_result_t<F&>> OnRead(F f) {
        if (store.ReadsNeverWait()) co_return f();
        co_return co_await OnStore(std::move(f));
    }

    // A score report handed to the store; this coroutine resumes on its own thread once the
    // report is answered (a store that queues reports holds no thread meanwhile).
    awaitable<std::optional<ScoreUpdate>> ReportScore(std::string tokenHash, int grade, std::int64_t nowMs) {
        const StoreCall call(*this);
        using Signature = void(std::exception_ptr, std::optional<ScoreUpdate>);
        co_return co_await asio::async_initiate<decltype(asio::use_awaitable), Signature>(
            [&](auto handler) {
                auto waiting = std::make_shared<decltype(handler)>(std::move(handler));
                Store::ReportDone done = [waiting](std::optional<ScoreUpdate> update,
                                                   std::exception_ptr error) {
                    auto home = asio::get_associated_executor(*waiting);
                    asio::post(home,
                               [waiting, update, error]() mutable { std::move (*waiting)(error, update); });
                };
                if (store.QueuesReports()) {
                    store.ReportScoreByToken(tokenHash, grade, nowMs, std::move(done));
                    return;
                }
                asio::post(storePool, [this, tokenHash, grade, nowMs, done = std::move(done)]() mutable {
                    store.ReportScoreByToken(tokenHash, grade, nowMs, std::move(done));
                });
            },
            asio::use_awaitable);
    }

    bool TakeHashSlot() {
        int n = hashFree.load();
        while (n > 0) {
            if (hashFree.compare_exchange_weak(n, n - 1)) {
                ++metrics.hashSlotsBusy;
                return true;
            }
        }
        return false;
    }
    void ReleaseHashSlot() {
        --metrics.hashSlotsBusy;
        ++hashFree;
    }
    // A hash slot held for as long as it lives.
    struct HashSlot {
        Impl* impl;
        explicit HashSlot(Impl* owner) : impl(owner) {}
        HashSlot(const HashSlot&) = delete;
        HashSlot& operator=(const HashSlot&) = delete;
        ~HashSlot() { impl->ReleaseHashSlot(); }
    };
    // A slot for one password hash, or none when every slot is busy: the caller then answers
    // BusyHashing() at once rather than queueing (each hash takes its memory while it runs).
    std::unique_ptr<HashSlot> HoldHashSlot() {
        if (TakeHashSlot()) return std::make_unique<HashSlot>(this);
        metrics.HashSlotRefused();
        metrics.Refusal("hash_slots");
        return nullptr;
    }
    static Reply BusyHashing() {
        return RetryLater(503, "the server is busy signing players in; try again", 1);
    }

    // ---- routes ----------------------------------------------------------------------------
    std::optional<std::int64_t> Authenticate(const Request& req, bool optional, Refusal& refusal) {
        refusal = {};
        std::string header = Header(req, http::field::authorization);
        if (header.empty() && optional) return std::nullopt;
        std::string token;
        if ((refusal = ReadBearer(header, token))) return std::nullopt;
        auto player = store.PlayerByToken(TokenHash(token));
        if (!player) refusal = UnknownKey();
        return player;
    }

    awaitable<Reply> Score(const Request& req) {
        std::string token;
        if (auto r = ReadBearer(Header(req, http::field::authorization), token)) co_return Refuse(r);
        ScoreReport report;
        // The refusals come in the usual order (the key first), so a report that does not read
        // asks about the key on its own.
        if (auto r = ReadScoreReport(req.body(), report)) {
            Refusal unknown = co_await OnRead([&] {
                Refusal known;
                Authenticate(req, false, known);
                return known;
            });
            co_return Refuse(unknown ? unknown : r);
        }
        auto update = co_await ReportScore(TokenHash(token), report.grade, NowMs());
        if (!update) co_return Refuse(UnknownKey());
        co_return JsonReply(200, {{"best", update->best}, {"raised", update->raised}});
    }

    Reply Leaderboard(const Request& req, std::string_view query) {
        auto params = ParseForm(query);
        if (!params) return Refuse(400, "the query does not read");
        int count = 0;
        auto top = params->find("top");
        if (auto r = ReadCount("top", top == params->end() ? std::string() : top->second,
                               top != params->end(), 10, config.topMax, count))
            return Refuse(r);
        // The key is optional here; one that is given must be known.
        std::string token;
        const std::string header = Header(req, http::field::authorization);
        if (!header.empty()) {
            if (auto r = ReadBearer(header, token)) return Refuse(r);
        }
        Board board = store.Leaderboard(count, token.empty() ? std::string() : TokenHash(token));
        if (!token.empty() && !board.keyKnown) return Refuse(UnknownKey());
        if (auto text = BoardText(board)) {
            Reply r;
            r.body = std::move(*text);
            r.headers.emplace_back("Cache-Control", "no-store");
            return r;
        }
        json list = json::array();
        for (const RankEntry& e : board.top) list.push_back(EntryJson(e));
        json own = nullptr;
        if (board.own) own = EntryJson(*board.own);
        return JsonReply(200,
                         {{"top", std::move(list)}, {"player", std::move(own)}, {"ranked", board.ranked}});
    }

    Reply GetAchievements(const Request& req) {
        Refusal r;
        auto player = Authenticate(req, false, r);
        if (r) return Refuse(r);
        auto stored = store.Achievements(*player);
        json list = json::array();
        for (std::string_view id : kAchievementIds) {
            double percent = 0;
            for (const auto& a : stored) {
                if (a.id == id) percent = a.percent;
            }
            list.push_back({{"id", id}, {"percent", percent}, {"unlocked", percent >= 100}});
        }
        return JsonReply(200, {{"achievements", std::move(list)}});
    }

    Reply PostAchievement(const Request& req) {
        Refusal r;
        auto player = Authenticate(req, false, r);
        if (r) return Refuse(r);
        AchievementReport report;
        if (auto bad = ReadAchievementReport(req.body(), report)) return Refuse(bad);
        double stored = store.RaiseAchievement(*player, report.id, report.percent);
        return JsonReply(200, {{"id", report.id}, {"percent", stored}, {"unlocked", stored >= 100}});
    }

    Reply GetCloud(const Request& req) {
        Refusal r;
        auto player = Authenticate(req, false, r);
        if (r) return Refuse(r);
        CloudCopy copy = store.LoadCloud(*player);
        return JsonReply(200,
                         {{"revision", copy.revision}, {"savedAt", copy.savedAt}, {"forms", copy.forms}});
    }

    Reply PutCloud(const Request& req) {
        Refusal r;
        auto player = Authenticate(req, false, r);
        if (r) return Refuse(r);
        CloudUpload upload;
        if (auto bad = ReadCloudUpload(req.body(), upload)) return Refuse(bad);
        CloudResult result = store.SaveCloud(*player, upload.base, upload.forms, NowMs());
        if (!result.saved)
            return JsonReply(409, {{"error", "the cloud copy has changed since revision " +
                                                 std::to_string(upload.base) + "; download it first"},
                                   {"revision", result.revision}});
        return JsonReply(200, {{"revision", result.revision}});
    }

    Reply Page() {
        Reply r;
        r.body = LeaderboardPage(store.Top(config.topMax), store.RankedCount());
        r.contentType = "text/html; charset=utf-8";
        r.headers = {{"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'"},
                     {"Cache-Control", "no-cache"}};
        return r;
    }

    awaitable<Reply> SignIn(const Request& req, std::string address) {
        std::string type = Header(req, http::field::content_type);
        if (!type.starts_with("application/x-www-form-urlencoded"))
            co_return Refuse(415, "send the fields as application/x-www-form-urlencoded");
        LoginForm form;
        if (auto r = ReadLoginForm(req.body(), form)) co_return Refuse(r);
        int retryAfter = 1;
        if (!signInLimiter.Take(address, retryAfter)) {
            metrics.Refusal("sign_in_rate");
            co_return RetryLater(429, "too many sign-ins; try again later", retryAfter);
        }
        // Every sign-in hashes once; with no slot free it is refused at once rather than queued
        // behind the others (each hash takes its memory for as long as it runs). The slot is
        // given back as soon as the hash is made, so that it hashes for the next sign-in while
        // this one is stored.
        auto slot = HoldHashSlot();
        if (!slot) co_return BusyHashing();
        // Twice at most: a first registration can lose a race to another one of the same UserID,
        // and then the Pass is checked against the winner's.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!slot && !(slot = HoldHashSlot())) co_return BusyHashing();
            auto account = co_await OnRead([&] { return store.FindAccount(form.userId); });
            std::string token = NewToken();
            if (!account) {
                std::string hash = co_await OnPool(hashPool, [&] {
                    YieldToServing();
                    return HashPassword(form.pass, config.passwordCost);
                });
                slot.reset();
                auto id = co_await OnStore([&] {
                    return store.Register(form.userId, hash, form.nickName, TokenHash(token), NowMs());
                });
                if (!id) continue;
                log->info("player {} registered", *id);
                co_return JsonReply(200, {{"TbID", token}, {"registered", true}});
            }
            std::optional<std::string> rehash =
                co_await OnPool(hashPool, [&]() -> std::optional<std::string> {
                    YieldToServing();
                    if (!VerifyPassword(account->passHash, form.pass)) return std::nullopt;
                    if (NeedsRehash(account->passHash, config.passwordCost))
                        return HashPassword(form.pass, config.passwordCost);
                    return std::string();
                });
            slot.reset();
            if (!rehash) co_return Refuse(401, "wrong Pass for this UserID");
            co_await OnStore([&] { store.SignIn(account->id, TokenHash(token), form.nickName, *rehash); });
            co_return JsonReply(200, {{"TbID", token}, {"registered", false}});
        }
        co_return Refuse(409, "this UserID is being registered; try again");
    }

    Reply IssueTransfer(const Request& req) {
        Refusal r;
        auto player = Authenticate(req, false, r);
        if (r) return Refuse(r);
        if (auto bad = ReadEmptyBody(req.body())) return Refuse(bad);
        const std::string code = NewTransferCode();
        const auto lifetime = std::chrono::duration_cast<std::chrono::milliseconds>(kTransferLifetime);
        store.IssueTransfer(*player, TransferCodeHash(code), NowMs() + lifetime.count());
        log->info("player {} made a transfer code", *player);
        return JsonReply(200, {{"code", ShowTransferCode(code)},
                               {"expiresIn", std::chrono::seconds(kTransferLifetime).count()}});
    }

    // Every try is counted against the address and the claiming user id before its code is looked
    // at, and taken back unless the code was wrong; a key at its limit is refused whatever its code.
    awaitable<Reply> ClaimTransfer(const Request& req, std::string address) {
        TransferClaimForm form;
        if (auto r = ReadTransferClaim(req.body(), form)) co_return Refuse(r);
        int retryAfter = 1;
        if (!signInLimiter.Take(address, retryAfter)) {
            metrics.Refusal("sign_in_rate");
            co_return RetryLater(429, "too many sign-ins; try again later", retryAfter);
        }
        const std::int64_t now = NowMs();
        const auto keys = TransferTryKeys(address, form.userId);
        const auto window = std::chrono::duration_cast<std::chrono::milliseconds>(kTransferWindow).count();
        TransferTry tries =
            co_await OnStore([&] { return store.CountTransferTry(keys, now, kTransferTries, window); });
        if (tries.waitMs > 0) {
            metrics.Refusal("transfer_tries");
            co_return RetryLater(429, "too many wrong transfer codes; try again later",
                                 static_cast<int>((tries.waitMs + 999) / 1000));
        }
        bool keepTries = false;
        std::optional<Reply> reply;
        std::exception_ptr failure;
        try {
            reply = co_await Claim(form, tries.ids, now, keepTries);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!keepTries) {
            try {
                co_await OnStore([&] { store.ForgetTransferTry(tries.ids); });
            } catch (...) {
                // Counted against the claimer, then: the safe side.
                log->warn("a transfer claim's tries could not be taken back");
            }
        }
        if (failure) std::rethrow_exception(failure);
        co_return std::move(*reply);
    }

    // The claim after its tries are counted. `keepTries` is set when they are to stay: counted (a
    // wrong code), or taken back already (by the claim that moved the player).
    awaitable<Reply> Claim(const TransferClaimForm& form, const std::vector<std::int64_t>& tries,
                           std::int64_t now, bool& keepTries) {
        const std::string codeHash = TransferCodeHash(form.code);
        // Expired, spent and unknown codes answer alike.
        auto unknown = [&] {
            keepTries = true;
            return Refuse(404, "unknown code");
        };
        if (!co_await OnStore([&] { return store.TransferLive(codeHash, now); })) co_return unknown();
        const auto slot = HoldHashSlot();
        if (!slot) co_return BusyHashing();
        // Twice at most, as a sign-in: the user id may be registered (or moved) between its look-up
        // and the claim, and then its Pass is checked against the new holder's.
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto account = co_await OnStore([&] { return store.FindAccount(form.userId); });
            std::optional<std::string> passHash =
                co_await OnPool(hashPool, [&]() -> std::optional<std::string> {
                    YieldToServing();
                    if (!account) return HashPassword(form.pass, config.passwordCost);
                    if (!VerifyPassword(account->passHash, form.pass)) return std::nullopt;
                    if (NeedsRehash(account->passHash, config.passwordCost))
                        return HashPassword(form.pass, config.passwordCost);
                    return account->passHash;
                });
            if (!passHash) co_return Refuse(401, "wrong Pass for this UserID");
            const std::string token = NewToken();
            TransferClaim claim{codeHash, form.userId, account ? account->id : 0, *passHash, TokenHash(token),
                                tries,    now};
            ClaimResult result = co_await OnStore([&] { return store.ClaimTransfer(claim); });
            switch (result.outcome) {
                case ClaimResult::Outcome::UnknownCode: co_return unknown();
                case ClaimResult::Outcome::HolderChanged: continue;
                case ClaimResult::Outcome::Claimed:
                    keepTries = true;
                    if (result.released)
                        log->info("player {} moved to another install, replacing player {} there",
                                  result.player, result.released);
                    else
                        log->info("player {} moved to another install", result.player);
                    co_return JsonReply(200, {{"TbID", token}});
            }
        }
        co_return Refuse(409, "this UserID is being registered; try again");
    }

    // One store query at a time answers every /healthz waiting for it; each waits at most
    // healthTimeout, so a store that hangs gives 503 in time however long its query takes.
    awaitable<Reply> Health() {
        auto wait = std::make_shared<HealthWait>(co_await asio::this_coro::executor);
        wait->timer.expires_after(config.healthTimeout);
        bool start = false;
        {
            std::lock_guard lock(healthMutex);
            healthWaiters.push_back(wait);
            start = !pingRunning;
            pingRunning = true;
        }
        if (start) {
            asio::post(healthPool, [this] {
                int result = 1;
                try {
                    store.Ping();
                } catch (const std::exception& e) {
                    result = 2;
                    metrics.StoreError();
                    log->error("health check: {}", e.what());
                }
                std::vector<std::shared_ptr<HealthWait>> waiting;
                {
                    std::lock_guard lock(healthMutex);
                    waiting.swap(healthWaiters);
                    pingRunning = false;
                }
                for (auto& w : waiting) {
                    w->result = result;
                    asio::post(w->timer.get_executor(), [w] { w->timer.cancel(); });
                }
            });
        }
        co_await wait->timer.async_wait(kTuple);
        int result = wait->result.load();
        if (result == 1) co_return JsonReply(200, {{"status", "ok"}, {"store", store.Kind()}});
        if (result == 0) {
            log->warn("health check: the store did not answer within {} ms", config.healthTimeout.count());
            co_return Refuse(503, "the store did not answer in time");
        }
        co_return Refuse(503, "the store is unavailable");
    }

    Reply MetricsReply(const Address16& peer) {
        if (!IsLoopback(peer) && !AnyContains(config.metricsFrom, peer))
            return Refuse(404, "no such endpoint");
        Reply r;
        r.body = metrics.Text();
        r.contentType = "text/plain; version=0.0.4; charset=utf-8";
        r.headers.emplace_back("Cache-Control", "no-store");
        return r;
    }

    Reply WebReply(const Request& req, std::string_view path) {
        Reply r;
        WebFile f = web->Find(path, req[http::field::accept_encoding], req[http::field::if_none_match]);
        r.status = f.status;
        if (f.status == 404) return Refuse(404, "no such file");
        if (f.status == 301) {
            r.headers.emplace_back("Location", f.location);
            return r;
        }
        r.headers.emplace_back("Cache-Control", f.cacheControl);
        r.headers.emplace_back("ETag", f.etag);
        if (f.vary) r.headers.emplace_back("Vary", "Accept-Encoding");
        if (config.crossOriginIsolation) {
            r.headers.emplace_back("Cross-Origin-Opener-Policy", "same-origin");
            r.headers.emplace_back("Cross-Origin-Embedder-Policy", "require-corp");
        }
        if (f.status == 200) {
            r.contentType = f.contentType;
            if (!f.contentEncoding.empty()) r.headers.emplace_back("Content-Encoding", f.contentEncoding);
            r.file = std::move(f);
        }
        return r;
    }

    // Every request: the limits, the route, its handler; a failing store is a 503, not a crash.
    awaitable<Reply> Dispatch(const Request& req, const Address16& peer, const std::string& address) {
        std::string_view target = req.target();
        std::size_t q = target.find('?');
        std::string_view path = target.substr(0, q);
        std::string_view query = q == std::string_view::npos ? std::string_view{} : target.substr(q + 1);
        const auto method = req.method();
        const bool get = method == http::verb::get;

        // Outside the rate limit: the operators' endpoints and the web game's files.
        if (get && path == "/healthz") {
            Reply r = co_await Health();
            r.route = "/healthz";
            co_return r;
        }
        if (get && path == "/metrics") {
            Reply r = MetricsReply(peer);
            if (r.status == 200) {
                r.route = "/metrics";
                co_return r;
            }
        }
        if (web && get && path == "/play") {
            Reply r;
            r.status = 301;
            r.route = "/play/";
            r.headers.emplace_back("Location", "/play/");
            co_return r;
        }
        std::optional<Reply> file;
        if (web && get && path.starts_with("/play/")) {
            file = WebReply(req, path.substr(6));
            file->route = "/play/";
            if (file->status != 404) co_return std::move(*file);
        }

        int retryAfter = 1;
        if (!limiter.Take(address, retryAfter)) {
            metrics.Refusal("rate");
            co_return RetryLater(429, "too many requests; try again later", retryAfter);
        }
        if (file) co_return std::move(*file);

        enum class Route {
            None,
            SignIn,
            Score,
            Leaderboard,
            GetAchievements,
            PostAchievement,
            GetCloud,
            PutCloud,
            IssueTransfer,
            ClaimTransfer,
            Page
        };
        Route route = Route::None;
        if (path == "/Login_step.php" && method == http::verb::post) route = Route::SignIn;
        if (path == "/score" && method == http::verb::post) route = Route::Score;
        if (path == "/leaderboard" && get) route = Route::Leaderboard;
        if (path == "/achievements" && get) route = Route::GetAchievements;
        if (path == "/achievements" && method == http::verb::post) route = Route::PostAchievement;
        if (path == "/cloud" && get) route = Route::GetCloud;
        if (path == "/cloud" && method == http::verb::put) route = Route::PutCloud;
        if (path == "/transfer" && method == http::verb::post) route = Route::IssueTransfer;
        if (path == "/transfer/claim" && method == http::verb::post) route = Route::ClaimTransfer;
        if (path == "/" && get) route = Route::Page;
        if (route == Route::None) co_return Refuse(404, "no such endpoint");

        Reply reply;
        try {
            switch (route) {
                case Route::SignIn: reply = co_await SignIn(req, address); break;
                case Route::Score: reply = co_await Score(req); break;
                case Route::Leaderboard:
                    reply = co_await OnRead([&] { return Leaderboard(req, query); });
                    break;
                case Route::GetAchievements:
                    reply = co_await OnRead([&] { return GetAchievements(req); });
                    break;
                case Route::PostAchievement:
                    reply = co_await OnStore([&] { return PostAchievement(req); });
                    break;
                case Route::GetCloud: reply = co_await OnRead([&] { return GetCloud(req); }); break;
                case Route::PutCloud: reply = co_await OnStore([&] { return PutCloud(req); }); break;
                case Route::IssueTransfer:
                    reply = co_await OnStore([&] { return IssueTransfer(req); });
                    break;
                case Route::ClaimTransfer: reply = co_await ClaimTransfer(req, address); break;
                case Route::Page: reply = co_await OnRead([&] { return Page(); }); break;
                case Route::None: break;
            }
        } catch (const Busy&) {
            metrics.Refusal("store_queue");
            reply = RetryLater(503, "the server is busy; try again", 1);
        } catch (const StoreError& e) {
            metrics.StoreError();
            log->error("{} {}: {}", std::string(req.method_string()), LoggablePath(path), e.what());
            reply = Refuse(503, "the store is unavailable");
        } catch (const std::bad_alloc&) {
            log->error("{} {}: out of memory", std::string(req.method_string()), LoggablePath(path));
            reply = Refuse(503, "the server is busy");
        } catch (const std::exception& e) {
            log->error("{} {}: {}", std::string(req.method_string()), LoggablePath(path), e.what());
            reply = Refuse(500, "internal error");
        }
        reply.route = std::string(path);
        co_return reply;
    }

    // ---- connections -----------------------------------------------------------------------
    template <class Stream>
    awaitable<bool> Write(Stream& stream, beast::tcp_stream& tcp, Reply& reply, unsigned version,
                          bool keepAlive) {
        tcp.expires_after(config.bodyTimeout);
        auto fill = [&](auto& res) {
            res.set(http::field::content_type, reply.contentType);
            res.set("X-Content-Type-Options", "nosniff");
            for (const auto& [name, value] : reply.headers) res.set(name, value);
            res.keep_alive(keepAlive);
        };
        if (reply.file && reply.status == 200) {
            http::response<http::file_body> res{static_cast<http::status>(reply.status), version};
            beast::error_code ec;
            res.body().open(reply.file->file.c_str(), beast::file_mode::scan, ec);
            if (!ec) {
                // A large file to a slow client: one more second for every 32 KiB.
                tcp.expires_after(config.bodyTimeout + std::chrono::seconds(res.body().size() / (32 * 1024)));
                fill(res);
                res.content_length(res.body().size());
                reply.sent = res.body().size();
                auto [wec, n] = co_await http::async_write(stream, res, kTuple);
                co_return !wec;
            }
            reply = Refuse(404, "no such file");
        }
        http::response<http::string_body> res{static_cast<http::status>(reply.status), version};
        fill(res);
        if (reply.status == 304 || reply.status == 301) res.erase(http::field::content_type);
        res.body() = std::move(reply.body);
        res.prepare_payload();
        reply.sent = res.body().size();
        auto [wec, n] = co_await http::async_write(stream, res, kTuple);
        co_return !wec;
    }

    // Answers a refusal made while reading, then closes: plain connections read on for a moment
    // first, so that the client's unsent body cannot turn the close into a reset that loses the reply.
    template <class Stream>
    awaitable<void> RefuseAndClose(Stream& stream, beast::tcp_stream& tcp, Reply reply,
                                   const std::string& address, std::string_view what,
                                   Clock::time_point started) {
        co_await Write(stream, tcp, reply, 11, false);
        Access(address, what, reply, started);
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            beast::error_code ec;
            tcp.socket().shutdown(tcp::socket::shutdown_send, ec);
            tcp.expires_after(kDrainTime);
            std::vector<char> sink(16 * 1024);
            std::size_t drained = 0;
            while (drained < kDrainBytes) {
                auto [rec, n] = co_await tcp.async_read_some(asio::buffer(sink), kTuple);
                if (rec) break;
                drained += n;
            }
        }
    }

    void Access(const std::string& address, std::string_view what, const Reply& reply,
                Clock::time_point started) {
        double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        metrics.Request(reply.route, reply.status, seconds);
        // Never the query, headers or body: they carry user keys and passwords.
        access->info("{} \"{}\" {} {} {:.1f}ms", address, what, reply.status, reply.sent, seconds * 1000);
    }

    template <class Stream>
    awaitable<void> Serve(Stream& stream, beast::tcp_stream& tcp, std::shared_ptr<Conn> conn) {
        beast::flat_buffer buffer(kReadAhead);
        const Address16 peer = conn->peer;
        const bool proxied = AnyContains(config.trustProxy, peer);
        bool first = true;
        for (;;) {
            // Wait for the next request: short between kept-alive requests, and not at all once stopping.
            if (buffer.size() == 0) {
                if (stopping) break;
                conn->idle = true;
                // Thousands may wait here at once: each holds a small buffer only.
                buffer.shrink_to_fit();
                tcp.expires_after(first ? config.headerTimeout : config.idleTimeout);
                auto [ec, n] = co_await stream.async_read_some(buffer.prepare(kIdleRead), kTuple);
                conn->idle = false;
                if (ec) break;
                buffer.commit(n);
            }
            first = false;
            const auto started = Clock::now();
            std::string address = AddressText(peer);

            http::request_parser<http::string_body> parser;
            parser.header_limit(kHeaderLimit);
            parser.body_limit(boost::none);
            tcp.expires_after(config.headerTimeout);
            auto [hec, hn] = co_await http::async_read_header(stream, buffer, parser, kTuple);
            if (hec) {
                if (hec == beast::error::timeout) {
                    metrics.Refusal("header_timeout");
                } else if (hec == http::error::header_limit || hec == http::error::buffer_overflow) {
                    metrics.Refusal("header_too_large");
                    co_await RefuseAndClose(stream, tcp,
                                            Refuse(431, "the request header is larger than 16 KiB"), address,
                                            "- -", started);
                } else if (hec != http::error::end_of_stream && hec != http::error::partial_message &&
                           hec.category() == http::make_error_code(http::error::bad_field).category()) {
                    metrics.Refusal("bad_request");
                    co_await RefuseAndClose(stream, tcp, Refuse(400, "the request does not read as HTTP/1.1"),
                                            address, "- -", started);
                }
                break;
            }
            Request& req = parser.get();
            if (proxied) {
                std::string forwarded;
                auto [from, to] = req.equal_range("X-Forwarded-For");
                for (auto it = from; it != to; ++it) {
                    if (!forwarded.empty()) forwarded += ',';
                    forwarded += std::string(it->value());
                }
                if (auto client = ForwardedClient(forwarded, config.trustProxy))
                    address = AddressText(*client);
            }
            const std::string what = std::string(req.method_string().substr(0, 16)) + " " +
                                     LoggablePath(req.target().substr(0, req.target().find('?')));
            if (req.target().empty() || req.target().front() != '/') {
                metrics.Refusal("bad_request");
                co_await RefuseAndClose(stream, tcp, Refuse(400, "the request target must be a path"),
                                        address, what, started);
                break;
            }
            if (auto r = CheckFraming(req)) {
                metrics.Refusal(r.status == 415 ? "content_encoding" : "bad_framing");
                co_await RefuseAndClose(stream, tcp, Refuse(r), address, what, started);
                break;
            }
            if (parser.content_length() && *parser.content_length() > config.maxBody) {
                metrics.Refusal("body_too_large");
                co_await RefuseAndClose(
                    stream, tcp,
                    Refuse(413, "the body is larger than " + std::to_string(config.maxBody) + " bytes"),
                    address, what, started);
                break;
            }
            // Counted as it arrives, whatever the framing: a chunked body stops at the limit too.
            parser.body_limit(config.maxBody);
            if (!parser.is_done()) {
                if (beast::iequals(req[http::field::expect], "100-continue")) {
                    http::response<http::empty_body> go{http::status::continue_, req.version()};
                    tcp.expires_after(config.bodyTimeout);
                    auto [cec, cn] = co_await http::async_write(stream, go, kTuple);
                    if (cec) break;
                }
                tcp.expires_after(config.bodyTimeout);
                auto [bec, bn] = co_await http::async_read(stream, buffer, parser, kTuple);
                if (bec == http::error::body_limit) {
                    metrics.Refusal("body_too_large");
                    co_await RefuseAndClose(
                        stream, tcp,
                        Refuse(413, "the body is larger than " + std::to_string(config.maxBody) + " bytes"),
                        address, what, started);
                    break;
                }
                if (bec) {
                    if (bec == beast::error::timeout) {
                        metrics.Refusal("body_timeout");
                    } else if (bec.category() == http::make_error_code(http::error::bad_field).category() &&
                               bec != http::error::partial_message && bec != http::error::end_of_stream) {
                        metrics.Refusal("bad_framing");
                        co_await RefuseAndClose(stream, tcp, Refuse(400, "the body does not read"), address,
                                                what, started);
                    }
                    break;
                }
            }

            Reply reply = co_await Dispatch(req, peer, address);
            // Once stopping, the requests already read (also those pipelined behind this one) are
            // answered, and the connection closes after the last of them.
            bool keepAlive = req.keep_alive() && !reply.close && !(stopping && buffer.size() == 0);
            bool written = co_await Write(stream, tcp, reply, req.version(), keepAlive);
            Access(address, what, reply, started);
            if (!written || !keepAlive) break;
        }
    }

    awaitable<void> Session(tcp::socket socket, std::shared_ptr<Conn> conn) {
        beast::tcp_stream tcp(std::move(socket));
        conn->tcp = &tcp;
        std::shared_ptr<ssl::context> ctx = config.certFile.empty() ? nullptr : CurrentTls();
        try {
            if (ctx) {
                beast::ssl_stream<beast::tcp_stream> tls(std::move(tcp), *ctx);
                beast::tcp_stream& lowest = beast::get_lowest_layer(tls);
                conn->tcp = &lowest;
                lowest.expires_after(config.headerTimeout);
                auto [hec] = co_await tls.async_handshake(ssl::stream_base::server, kTuple);
                if (!hec) {
                    co_await Serve(tls, lowest, conn);
                    lowest.expires_after(std::chrono::seconds(1));
                    co_await tls.async_shutdown(kTuple);
                }
                conn->tcp = nullptr;
            } else {
                co_await Serve(tcp, tcp, conn);
                beast::error_code ec;
                tcp.socket().shutdown(tcp::socket::shutdown_send, ec);
                conn->tcp = nullptr;
            }
        } catch (const std::exception& e) {
            conn->tcp = nullptr;
            log->error("connection: {}", e.what());
        }
        Forget(conn);
    }

    void Forget(const std::shared_ptr<Conn>& conn) {
        bool last = false;
        {
            std::lock_guard lock(connMutex);
            conns.erase(conn.get());
            if (auto it = perAddress.find(conn->peer); it != perAddress.end() && --it->second <= 0)
                perAddress.erase(it);
            last = conns.empty();
        }
        --metrics.openConnections;
        if (last && stopping) StopAll();
    }

    awaitable<void> Accept() {
        for (;;) {
            asio::io_context& home = *contexts[nextContext++ % contexts.size()];
            auto [ec, socket] = co_await acceptor->async_accept(home, kTuple);
            if (stopping || !acceptor->is_open()) break;
            if (ec) {
                // Out of descriptors or memory: wait a moment rather than spin.
                log->warn("accept: {}", ec.message());
                asio::steady_timer pause(co_await asio::this_coro::executor, std::chrono::milliseconds(100));
                co_await pause.async_wait(kTuple);
                continue;
            }
            beast::error_code pec;
            auto endpoint = socket.remote_endpoint(pec);
            if (pec) continue;
            auto peer = ParseAddress(endpoint.address().to_string()).value_or(Address16{});
            auto conn = std::make_shared<Conn>(home.get_executor());
            conn->peer = peer;
            const char* refused = nullptr;
            {
                std::lock_guard lock(connMutex);
                int& fromPeer = perAddress[peer];
                if (static_cast<int>(conns.size()) >= config.maxConnections)
                    refused = "connections";
                else if (fromPeer >= config.maxConnectionsPerAddress && !AnyContains(config.trustProxy, peer))
                    refused = "connections_per_address";
                if (refused) {
                    if (fromPeer == 0) perAddress.erase(peer);
                } else {
                    ++fromPeer;
                    conns.emplace(conn.get(), conn);
                }
            }
            if (refused) {
                metrics.Refusal(refused);
                socket.close(pec);
                continue;
            }
            ++metrics.openConnections;
            socket.set_option(tcp::no_delay(true), pec);
            asio::co_spawn(home, Session(std::move(socket), conn), asio::detached);
        }
    }

    void BeginStop() {
        if (stopping.exchange(true)) return;
        beast::error_code ec;
        if (acceptor) acceptor->close(ec);
        std::vector<std::shared_ptr<Conn>> open;
        {
            std::lock_guard lock(connMutex);
            for (auto& [p, c] : conns) open.push_back(c);
        }
        if (open.empty()) {
            StopAll();
            return;
        }
        // Idle connections close now; the others once their requests are answered.
        for (auto& c : open) {
            asio::post(c->exec, [c] {
                if (c->tcp && c->idle) c->tcp->cancel();
            });
        }
        // A client that trickles its request in cannot hold the stop past the deadline.
        stopTimer.emplace(ioc, config.stopTimeout);
        stopTimer->async_wait([this](beast::error_code) {
            std::vector<std::shared_ptr<Conn>> left;
            {
                std::lock_guard lock(connMutex);
                for (auto& [p, c] : conns) left.push_back(c);
            }
            if (!left.empty()) log->warn("stopping: closing {} connections still open", left.size());
            for (auto& c : left) {
                asio::post(c->exec, [c] {
                    if (c->tcp) c->tcp->close();
                });
            }
            stopTimer->expires_after(std::chrono::seconds(2));
            stopTimer->async_wait([this](beast::error_code) { StopAll(); });
        });
    }
};

LeaderboardServer::LeaderboardServer(Store& store, ServerConfig config, std::shared_ptr<spdlog::logger> log)
    : m_impl(std::make_unique<Impl>(store, std::move(config), std::move(log))) {
    m_host = m_impl->config.host;
}

LeaderboardServer::~LeaderboardServer() = default;

bool LeaderboardServer::Bind() {
    Impl& s = *m_impl;
    const ServerConfig& c = s.config;
    if (!c.certFile.empty()) {
        std::string error;
        auto ctx = s.MakeTls(error);
        if (!ctx) {
            s.log->error("cannot read the certificate {} or the key {}: {}", c.certFile, c.keyFile, error);
            return false;
        }
        std::lock_guard lock(s.tlsMutex);
        s.tls = std::move(ctx);
    }
    beast::error_code ec;
    auto address = asio::ip::make_address(c.host, ec);
    if (ec) {
        tcp::resolver resolver(s.ioc);
        auto found = resolver.resolve(c.host, std::to_string(c.port), ec);
        if (ec || found.empty()) {
            s.log->error("cannot listen on {}:{}: {}", c.host, c.port, ec ? ec.message() : "no such host");
            return false;
        }
        address = found.begin()->endpoint().address();
    }
    tcp::endpoint endpoint(address, static_cast<unsigned short>(c.port));
    tcp::acceptor acceptor(s.ioc);
    acceptor.open(endpoint.protocol(), ec);
    // SO_REUSEADDR lets a restart bind past the last run's closing connections; unlike
    // SO_REUSEPORT it never lets a second server share the port.
    if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        m_addressInUse = ec == asio::error::address_in_use;
        s.log->error("cannot listen on {}:{}: {}", c.host, c.port,
                     m_addressInUse ? "the address is in use (is another server running?)" : ec.message());
        return false;
    }
    m_port = acceptor.local_endpoint().port();
    s.acceptor.emplace(std::move(acceptor));
    return true;
}

void LeaderboardServer::Run() {
    Impl& s = *m_impl;
    if (s.stopRequested || !s.acceptor) return;
    asio::co_spawn(s.ioc, s.Accept(), asio::detached);
    asio::co_spawn(s.ioc, s.FlushAccess(), asio::detached);
    // Every context runs until the stop, also while it has no connection.
    std::vector<asio::executor_work_guard<Executor>> keep;
    for (auto& c : s.contexts) keep.push_back(asio::make_work_guard(*c));
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < s.contexts.size(); ++i)
        threads.emplace_back([c = s.contexts[i].get()] { c->run(); });
    s.ioc.run();
    for (auto& t : threads) t.join();
    s.access->flush();
}

void LeaderboardServer::Stop() {
    Impl& s = *m_impl;
    s.stopRequested = true;
    asio::post(s.ioc, [&s] { s.BeginStop(); });
}

bool LeaderboardServer::Reload() {
    Impl& s = *m_impl;
    if (s.config.certFile.empty()) return true;
    std::string error;
    auto ctx = s.MakeTls(error);
    if (!ctx) {
        s.log->error("SIGHUP: cannot read the certificate {} or the key {}: {}; keeping the old pair",
                     s.config.certFile, s.config.keyFile, error);
        return false;
    }
    {
        std::lock_guard lock(s.tlsMutex);
        s.tls = std::move(ctx);
    }
    s.log->info("SIGHUP: read the certificate {} again", s.config.certFile);
    return true;
}

}  // namespace anvil::server
