// The events tab's cards as drawn: every row of the event table locked, ready with its gold
// requirement, running and finished, in all three languages. Every label shown keeps the smallest
// type size once fitted into its box with the game's own font, stays on its card and meets no
// other piece; a running card draws its time and bar in their own colours while its button still
// cannot be pressed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "events/EventManagement.h"
#include "events/UIEventDlg.h"
#include "platform/Automation.h"
#include "platform/Device.h"
#include "platform/Widgets.h"
#include "support/LabelFit.h"
#include "support/TestRun.h"

using namespace anvil;
using testing_support::Inside;
using testing_support::kSmallestType;
using testing_support::LabelFitter;
using testing_support::Meet;
using testing_support::TestRun;
using S = EventData::eSTATE;

namespace {

// 2024-03-01 12:00 local, in ticks.
constexpr int64_t kT0 = 638'448'336'000'000'000;

using Language = testing_support::LayoutLanguage;

struct Shown {
    const char* state;
    S expected;
};
// Every state whose card shows text of its own; a running one has just started, so its whole
// time shows.
constexpr Shown kStates[] = {{"NEED_BUY", S::NEED_BUY},
                             {"READY", S::READY},
                             {"COMPLETE_WAIT", S::COMPLETE_WAIT},
                             {"COMPLETE", S::COMPLETE}};

AppOptions Main(const char* language) {
    AppOptions o;
    o.scene = "MainScene";
    o.language = language;
    o.clock = kT0;
    return o;
}

// Every slot showing its own row of the table, all in `state`, started now.
void SetAllSlots(const char* state, size_t count, int64_t now) {
    std::string json = R"({"count":")" + std::to_string(count) + "\"";
    for (size_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        json += ",\"event_index_" + n + "\":\"" + n + "\",\"event_equipInvenSlot_" + n + "\":\"0\"";
        json += ",\"event_state_" + n + "\":\"" + state + "\",\"event_startTime_" + n + "\":\"" +
                std::to_string(now) + "\"";
    }
    json += R"(,"eventExp":"0"})";
    ASSERT_TRUE(EventManagement::Instance()->SetData(json));
}

struct Piece {
    std::string name;
    platform::Rect rect;
};

platform::Rect RectOf(platform::GameObject* o) {
    if (auto* w = o->GetComponent<platform::Widget>()) return w->WorldRect();
    return {};
}

// The pieces that are shown.
void AddShown(std::vector<Piece>& out, std::initializer_list<platform::GameObject*> pieces) {
    for (platform::GameObject* o : pieces) {
        ASSERT_NE(o, nullptr);
        if (o->activeInHierarchy()) out.push_back({o->name(), RectOf(o)});
    }
}

void ExpectApart(const std::vector<Piece>& pieces, const platform::Rect& within, const std::string& where) {
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_TRUE(Inside(pieces[i].rect, within)) << where << " " << pieces[i].name;
        for (size_t j = i + 1; j < pieces.size(); ++j)
            EXPECT_FALSE(Meet(pieces[i].rect, pieces[j].rect))
                << where << " " << pieces[i].name << " meets " << pieces[j].name;
    }
}

class EventLayout : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override {
        run = std::make_unique<TestRun>(Main(GetParam().code));
        run->Frames(3);
        ASSERT_TRUE(run->Press("*/toggleTabList/tabEvents"));
        run->Frames(2);
    }
    // Shows every slot in `state` and returns the cards in slot order.
    std::vector<UIEventSlot*> Cards(const Shown& shown) {
        const size_t count = EventManagement::Instance()->getDataList().size();
        SetAllSlots(shown.state, count, run->engine().device().NowTicks());
        run->Frames(2);
        std::vector<UIEventSlot*> cards;
        for (const auto& item : UIEventDlg::Instance()->eventListDlg->m_itemList) {
            auto* card = dynamic_cast<UIEventSlot*>(item.Get());
            EXPECT_NE(card, nullptr);
            if (!card) continue;
            EXPECT_EQ(EventManagement::Instance()->GetEventData(card->eventData)->state, shown.expected);
            cards.push_back(card);
        }
        EXPECT_EQ(cards.size(), count);
        return cards;
    }
    std::unique_ptr<TestRun> run;
};

