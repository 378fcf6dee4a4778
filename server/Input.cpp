// Input: readers of client fields and bodies; see Input.h.
#include "Input.h"

#include <utf8proc.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace anvil::server {

namespace {

using nlohmann::json;

// A malformed request gets status 400; only ReadBearer answers 401. A default Refusal tests false
// and means the input passed, which is why callers write "if (auto r = ...) return r" and end with
// "return {}".
Refusal Bad(std::string text) { return Refusal{400, std::move(text)}; }

// Takes digits of either case and gives -1 for anything else, so PercentDecode can test both
// halves of an escape with one comparison each.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes form encoding, where a plus stands for a space and a real plus arrives as %2B: "a%2Bb+c"
// gives "a+b c". A broken escape fails the whole text instead of passing through as typed. The
// result is raw bytes, which may be invalid UTF-8 or hold a zero byte, so the text rules must run
// after it.
std::optional<std::string> PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both digits must lie inside the text. "%4" has size 2, so 0 + 2 >= 2 refuses it;
            // "%41" has size 3 and gives 4 * 16 + 1 = 65, the letter A.
            if (i + 2 >= text.size()) return std::nullopt;
            int hi = HexValue(text[i + 1]);
            int lo = HexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            // Skips the two digits; the loop's own step moves past the percent sign.
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Text field rule shared by the login fields: valid UTF-8, no control characters, a length range.
Refusal CheckText(std::string_view name, std::string_view value, std::size_t minLength, std::size_t maxLength,
                  bool countCharacters) {
    // The UTF-8 check comes first because both later ones lean on it: the character count exists
    // only for valid text, and HasControlCharacter reads byte patterns that mean something only
    // there.
    auto chars = Utf8Length(value);
    if (!chars) return Bad(std::string(name) + " is not valid UTF-8");
    // The two units differ outside ASCII: an é is one character but two bytes. The chosen unit is
    // also named in the refusal.
    std::size_t length = countCharacters ? *chars : value.size();
    const char* unit = countCharacters ? " characters" : " bytes";
    if (length < minLength || length > maxLength)
        return Bad(std::string(name) + " must be " + std::to_string(minLength) + " to " +
                   std::to_string(maxLength) + unit);
    if (HasControlCharacter(value)) return Bad(std::string(name) + " holds a control character");
    return {};
}

// Bodies here are at most two objects deep; a deeper document is refused while it is read,
// before it can grow.
constexpr int kMaxDepth = 4;
// Not derived from json::exception, so it needs a catch of its own in ParseObject.
struct TooDeep {};

// The body as a JSON object, or the refusal that says why it is not one.
std::optional<json> ParseObject(std::string_view body, Refusal& refusal) {
    // Set before parsing so that each failing path below can just return nullopt. It stays set on
    // success too, so callers must test the returned optional, never the refusal.
    refusal = Bad("the body is not a JSON object");
    try {
        json doc = json::parse(body, [](int depth, json::parse_event_t event, json&) {
            // Only the opening of an object or array adds depth. The outermost one is seen at
            // depth 0, so four nested containers pass and a fifth throws, which stops the parser
            // at that point.
            if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
                depth >= kMaxDepth)
                throw TooDeep{};
            // True tells the parser to keep the value; false would silently drop it from the
            // document.
            return true;
        });
        // A bare array, string or number is valid JSON and parses without error, so it has to be
        // turned away here.
        if (!doc.is_object()) return std::nullopt;
        return doc;
    } catch (const json::out_of_range& e) {
        // 1e400 reads, but as no number a double can hold.
        if (e.id == 406) refusal = Bad("the body holds a number too large to read");
        return std::nullopt;
    } catch (const json::exception&) {
        return std::nullopt;
    } catch (const TooDeep&) {
        return std::nullopt;
    }
}

// Demands exactly this set of keys, neither more nor fewer; an empty list therefore accepts only
// {}. Callers rely on it: once it passes, indexing the document with one of these keys finds a
// member and cannot insert a null.
Refusal OnlyKeys(const json& doc, std::initializer_list<std::string_view> keys) {
    for (const auto& [key, value] : doc.items()) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) return Bad("unknown field " + key);
    }
    for (std::string_view key : keys) {
        if (!doc.contains(key)) return Bad(std::string(key) + " is missing");
    }
    return {};
}

}  // namespace

