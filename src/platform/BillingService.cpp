// The development store: the player's confirmation on its sheet buys, the file is the store's record.
#include "platform/BillingService.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "platform/Engine.h"
#include "platform/FileUtil.h"
#include "platform/GameObject.h"
#include "platform/HouseWidgets.h"
#include "platform/Log.h"
#include "platform/Widgets.h"

namespace platform {

namespace {

// Keeps a local store's owned products and purchase history in memory and in one JSON file, and
// sells through a sheet drawn in the scene. Connect and QueryDetails only note a request; Poll
// answers it, and a connection loads the file before it reports ready. Until then queries,
// purchases and consumes are dropped. Purchase puts the product in m_sheetSku, which while
// non-empty means a sheet is open, and Confirm or Cancel empties it. Lists are changed and saved
// before the listener hears of it, so a callback may call the store again.
std::vector<DevStore::Entry> ReadEntries(const nlohmann::json& j, const char* key) {
    std::vector<DevStore::Entry> out;
    auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return out;
    for (const auto& e : *it) {
        if (!e.is_object()) continue;
        auto sku = e.find("sku");
        auto payload = e.find("payload");
        if (sku == e.end() || !sku->is_string()) continue;
        // A payload that is absent or not text becomes empty rather than costing the player the
        // entry: the product still counts as owned.
        out.push_back({sku->get<std::string>(),
                       payload != e.end() && payload->is_string() ? payload->get<std::string>() : ""});
    }
    return out;
}

nlohmann::json WriteEntries(const std::vector<DevStore::Entry>& list) {
    // Made an array explicitly so that an empty list is written as [] and not as null.
    nlohmann::json a = nlohmann::json::array();
    for (const auto& e : list) a.push_back({{"sku", e.sku}, {"payload", e.payload}});
    return a;
}

}  // namespace

DevStore::DevStore(Engine* engine, std::filesystem::path file) : m_file(std::move(file)), m_engine(engine) {}

// The sheet's buttons call back through a raw pointer to this store, so the sheet goes when the
// store does.
DevStore::~DevStore() { CloseSheet(); }

// Works in whole smallest units, without floating point. USD 1,995,000 micros: scale 100,
// unitMicros 10,000, so 199 with 5,000 left over, which rounds up to 200 and reads "$2.00". KRW
// has no decimals, so 1,000,000,000 micros give 1,000 units and no fraction.
std::string DevStore::FormatPrice(int64_t priceMicros, const std::string& currencyCode) {
    struct Currency {
        const char* code;
        const char* symbol;
        int decimals;
    };
    static constexpr Currency kKnown[] = {{"KRW", "\u20A9", 0},
                                          {"JPY", "\u00A5", 0},
                                          {"USD", "$", 2},
                                          {"EUR", "\u20AC", 2},
                                          {"GBP", "\u00A3", 2}};
    const Currency* c = nullptr;
    for (const Currency& k : kKnown)
        if (currencyCode == k.code) c = &k;
    const int decimals = c ? c->decimals : 2;
    // Unsigned: the magnitude of the most negative price is exact.
    const uint64_t magnitude =
        priceMicros < 0 ? 0 - static_cast<uint64_t>(priceMicros) : static_cast<uint64_t>(priceMicros);
    uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const uint64_t unitMicros = 1000000 / scale;
    // Rounded to the currency's smallest unit, half up.
    const uint64_t minor = magnitude / unitMicros + (magnitude % unitMicros >= unitMicros / 2 ? 1 : 0);
    std::string whole = std::to_string(minor / scale);
    // Commas go in from the right, so the positions still to come don't shift: "1234567" gets one
    // at 4, then at 1, giving "1,234,567". The index is signed because a short number starts it
    // below zero.
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(static_cast<size_t>(i), ",");
    std::string text = whole;
    if (decimals > 0) {
        std::string fraction = std::to_string(minor % scale);
        // Pads on the left, so 105 cents read "1.05" and not "1.5". The remainder is below scale
        // and so never has more digits than decimals.
        fraction.insert(0, static_cast<size_t>(decimals) - fraction.size(), '0');
        text += "." + fraction;
    }
    text = (c ? std::string(c->symbol) : currencyCode + " ") + text;
    return priceMicros < 0 ? "-" + text : text;
}

// Builds the catalogue anew on each call, so the listing can be moved out of the temporary list.
// The first entry with the sku wins.
std::optional<DevStore::Listing> DevStore::Find(const std::string& sku) const {
    if (!catalogue) return std::nullopt;
    for (Listing& l : catalogue())
        if (l.sku == sku) return std::move(l);
    return std::nullopt;
}

// Parsing runs with exceptions off, so malformed text comes back as a discarded value. On false
// neither list is touched; an object lacking a key still succeeds, with that list empty.
bool DevStore::Parse(std::string_view text, std::vector<Entry>& owned, std::vector<Entry>& purchases) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    owned = ReadEntries(j, "owned");
    purchases = ReadEntries(j, "purchases");
    return true;
}

