// RFC 4180 reading and writing.
#include "tables/Csv.h"

#include <algorithm>
#include <set>

#include "base/BinaryIO.h"
#include "tables/Converter.h"

namespace anvil::csv {

namespace {

// Reads CSV text into a Document and writes keyed rows back as CSV. Parser goes through the text
// once with a shared position and line counter: Run takes records, Record takes fields, and Field
// hands quoted ones to Quoted. The first failure fills the Error and ends the run through the
// false results. AppendField quotes whatever the reader would otherwise split, skip or refuse, so
// written cells read back unchanged.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Keeps a view of the text and references to the caller's results, so all three must outlive it.
// Each object is good for one Run, since the position is not reset.
class Parser {
public:
    Parser(std::string_view text, Document& out, Error& error) : m_s(text), m_out(out), m_error(error) {}

    bool Run() {
        if (m_s.starts_with(kByteOrderMark)) m_pos = kByteOrderMark.size();
        bool haveHeader = false;
        while (m_pos < m_s.size()) {
            if (SkipLineEnd()) continue;  // a blank line
            const int start = m_line;
            std::vector<std::string> fields;
            if (!Record(fields)) return false;
            for (const std::string& f : fields)
                if (SanitizeUtf8(f) != f) return Fail(start, "invalid UTF-8");
            if (!haveHeader) {
                if (!Header(fields, start)) return false;
                haveHeader = true;
                continue;
            }
            // ToRows relies on this: it indexes each record by header position without a check.
            if (fields.size() != m_out.header.size())
                return Fail(start, std::to_string(fields.size()) + " fields where the header has " +
                                       std::to_string(m_out.header.size()));
            m_out.records.push_back(std::move(fields));
            m_out.lines.push_back(start);
        }
        if (!haveHeader) return Fail(1, "no header row");
        return true;
    }

private:
    std::string_view m_s;
    Document& m_out;
    Error& m_error;
    size_t m_pos = 0;
    int m_line = 1;

    bool Fail(int line, std::string reason) {
        m_error = {line, std::move(reason)};
        return false;
    }

    bool AtLineEnd() const {
        // A carriage return counts only together with the line feed after it; alone it is no line
        // end, and Field refuses it outside quotes.
        return m_pos < m_s.size() && (m_s[m_pos] == '\n' || (m_s[m_pos] == '\r' && m_pos + 1 < m_s.size() &&
                                                             m_s[m_pos + 1] == '\n'));
    }
    bool SkipLineEnd() {
        if (!AtLineEnd()) return false;
        m_pos += m_s[m_pos] == '\r' ? 2 : 1;
        ++m_line;
        return true;
    }

    // One record, up to and including its line end (or the end of the text).
    bool Record(std::vector<std::string>& fields) {
        for (;;) {
            std::string field;
            if (!Field(field)) return false;
            fields.push_back(std::move(field));
            // The end is tested after storing a field, so text ending in a comma still gets its
            // last, empty field: "a," yields two.
            if (m_pos >= m_s.size() || SkipLineEnd()) return true;
            // Field succeeds only at a comma, a line end or the end of the text, and the last two
            // have just been ruled out.
            ++m_pos;  // the comma
        }
    }

    bool Field(std::string& field) {
        if (m_pos < m_s.size() && m_s[m_pos] == '"') return Quoted(field);
        // Quotes are searched for too, so that one in the middle of an unquoted field is found and
        // refused. Without a match, npos is brought down to the text size.
        const size_t end = std::min(m_s.find_first_of(",\n\r\"", m_pos), m_s.size());
        field.assign(m_s.substr(m_pos, end - m_pos));
        m_pos = end;
        if (m_pos >= m_s.size() || m_s[m_pos] == ',' || AtLineEnd()) return true;
        if (m_s[m_pos] == '"') return Fail(m_line, "quote inside an unquoted field (quote the whole field)");
        return Fail(m_line, "carriage return without a line feed outside quotes");
    }

    bool Quoted(std::string& field) {
        // An unclosed quote is reported at the line it opened on, as the search for its partner
        // may run to the end of the text.
        const int opened = m_line;
        ++m_pos;
        for (;;) {
            const size_t quote = m_s.find('"', m_pos);
            if (quote == std::string_view::npos) return Fail(opened, "quoted field never closed");
            const std::string_view chunk = m_s.substr(m_pos, quote - m_pos);
            // Line breaks inside quotes bypass SkipLineEnd and are counted here; CRLF counts once,
            // by its line feed.
            m_line += static_cast<int>(std::count(chunk.begin(), chunk.end(), '\n'));
            field.append(chunk);
            m_pos = quote + 1;
            // For "a""b" the first pass appends a and one quote, the second appends b and leaves
            // the loop, giving a"b.
            if (m_pos < m_s.size() && m_s[m_pos] == '"') {  // a doubled quote stands for one
                field += '"';
                ++m_pos;
                continue;
            }
            break;
        }
        if (m_pos < m_s.size() && m_s[m_pos] != ',' && !AtLineEnd())
            return Fail(m_line, "text after the closing quote of a field");
        return true;
    }

    bool Header(std::vector<std::string>& names, int line) {
        std::set<std::string> seen;
        for (size_t i = 0; i < names.size(); ++i) {
            // Columns are numbered from 1 in the message.
            if (names[i].empty()) return Fail(line, "column " + std::to_string(i + 1) + " has no name");
            // Names are compared exactly, so "Id" and "id" are two columns. Repeats must go
            // because a Row holds one cell per name.
            if (!seen.insert(names[i]).second)
                return Fail(line, "column " + convert::Printable(names[i]) + " appears twice");
        }
        m_out.header = std::move(names);
        return true;
    }
};

bool NeedsQuotes(const std::string& s) { return s.find_first_of(",\"\r\n") != std::string::npos; }

// `alone`: the only field of its record; `first`: the first field of the text.
void AppendField(std::string& out, const std::string& s, bool alone, bool first) {
    // A lone empty field would be a blank line, and a mark at the very start a byte-order mark:
    // reading skips both.
    if (!NeedsQuotes(s) && !(alone && s.empty()) && !(first && s.starts_with(kByteOrderMark))) {
        out += s;
        return;
    }
    out += '"';
    for (char c : s) {
        // Doubles the quote, which Quoted turns back into one.
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

bool Parse(std::string_view text, Document& out, Error& error) {
    // Clears earlier results first. After a failure, out still holds what was read before the
    // fault, so use it only when true is returned.
    out = {};
    return Parser(text, out, error).Run();
}

std::vector<Row> ToRows(const Document& doc) {
    std::vector<Row> rows;
    rows.reserve(doc.records.size());
    for (const auto& record : doc.records) {
        Row row;
        for (size_t i = 0; i < doc.header.size(); ++i) row.emplace(doc.header[i], record[i]);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string Write(const std::vector<std::string>& columns, const std::vector<Row>& rows) {
    std::string out;
    // With a single column, an empty cell has to be written as "" or its row would be lost as a
    // blank line.
    const bool alone = columns.size() == 1;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i) out += ',';
        AppendField(out, columns[i], alone, i == 0);
    }
    out += '\n';
    // A named string lets the choice below yield a reference instead of copying each cell.
    static const std::string kNone;
    for (const Row& row : rows) {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i) out += ',';
            // The column list decides order and content: a key outside it is not written, and a
            // missing one becomes an empty cell, which reads back as present but empty.
            auto it = row.find(columns[i]);
            AppendField(out, it == row.end() ? kNone : it->second, alone, false);
        }
        out += '\n';
    }
    return out;
}

}  // namespace anvil::csv