// Counts code points, not bytes or drawn characters, and gives nullopt at the first malformed
// sequence. Empty text counts 0. The lead byte tells how many bytes follow and gives the top bits;
// each following byte adds six more. For E2 82 AC, the lead leaves 0x2, then 0x82, then 0x20AC,
// the euro sign.
std::optional<std::size_t> Utf8Length(std::string_view text) {
    std::size_t count = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        unsigned char c = *p;
        int extra;
        std::uint32_t cp;
        if (c < 0x80) {
            extra = 0;
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            // Continuation bytes with no lead, C0 and C1 (which could only start overlong forms),
            // and F5 upwards (beyond Unicode's range).
            return std::nullopt;
        }
        // The sequence takes extra + 1 bytes, so a lead byte with too few left is cut short.
        // Testing this first keeps the loop below from reading past the end.
        if (end - p <= extra) return std::nullopt;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Overlong three- and four-byte forms, surrogates, and beyond U+10FFFF.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        p += extra + 1;
        ++count;
    }
    return count;
}

// Expects valid UTF-8. There, bytes below 0x80 are whole characters and C2 is only ever a lead
// byte, so a scan by bytes cannot mistake part of another character for a control. Tab and newline
// count as controls too.
bool HasControlCharacter(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x20 || c == 0x7F) return true;
        // U+0080..U+009F are encoded as C2 80..C2 9F.
        if (c == 0xC2 && i + 1 < utf8.size()) {
            auto next = static_cast<unsigned char>(utf8[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return true;
        }
    }
    return false;
}

// Splits on the separators before decoding, so an encoded %26 or %3D inside a value stays data.
// Empty pairs, as in "a=1&&b=2", are skipped, and a name without an equals sign gets an empty
// value. One bad escape or repeated name fails the whole form.
std::optional<std::map<std::string, std::string>> ParseForm(std::string_view body) {
    std::map<std::string, std::string> fields;
    while (!body.empty()) {
        std::size_t amp = body.find('&');
        std::string_view pair = body.substr(0, amp);
        // The last pair needs its own case: npos + 1 wraps to 0, so substr would return the same
        // body again and the loop would never end.
        body = amp == std::string_view::npos ? std::string_view{} : body.substr(amp + 1);
        if (pair.empty()) continue;
        std::size_t eq = pair.find('=');
        auto key = PercentDecode(pair.substr(0, eq));
        // Only the first equals sign separates, so "Pass=a=b" gives the value "a=b".
        auto value = PercentDecode(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1));
        if (!key || !value) return std::nullopt;
        // A name already in the map is refused rather than letting the first or last value win.
        // Names are compared after decoding, so two spellings of one name still collide.
        if (!fields.emplace(std::move(*key), std::move(*value)).second) return std::nullopt;
    }
    return fields;
}

namespace {

// The alphabets whose letters pass for one another (Latin S and Cyrillic Ѕ, Latin o and Greek ο):
// a name may use one of them, beside any others (Hangul, kana, Han, digits), never two.
enum Alphabet : unsigned { kLatin = 1, kGreek = 2, kCyrillic = 4 };

// Gives one bit per alphabet, so a caller can OR the results into a set. Full-width Latin letters
// count as Latin, while the signs × and ÷ (0xD7, 0xF7) are cut out of the Latin range. Digits,
// Hangul, Han and the rest give 0 and never conflict.
unsigned AlphabetOf(utf8proc_int32_t cp) {
    if ((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') ||
        (cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7) || (cp >= 0x1E00 && cp <= 0x1EFF) ||
        (cp >= 0xFF21 && cp <= 0xFF3A) || (cp >= 0xFF41 && cp <= 0xFF5A))
        return kLatin;
    if ((cp >= 0x370 && cp <= 0x3FF) || (cp >= 0x1F00 && cp <= 0x1FFF)) return kGreek;
    if ((cp >= 0x400 && cp <= 0x52F) || (cp >= 0x1C80 && cp <= 0x1C8F) || (cp >= 0x2DE0 && cp <= 0x2DFF) ||
        (cp >= 0xA640 && cp <= 0xA69F))
        return kCyrillic;
    return 0;
}

}  // namespace

// Checks the name and replaces it with its composed (NFC) form, so that two encodings of the same
// name end up as the same bytes. The argument changes only on success. The first length limit is
// four times the real one: it bounds the normaliser's work while leaving room for names typed in
// decomposed form.
Refusal NormaliseNickName(std::string& nickName) {
    // Valid UTF-8 without control characters first: the normaliser wants text it can read.
    if (auto r = CheckText("NickName", nickName, 1, 4 * kNickNameMaxChars, true)) return r;
    // The normaliser reads up to a zero byte. CheckText has already refused control characters,
    // zero included, so the name cannot be cut short here. The result is allocated with malloc and
    // must be freed by the caller.
    utf8proc_uint8_t* nfc = utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(nickName.c_str()));
    if (!nfc) return Bad("NickName does not normalise");
    std::string composed(reinterpret_cast<const char*>(nfc));
    std::free(nfc);
    // The real limit applies to the composed text, since normalising changes the count: e followed
    // by U+0301 is two characters before and one after.
    if (auto r = CheckText("NickName", composed, 1, kNickNameMaxChars, true)) return r;