std::string DevStore::Write(const std::vector<Entry>& owned, const std::vector<Entry>& purchases) {
    return nlohmann::json{{"owned", WriteEntries(owned)}, {"purchases", WriteEntries(purchases)}}.dump(1);
}

void DevStore::Load() {
    m_owned.clear();
    m_purchases.clear();
    bool missing = false;
    auto text = FileUtil::Read(m_file, nullptr, &missing);
    if (!text) return;
    if (!Parse(*text, m_owned, m_purchases)) {
        Log::Error("DevStore::Load()[ unreadable store file ] : " + m_file.string());
        // Must come before any Save, which writes to this same path.
        FileUtil::KeepAside(m_file, ".corrupt");
        m_owned.clear();
        m_purchases.clear();
    }
}

// Both lists are written whole each time. A failed write is only logged and memory keeps the
// change, so the next save that succeeds carries it too.
void DevStore::Save() const {
    if (auto r = FileUtil::WriteAtomic(m_file, Write(m_owned, m_purchases)); !r)
        Log::Error("DevStore::Save()[ " + r.error + " ] : " + m_file.string());
}

void DevStore::Connect(BillingListener listener) {
    m_listener = std::move(listener);
    m_connecting = true;
}

void DevStore::QueryDetails(const std::vector<std::string>& skus) {
    if (!m_ready) {
        Log::Warning("DevStore::QueryDetails()[ not connected ]");
        return;
    }
    m_queries.push_back(skus);
}

void DevStore::Poll() {
    // Answers come a frame after the question, as a store's would.
    auto queries = std::move(m_queries);
    // Emptied before any report, so a query made inside onDetails waits for the next Poll instead
    // of joining this walk.
    m_queries.clear();
    for (const auto& skus : queries) {
        // One report per query, even when nothing asked for is on sale: the list is then empty.
        std::vector<ProductDetails> details;
        for (const std::string& sku : skus)
            if (auto l = Find(sku))
                details.push_back(
                    {sku, FormatPrice(l->priceMicros, l->currencyCode), l->currencyCode, l->priceMicros});
        if (m_listener.onDetails) m_listener.onDetails(details);
    }
    if (!m_connecting) return;
    // Cleared before the callbacks, so a Connect made inside one of them is kept for the next
    // Poll.
    m_connecting = false;
    Load();
    // Ready first: an owned consumable is consumed from inside its own report.
    m_ready = true;
    if (m_listener.onReady) m_listener.onReady();
    // The reports may add or remove owned products: walk a copy.
    const auto owned = m_owned;
    for (const auto& e : owned)
        if (m_listener.onOwned) m_listener.onOwned(e.sku);
}

void DevStore::Purchase(const std::string& sku, const std::string& payload) {
    if (!m_ready) {
        Log::Warning("DevStore::Purchase()[ not connected ] : " + sku);
        return;
    }
    // An empty sku could not be told from a closed sheet.
    if (sku.empty()) return;
    if (sheetOpen()) {
        Log::Warning("DevStore::Purchase()[ a payment sheet is open ] : " + sku);
        return;
    }
    const std::optional<Listing> listing = Find(sku);
    if (!listing || !m_engine) {
        Log::Warning(std::string("DevStore::Purchase()[ ") + (listing ? "no window" : "not for sale") +
                     " ] : " + sku);
        // Reported as a cancel so that a caller waiting on the purchase gets an answer.
        if (m_listener.onCancelled) m_listener.onCancelled(sku);
        return;
    }
    m_sheetSku = sku;
    m_sheetPayload = payload;
    OpenSheet(*listing);
}

