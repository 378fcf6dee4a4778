// Sheets to tables and back.
#include "game/TableAuthoring.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <set>

#include "platform/FileUtil.h"
#include "platform/Log.h"
#include "tables/Csv.h"

namespace anvil::authoring {

namespace {

namespace fs = std::filesystem;
using platform::LogCapture;
using platform::LogLevel;

constexpr size_t kMaxProblems = 20;

// The lines a table logs are reported by the tool, not echoed to the console as well.
class QuietConsole {
public:
    QuietConsole() { platform::Log::SetConsoleEnabled(false); }
    ~QuietConsole() { platform::Log::SetConsoleEnabled(true); }
    QuietConsole(const QuietConsole&) = delete;
    QuietConsole& operator=(const QuietConsole&) = delete;
};

std::string TableList() {
    std::string s;
    for (const std::string& n : TableMgr::TableNames()) s += (s.empty() ? "" : ", ") + n;
    return s;
}

// A repeated key in words that name the table refusing the row: the tables' own log text for it
// names StringTable whichever table logs it.
std::string Reason(const std::string& table, const std::string& text) {
    for (const auto& [logged, what] : {std::pair{"::StringTable()[ exist key : ", "key"},
                                       std::pair{"::TalkTable()[ exist index: ", "index"}}) {
        const std::string prefix = table + logged;
        if (text.starts_with(prefix))
            return table + ": repeated " + what + " " + text.substr(prefix.size()) +
                   " (the first row with it is kept)";
    }
    return text;
}

bool LoadSheet(TableMgr& mgr, const fs::path& file, const std::string& table, const csv::Document& doc,
               std::ostream& err) {
    const std::string where = file.string();
    const std::vector<std::string>& columns = *TableMgr::Columns(table);
    const std::set<std::string> have(doc.header.begin(), doc.header.end());
    std::string missing;
    for (const std::string& c : columns)
        if (!have.count(c)) missing += (missing.empty() ? "\"" : ", \"") + c + "\"";
    if (!missing.empty()) {
        err << where << ":1: missing column " << missing << " of " << table << "\n";
        return false;
    }

    // Log lines before each row, so every line the table logs can be tied to its sheet line.
    std::vector<size_t> marks;
    LogCapture capture;
    {
        QuietConsole quiet;
        mgr.Load(table, csv::ToRows(doc), [&](size_t) { marks.push_back(capture.Lines().size()); });
    }
    const std::vector<platform::LogLine> lines = capture.Lines();
    size_t problems = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].level != LogLevel::Error) continue;
        if (++problems > kMaxProblems) continue;
        auto after = std::upper_bound(marks.begin(), marks.end(), k);
        const int line =
            after == marks.begin() ? 1 : doc.lines[static_cast<size_t>(after - marks.begin()) - 1];
        err << where << ":" << line << ": " << Reason(table, lines[k].text) << "\n";
    }
    if (problems > kMaxProblems) err << where << ": " << problems - kMaxProblems << " more problems\n";
    return problems == 0;
}

}  // namespace

bool BuildSheets(TableMgr& mgr, const fs::path& sheetsDir, std::ostream& err) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(sheetsDir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".csv" && it->is_regular_file(ec)) files.push_back(it->path());
    if (ec) {
        err << sheetsDir.string() << ": cannot list the sheets: " << ec.message() << "\n";
        return false;
    }
    std::sort(files.begin(), files.end());

    std::map<std::string, fs::path> built;
    for (const fs::path& file : files) {
        std::string readError;
        const std::optional<std::string> text = platform::FileUtil::Read(file, &readError);
        if (!text) {
            err << file.string() << ": cannot read: " << readError << "\n";
            return false;
        }
        csv::Document doc;
        csv::Error parseError;
        if (!csv::Parse(*text, doc, parseError)) {
            err << file.string() << ":" << parseError.line << ": " << parseError.reason << "\n";
            return false;
        }
        const std::optional<std::string> table = TableMgr::TableName(file.stem().string());
        if (!table) {
            err << file.string() << ": not a table sheet (tables: " << TableList() << "), skipped\n";
            continue;
        }
        if (auto first = built.find(*table); first != built.end()) {
            err << file.string() << ": a second sheet for " << *table << " (the first is "
                << first->second.string() << ")\n";
            return false;
        }
        if (!LoadSheet(mgr, file, *table, doc, err)) return false;
        built.emplace(*table, file);
    }
    // A missing sheet would ship an empty table: the game would run without its texts or prices.
    bool complete = true;
    for (const std::string& name : TableMgr::TableNames())
        if (!built.count(name)) {
            err << sheetsDir.string() << ": no sheet " << name << ".csv\n";
            complete = false;
        }
    return complete;
}

bool DumpTable(const fs::path& file, std::string_view tableName, std::ostream& out, std::ostream& err) {
    const std::optional<std::string> table = TableMgr::TableName(tableName);
    if (!table) {
        err << "unknown table \"" << tableName << "\" (tables: " << TableList() << ")\n";
        return false;
    }
    std::string readError;
    const std::optional<std::string> bytes = platform::FileUtil::Read(file, &readError);
    if (!bytes) {
        err << file.string() << ": cannot read: " << readError << "\n";
        return false;
    }
    TableMgr mgr{TableMgr::Empty{}};
    LogCapture capture;
    bool ok = false;
    {
        QuietConsole quiet;
        ok = mgr.LoadBytes(*table, *bytes);
    }
    // A file of another table reads as repeated or wild keys: any complaint refuses the dump
    // rather than printing garbage; the first few say why.
    const auto errors = capture.Texts(LogLevel::Error);
    for (size_t i = 0; i < errors.size() && i < 5; ++i) err << file.string() << ": " << errors[i] << "\n";
    if (errors.size() > 5) err << file.string() << ": ... " << errors.size() - 5 << " more\n";
    if (!errors.empty()) {
        err << file.string() << ": does not read as " << *table << "\n";
        return false;
    }
    if (!ok) return false;
    const Sheet sheet = *mgr.GetSheet(*table);
    out << csv::Write(sheet.columns, sheet.rows);
    // Say so when the sheet cannot hold what the file holds (the sub-type of an item whose type
    // is none of the three, say), since building the dump would then give other bytes.
    TableMgr rebuilt{TableMgr::Empty{}};
    {
        QuietConsole quiet;
        rebuilt.Load(*table, sheet.rows);
    }
    if (rebuilt.GetSheet(*table)->rows != sheet.rows)
        err << file.string() << ": note: this dump does not build back into the same table\n";
    return true;
}

}  // namespace anvil::authoring
