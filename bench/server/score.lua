-- wrk script: score reports from signed-in players. Each wrk thread raises its own players (the
-- seeded p<i>, user key "%032x" of i), one grade per report, starting from the grade the seed gave
-- (server_bench_tool's StartGrade: BENCH_SHAPE "even" or "tied").
local count = tonumber(os.getenv("BENCH_PLAYERS") or "10000")
local threads = tonumber(os.getenv("BENCH_WRK_THREADS") or "4")
local shape = os.getenv("BENCH_SHAPE") or "even"
local made = 0

function setup(thread)
    thread:set("id", made)
    made = made + 1
end

function init(args)
    cursor = id
    grades = {}
end

local function start_grade(i)
    if shape == "tied" and i % 10 ~= 0 then return 1 end
    return (i * 7919) % 3001
end

function request()
    local i = cursor
    cursor = cursor + threads
    if cursor >= count then cursor = id end
    local grade = (grades[i] or start_grade(i)) + 1
    if grade > 3900 then grade = 3900 end
    grades[i] = grade
    return wrk.format("POST", "/score",
        {["Authorization"] = "Bearer " .. string.format("%032x", i), ["Content-Type"] = "application/json"},
        '{"grade":' .. grade .. '}')
end
