// UIHaveGoldShow and UIHaveCashShow: labels that show the purse's gold and cash every frame; a
// tap on the balance shows its exact figure (Korean money is written in units, the top groups only).
#pragma once
#include <cstdint>
#include <string>

#include "platform/Component.h"
#include "platform/Widgets.h"

namespace anvil {

// One balance of the purse on a label, written again every frame.
class UIHaveMoneyShow : public platform::Component {
public:
    platform::Text* textShow = nullptr;   // default: the label on the same object
    platform::Button* btnFull = nullptr;  // optional: shows the exact figure
    void Awake() override;
    void Update(float seconds) override;
    void OnClickFull();

protected:
    virtual int64_t Balance() const = 0;
    // The balance as the label writes it, in the language in effect.
    virtual std::string Written(int64_t balance) const = 0;
    // The text that tells the exact figure (`{0}` = the balance with separators).
    virtual int32_t FullText() const = 0;

private:
    // The balance and the language the label shows; it is written again only when either changes.
    int64_t m_shown = 0;
    int m_shownLanguage = -1;
};

// The gold, in the money format of the language.
class UIHaveGoldShow final : public UIHaveMoneyShow {
protected:
    int64_t Balance() const override;
    std::string Written(int64_t balance) const override;
    int32_t FullText() const override { return 3108; }
};

// The gems, with separators.
class UIHaveCashShow final : public UIHaveMoneyShow {
protected:
    int64_t Balance() const override;
    std::string Written(int64_t balance) const override;
    int32_t FullText() const override { return 3109; }
};

}  // namespace anvil
