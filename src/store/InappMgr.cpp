// Store products, the development-store bridge and the store's reports.
#include "store/InappMgr.h"

#include <charconv>
#include <cstdio>
#include <random>

#include "core/GameDataManagement.h"
#include "core/MathUtil.h"
#include "core/ServerMgr.h"
#include "platform/BillingService.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "store/StoreManagement.h"
#include "store/StoreUtil.h"
#include "tables/EtcTable.h"
#include "tables/Tables.h"
#include "ui/UIMsgBoxMgr.h"

namespace anvil {

namespace {

// Sells the store products and pays what they grant. InappMgr holds the products and hands
// requests to InAppDevStore, which passes them to the platform's billing service; the service's
// reports come back through the listener to InappMgr, which finds the product by sku. A consumable
// pays when its consumption is reported, a timer product at purchase and again from Update
// whenever its period has run out. Awake builds the products and the bridge, Init connects, and
// purchases go through only after the ready report has set m_isInit.
platform::Engine& Eng() { return platform::Engine::Current(); }

int64_t Tunable(int32_t n) { return Tables::Get<EtcTable>().GetLong(n); }

}  // namespace

// Gold is added, saved and announced here, while cash is left entirely to
// StoreManagement::PayCash; heart pays nothing.
void InappComponent::ReceiveReward() {
    GameDataManagement& purse = *GameDataManagement::Instance();
    switch (m_costType) {
        case eCOST_TYPE::gold:
            purse.AddGold(m_amount);
            ServerMgr::Save(save::gameData);
            UIMsgBoxMgr::Instance()->Notice(1342, {MathUtil::GetlongGoldString(m_amount)});
            break;
        case eCOST_TYPE::cash: StoreManagement::PayCash(m_amount); break;
        case eCOST_TYPE::heart: break;
    }
}

// A purchase pays nothing yet: it asks the store to consume the product, and the payment follows
// in OnProductConsumed.
void InappComponent_Consume::OnProductPurchased(const std::string& sku) {
    if (InappMgr::Exists()) InappMgr::Instance()->ConsumeProduct(sku.c_str());
}
// A consumable still reported as owned was bought but not consumed, so consuming it now completes
// the interrupted purchase and leads to its payment.
void InappComponent_Consume::OnRetrieveProductsFinised(const std::string& sku) {
    if (InappMgr::Exists()) InappMgr::Instance()->ConsumeProduct(sku.c_str());
}
void InappComponent_Consume::OnProductConsumed(const std::string&) { ReceiveReward(); }
std::string InappComponent_Consume::GetDest() const { return store::Text(1360); }

// Ownership alone pays nothing here; it lets Update pay once the stored period has run out.
void InappComponent_Timer::OnRetrieveProductsFinised(const std::string&) { m_isHave = true; }

void InappComponent_Timer::OnProductPurchased(const std::string&) {
    m_isHave = true;
    ReceiveReward();
    // Restarts the period after the payment. With the old stamp left in place, Update could find
    // the period over and pay a second time.
    SaveStartTime();
}

void InappComponent_Timer::SaveStartTime() {
    platform::Prefs& secure = Eng().securePrefs();
    secure.SetString(m_sku, std::to_string(Eng().device().NowTicks()));
    secure.Save();
}

// Seconds until the next payment, zero or less when it is due. With a period of 86400 and a stamp
// 3600 seconds old, 82800 remain. A missing or unreadable stamp counts as 0, so the time is
// measured from tick zero.
int64_t InappComponent_Timer::GetRemainTime() const {
    int64_t stamp = 0;
    const std::string text = Eng().securePrefs().GetString(m_sku, "0");
    if (std::from_chars(text.data(), text.data() + text.size(), stamp).ec != std::errc{}) stamp = 0;
    // Unsigned arithmetic: a far-off stamp wraps instead of overflowing.
    const int64_t elapsed = static_cast<int64_t>(static_cast<uint64_t>(Eng().device().NowTicks()) -
                                                 static_cast<uint64_t>(stamp)) /
                            platform::Device::kTicksPerSecond;
    return m_maxTime - elapsed;
}

void InappComponent_Timer::Update() {
    // One payment however long the game was closed; the period restarts from now.
    if (m_isHave && GetRemainTime() <= 0) {
        ReceiveReward();
        SaveStartTime();
    }
}

std::string InappComponent_Timer::GetDest() const {
    const int32_t t = static_cast<int32_t>(m_maxTime);
    // Only the hours beyond whole days are shown: 14400 seconds gives 4, and 90000 gives 1.
    return StringFormat::Format(store::Text(1335), {(t % 86400) / 3600});
}

void InAppDevStore::Init() {
    platform::BillingService* billing = Eng().billing();
    if (!billing) {
        platform::Log::Error("InAppDevStore::Init()[ null == billing ]");
        return;
    }
    // The handlers look the manager up when they run instead of capturing it, so a report that
    // arrives after it is gone is dropped.
    platform::BillingListener l;
    l.onOwned = [](const std::string& sku) {
        if (InappMgr::Exists()) InappMgr::Instance()->OnRetrieveProductsFinised(sku);
    };
    l.onPurchased = [](const std::string& sku, const std::string& payload) {
        if (InappMgr::Exists()) InappMgr::Instance()->OnProductPurchased(sku, payload);
    };
    l.onConsumed = [](const std::string& sku, const std::string& payload) {
        if (InappMgr::Exists()) InappMgr::Instance()->OnProductConsumed(sku, payload);
    };
    l.onReady = [] {
        if (!InappMgr::Exists()) return;
        InappMgr& mgr = *InappMgr::Instance();
        // From here on Reaches lets requests through. The details are asked for only now, since
        // the query needs a connected store.
        mgr.m_isInit = true;
        std::vector<std::string> skus;
        for (const auto& p : mgr.getInappList()) skus.push_back(p->getSku());
        if (mgr.m_inappBase) mgr.m_inappBase->QueryDetails(skus);
    };
    l.onDetails = [](const std::vector<platform::ProductDetails>& details) {
        std::vector<std::pair<std::string, std::string>> prices;
        prices.reserve(details.size());
        for (const auto& d : details) prices.emplace_back(d.sku, d.price);
        if (InappMgr::Exists()) InappMgr::Instance()->OnProductDetails(prices);
    };
    l.onCancelled = [](const std::string& sku) {
        if (InappMgr::Exists()) InappMgr::Instance()->OnPurchaseCancelled(sku);
    };
    billing->Connect(std::move(l));
}

void InAppDevStore::QueryDetails(const std::vector<std::string>& skus) {
    if (platform::BillingService* billing = Eng().billing()) billing->QueryDetails(skus);
}

void InAppDevStore::SuccsesPurchase(const std::string& sku) {
    // The payload sent here is the one PayloadMatches compares when the purchase and its
    // consumption are reported.
    if (platform::BillingService* billing = Eng().billing())
        billing->Purchase(sku, InappMgr::DeveloperPayload());
}

void InAppDevStore::ConsumeProduct(const std::string& sku) {
    if (platform::BillingService* billing = Eng().billing()) billing->Consume(sku);
}

void InappMgr::Awake() {
    using T = InappComponent::eCOST_TYPE;
    // `amount` and `period` are row numbers of EtcTable, not values: "inapp_cash_4" pays the cash
    // in row 40 each time the seconds in row 41 have passed. `money` is passed on as it stands.
    auto timer = [&](const char* sku, int32_t amount, int32_t period, int64_t money) {
        m_inappComponentList.push_back(
            std::make_unique<InappComponent_Timer>(sku, T::cash, Tunable(amount), money, Tunable(period)));
    };
    auto consume = [&](const char* sku, int32_t amount, int64_t money) {
        m_inappComponentList.push_back(
            std::make_unique<InappComponent_Consume>(sku, T::cash, Tunable(amount), money));
    };
    timer("inapp_cash_4", 40, 41, 2000);
    timer("inapp_cash_5", 42, 43, 6000);
    timer("inapp_cash_6", 44, 45, 12000);
    consume("inapp_cash_3", 46, 9000);
    consume("inapp_cash_2", 47, 3000);
    consume("inapp_cash_1", 48, 1000);
    m_inappBase = std::make_unique<InAppDevStore>();
}

void InappMgr::Update(float) {
    for (auto& p : m_inappComponentList) p->Update();
}

void InappMgr::Init() {
    if (m_inappBase) m_inappBase->Init();
}

// True when a request may go to the store. Before the ready report it starts a connection and
// answers false, so that request is dropped, not queued, and the caller has to ask again.
bool InappMgr::Reaches(const char* sku, const char* nullError) {
    if (!sku) {
        platform::Log::Error(nullError);
        return false;
    }
    if (!m_inappBase) return false;
    if (!m_isInit) {
        Init();
        return false;
    }
    return true;
}

void InappMgr::SuccsesPurchase(const char* sku) {
    if (!Reaches(sku, "InappMgr::SuccsesPurchase()[ null == _strSku ]")) return;
    // One payment sheet at a time: a second tap while it is open buys nothing more.
    if (IsPurchasing()) return;
    // Set before the store is called, so a report that arrives during the call finds the sku to
    // clear. A purchase or a cancellation of the same sku ends the wait.
    m_purchasing = sku;
    m_inappBase->SuccsesPurchase(sku);
}

void InappMgr::ConsumeProduct(const char* sku) {
    if (Reaches(sku, "InappMgr::ConsumeProduct()[ null == _consume ]")) m_inappBase->ConsumeProduct(sku);
}

// The list keeps ownership of the product returned; an unknown sku gives null, which the callers
// check.
InappComponent* InappMgr::Find(const std::string& sku) const {
    for (auto& p : m_inappComponentList)
        if (p->IsExist(sku)) return p.get();
    return nullptr;
}

// Created on first use and then read back from the secure preferences, so a purchase begun before
// a restart still matches afterwards.
std::string InappMgr::DeveloperPayload() {
    platform::Prefs& secure = Eng().securePrefs();
    std::string payload = secure.GetString(kPayloadKey);
    if (payload.empty()) {
        // From the machine, not the game's seeded source: every installation gets its own, and
        // the game's draws stay as they were.
        std::random_device rd;
        const uint64_t a = (static_cast<uint64_t>(rd()) << 32) | rd();
        const uint64_t b = (static_cast<uint64_t>(rd()) << 32) | rd();
        // Two 64-bit numbers of 16 hexadecimal digits each, zero-padded, make 32 characters; the
        // last byte holds the terminator.
        char buf[33];
        std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(a),
                      static_cast<unsigned long long>(b));
        payload = buf;
        secure.SetString(kPayloadKey, payload);
        secure.Save();
    }
    return payload;
}

