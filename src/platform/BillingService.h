// BillingService: the store client the game talks to (connect, product details, purchase through
// the store's payment sheet, consume, and their reports), and DevStore, the local development
// store that draws its own payment sheet and keeps its owned products in a file of the data folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"

namespace platform {

class Engine;
class GameObject;

// A product as the store sells it: the price is the store's own text, with its currency, so the
// game shows it as given and never computes one.
struct ProductDetails {
    std::string sku;
    std::string price;         // "₩1,000", "$0.99"
    std::string currencyCode;  // ISO 4217: "KRW"
    int64_t priceMicros = 0;   // the price in millionths of the currency's unit
};

// The reports of the store, delivered on the main thread.
struct BillingListener {
    std::function<void(const std::string& sku)> onOwned;  // listed as owned when connecting
    std::function<void(const std::string& sku, const std::string& payload)> onPurchased;
    std::function<void(const std::string& sku, const std::string& payload)> onConsumed;
    std::function<void()> onReady;  // requests can be served from now on
    std::function<void(const std::vector<ProductDetails>&)>
        onDetails;                                            // the products asked for that it sells
    std::function<void(const std::string& sku)> onCancelled;  // the player closed the payment sheet
};

class BillingService {
public:
    virtual ~BillingService() = default;
    // Starts connecting; once connected (on a later frame, as a store would), reports ready and
    // then every owned product.
    virtual void Connect(BillingListener listener) = 0;
    virtual bool ready() const = 0;
    // Asks for the details of the products; reported (those it sells) by onDetails on a later frame.
    virtual void QueryDetails(const std::vector<std::string>& skus) = 0;
    // Opens the store's payment sheet for the product; nothing is bought until the player confirms
    // there (then onPurchased, with the payload handed back with the purchase and its consume);
    // a cancel reports onCancelled and buys nothing. One sheet at a time: a second is refused.
    virtual void Purchase(const std::string& sku, const std::string& payload) = 0;
    // Consumes an owned product; nothing is reported when it is not owned.
    virtual void Consume(const std::string& sku) = 0;
};

// Owned products and the purchase history live in "<data>/devstore.json":
//   {"owned":[{"sku":"inapp_cash_4","payload":"..."}], "purchases":[{"sku":..., "payload":...}]}
// An unreadable file is kept aside and the store starts empty. What it sells is its catalogue,
// which the program hands it, as a store's console would hold it. Its payment sheet
// ("DevStoreSheet": the product, its price, "btnConfirm" and "btnCancel") stands for the phone
// store's and is drawn in front of everything.
class DevStore final : public BillingService {
public:
    struct Entry {
        std::string sku;
        std::string payload;
    };
    struct Listing {
        std::string sku;
        std::string title;  // the sheet's name of the product
        int64_t priceMicros = 0;
        std::string currencyCode;
    };
    // The sheet's two buttons, in the player's language.
    struct SheetTexts {
        std::string confirm = "Buy";
        std::string cancel = "Cancel";
    };
    static constexpr const char* kSheetName = "DevStoreSheet";

    // Without an engine there is no sheet to confirm on, so every purchase is cancelled.
    DevStore(Engine* engine, std::filesystem::path file);
    ~DevStore() override;

    // Asked at each query and each sheet, so a changed language shows at once.
    std::function<std::vector<Listing>()> catalogue;
    std::function<SheetTexts()> sheetTexts;

    void Connect(BillingListener listener) override;
    bool ready() const override { return m_ready; }
    // Completes a connection and answers detail queries under way (the run calls it at the end of
    // every frame).
    void Poll();
    void QueryDetails(const std::vector<std::string>& skus) override;
    void Purchase(const std::string& sku, const std::string& payload) override;
    void Consume(const std::string& sku) override;
    // The sheet's buttons.
    void Confirm();
    void Cancel();
    bool sheetOpen() const { return !m_sheetSku.empty(); }

    // A store's price text: "₩1,000", "¥120", "$0.99", "€1.99"; another currency as "CHF 1.50".
    static std::string FormatPrice(int64_t priceMicros, const std::string& currencyCode);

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
    Engine* m_engine;
    std::vector<std::vector<std::string>> m_queries;
    std::string m_sheetSku, m_sheetPayload;
    Weak<GameObject> m_sheet;
    void Load();
    void Save() const;
    std::optional<Listing> Find(const std::string& sku) const;
    void OpenSheet(const Listing& listing);
    void CloseSheet();
};

}  // namespace platform
