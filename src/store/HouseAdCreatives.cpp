// House advertisement creatives, in the device language.
#include "store/HouseAdCreatives.h"

#include "store/StoreUtil.h"

namespace anvil {

std::vector<platform::HouseCreative> HouseAdCreatives() {
    return {
        {"Icon/Button/dice", store::Text(2901)},
        {"Icon/Tab/events", store::Text(2902)},
        {"Icon/Castle/05", store::Text(2903)},
        {"Icon/Tab/work", store::Text(2904)},
    };
}

}  // namespace anvil
