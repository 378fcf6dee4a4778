// The floors of the program: every #include points to the same floor or one below, subsystems use
// each other one way only, the engine layer knows nothing of the game, and the game sees no backend.
// Inside a floor, rules stay out of screens: a management includes no screen header (message boxes
// aside) and a screen makes no save point. A builder names a screen's field once (ANVIL_BUILD).
// Labels get their texts through UIShowText alone, so a language switch reaches every one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Floor of each top folder of src/, lowest first.
const std::map<std::string, int>& Floors() {
    static const std::map<std::string, int> floors = {
        {"platform", 0}, {"base", 1}, {"core", 1},     {"tables", 1},  {"ui", 1},     {"weapons", 2},
        {"work", 2},     {"dice", 2}, {"missions", 2}, {"castles", 2}, {"events", 2}, {"store", 2},
        {"online", 2},   {"game", 3}, {"scenes", 4},   {"app", 5}};
    return floors;
}

struct Include {
    std::string file;  // relative to src/, with its line
    std::string from;  // top folder of the including file
    std::string to;    // top folder of the included file, or the whole <header> of a system include
    bool system = false;
};

std::vector<Include> ReadIncludes(const fs::path& src) {
    static const std::regex quoted(R"(^\s*#\s*include\s*"([^"/]+)/([^"]*)\")");
    static const std::regex relative(R"(^\s*#\s*include\s*"(\.\.?/[^"]*)\")");
    static const std::regex angled(R"(^\s*#\s*include\s*<([^>]*)>)");
    std::vector<Include> out;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const auto ext = entry.path().extension();
        if (ext != ".h" && ext != ".cpp") continue;
        const std::string rel = fs::relative(entry.path(), src).generic_string();
        const std::string from = rel.substr(0, rel.find('/'));
        std::ifstream in(entry.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            std::smatch m;
            const std::string where = rel + ":" + std::to_string(n);
            if (std::regex_search(line, m, relative))
                out.push_back({where, from, m[1].str(), false});
            else if (std::regex_search(line, m, quoted))
                out.push_back({where, from, m[1].str() + "/" + m[2].str(), false});
            else if (std::regex_search(line, m, angled))
                out.push_back({where, from, m[1].str(), true});
        }
    }
    return out;
}

std::string TopFolder(const std::string& path) { return path.substr(0, path.find('/')); }

// The floor of an include's target folder, or -1 for a folder that is not one of src/.
int FloorOf(const std::string& folder) {
    auto it = Floors().find(folder);
    return it == Floors().end() ? -1 : it->second;
}

// Every problem with the includes of the tree at `src`, one line each naming the file.
std::vector<std::string> Problems(const fs::path& src) {
    std::vector<std::string> problems;
    std::map<std::string, std::set<std::string>> systemUses;  // subsystem -> subsystems it includes
    std::map<std::pair<std::string, std::string>, std::string> firstUse;
    for (const Include& inc : ReadIncludes(src)) {
        const int from = FloorOf(inc.from);
        if (from < 0) {
            problems.push_back(inc.file + ": a folder of src/ that is on no floor");
            continue;
        }
        if (inc.system) {
            const bool backend = inc.to.rfind("SDL", 0) == 0 || inc.to.rfind("bullet", 0) == 0 ||
                                 inc.to.rfind("curl/", 0) == 0 ||
                                 inc.to.find("btBulletDynamicsCommon") != std::string::npos;
            if (backend && inc.from != "platform")
                problems.push_back(inc.file + ": the game includes <" + inc.to + ">");
            // The server's own libraries stay in the server: the game is a client of it.
            const bool server = inc.to == "sqlite3.h" || inc.to == "libpq-fe.h" || inc.to == "httplib.h" ||
                                inc.to.rfind("boost/beast", 0) == 0 || inc.to.rfind("boost/asio", 0) == 0;
            if (server)
                problems.push_back(inc.file + ": the game includes the server's library <" + inc.to + ">");
            continue;
        }
        // A path that climbs out of the include roots goes around the floors.
        if (inc.to.rfind("./", 0) == 0 || inc.to.rfind("../", 0) == 0) {
            problems.push_back(inc.file + ": includes \"" + inc.to + "\" by a relative path");
            continue;
        }
        const std::string to = TopFolder(inc.to);
        if (to == "server") {
            problems.push_back(inc.file + ": the game includes the server's header " + inc.to);
            continue;
        }
        const int target = FloorOf(to);
        if (target < 0) continue;  // a header beside the file, not a folder of src/
        if (inc.from != "platform" && inc.to.rfind("platform/sdl/", 0) == 0 && inc.from != "app")
            problems.push_back(inc.file + ": the game includes the backend header " + inc.to);
        if (target > from)
            problems.push_back(inc.file + ": includes " + inc.to + " from a floor above (" + to + " over " +
                               inc.from + ")");
        // The folders of the foundation, as the subsystems, use one another one way.
        if ((from == 1 || from == 2) && target == from && to != inc.from) {
            systemUses[inc.from].insert(to);
            firstUse.try_emplace({inc.from, to}, inc.file);
        }
    }
    // Folders of one floor use one another one way: no include of one leads back to it.
    auto reaches = [&](const std::string& start, const std::string& goal) {
        std::set<std::string> seen;
        std::vector<std::string> todo{start};
        while (!todo.empty()) {
            const std::string s = todo.back();
            todo.pop_back();
            if (s == goal) return true;
            if (!seen.insert(s).second) continue;
            for (const std::string& next : systemUses[s]) todo.push_back(next);
        }
        return false;
    };
    for (const auto& [edge, file] : firstUse)
        if (reaches(edge.second, edge.first))
            problems.push_back(file + ": " + edge.first + " includes " + edge.second +
                               ", which leads back to " + edge.first);
    return problems;
}

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A screen file: a screen component's ("UI...") or a scene builder's.
bool IsScreenFile(const std::string& rel) {
    return BaseName(rel).rfind("UI", 0) == 0 || TopFolder(rel) == "scenes";
}

// A management file: the rules and state of a subsystem ("...Management", "...Mgr"), not a screen's.
bool IsManagementFile(const std::string& rel) {
    const std::string name = BaseName(rel).substr(0, BaseName(rel).find('.'));
    const bool management = name.find("Management") != std::string::npos ||
                            (name.size() > 3 && name.compare(name.size() - 3, 3, "Mgr") == 0);
    return management && !IsScreenFile(rel);
}

// Every screen header a management includes, every save point a screen makes and every field a
// builder names twice (the member and its object's name), one line each.
std::vector<std::string> ScreenProblems(const fs::path& src) {
    static const std::regex include(R"(^\s*#\s*include\s*"([^"]*)\")");
    static const std::regex savePoint(R"(ServerMgr::Save\s*\(|\bSendData\s*\(\s*\))");
    static const std::regex namedTwice(R"((?:->|\.)(\w+)\s*=[^;=]*"\1")");
    std::vector<std::string> problems;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const auto ext = entry.path().extension();
        if (ext != ".h" && ext != ".cpp") continue;
        const std::string rel = fs::relative(entry.path(), src).generic_string();
        const bool screen = IsScreenFile(rel), management = IsManagementFile(rel);
        if (!screen && !management) continue;
        std::ifstream in(entry.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            const std::string where = rel + ":" + std::to_string(n);
            std::smatch m;
            if (management && std::regex_search(line, m, include)) {
                const std::string header = BaseName(m[1].str());
                if (header.rfind("UI", 0) == 0 && header.rfind("UIMsgBox", 0) != 0)
                    problems.push_back(where + ": a management includes the screen header " + m[1].str());
            }
            if (screen && std::regex_search(line, savePoint))
                problems.push_back(where + ": a screen makes a save point");
            const bool comment = line.find_first_not_of(" \t") == line.find("//");
            if (screen && TopFolder(rel) == "scenes" && !comment && std::regex_search(line, m, namedTwice))
                problems.push_back(where + ": the field " + m[1].str() + " is named twice");
        }
    }
    return problems;
}

// Every place above the engine layer that writes a label's text past UIShowText.
std::vector<std::string> LabelProblems(const fs::path& src) {
    static const std::regex write(
        R"((?:->|\.)text\s*(?:=(?:[^=]|$)|\+=)|(?:->|\.)text\.(?:clear|append|assign)\s*\()");
    std::vector<std::string> problems;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const auto ext = entry.path().extension();
        if (ext != ".h" && ext != ".cpp") continue;
        const std::string rel = fs::relative(entry.path(), src).generic_string();
        if (TopFolder(rel) == "platform" || rel.rfind("ui/UIShowText.", 0) == 0) continue;
        std::ifstream in(entry.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            const bool comment = line.find_first_not_of(" \t") == line.find("//");
            if (!comment && std::regex_search(line, write))
                problems.push_back(rel + ":" + std::to_string(n) +
                                   ": a label's text is written past UIShowText");
        }
    }
    return problems;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(Floors, EveryIncludePointsToItsOwnFloorOrBelow) {
    const auto problems = Problems(fs::path(ANVIL_SOURCE_DIR) / "src");
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

TEST(Floors, ManagementsIncludeNoScreenAndScreensMakeNoSavePoint) {
    const auto problems = ScreenProblems(fs::path(ANVIL_SOURCE_DIR) / "src");
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

TEST(Floors, PlantedScreenFaultsAreNamed) {
    const fs::path root =
        fs::temp_directory_path() /
        ("anvil-screens-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(root);
    Write(root / "work/WorkManagement.cpp",
          "#include \"ui/UIMsgBoxMgr.h\"\n#include \"work/UIWorkDlg.h\"\nvoid F() { ServerMgr::Save(k); }\n");
    Write(root / "online/CloudMgr.h", "#include \"online/UIRankList.h\"\n");
    Write(root / "store/UIShopPages.cpp",
          "#include \"store/InappMgr.h\"\nvoid G() { ServerMgr::Save(k); }\n");
    Write(root / "scenes/Builder.cpp",
          "void H() { server->SendData(); }\n"
          "void I() { dlg->btnOk = kit::MakeButton(p, \"btnOk\", \"\"); ANVIL_BUILD(dlg->btnNo, "
          "kit::MakeButton, p, \"\"); }\n");
    Write(root / "work/UIPannelMgr.cpp", "#include \"work/UIWorkDlg.h\"\n");
    const std::string text = Join(ScreenProblems(root));
    fs::remove_all(root);
    for (const char* expected :
         {"work/WorkManagement.cpp:2: a management includes the screen header work/UIWorkDlg.h",
          "online/CloudMgr.h:1: a management includes the screen header online/UIRankList.h",
          "store/UIShopPages.cpp:2: a screen makes a save point",
          "scenes/Builder.cpp:1: a screen makes a save point",
          "scenes/Builder.cpp:2: the field btnOk is named twice"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // A message box, a management's own save point and a screen including a screen are fine.
    EXPECT_EQ(text.find("UIMsgBoxMgr"), std::string::npos) << text;
    EXPECT_EQ(text.find("WorkManagement.cpp:3"), std::string::npos) << text;
    EXPECT_EQ(text.find("UIPannelMgr"), std::string::npos) << text;
    EXPECT_EQ(text.find("btnNo"), std::string::npos) << text;
}

TEST(Floors, LabelsGetTheirTextsThroughUIShowTextAlone) {
    const auto problems = LabelProblems(fs::path(ANVIL_SOURCE_DIR) / "src");
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

TEST(Floors, PlantedLabelWritesAreNamed) {
    const fs::path root =
        fs::temp_directory_path() /
        ("anvil-labels-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(root);
    Write(root / "castles/UICastleDlg.cpp",
          "void F() { textLevel->text = \"max\"; }\nvoid G() { label.text += \"!\"; }\n"
          "void H() { t->text.clear(); }\nbool I() { return t->text == s; }\n"
          "void J() { std::string text = s; }\n// t->text = s;\nvoid M() { t->text =\n    s; }\n");
    Write(root / "ui/UIShowText.cpp", "void K() { label->text = s; }\n");
    Write(root / "platform/Widgets.cpp", "void L() { t->text = s; }\n");
    const std::string text = Join(LabelProblems(root));
    fs::remove_all(root);
    for (const char* expected : {"castles/UICastleDlg.cpp:1:", "castles/UICastleDlg.cpp:2:",
                                 "castles/UICastleDlg.cpp:3:", "castles/UICastleDlg.cpp:7:"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    for (const char* fine :
         {"UICastleDlg.cpp:4", "UICastleDlg.cpp:5", "UICastleDlg.cpp:6", "ui/UIShowText.cpp", "Widgets"})
        EXPECT_EQ(text.find(fine), std::string::npos) << fine << "\n" << text;
}

// The check itself: a small tree with one fault of each kind names each file.
TEST(Floors, PlantedFaultsAreNamed) {
    const fs::path root =
        fs::temp_directory_path() /
        ("anvil-floors-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(root);
    Write(root / "core/Define.cpp", "#include \"core/Define.h\"\n#include \"game/GameInfoMgr.h\"\n");
    Write(root / "weapons/A.cpp", "#include \"missions/B.h\"\n");
    Write(root / "missions/B.cpp", "#include \"weapons/A.h\"\n");
    Write(root / "store/C.cpp", "#include <SDL2/SDL.h>\n#include \"platform/sdl/Window.h\"\n");
    Write(root / "platform/D.cpp", "#include \"core/Define.h\"\n");
    Write(root / "scenes/E.cpp", "#include \"game/UIMainDlg.h\"\n#include \"core/Define.h\"\n");
    Write(root / "tables/G.cpp", "#include \"core/Define.h\"\n");
    Write(root / "core/H.cpp", "#include \"tables/Converter.h\"\n");
    Write(root / "online/F.cpp",
          "#include \"../core/Define.h\"\n#include <sqlite3.h>\n#include \"server/Store.h\"\n"
          "#include <boost/beast/http.hpp>\n");
    const std::string text = Join(Problems(root));
    fs::remove_all(root);
    EXPECT_NE(text.find("core/Define.cpp:2: includes game/GameInfoMgr.h from a floor above"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("weapons/A.cpp:1: weapons includes missions, which leads back to weapons"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("store/C.cpp:1: the game includes <SDL2/SDL.h>"), std::string::npos) << text;
    EXPECT_NE(text.find("store/C.cpp:2: the game includes the backend header platform/sdl/Window.h"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("platform/D.cpp:1: includes core/Define.h from a floor above"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("scenes/E.cpp"), std::string::npos) << text;
    EXPECT_NE(text.find("which leads back to core"), std::string::npos) << text;
    for (const char* line : {"online/F.cpp:1: includes \"../core/Define.h\" by a relative path",
                             "online/F.cpp:2: the game includes the server's library <sqlite3.h>",
                             "online/F.cpp:3: the game includes the server's header server/Store.h",
                             "online/F.cpp:4: the game includes the server's library <boost/beast/http.hpp>"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

}  // namespace
