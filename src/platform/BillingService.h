// BillingService: the store client the game talks to (connect, purchase, consume, and reports
// of owned products, purchases and consumes), and DevStore, the local development store that
// keeps its owned products in a file of the data folder.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The reports of the store, delivered on the main thread.
struct BillingListener {
    std::function<void(const std::string& sku)> onOwned;  // listed as owned when connecting
    std::function<void(const std::string& sku, const std::string& payload)> onPurchased;
    std::function<void(const std::string& sku, const std::string& payload)> onConsumed;
    std::function<void()> onReady;  // requests can be served from now on
};

class BillingService {
public:
    virtual ~BillingService() = default;
    // Starts connecting; once connected (on a later frame, as a store would), reports ready and
    // then every owned product.
    virtual void Connect(BillingListener listener) = 0;
    virtual bool ready() const = 0;
    // Buys the product; the payload is handed back with the purchase and its consume.
    virtual void Purchase(const std::string& sku, const std::string& payload) = 0;
    // Consumes an owned product; nothing is reported when it is not owned.
    virtual void Consume(const std::string& sku) = 0;
};

// Owned products and the purchase history live in "<data>/devstore.json":
//   {"owned":[{"sku":"inapp_cash_4","payload":"..."}], "purchases":[{"sku":..., "payload":...}]}
// An unreadable file is kept aside and the store starts empty.
class DevStore final : public BillingService {
public:
    struct Entry {
        std::string sku;
        std::string payload;
    };
    explicit DevStore(std::filesystem::path file);

    void Connect(BillingListener listener) override;
    bool ready() const override { return m_ready; }
    // Completes a connection under way (the run calls it at the end of every frame).
    void Poll();
    void Purchase(const std::string& sku, const std::string& payload) override;
    void Consume(const std::string& sku) override;

    const std::vector<Entry>& owned() const { return m_owned; }
    const std::vector<Entry>& purchases() const { return m_purchases; }
    const std::filesystem::path& file() const { return m_file; }

    // The file's text: false when it is not a store record (entries that are not objects with a
    // text "sku" are skipped).
    static bool Parse(std::string_view text, std::vector<Entry>& owned, std::vector<Entry>& purchases);
    static std::string Write(const std::vector<Entry>& owned, const std::vector<Entry>& purchases);

private:
    std::filesystem::path m_file;
    BillingListener m_listener;
    bool m_ready = false;
    bool m_connecting = false;
    std::vector<Entry> m_owned;
    std::vector<Entry> m_purchases;
    void Load();
    void Save() const;
};

}  // namespace platform
