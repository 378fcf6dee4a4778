-- wrk script: registrations, each request a UserID never seen before (BENCH_RUN keeps two runs on
-- one database apart). Only 200 replies are sign-ins; a 503 is a refusal (every hash slot busy).
-- Prints "signins: ok= busy= other= rate=" (rate: 200 replies per second) when done.
local run = os.getenv("BENCH_RUN") or tostring(os.time())
local threads = {}

function setup(thread)
    thread:set("id", #threads)
    table.insert(threads, thread)
end

function init(args)
    n = 0
    ok = 0
    busy = 0
    other = 0
end

function request()
    n = n + 1
    return wrk.format("POST", "/Login_step.php", {["Content-Type"] = "application/x-www-form-urlencoded"},
        "UserID=signin-" .. run .. "-" .. id .. "-" .. n .. "&Pass=bench-secret-0123456789abcdef&NickName=Bench")
end

function response(status, headers, body)
    if status == 200 then
        ok = ok + 1
    elseif status == 503 then
        busy = busy + 1
    else
        other = other + 1
    end
end

function done(summary, latency, requests)
    local o, b, x = 0, 0, 0
    for _, t in ipairs(threads) do
        o = o + t:get("ok")
        b = b + t:get("busy")
        x = x + t:get("other")
    end
    io.write(string.format("signins: ok=%d busy=%d other=%d rate=%.1f\n", o, b, x, o / (summary.duration / 1e6)))
end