    bool visible = false;
    int marks = 0;
    unsigned alphabets = 0;
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(composed.data());
    auto left = static_cast<utf8proc_ssize_t>(composed.size());
    while (left > 0) {
        utf8proc_int32_t cp = 0;
        utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
        // A negative result is an error code, and zero would leave the loop without progress.
        if (n <= 0) return Bad("NickName is not valid UTF-8");
        p += n;
        left -= n;
        switch (utf8proc_category(cp)) {
            // Invisible characters that change how the rest reads: zero-width spaces and joiners,
            // direction marks and overrides, the soft hyphen.
            case UTF8PROC_CATEGORY_CF: return Bad("NickName holds an invisible formatting character");
            case UTF8PROC_CATEGORY_ZL:
            case UTF8PROC_CATEGORY_ZP: return Bad("NickName holds a line or paragraph separator");
            // Unassigned, private-use and surrogate code points. Unassigned is judged by
            // utf8proc's own tables, so a character newer than the linked library is refused until
            // the library is updated.
            case UTF8PROC_CATEGORY_CN:
            case UTF8PROC_CATEGORY_CO:
            case UTF8PROC_CATEGORY_CS: return Bad("NickName holds a character that has no meaning");
            case UTF8PROC_CATEGORY_MN:
            case UTF8PROC_CATEGORY_MC:
            case UTF8PROC_CATEGORY_ME:
                // Stacks of combining marks draw far outside the name's cell.
                if (++marks > kNickNameMaxMarks)
                    return Bad("NickName stacks more than " + std::to_string(kNickNameMaxMarks) +
                               " marks on one character");
                // Goes to the next character past the reset below, so the run of marks keeps
                // counting. It also skips the visible flag, so marks alone never make a name
                // visible.
                continue;
            // A space ends a run of marks but neither makes the name visible nor belongs to an
            // alphabet.
            case UTF8PROC_CATEGORY_ZS: break;
            default:
                alphabets |= AlphabetOf(cp);
                // Clearing the lowest set bit leaves something only when two or more are set.
                // Latin with Cyrillic is 1 | 4 = 5, and 5 & 4 = 4, refused; Latin alone is 1 & 0 =
                // 0, accepted.
                if ((alphabets & (alphabets - 1)) != 0)
                    return Bad("NickName mixes Latin, Greek or Cyrillic letters, which pass for one another");
                // Hangul fillers are letters that draw nothing.
                if (cp != 0x115F && cp != 0x1160 && cp != 0x3164 && cp != 0xFFA0 && cp != 0x2800)
                    visible = true;
                break;
        }
        marks = 0;
    }
    if (!visible) return Bad("NickName must show a letter, digit or sign, not only spaces or marks");
    nickName = std::move(composed);
    return {};
}

// Requires exactly the three login fields and writes the output only once all have passed. UserID
// and Pass are limited in bytes and kept as sent; only NickName is normalised.
Refusal ReadLoginForm(std::string_view body, LoginForm& out) {
    auto form = ParseForm(body);
    if (!form) return Bad("the form is not valid application/x-www-form-urlencoded");
    for (const auto& [key, value] : *form) {
        if (key != "UserID" && key != "Pass" && key != "NickName") return Bad("unknown field " + key);
    }
    for (const char* key : {"UserID", "Pass", "NickName"}) {
        if (!form->contains(key)) return Bad(std::string(key) + " is missing");
    }
    // Presence was checked above, so these lookups find existing entries and do not add empty
    // ones.
    LoginForm read{(*form)["UserID"], (*form)["Pass"], (*form)["NickName"]};
    if (auto r = CheckText("UserID", read.userId, 1, kUserIdMaxBytes, false)) return r;
    if (auto r = CheckText("Pass", read.pass, kPassMinBytes, kPassMaxBytes, false)) return r;
    if (auto r = NormaliseNickName(read.nickName)) return r;
    out = std::move(read);
    return {};
}

