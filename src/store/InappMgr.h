// InappMgr: the store products that pay cash (three consumables, three owned products that pay
// again every period), the billing bridge that reaches the store, and the store's reports.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/XcSingleton.h"
#include "platform/Event.h"

namespace anvil {

class InappComponent {
public:
    enum class eCOST_TYPE { gold = 0, cash = 1, heart = 2 };

    InappComponent(std::string sku, eCOST_TYPE costType, int64_t amount, int64_t money)
        : m_sku(std::move(sku)), m_costType(costType), m_amount(amount), m_money(money) {}
    virtual ~InappComponent() = default;

    virtual void OnProductPurchased(const std::string& /*sku*/) {}
    virtual void OnProductConsumed(const std::string& /*sku*/) {}
    virtual void OnRetrieveProductsFinised(const std::string& /*sku*/) {}
    virtual void Update() {}
    virtual std::string GetDest() const { return {}; }
    virtual bool IsHaveInven() const { return false; }
    virtual int64_t GetRemainTime() const { return 0; }

    bool IsExist(const std::string& sku) const { return sku == m_sku; }
    // Pays `m_amount` of the cost type, saves and tells the player.
    void ReceiveReward();

    const std::string& getSku() const { return m_sku; }
    int64_t getAmount() const { return m_amount; }
    eCOST_TYPE getCostType() const { return m_costType; }
    int64_t getMoney() const { return m_money; }
    // The price as the store gives it, with its currency; empty until the store has told it.
    const std::string& getPrice() const { return m_price; }
    void setPrice(std::string price) { m_price = std::move(price); }

protected:
    std::string m_sku;
    eCOST_TYPE m_costType;
    int64_t m_amount;
    int64_t m_money;  // list price in won: what the development store lists it at
    std::string m_price;
};

// Paid once per purchase, on the consume report.
class InappComponent_Consume : public InappComponent {
public:
    using InappComponent::InappComponent;
    void OnProductPurchased(const std::string& sku) override;
    void OnProductConsumed(const std::string& sku) override;
    void OnRetrieveProductsFinised(const std::string& sku) override;
    std::string GetDest() const override;
};

// Owned: paid at purchase and then every `m_maxTime` seconds while the store reports it owned.
class InappComponent_Timer : public InappComponent {
public:
    InappComponent_Timer(std::string sku, eCOST_TYPE costType, int64_t amount, int64_t money, int64_t maxTime)
        : InappComponent(std::move(sku), costType, amount, money), m_maxTime(maxTime) {}
    void OnProductPurchased(const std::string& sku) override;
    void OnRetrieveProductsFinised(const std::string& sku) override;
    void Update() override;
    std::string GetDest() const override;
    bool IsHaveInven() const override { return m_isHave; }
    // Seconds left until the next payment; far below 0 when it was never paid.
    int64_t GetRemainTime() const override;
    // The last payment's moment, in the scrambled preferences under the product's identifier.
    void SaveStartTime();

private:
    int64_t m_maxTime;
    bool m_isHave = false;
};

// The bridge to the billing service; the base does nothing.
class InAppBase {
public:
    virtual ~InAppBase() = default;
    virtual void Init() {}
    virtual void SuccsesPurchase(const std::string& /*sku*/) {}
    virtual void ConsumeProduct(const std::string& /*sku*/) {}
    virtual void QueryDetails(const std::vector<std::string>& /*skus*/) {}
};

// The bridge to the platform's store client (the development store when run here). Once the store
// is ready it asks for every product's price.
class InAppDevStore : public InAppBase {
public:
    void Init() override;
    void SuccsesPurchase(const std::string& sku) override;
    void ConsumeProduct(const std::string& sku) override;
    void QueryDetails(const std::vector<std::string>& skus) override;
};

class InappMgr : public PersistentMgr<InappMgr> {
public:
    static constexpr const char* kObjectName = "InAppMgr";

    std::vector<std::unique_ptr<InappComponent>> m_inappComponentList;
    std::unique_ptr<InAppBase> m_inappBase;
    bool m_isInit = false;

    void Awake() override;
    void Update(float seconds) override;

    void Init();
    void SuccsesPurchase(const char* sku);
    void ConsumeProduct(const char* sku);
    void OnRetrieveProductsFinised(const std::string& sku);
    void OnProductPurchased(const std::string& sku, const std::string& developerPayload);
    void OnProductConsumed(const std::string& sku, const std::string& developerPayload);
    // Reports: the prices the store gives; the player closed the payment sheet without buying.
    void OnProductDetails(const std::vector<std::pair<std::string, std::string>>& prices);
    void OnPurchaseCancelled(const std::string& sku);

    // A purchase is on the store's payment sheet, waiting for the player (one at a time).
    bool IsPurchasing() const { return !m_purchasing.empty(); }
    // Whether the store has answered the price question (a product without a price is not sold).
    bool pricesKnown() const { return m_pricesKnown; }
    // After the store's purchase report has been handled (a consumable then pays on its consume).
    platform::Event<const std::string&> onPurchased;
    platform::Event<const std::string&> onCancelled;

    bool isInit() const { return m_isInit; }
    const std::vector<std::unique_ptr<InappComponent>>& getInappList() const { return m_inappComponentList; }
    bool IsHaveInven(const std::string&) const { return false; }

    // This installation's developer payload: a random value made on first use and kept in the
    // scrambled preferences, so a report made for another installation does not match.
    static std::string DeveloperPayload();
    static constexpr const char* kPayloadKey = "developerPayload";

private:
    // Whether a call about `sku` can go to the store now: a missing sku logs `nullError`, and the
    // first call before the store is up starts it instead.
    bool Reaches(const char* sku, const char* nullError);
    InappComponent* Find(const std::string& sku) const;
    bool PayloadMatches(const std::string& payload) const;
    std::string m_purchasing;
    bool m_pricesKnown = false;
};

}  // namespace anvil
