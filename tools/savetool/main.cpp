// savetool: save files as JSON text and back, and which copy of each save file a start would load.
//   savetool decode FILE   prints the JSON text the file holds
//   savetool encode FILE   writes FILE from a JSON object of texts on standard input
//   savetool check DIR     one line per registry key: main, backup or new game, and why (after
//                          what a start does with a save point a crash cut short)
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>

#include "core/DezovurUtil.h"
#include "core/FileServer.h"
#include "core/JsonText.h"
#include "game/GameInfoMgr.h"
#include "platform/FolderLock.h"
#include "platform/Log.h"
#include "platform/Runtime.h"
#include "platform/SaveWriter.h"

using namespace anvil;

namespace {

// Why a parsed text is not a save file's object of texts ("is not JSON" ...), or empty.
std::string WhyNotTextObject(const JsonObject& obj) {
    if (obj.is_discarded()) return "is not JSON";
    if (!obj.is_object()) return std::string("is a JSON ") + obj.type_name() + ", not a JSON object";
    for (const auto& [key, value] : obj.items())
        if (!value.is_string())
            return "has a member \"" + key + "\" that is not a text (" + value.type_name() + ")";
    return "";
}

int Decode(const std::string& file) {
    std::string text;
    try {
        DezovurUtil::ReadFile_org(file, [&text](BinaryReader& r) { text = DezovurUtil::ReadJsonText(r); });
    } catch (const std::exception& e) {
        std::cerr << "savetool: " << file << ": " << e.what() << "\n";
        return 1;
    }
    if (const std::string why = WhyNotTextObject(JsonText::Parse(text)); !why.empty()) {
        std::cerr << "savetool: " << file << ": the JSON text " << why << "\n";
        return 1;
    }
    std::cout << text << "\n";
    return 0;
}

int Encode(const std::string& file) {
    const std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    const JsonObject obj = JsonText::Parse(input);
    if (const std::string why = WhyNotTextObject(obj); !why.empty()) {
        std::cerr << "savetool: standard input " << why << "; " << file << " is left as it was\n";
        return 1;
    }
    // A game running on that folder would write over the edit, or lose its own progress to it.
    const std::filesystem::path folder = std::filesystem::absolute(file).parent_path();
    if (std::string holder; platform::FolderLock::InUse(folder, &holder)) {
        std::cerr << "savetool: " << folder.string() << " is in use by a running game"
                  << (holder.empty() ? "" : " (" + holder + ")") << "; " << file
                  << " is left as it was: close the game first\n";
        return 1;
    }
    std::string error;
    const std::string json = JsonText::Write(obj);
    if (!DezovurUtil::WriteFile_org(
            file, [&json](BinaryWriter& w) { w.WriteString(json); }, &error)) {
        std::cerr << "savetool: cannot write " << file << ": " << error << "\n";
        return 1;
    }
    return 0;
}

std::string Name(const FileServer::Copy& c) { return c.path.filename().string(); }

std::string Why(const FileServer::LoadReport& r) {
    using Result = FileServer::Copy::Result;
    const auto& m = r.main;
    const auto& b = r.backup;
    if (r.lenient) {
        const auto& used = r.use == FileServer::LoadReport::Use::Main ? m : b;
        return Name(used) + " holds values that do not convert (" + used.error +
               "); no copy reads whole, so it is read with them at 0";
    }
    switch (r.use) {
        case FileServer::LoadReport::Use::Main: return Name(m) + " reads";
        case FileServer::LoadReport::Use::Backup:
            if (m.result == Result::Missing) return Name(m) + " is missing; " + Name(b) + " reads";
            if (m.result == Result::Passed)
                return Name(m) + " carries no check; " + Name(b) + " reads and its check matches";
            return Name(m) + " is unreadable: " + m.error + "; " + Name(b) + " reads";
        case FileServer::LoadReport::Use::NewGame: break;
    }
    if (m.result == Result::Missing) {
        if (b.result == Result::Missing) return Name(m) + " is missing";
        return Name(m) + " is missing; " + Name(b) + " is unreadable: " + b.error + "; the game would keep " +
               Name(b) + " aside";
    }
    if (b.result == Result::Missing)
        return Name(m) + " is unreadable: " + m.error + "; " + Name(b) + " is missing; the game would keep " +
               Name(m) + " aside";
    return Name(m) + " is unreadable: " + m.error + "; " + Name(b) + " is unreadable: " + b.error +
           "; the game would keep both aside";
}

int Check(const std::string& dir) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        std::cerr << "savetool: " << dir << " is not a folder\n";
        return 1;
    }
    // A quiet run of its own, in a scratch folder: a management that reads an old file as a new
    // game takes its slots from the tables, and nothing is written beside the saves being checked.
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("savetool-" + std::to_string(::getpid()));
    platform::RuntimeOptions options;
    options.dataDir = scratch;
    options.logToFile = false;
    std::string error;
    auto rt = platform::Runtime::Create(std::move(options), &error);
    if (!rt) {
        std::cerr << "savetool: " << error << "\n";
        return 1;
    }
    struct Cleanup {
        std::filesystem::path dir;
        ~Cleanup() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } cleanup{scratch};
    // A save point cut short by a crash is finished or dropped before a start reads anything:
    // the check does the same on a copy of the folder, so that it names what a start would load.
    std::filesystem::path read = dir;
    if (std::filesystem::exists(std::filesystem::path(dir) / platform::kSaveJournal, ec)) {
        read = scratch / "interrupted";
        std::filesystem::create_directories(read, ec);
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
            if (entry.is_regular_file(ec))
                std::filesystem::copy_file(entry.path(), read / entry.path().filename(), ec);
        const platform::SaveRecovery rec = platform::RecoverSaveSets(read);
        // Where the copy kept a damaged journal is of no use to the reader.
        const std::string problem = rec.problem.substr(0, rec.problem.find(", kept as"));
        std::cout << "interrupted save point: "
                  << (rec.dropped ? "a start drops it (" + problem + ")"
                                  : "a start finishes it (" + std::to_string(rec.finished) +
                                        " files put in place" + (problem.empty() ? "" : "; " + problem) + ")")
                  << "\n";
    }
    GameInfoMgr::Instance();  // each server reads into the management bound to its key
    for (auto& [key, server] : MakeFileServers()) {
        const auto report = server->ReadCopies(read);
        const char* use = report.use == FileServer::LoadReport::Use::Main     ? "main"
                          : report.use == FileServer::LoadReport::Use::Backup ? "backup"
                                                                              : "new game";
        std::cout << key << ": " << use << " (" << Why(report) << ")\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Anvil save files: decode to JSON text, encode from it, check a data folder."};
    cli.require_subcommand(1);
    std::string decodeFile, encodeFile, checkDir;
    auto* decode = cli.add_subcommand("decode", "Print the JSON text a save file holds");
    decode->add_option("FILE", decodeFile, "Save file")->required();
    auto* encode =
        cli.add_subcommand("encode", "Write FILE from a JSON object of texts read from standard input");
    encode->add_option("FILE", encodeFile, "Save file to write")->required();
    auto* check = cli.add_subcommand("check", "Say which copy of each save file a start would load, and why");
    check->add_option("DIR", checkDir, "Data folder")->required();
    CLI11_PARSE(cli, argc, argv);

    // Conversion complaints of the check still show; the missing-file warnings are in its lines.
    platform::Log::Init();
    platform::Log::SetConsoleLevel(platform::LogLevel::Error);
    if (*decode) return Decode(decodeFile);
    if (*encode) return Encode(encodeFile);
    return Check(checkDir);
}
