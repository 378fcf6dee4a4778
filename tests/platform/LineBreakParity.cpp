// The browser build's line breaker (tables from Unicode's LineBreak.txt) gives libunibreak's
// answers, which the desktop draws with, for every text of the game in its own language.
#include <gtest/gtest.h>
#include <linebreak.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/web/LineBreak.h"

namespace {

// Takes each sequence's length from its lead byte alone and checks no continuation byte, so it
// relies on well-formed UTF-8; an empty string gives an empty vector.
std::vector<uint32_t> CodePoints(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The mask strips the length bits from the lead byte. E3 80 82 has length 3: E3 & 0F is 3,
        // the next byte makes it C0, and the last gives 0x3002.
        uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1Fu : len == 3 ? c & 0x0Fu : c & 0x07u;
        for (size_t k = 1; k < len && i + k < s.size(); ++k)
            cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
        out.push_back(cp);
        i += len;
    }
    return out;
}

// The cells of a sheet, quoted or not (a quoted cell may hold commas, quotes and newlines).
std::vector<std::vector<std::string>> ReadSheet(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Starts with one row so that rows.back() is valid from the first cell; a file that can't be
    // opened yields just this empty row.
    std::vector<std::vector<std::string>> rows(1);
    std::string cell;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Must come before the closing-quote test: inside quotes, two quotes stand for one, so
            // "a""b" reads as a"b.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                cell += text[++i];
            else if (c == '"')
                quoted = false;
            else
                cell += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().push_back(std::move(cell));
            // A moved-from string has no guaranteed content, so it is emptied before the next
            // cell.
            cell.clear();
        } else if (c == '\n') {
            rows.back().push_back(std::move(cell));
            cell.clear();
            // After a final newline this leaves a row without cells, which the column check in the
            // test passes over.
            rows.emplace_back();
        } else if (c != '\r') {
            cell += c;
        }
    }
    return rows;
}

}  // namespace

TEST(LineBreakParity, EveryTextBreaksAsWithLibunibreak) {
    // libunibreak needs its lookup index set up before the first call that sets breaks.
    init_linebreak();
    const char* languages[] = {"ko", "ja", "en"};  // the columns after the text number
    int compared = 0;
    for (const char* sheet : {"StringTable", "TalkTable"}) {
        const auto rows = ReadSheet(std::string(ANVIL_SOURCE_DIR) + "/data/tables/" + sheet + ".csv");
        for (size_t r = 1; r < rows.size(); ++r) {
            for (size_t l = 0; l < 3 && l + 1 < rows[r].size(); ++l) {
                std::vector<uint32_t> text = CodePoints(rows[r][l + 1]);
                if (text.empty()) continue;
                // Hangul as letters, as the text layout hands it over.
                for (uint32_t& c : text)
                    if (c >= 0xAC00 && c <= 0xD7AF) c = 'A';
                std::vector<char> theirs(text.size()), ours(text.size());
                set_linebreaks_utf32(text.data(), text.size(), languages[l], theirs.data());
                platform::web::SetLineBreaks(text.data(), text.size(), languages[l], ours.data());
                // Stops before the last character, since no text follows it to be kept together.
                // Only "no break here" is compared, so a forced break and an allowed one count as
                // equal.
                for (size_t i = 0; i + 1 < text.size(); ++i)
                    ASSERT_EQ(theirs[i] == LINEBREAK_NOBREAK, ours[i] == platform::web::kNoBreak)
                        << sheet << " row " << rows[r][0] << " (" << languages[l] << ") after character "
                        << i;
                ++compared;
            }
        }
    }
    // Without this, missing or empty sheets would pass with nothing compared.
    EXPECT_GT(compared, 1000);
}

TEST(LineBreakParity, ClassesComeFromTheTable) {
    using platform::web::ClassOf;
    using C = platform::web::LineBreakClass;
    EXPECT_EQ(ClassOf('A'), C::AL);
    EXPECT_EQ(ClassOf(' '), C::SP);
    EXPECT_EQ(ClassOf(0x3002), C::CL);  // 。
    EXPECT_EQ(ClassOf(0x300C), C::OP);  // 「
    EXPECT_EQ(ClassOf(0x4E00), C::ID);  // 一
    // The table's own ambiguous class, before any resolution to AL or ID.
    EXPECT_EQ(ClassOf(0x2605), C::AI);  // ★
    // The highest code point there is, which has no assigned class.
    EXPECT_EQ(ClassOf(0x10FFFF), C::XX);
}
