// The development store: purchases always succeed, the file is the store's record.
#include "platform/BillingService.h"

#include <nlohmann/json.hpp>

#include "platform/FileUtil.h"
#include "platform/Log.h"

namespace platform {

namespace {

// Keeps the owned products and the purchase history in memory and writes both to a JSON file after
// a purchase or a consume. Connect only stores the listener; the next Poll loads the file, reports
// ready and then goes through the owned products. Before that first Poll, Purchase logs a warning
// and Consume returns silently. Both change the lists, save, and report last, so a listener that
// calls back in works on lists that are already up to date.
std::vector<DevStore::Entry> ReadEntries(const nlohmann::json& j, const char* key) {
    std::vector<DevStore::Entry> out;
    auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return out;
    for (const auto& e : *it) {
        if (!e.is_object()) continue;
        auto sku = e.find("sku");
        auto payload = e.find("payload");
        if (sku == e.end() || !sku->is_string()) continue;
        // Only the sku decides whether an entry is kept: a payload that is absent or not text
        // becomes an empty one.
        out.push_back({sku->get<std::string>(),
                       payload != e.end() && payload->is_string() ? payload->get<std::string>() : ""});
    }
    return out;
}

nlohmann::json WriteEntries(const std::vector<DevStore::Entry>& list) {
    nlohmann::json a = nlohmann::json::array();
    for (const auto& e : list) a.push_back({{"sku", e.sku}, {"payload", e.payload}});
    return a;
}

}  // namespace

DevStore::DevStore(std::filesystem::path file) : m_file(std::move(file)) {}

bool DevStore::Parse(std::string_view text, std::vector<Entry>& owned, std::vector<Entry>& purchases) {
    // With exceptions turned off, bad JSON comes back as a discarded value. The return below then
    // leaves both output lists as they were.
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
        FileUtil::KeepAside(m_file, ".corrupt");
        m_owned.clear();
        m_purchases.clear();
    }
}

void DevStore::Save() const {
    if (auto r = FileUtil::WriteAtomic(m_file, Write(m_owned, m_purchases)); !r)
        Log::Error("DevStore::Save()[ " + r.error + " ] : " + m_file.string());
}

void DevStore::Connect(BillingListener listener) {
    m_listener = std::move(listener);
    m_connecting = true;
}

void DevStore::Poll() {
    if (!m_connecting) return;
    // Cleared at once, so one Connect gives one load and one round of reports; later polls stop at
    // the check above.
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
    if (sku.empty()) return;
    // The history grows with each purchase, while the owned list holds one entry per sku. Buying
    // "a" with payload "1" and then "2" leaves two history entries and one owned entry carrying
    // "2".
    m_purchases.push_back({sku, payload});
    bool have = false;
    for (auto& e : m_owned)
        if (e.sku == sku) {
            e.payload = payload;
            have = true;
        }
    if (!have) m_owned.push_back({sku, payload});
    Save();
    if (m_listener.onPurchased) m_listener.onPurchased(sku, payload);
}

void DevStore::Consume(const std::string& sku) {
    if (!m_ready) return;
    for (auto it = m_owned.begin(); it != m_owned.end(); ++it) {
        if (it->sku != sku) continue;
        // Copied because the erase destroys the entry, and the report still needs its payload. The
        // purchase history is left untouched.
        const std::string payload = it->payload;
        m_owned.erase(it);
        Save();
        if (m_listener.onConsumed) m_listener.onConsumed(sku, payload);
        return;
    }
}

}  // namespace platform