TEST_P(EventLayout, EveryCardKeepsTheSmallestTypeSizeAndItsPiecesApartInEveryState) {
    LabelFitter fitter(run->rt().resources().root(), GetParam().language);
    for (const Shown& shown : kStates) {
        const std::vector<UIEventSlot*> cards = Cards(shown);
        platform::Rect above{};
        for (size_t i = 0; i < cards.size(); ++i) {
            UIEventSlot* slot = cards[i];
            platform::GameObject* root = slot->gameObject();
            const std::string where =
                std::string(GetParam().code) + " " + shown.state + " row " + std::to_string(i + 1);
            const platform::Rect card = RectOf(root->FindChild("card"));
            if (i > 0) {
                EXPECT_FALSE(Meet(card, above)) << where << " meets the card above";
            }
            above = card;

            // On the card: the picture, name, description, time, chance, reward and the button.
            std::vector<Piece> onCard;
            AddShown(onCard,
                     {slot->icon->gameObject(), slot->textName->gameObject(), slot->textDest->gameObject(),
                      root->FindChild("timeIcon"), slot->textTime->gameObject(), slot->textRate->gameObject(),
                      slot->reward_gold, slot->reward_cash, slot->textReward->gameObject(),
                      slot->btnEvent->gameObject()});
            ExpectApart(onCard, card, where);

            // On the button: what its state shows.
            const platform::Rect button = slot->btnImage->WorldRect();
            std::vector<Piece> onButton;
            AddShown(onButton,
                     {slot->textStart->gameObject(), slot->needGold, slot->textCompleteWait->gameObject(),
                      slot->imageTimeBar->FindChild("back"), slot->lockImage->FindChild("priceIcon"),
                      slot->textLockOpenCost->gameObject()});
            ExpectApart(onButton, button, where);

            for (platform::Text* t :
                 {slot->textName, slot->textDest, slot->textTime, slot->textRate, slot->textReward,
                  slot->textStart, slot->textCompleteWait, slot->textLockOpenCost}) {
                if (!t->gameObject()->activeInHierarchy() || t->text.empty()) continue;
                const platform::sdl::FittedText fit = fitter.Fit(*t);
                EXPECT_TRUE(fit.fits) << where << " " << t->text;
                EXPECT_GE(fit.pixelSize, kSmallestType) << where << " " << t->text;
            }
        }
    }
}

// What lies below a button that cannot act is drawn grey and half clear: the time of a running
// expedition must not lie below its button, and the button must still refuse a press.
TEST_P(EventLayout, ARunningCardShowsItsTimeInItsOwnColoursOnAButtonThatCannotAct) {
    auto disabledAbove = [](platform::GameObject* o) {
        const platform::Selectable* s = o->GetComponentInParent<platform::Selectable>();
        return s && !s->interactable();
    };
    for (UIEventSlot* slot : Cards(kStates[2])) {
        const std::string where = std::string(GetParam().code) + " slot " + std::to_string(slot->eventData);
        EXPECT_FALSE(slot->btnEvent->interactable()) << where;
        EXPECT_FALSE(run->Press("*/eventDlg/" + slot->gameObject()->name() + "/btnEvent")) << where;
        EXPECT_EQ(EventManagement::Instance()->GetEventData(slot->eventData)->state, S::COMPLETE_WAIT)
            << where;
        ASSERT_TRUE(slot->textCompleteWait->gameObject()->activeInHierarchy()) << where;
        ASSERT_TRUE(slot->imageTimeFill->gameObject()->activeInHierarchy()) << where;
        EXPECT_FALSE(disabledAbove(slot->textCompleteWait->gameObject())) << where << " time";
        EXPECT_FALSE(disabledAbove(slot->imageTimeFill->gameObject())) << where << " bar";
    }
    // Ready and finished, the caption is the button's own and sinks with it when pressed.
    for (const Shown& shown : {kStates[1], kStates[3]}) {
        for (UIEventSlot* slot : Cards(shown)) {
            EXPECT_EQ(slot->textCompleteWait->gameObject()->GetComponentInParent<platform::Selectable>(),
                      slot->btnEvent)
                << shown.state;
            EXPECT_TRUE(slot->btnEvent->interactable()) << shown.state;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, EventLayout, ::testing::ValuesIn(testing_support::kLayoutLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return std::string(info.param.code);
                         });

}  // namespace
