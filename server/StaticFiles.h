// StaticFiles: the built web game served from a folder (--web-root) at /play/. Chooses the file
// for a URL path (never one outside the folder), its type, a precompressed copy the client
// accepts, and how long it may be cached.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace anvil::server {

struct WebFile {
    int status = 404;  // 200, 304, 301 (to `location`) or 404
    std::filesystem::path file;
    std::uint64_t size = 0;
    std::string contentType;
    std::string contentEncoding;  // "br", "gzip" or none
    std::string cacheControl;
    std::string etag;
    std::string location;
    bool vary = false;  // a compressed copy exists, so the reply depends on Accept-Encoding
};

class WebRoot {
public:
    // Throws std::runtime_error when the folder does not exist.
    explicit WebRoot(const std::filesystem::path& dir);

    // `path` is the URL path below "/play/" (still %-encoded, no query).
    WebFile Find(std::string_view path, std::string_view acceptEncoding, std::string_view ifNoneMatch) const;

    static std::string ContentType(const std::filesystem::path& file);
    // Whether the client takes `coding` ("br", "gzip") by its Accept-Encoding header.
    static bool Accepts(std::string_view acceptEncoding, std::string_view coding);

private:
    std::optional<std::filesystem::path> Inside(const std::filesystem::path& candidate) const;
    std::filesystem::path m_root;
};

}  // namespace anvil::server
