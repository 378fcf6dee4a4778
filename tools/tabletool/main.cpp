// tabletool: the authoring path of the data tables.
//   tabletool build SHEETS_DIR [OUT_DIR]   every NAME.csv into OUT_DIR/Table/NAME.bytes
//   tabletool dump FILE --table NAME       a binary table back as CSV, on standard output
#include <CLI/CLI.hpp>

#include <iostream>

#include "game/TableAuthoring.h"
#include "game/TableMgr.h"
#include "platform/Runtime.h"

namespace {

int Build(const std::string& sheetsDir, const std::string& outDir, const std::string& dataDir) {
    anvil::TableMgr mgr{anvil::TableMgr::Empty{}};
    if (!anvil::authoring::BuildSheets(mgr, sheetsDir, std::cerr)) return 1;
    if (!outDir.empty()) return mgr.Save(outDir) ? 0 : 1;
    // No folder given: where the game's own authoring path writes, below its data folder.
    platform::RuntimeOptions options;
    options.dataDir = dataDir;
    options.logToFile = false;
    std::string error;
    auto rt = platform::Runtime::Create(std::move(options), &error);
    if (!rt) {
        std::cerr << "tabletool: " << error << "\n";
        return 1;
    }
    return mgr.Save() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"tabletool: builds the binary data tables from CSV sheets, and dumps them back."};
    cli.require_subcommand(1);

    std::string sheetsDir, outDir, dataDir;
    CLI::App* build =
        cli.add_subcommand("build", "Build every NAME.csv of SHEETS_DIR into OUT_DIR/Table/NAME.bytes");
    build->add_option("SHEETS_DIR", sheetsDir, "Folder of the sheets")
        ->required()
        ->check(CLI::ExistingDirectory);
    build->add_option("OUT_DIR", outDir,
                      "Resource folder to write into (default: <data folder>/Resources, as the game does)");
    build->add_option("--data-dir", dataDir, "The game's data folder, when OUT_DIR is not given");

    std::string file, table;
    CLI::App* dump = cli.add_subcommand("dump", "Print a binary table as CSV with its sheet's columns");
    dump->add_option("FILE", file, "A table file (NAME.bytes)")->required()->check(CLI::ExistingFile);
    dump->add_option("--table", table, "Which table the file holds (StringTable, ItemTable, ...)")
        ->required();

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    if (*build) return Build(sheetsDir, outDir, dataDir);
    return anvil::authoring::DumpTable(file, table, std::cout, std::cerr) ? 0 : 1;
}
