// The development store's catalogue.
#include "store/StoreCatalogue.h"

#include "core/StringFormat.h"
#include "store/InappMgr.h"
#include "store/StoreUtil.h"

namespace anvil {

// Turns InappMgr's product list into the listings the development store sells, and supplies the
// two texts of its payment sheet.
std::vector<platform::DevStore::Listing> StoreCatalogue() {
    constexpr const char* kOfferSku = "inapp_cash_1";  // sold as the events page's one-time pack
    std::vector<platform::DevStore::Listing> list;
    for (const auto& p : InappMgr::Instance()->getInappList()) {
        const std::string title = p->getSku() == kOfferSku
                                      ? store::Text(2686)
                                      : StringFormat::Format(store::Text(3205), {p->getAmount()});
        // The list price in won is scaled by a million for the listing: 1100 won goes in as
        // 1100000000, which 64 bits hold easily.
        list.push_back({p->getSku(), title, p->getMoney() * 1000000, "KRW"});
    }
    return list;
}

platform::DevStore::SheetTexts StoreSheetTexts() { return {store::Text(2688), store::Text(1009)}; }

}  // namespace anvil
