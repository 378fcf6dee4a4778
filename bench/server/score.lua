-- wrk script: score reports from signed-in players. Each wrk thread raises its own players (the
-- seeded p<i>, user key "%032x" of i), one grade per report, starting from the grade the seed gave.
local first = tonumber(os.getenv("BENCH_FIRST") or "10000")
local count = tonumber(os.getenv("BENCH_PLAYERS") or "10000")
local threads = tonumber(os.getenv("BENCH_WRK_THREADS") or "4")
local made = 0

function setup(thread)
    thread:set("id", made)
    made = made + 1
end

function init(args)
    cursor = id
    grades = {}
end

function request()
    local i = first + cursor
    cursor = cursor + threads
    if cursor >= count then cursor = id end
    local grade = (grades[i] or ((i * 7919) % 3001)) + 1
    if grade > 3900 then grade = 3900 end
    grades[i] = grade
    return wrk.format("POST", "/score",
        {["Authorization"] = "Bearer " .. string.format("%032x", i), ["Content-Type"] = "application/json"},
        '{"grade":' .. grade .. '}')
end
