// HtmlPage: the top-100 page; see HtmlPage.h.
#include "HtmlPage.h"

namespace anvil::server {

// Escapes byte by byte. Multi-byte UTF-8 passes through unchanged, since its bytes are all 0x80 or
// above and match no case. The reserve is only a lower bound: "<b>" grows from 3 bytes to the 9 of
// "&lt;b&gt;".
std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            // Both kinds of quote are escaped, so the result also fits inside an attribute value
            // quoted either way.
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string LeaderboardPage(const std::vector<RankEntry>& top, std::int64_t ranked) {
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>Anvil leaderboard</title>\n<style>\n"
        "body{font-family:sans-serif;margin:2em auto;max-width:36em;padding:0 1em;color:#222}\n"
        "table{border-collapse:collapse;width:100%}\n"
        "th,td{padding:.3em .6em;border-bottom:1px solid #ddd;text-align:left}\n"
        "td.rank,td.grade,th.rank,th.grade{text-align:right}\n"
        "</style>\n</head>\n<body>\n<h1>Anvil leaderboard</h1>\n";
    // `ranked` is passed separately because `top` may be cut short, so its size cannot stand for
    // the number of ranked players.
    html += "<p id=\"ranked\">" + std::to_string(ranked) + (ranked == 1 ? " player" : " players") +
            " ranked</p>\n";
    if (top.empty()) {
        html += "<p id=\"empty\">No scores yet.</p>\n";
    } else {
        html +=
            "<table id=\"ranks\">\n<thead><tr><th class=\"rank\">Place</th><th>Name</th>"
            "<th class=\"grade\">Grade</th></tr></thead>\n<tbody>\n";
        for (const RankEntry& e : top) {
            // The name is the only text in a row and goes through HtmlEscape(); the place and the
            // grade are numbers. A value of 12 shows as "+12".
            html += "<tr><td class=\"rank\">" + std::to_string(e.rank) + "</td><td class=\"name\">" +
                    HtmlEscape(e.displayName) + "</td><td class=\"grade\">+" + std::to_string(e.value) +
                    "</td></tr>\n";
        }
        html += "</tbody>\n</table>\n";
    }
    html += "</body>\n</html>\n";
    return html;
}

}  // namespace anvil::server