void DevStore::Cancel() {
    if (!sheetOpen()) return;
    // Taken out first: sheetOpen() is already false when onCancelled runs, so the listener may
    // start another purchase.
    const std::string sku = std::exchange(m_sheetSku, {});
    m_sheetPayload.clear();
    CloseSheet();
    if (m_listener.onCancelled) m_listener.onCancelled(sku);
}

void DevStore::Confirm() {
    if (!sheetOpen()) return;
    const std::string sku = std::exchange(m_sheetSku, {});
    const std::string payload = std::exchange(m_sheetPayload, {});
    CloseSheet();
    m_purchases.push_back({sku, payload});
    bool have = false;
    // The history gains an entry per purchase, but a product is owned once. Bought with payload
    // "a" and then "b" without a consume, it has two purchases and one owned entry holding "b".
    for (auto& e : m_owned)
        if (e.sku == sku) {
            e.payload = payload;
            have = true;
        }
    if (!have) m_owned.push_back({sku, payload});
    Save();
    if (m_listener.onPurchased) m_listener.onPurchased(sku, payload);
}

// Needs a non-null m_engine, which Purchase has checked.
void DevStore::OpenSheet(const Listing& listing) {
    using namespace house;
    Engine& e = *m_engine;
    const SheetTexts texts = sheetTexts ? sheetTexts() : SheetTexts{};
    GameObject* root = e.CreateObject(kSheetName);
    // A scene load during payment would otherwise remove the sheet while m_sheetSku still says it
    // is open.
    e.DontDestroyOnLoad(root);
    root->localPosition = {0, 0, kFront};
    // A dim cover over the game that takes every touch: only the sheet answers.
    AddImage(e, root, "cover", {}, {720, 1280}, Color{0, 0, 0, 0.6f}, ImageShape::Rectangle);
    Image* card = AddImage(e, root, "card", {0, -420, -1}, {680, 400}, kPanel, ImageShape::RoundedRect);
    card->borderWidth = 2;
    card->borderColor = kSteel;
    AddText(e, root, "textStore", "DEV STORE", {0, -262, -2}, {600, 36}, 22, kMuted)->bold = true;
    AddText(e, root, "textTitle", listing.title, {0, -322, -2}, {620, 56}, 36, kTextColor)->bold = true;
    Text* price = AddText(e, root, "textPrice", FormatPrice(listing.priceMicros, listing.currencyCode),
                          {0, -400, -2}, {620, 72}, 56, kEmber);
    price->bold = true;
    auto button = [&](const char* name, const std::string& caption, float x, Color color) {
        Image* bg = AddImage(e, root, name, {x, -530, -2}, {300, 96}, color, ImageShape::RoundedRect);
        auto* b = bg->gameObject()->AddComponent<Button>();
        AddText(e, bg->gameObject(), "text", caption, {0, 0, -1}, {280, 80}, 32, kTextColor)->bold = true;
        return b;
    };
    button("btnCancel", texts.cancel, -160, kSteel)->onClick.AddListener([this] { Cancel(); });
    button("btnConfirm", texts.confirm, 160, kEmber)->onClick.AddListener([this] { Confirm(); });
    m_sheet = root;
}

void DevStore::CloseSheet() {
    // The handle is weak and reads null if the sheet is already gone. Destroy is deferred to the
    // end of the frame, so a button can close its own sheet from inside its click.
    if (GameObject* sheet = m_sheet.Get(); sheet && Engine::HasCurrent()) sheet->engine().Destroy(sheet);
    m_sheet.Reset();
}

void DevStore::Consume(const std::string& sku) {
    if (!m_ready) return;
    for (auto it = m_owned.begin(); it != m_owned.end(); ++it) {
        if (it->sku != sku) continue;
        // Copied out because the erase destroys the entry, and the report comes after it.
        const std::string payload = it->payload;
        m_owned.erase(it);
        Save();
        if (m_listener.onConsumed) m_listener.onConsumed(sku, payload);
        return;
    }
}

}  // namespace platform
