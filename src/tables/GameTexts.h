// Every fixed text number the game shows, with how many placeholders ({0}, {1} ...) the screen
// that shows it fills. The sheets must carry each with all three languages; a content test reads
// this list, so a new text number used in code belongs here too.
#pragma once

#include <array>
#include <cstdint>

namespace anvil {

struct GameText {
    int32_t index;
    int placeholders;
};

inline constexpr std::array<GameText, 155> kGameTexts = {{
    {28, 0},
    {29, 0},
    {1000, 1},
    {1003, 0},
    {1005, 3},
    {1007, 0},
    {1008, 0},
    {1009, 0},
    {1010, 2},
    {1014, 1},
    {1018, 1},
    {1022, 1},
    {1023, 1},
    {1024, 0},
    {1026, 0},
    {1027, 0},
    {1033, 1},
    {1034, 1},
    {1035, 1},
    {1038, 0},
    {1039, 1},
    {1040, 1},
    {1041, 1},
    {1043, 0},
    {1046, 1},
    {1054, 0},
    {1055, 4},
    {1060, 0},
    {1061, 0},
    {1062, 0},
    {1063, 0},
    {1066, 0},
    {1108, 0},
    {1300, 0},
    {1302, 0},
    {1304, 0},
    {1307, 0},
    {1320, 1},
    {1321, 2},
    {1322, 0},
    {1323, 0},
    {1326, 0},
    {1328, 0},
    {1331, 1},
    {1333, 0},
    {1334, 1},
    {1335, 1},
    {1342, 1},
    {1345, 1},
    {1348, 0},
    {1349, 0},
    {1350, 0},
    {1351, 0},
    {1352, 0},
    {1353, 0},
    {1356, 0},
    {1357, 0},
    {1358, 0},
    {1359, 0},
    {1360, 0},
    {1364, 0},
    {1365, 0},
    {1367, 2},
    {1368, 2},
    {1369, 2},
    {1370, 3},
    {1371, 1},
    {1372, 1},
    {1373, 1},
    {1374, 1},
    {1375, 1},
    // Shown when a rewarded advertisement is asked for and none is ready.
    {1376, 0},
    // Captions of the main screen and the strengthening page.
    {1400, 0},
    {1401, 0},
    {1402, 0},
    {1403, 0},
    {1404, 0},
    {1405, 0},
    {1406, 0},
    {1407, 0},
    {1408, 0},
    {1409, 0},
    {1410, 0},
    // Captions of the castle tab and page.
    {1420, 0},
    {1421, 0},
    {1422, 0},
    {1423, 0},
    {1424, 0},
    // Captions of the shop tab and the dragon wheel.
    {1440, 0},
    {1441, 0},
    {1442, 0},
    {1443, 0},
    {1444, 0},
    {1450, 0},
    {1451, 0},
    {1452, 0},
    {1453, 0},
    {1454, 0},
    {1455, 0},
    {1456, 0},
    {1457, 0},
    // The rank list and achievements dialogs.
    {1470, 0},
    {1471, 0},
    {1472, 1},
    {1473, 0},
    {1474, 1},
    {1475, 0},
    {1476, 0},
    {1477, 0},
    {1478, 0},
    // The daily check's title and its reward line (gold, cash); the weapon picker's empty hint.
    {1480, 0},
    {1481, 2},
    {1482, 2},
    {1483, 0},
    // The shop's third page: the advertisement, the owned products and their next payment, none
    // owned; and why an advertisement button is disabled.
    {1485, 0},
    {1486, 0},
    {1487, 1},
    {1488, 0},
    {1489, 0},
    // The options screen's cloud copy: the buttons, then the outcomes.
    {1490, 0},
    {1491, 0},
    {1492, 0},
    {1493, 0},
    {1494, 0},
    // The house advertisements' lines, one per promoted mode.
    {2901, 0},
    {2902, 0},
    {2903, 0},
    {2904, 0},
    // The events page's captions and the one-time offer after the first expedition.
    {2681, 0},
    {2682, 0},
    {2683, 0},
    {2684, 1},
    {2685, 0},
    {2686, 0},
    {2687, 0},
    {2688, 0},
    {3000, 1},
    {3001, 0},
    {3002, 0},
    {3003, 1},
    {3004, 0},
    {3005, 2},
    {3006, 0},
    // Castles at the top, a name with its count, the English scales of short money, and the full
    // figures a tap away (top-bar gold and gems, the sale line, the castle store).
    {3100, 1},
    {3101, 0},
    {3102, 2},
    {3103, 1},
    {3104, 1},
    {3105, 1},
    {3106, 1},
    {3107, 1},
    {3108, 1},
    {3109, 1},
    {3110, 2},
    {3111, 2},
}};

// The tunables the game reads.
inline constexpr std::array<int32_t, 35> kGameTunables = {
    9,   10,  11,  12,  13, 14, 15, 16,                          // gold shop: cash prices, gold amounts
    21,  22,  23,  24,  25, 26, 27, 28, 29, 30, 31, 32, 33, 34,  // work mode curves, caps and rewards
    40,  41,  42,  43,  44, 45, 46, 47, 48,                      // store products
    100, 101, 102, 103,                                          // castles' gold capacity
};

}  // namespace anvil