// Each refusal here is a 401, not a 400. The scheme must match exactly, including case and its
// single space. The key must be lowercase hexadecimal, the form NewToken produces; uppercase
// digits are refused, not folded.
Refusal ReadBearer(std::string_view header, std::string& token) {
    constexpr std::string_view kScheme = "Bearer ";
    if (header.empty()) return Refusal{401, "sign in first: Authorization: Bearer <TbID> is missing"};
    // A header shorter than the scheme is fine here: substr clamps the length, and the comparison
    // simply fails.
    if (header.substr(0, kScheme.size()) != kScheme)
        return Refusal{401, "the Authorization scheme must be Bearer"};
    std::string_view value = header.substr(kScheme.size());
    bool hex = value.size() == kTokenChars && std::all_of(value.begin(), value.end(), [](char c) {
                   return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
               });
    if (!hex) return Refusal{401, "the TbID is not a user key"};
    token.assign(value);
    return {};
}

Refusal ReadScoreReport(std::string_view body, ScoreReport& out) {
    Refusal unread;
    auto doc = ParseObject(body, unread);
    if (!doc) return unread;
    if (auto r = OnlyKeys(*doc, {"grade"})) return r;
    const json& grade = (*doc)["grade"];
    // Goes by how the number was written: 5 passes, while 5.0 and 5e0 are read as floating point
    // and refused. An integer too large for 64 bits also becomes floating point and stops here.
    if (!grade.is_number_integer()) return Bad("grade must be a whole number");
    // nlohmann keeps non-negative integers as unsigned; a negative one is signed.
    bool inRange = grade.is_number_unsigned() && grade.get<std::uint64_t>() <= kMaxGrade;
    if (!inRange) return Bad("grade must be 0 to " + std::to_string(kMaxGrade));
    out.grade = grade.get<int>();
    return {};
}

Refusal ReadAchievementReport(std::string_view body, AchievementReport& out) {
    Refusal unread;
    auto doc = ParseObject(body, unread);
    if (!doc) return unread;
    if (auto r = OnlyKeys(*doc, {"id", "percent"})) return r;
    const json& id = (*doc)["id"];
    const json& percent = (*doc)["percent"];
    // The type test must come first, because get_ref throws when the value is not a string. The
    // number 1 is therefore refused where the string "1" is accepted.
    if (!id.is_string() || std::find(kAchievementIds.begin(), kAchievementIds.end(),
                                     id.get_ref<const std::string&>()) == kAchievementIds.end())
        return Bad("id must be one of \"1\" to \"5\"");
    if (!percent.is_number()) return Bad("percent must be a number");
    double value = percent.get<double>();
    if (!std::isfinite(value) || value < 0 || value > 100) return Bad("percent must be 0 to 100");
    out.id = id.get<std::string>();
    out.percent = value;
    return {};
}

// Takes a base revision and a complete set of forms. The result is built in a local and moved out
// at the end, so a refusal midway leaves the caller's object untouched.
Refusal ReadCloudUpload(std::string_view body, CloudUpload& out) {
    Refusal unread;
    auto doc = ParseObject(body, unread);
    if (!doc) return unread;
    if (auto r = OnlyKeys(*doc, {"base", "forms"})) return r;
    const json& base = (*doc)["base"];
    const json& forms = (*doc)["forms"];
    // nlohmann keeps non-negative integers as unsigned; a negative one is signed.
    bool revision =
        base.is_number_unsigned() && base.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX);
    if (!revision) return Bad("base must be a revision number (0 or more)");
    if (!forms.is_object()) return Bad("forms must be an object");
    CloudUpload read;
    // The upper bound tested above keeps this conversion to a signed type from turning negative.
    read.base = base.get<std::int64_t>();
    // Two passes make the set exact: this one refuses keys that are not known, the next one
    // refuses known keys that are absent.
    for (const auto& [key, value] : forms.items()) {
        if (std::find(kFormKeys.begin(), kFormKeys.end(), key) == kFormKeys.end())
            return Bad("unknown form " + key);
    }
    for (std::string_view key : kFormKeys) {
        auto it = forms.find(key);
        if (it == forms.end()) return Bad("form " + std::string(key) + " is missing");
        if (!it->is_string()) return Bad("form " + std::string(key) + " must be a string");
        const auto& text = it->get_ref<const std::string&>();
        if (text.size() > kFormMaxBytes)
            return Bad("form " + std::string(key) + " is longer than " + std::to_string(kFormMaxBytes) +
                       " bytes");
        read.forms.emplace(key, text);
    }
    out = std::move(read);
    return {};
}

