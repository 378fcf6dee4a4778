// Fuzzes the development store's record: any text it accepts must write back and read again to
// the same entries.
#include <cstdint>
#include <string_view>

#include "platform/BillingService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<platform::DevStore::Entry> owned, purchases;
    if (!platform::DevStore::Parse(text, owned, purchases)) return 0;
    std::vector<platform::DevStore::Entry> owned2, purchases2;
    if (!platform::DevStore::Parse(platform::DevStore::Write(owned, purchases), owned2, purchases2))
        __builtin_trap();
    auto same = [](const auto& a, const auto& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].sku != b[i].sku || a[i].payload != b[i].payload) return false;
        return true;
    };
    if (!same(owned, owned2) || !same(purchases, purchases2)) __builtin_trap();
    return 0;
}
