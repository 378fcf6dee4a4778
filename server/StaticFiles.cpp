// StaticFiles: the web folder; see StaticFiles.h.
#include "StaticFiles.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <vector>

namespace anvil::server {

namespace fs = std::filesystem;

namespace {

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The URL path's segments, decoded; none when a segment could leave the folder or does not read.
std::optional<std::vector<std::string>> Segments(std::string_view path) {
    std::vector<std::string> out;
    std::string segment;
    auto finish = [&]() {
        if (segment == "." || segment == "..") return false;
        if (!segment.empty()) out.push_back(segment);
        segment.clear();
        return true;
    };
    for (std::size_t i = 0; i < path.size(); ++i) {
        char c = path[i];
        if (c == '%') {
            if (i + 2 >= path.size()) return std::nullopt;
            int hi = Hex(path[i + 1]), lo = Hex(path[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
            if (c == '/') return std::nullopt;  // an encoded slash is not a separator here
        } else if (c == '/') {
            if (!finish()) return std::nullopt;
            continue;
        }
        if (c == '\0' || c == '\\') return std::nullopt;
        segment += c;
    }
    if (!finish()) return std::nullopt;
    return out;
}

// Content-hashed names ("game.3f9a2c1b.js", "game-3f9a2c1b5d.wasm") never change their contents.
bool ContentHashed(const std::string& name) {
    std::size_t run = 0;
    for (char c : name) {
        bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        if (hex) {
            ++run;
        } else {
            if ((c == '.' || c == '-' || c == '_') && run >= 8) return true;
            run = 0;
        }
    }
    return false;
}

}  // namespace

WebRoot::WebRoot(const fs::path& dir) {
    std::error_code ec;
    m_root = fs::canonical(dir, ec);
    if (ec || !fs::is_directory(m_root))
        throw std::runtime_error("--web-root " + dir.string() + ": no such folder");
}

std::optional<fs::path> WebRoot::Inside(const fs::path& candidate) const {
    std::error_code ec;
    fs::path real = fs::canonical(candidate, ec);
    if (ec) return std::nullopt;
    // Symbolic links may point anywhere: what counts is where the file really is.
    auto [rootEnd, realIt] = std::mismatch(m_root.begin(), m_root.end(), real.begin(), real.end());
    if (rootEnd != m_root.end()) return std::nullopt;
    return real;
}

std::string WebRoot::ContentType(const fs::path& file) {
    std::string ext = Lower(file.extension().string());
    static const std::vector<std::pair<std::string, std::string>> kTypes = {
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".json", "application/json; charset=utf-8"},
        {".webmanifest", "application/manifest+json; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/vnd.microsoft.icon"},
        {".jpg", "image/jpeg"},
        {".webp", "image/webp"},
        {".txt", "text/plain; charset=utf-8"},
        {".ttf", "font/ttf"},
        {".otf", "font/otf"},
        {".woff2", "font/woff2"},
        {".ogg", "audio/ogg"},
        {".wav", "audio/wav"},
        {".mp3", "audio/mpeg"},
        {".data", "application/octet-stream"},
    };
    for (const auto& [e, type] : kTypes) {
        if (e == ext) return type;
    }
    return "application/octet-stream";
}

bool WebRoot::Accepts(std::string_view header, std::string_view coding) {
    bool star = false, named = false, namedOk = false;
    while (!header.empty()) {
        std::size_t comma = header.find(',');
        std::string_view item = header.substr(0, comma);
        header = comma == std::string_view::npos ? std::string_view{} : header.substr(comma + 1);
        std::size_t semi = item.find(';');
        std::string name = Lower(item.substr(0, semi));
        name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == ' ' || c == '\t'; }),
                   name.end());
        bool ok = true;
        if (semi != std::string_view::npos) {
            std::string params = Lower(item.substr(semi + 1));
            params.erase(
                std::remove_if(params.begin(), params.end(), [](char c) { return c == ' ' || c == '\t'; }),
                params.end());
            // q=0, q=0.0, q=0.00 and q=0.000 refuse the coding.
            if (params.starts_with("q=0") && params.find_first_not_of("0.", 2) == std::string::npos)
                ok = false;
        }
        if (name == coding) {
            named = true;
            namedOk = ok;
        } else if (name == "*") {
            star = ok;
        }
    }
    return named ? namedOk : star;
}

WebFile WebRoot::Find(std::string_view path, std::string_view acceptEncoding,
                      std::string_view ifNoneMatch) const {
    WebFile out;
    auto segments = Segments(path);
    if (!segments) return out;
    fs::path candidate = m_root;
    for (const std::string& s : *segments) candidate /= s;
    bool asFolder = path.empty() || path.back() == '/';
    std::error_code ec;
    if (asFolder) {
        candidate /= "index.html";
    } else if (fs::is_directory(candidate, ec)) {
        auto inside = Inside(candidate);
        if (!inside) return out;
        out.status = 301;
        out.location = "/play/" + std::string(path) + "/";
        return out;
    }
    auto real = Inside(candidate);
    if (!real || !fs::is_regular_file(*real, ec)) return out;

    std::string name = candidate.filename().string();
    out.contentType = ContentType(candidate);
    out.file = *real;
    for (const char* coding : {"br", "gzip"}) {
        fs::path sibling = candidate;
        sibling += std::string(".") + (std::string_view(coding) == "br" ? "br" : "gz");
        auto compressed = Inside(sibling);
        if (!compressed || !fs::is_regular_file(*compressed, ec)) continue;
        out.vary = true;
        if (out.contentEncoding.empty() && Accepts(acceptEncoding, coding)) {
            out.contentEncoding = coding;
            out.file = *compressed;
        }
    }
    out.size = fs::file_size(out.file, ec);
    if (ec) return WebFile{};
    auto mtime = fs::last_write_time(out.file, ec).time_since_epoch().count();
    out.etag = "\"" + std::to_string(out.size) + "-" + std::to_string(mtime) +
               (out.contentEncoding.empty() ? "" : "-" + out.contentEncoding) + "\"";
    if (name == "index.html" || name == "sw.js" || name == "service-worker.js" || !ContentHashed(name))
        out.cacheControl = "no-cache";
    else
        out.cacheControl = "public, max-age=31536000, immutable";
    out.status = !ifNoneMatch.empty() && ifNoneMatch.find(out.etag) != std::string_view::npos ? 304 : 200;
    return out;
}

}  // namespace anvil::server
