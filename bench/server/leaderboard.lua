-- wrk script: the leaderboard (top ten and the caller's own place) for random seeded players.
local players = tonumber(os.getenv("BENCH_PLAYERS") or "1000000")
local made = 0

function setup(thread)
    thread:set("id", made)
    made = made + 1
end

function init(args)
    math.randomseed(1000 + id)
end

function request()
    local i = math.random(0, players - 1)
    return wrk.format("GET", "/leaderboard?top=10", {["Authorization"] = "Bearer " .. string.format("%032x", i)})
end