// For requests that carry no data: nothing at all, only whitespace, or an empty object passes. Any
// field is refused as unknown.
Refusal ReadEmptyBody(std::string_view body) {
    if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return {};
    Refusal unread;
    auto doc = ParseObject(body, unread);
    if (!doc) return unread;
    return OnlyKeys(*doc, {});
}

// The code is brought to its stored form, uppercase without separators, because TransferCodeHash
// is taken over that form. UserID and Pass follow the same limits as in ReadLoginForm.
Refusal ReadTransferClaim(std::string_view body, TransferClaimForm& out) {
    Refusal unread;
    auto doc = ParseObject(body, unread);
    if (!doc) return unread;
    if (auto r = OnlyKeys(*doc, {"code", "UserID", "Pass"})) return r;
    for (const char* key : {"code", "UserID", "Pass"}) {
        if (!(*doc)[key].is_string()) return Bad(std::string(key) + " must be a string");
    }
    TransferClaimForm read;
    const auto& typed = (*doc)["code"].get_ref<const std::string&>();
    // However the player typed it: with or without the dashes, spaces, in either case.
    for (char c : typed.substr(0, 4 * kTransferCodeChars)) {
        if (c == '-' || c == ' ') continue;
        read.code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // The loop reads only the start of an overlong text, so the typed length must be tested as
    // well; otherwise a good code followed by a long tail would pass.
    bool readable = typed.size() <= 4 * kTransferCodeChars && read.code.size() == kTransferCodeChars &&
                    read.code.find_first_not_of(kTransferAlphabet) == std::string::npos;
    if (!readable)
        return Bad("code must be " + std::to_string(kTransferCodeChars) + " characters of " +
                   std::string(kTransferAlphabet) + " (dashes and spaces aside)");
    read.userId = (*doc)["UserID"].get<std::string>();
    read.pass = (*doc)["Pass"].get<std::string>();
    if (auto r = CheckText("UserID", read.userId, 1, kUserIdMaxBytes, false)) return r;
    if (auto r = CheckText("Pass", read.pass, kPassMinBytes, kPassMaxBytes, false)) return r;
    out = std::move(read);
    return {};
}

// Puts a dash between groups of four for reading: ABCDEFGH becomes ABCD-EFGH, with no dash at
// either end. ReadTransferClaim drops the dashes again.
std::string ShowTransferCode(std::string_view code) {
    std::string out;
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (i > 0 && i % 4 == 0) out += '-';
        out += code[i];
    }
    return out;
}

// Reads an optional count. An absent one gives the fallback as it is, without applying the cap;
// one that is present but empty is refused. With a cap of 100, "007" gives 7 and "250" gives 100.
Refusal ReadCount(std::string_view name, std::string_view text, bool present, int fallback, int max,
                  int& out) {
    if (!present) {
        out = fallback;
        return {};
    }
    bool digits =
        !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) return Bad(std::string(name) + " must be a whole number from 1");
    // Any count above the cap gives the cap, however many digits it has.
    std::string_view significant = text.substr(std::min(text.find_first_not_of('0'), text.size()));
    // Nothing is left once leading zeros are gone, so the text was "0" or "000", below the lowest
    // count of 1.
    if (significant.empty()) return Bad(std::string(name) + " must be a whole number from 1");
    // Nine digits reach at most 999999999, which fits a 32-bit int, so stoi cannot overflow.
    // Longer numbers skip the conversion.
    out = significant.size() > 9 ? max : std::min(std::stoi(std::string(significant)), max);
    return {};
}

}  // namespace anvil::server
