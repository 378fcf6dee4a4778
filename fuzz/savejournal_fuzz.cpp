// Fuzzes the save-point journal reader: any bytes as the journal a start finds. A journal it
// takes names plain files of the folder only, and writes back to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/SaveWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto entries = platform::ReadSaveJournal(text);
    if (!entries) return 0;
    for (const auto& e : *entries) {
        if (e.name.find('/') != std::string::npos || e.temporary.find('/') != std::string::npos) std::abort();
        if (!platform::IsTemporaryName(e.temporary) || platform::IsTemporaryName(e.name)) std::abort();
    }
    if (platform::WriteSaveJournal(*entries) != text) std::abort();
    return 0;
}
