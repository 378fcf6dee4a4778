// What the development store sells: the game's products at their list prices, named in the
// player's language, and the captions of its payment sheet.
#pragma once

#include <vector>

#include "platform/BillingService.h"

namespace anvil {

std::vector<platform::DevStore::Listing> StoreCatalogue();
platform::DevStore::SheetTexts StoreSheetTexts();

}  // namespace anvil