bool InappMgr::PayloadMatches(const std::string& payload) const {
    if (payload == DeveloperPayload()) return true;
    platform::Log::Error("InappMgr::PayloadMatches()[ developer payload does not match ]");
    UIMsgBoxMgr::Instance()->OpenMsgBox(UIMsgBox::eBTN_TYPE::OK_BTN, "", "hacking?");
    return false;
}

void InappMgr::OnRetrieveProductsFinised(const std::string& sku) {
    if (InappComponent* p = Find(sku)) p->OnRetrieveProductsFinised(sku);
}

void InappMgr::OnProductPurchased(const std::string& sku, const std::string& developerPayload) {
    // Cleared before the checks below, so a report that is turned down does not block the next
    // purchase.
    if (sku == m_purchasing) m_purchasing.clear();
    InappComponent* p = Find(sku);
    if (!p || !PayloadMatches(developerPayload)) return;
    p->OnProductPurchased(sku);
    // Listeners hear of the purchase after the product has handled it; for a consumable that means
    // consumption was requested, not that the reward was paid.
    onPurchased.Invoke(sku);
}

void InappMgr::OnProductDetails(const std::vector<std::pair<std::string, std::string>>& prices) {
    // Raised for any answer, even an empty one; a sku without a matching product is skipped.
    m_pricesKnown = true;
    for (const auto& [sku, price] : prices)
        if (InappComponent* p = Find(sku)) p->setPrice(price);
}

void InappMgr::OnPurchaseCancelled(const std::string& sku) {
    if (sku == m_purchasing) m_purchasing.clear();
    onCancelled.Invoke(sku);
}

// The last step of a consumable, where its reward is paid; an unknown sku or a foreign payload
// stops it before that.
void InappMgr::OnProductConsumed(const std::string& sku, const std::string& developerPayload) {
    InappComponent* p = Find(sku);
    if (!p || !PayloadMatches(developerPayload)) return;
    p->OnProductConsumed(sku);
}

}  // namespace anvil
