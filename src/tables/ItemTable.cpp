// Item records.
#include "tables/ItemTable.h"

#include "tables/StringTable.h"
#include "tables/Tables.h"

namespace anvil {

namespace {

// Converts an item's subType between its sheet text and the stored number, using the enumeration
// that the item's type selects, and looks up an item's texts by number. ItemSubType calls the two
// switches as a sheet row is read or written, so type must be filled in before subType.
template <class Sub>
int32_t SubTypeFrom(const Row& row, const std::string& column) {
    // Starts at zero, so a column the converter leaves alone yields 0.
    Sub sub{};
    Converter::Convert(sub, row, column);
    return static_cast<int32_t>(sub);
}

template <class Sub>
std::string SubTypeText(int32_t subType) {
    return convert::ToText(static_cast<Sub>(subType));
}

}  // namespace

void ReadItemSubType(eITEM_TYPE type, const Row& row, const std::string& column, int32_t& subType) {
    switch (type) {
        case eITEM_TYPE::weapon: subType = SubTypeFrom<eWEAPON>(row, column); break;
        case eITEM_TYPE::use: subType = SubTypeFrom<eUSE>(row, column); break;
        case eITEM_TYPE::active: subType = SubTypeFrom<eACTIVE>(row, column); break;
        default: break;
    }
}

std::string ItemSubTypeText(eITEM_TYPE type, int32_t subType) {
    switch (type) {
        case eITEM_TYPE::weapon: return SubTypeText<eWEAPON>(subType);
        case eITEM_TYPE::use: return SubTypeText<eUSE>(subType);
        case eITEM_TYPE::active: return SubTypeText<eACTIVE>(subType);
        default: return convert::ToText(subType);
    }
}

// Looked up at each call, so a language change shows in the next one.
std::string ItemRecord::getName() const { return Tables::Get<StringTable>().GetText(nameIdx); }
std::string ItemRecord::getDest() const { return Tables::Get<StringTable>().GetText(destIdx); }

}  // namespace anvil
