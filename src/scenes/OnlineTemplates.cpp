/*
 * Builds from code the object trees of the rank row, the rank list, the achievements, the nickname
 * dialog and the two transfer-code dialogs. Each builder makes its frame and widgets, stores
 * pointers to them in the fields of the root's component and returns the root. Widgets that show
 * live values start with an empty text or a full bar, so they mean nothing until those fields are
 * used. The rank row's builder serves twice: as the template of the list's rows and, called
 * directly, for the player's own pinned row. The dialogs and the row can be loaded by path only
 * after the registration at the end has run.
 */
#include "scenes/Builders.h"

#include <string>

#include "online/UINickNameDlg.h"
#include "online/UIRankList.h"
#include "online/UITransferDlg.h"
#include "platform/Resources.h"
#include "scenes/WidgetKit.h"

namespace anvil {

using namespace platform;

namespace {

// The step from one row to the next; with cards 70 high it leaves a gap of 8.
constexpr float kRowHeight = 78;
constexpr Vec2 kRowSize{580, 70};

// A row: the place (on a medal for 1 to 3), the name, the best grade, the prize in gems.
GameObject* BuildRankSlot(Engine& engine) {
    GameObject* root = engine.CreateObject("UIRankSlot");
    kit::Card(root, "card", {}, kRowSize);
    auto* slot = root->AddComponent<UIRankSlot>();
    // The medal of places 1 to 3: a gold ring around the place.
    Image* medal = kit::MakeShape(root, "imageMedal", {-245, 0, -1}, {86, 52}, {0.95f, 0.79f, 0.30f, 0.18f});
    medal->borderWidth = 3;
    medal->borderColor = pal::kGold;
    slot->imageMedal = medal->gameObject();
    // A lower z is nearer the viewer, so at -2 the place number stays in front of the medal at -1.
    ANVIL_BUILD(slot->textRank, kit::MakeText, root, "", {-245, 0, -2}, {90, 60}, 22);
    slot->textRank->bold = true;
    // The name above the best grade, so that the longest name (16 letters, as wide as Hangul
    // or kanji) keeps its size on one line.
    ANVIL_BUILD(slot->textName, kit::MakeText, root, "", {4, 14, -1}, {392, 36}, 24);
    // The box is centred on x 4 and 392 wide, so left-aligned text starts at -192, just right of
    // the medal's edge at -202.
    slot->textName->alignment = TextAlign::Left;
    // The name's box ends about where the grade's begins (y -4 and -3), so a second line would run
    // into the grade.
    slot->textName->wrap = false;
    ANVIL_BUILD(slot->textScore, kit::MakeText, root, "", {4, -18, -1}, {392, 30}, 22, pal::kEmber);
    slot->textScore->alignment = TextAlign::Left;
    // Both icons take the same spot left of the amount, so they overlap unless one of them is
    // hidden.
    ANVIL_BUILD(slot->imageCash, kit::Icon, root, "Icon/Money/cash", {232, 0, -1}, 32);
    ANVIL_BUILD(slot->imageGold, kit::Icon, root, "Icon/Money/gold", {232, 0, -1}, 32);
    ANVIL_BUILD(slot->cost, kit::MakeText, root, "", {270, 0, -1}, {40, 60}, 24, pal::kCash);
    return root;
}

GameObject* BuildRankListDlg(Engine& engine) {
    auto [dlg, p, popIn] =
        kit::ModalDialog<UIRankListDlg>(engine, "UIRankListDlg", {640, 1100}, {.border = pal::kGold});
    // The title centred; its cup at the left as the other dialogs carry theirs.
    kit::Icon(p, "titleIcon", "Icon/Button/rank", {-250, 495, -1}, 64);
    kit::Caption(p, "textTitle", 1470, {0, 495, -1}, {360, 64}, 34)->bold = true;
    dlg->btnClose = kit::CloseButton(p, {270, 495, -1});

    // Ten rows from the top; each new row goes one row lower.
    GameObject* slots = kit::MakeObject(p, "slots", {0, 400, -1});
    // Ten steps of 78 make 780, and y 400 less 780 is -380, just above the divider at -382. A
    // change of the row height or the row count has to move the divider and all that is pinned
    // under it.
    auto* rect = slots->AddComponent<RectTransform>();
    rect->size = {kRowSize.x, kRowHeight * 10};
    dlg->rankList = kit::ListIn<UIRankList>(dlg->gameObject(), {rect, slots}, kRowHeight, kRowHeight * 10,
                                            UIRankList::kSlotPath, UIList::eAxis::vertical);

    // The player's own row, pinned below the ten.
    dlg->listBottom = kit::MakeShape(p, "divider", {0, -382, -1}, {580, 3}, pal::kBorder)->gameObject();
    dlg->panel = p->GetComponent<Image>();
    // The dialog gets the same constant as the list, so their row steps cannot drift apart.
    dlg->rowHeight = kRowHeight;
    // Made by calling the builder rather than through the registered template, so this row looks
    // exactly like those in the list. It is created without a parent; its position is set after
    // SetParent so that it counts from the panel.
    GameObject* mine = BuildRankSlot(engine);
    mine->SetParent(p);
    mine->SetName("playerSlot");
    mine->localPosition = {0, -430, -1};
    dlg->playerSlot = mine->GetComponent<UIRankSlot>();
    // Lies on the same spot as the player's row, so the two are alternatives and would overlap if
    // both were shown.
    ANVIL_BUILD(dlg->textNoRank, kit::MakeText, p, "", {0, -430, -1}, {580, 70}, 26, pal::kMuted);
    ANVIL_BUILD(dlg->textRemainTime, kit::MakeText, p, "", {0, -500, -1}, {580, 50}, 24, pal::kCash);
    return dlg->gameObject();
}

GameObject* BuildAchievementDlg(Engine& engine) {
    auto [dlg, p, popIn] =
        kit::ModalDialog<UIAchievementDlg>(engine, "UIAchievementDlg", {640, 820}, {.border = pal::kSteel});
    kit::Caption(p, "textTitle", 1471, {0, 355, -1}, {400, 64}, 34)->bold = true;
    dlg->btnClose = kit::CloseButton(p, {270, 355, -1});
    // Must equal the width given to the bars and their fills below, since it is the full length
    // that the dialog knows.
    dlg->barWidth = 400;
    for (size_t i = 0; i < 5; ++i) {
        // The cards' centres go 240, 115, -10, -135, -260; at 112 high they stand 13 apart.
        const float y = 240 - 125 * static_cast<float>(i);
        GameObject* c =
            kit::Card(p, "achievement" + std::to_string(i + 1), {0, y, -1}, {580, 112})->gameObject();
        // The five cards use the same child names, so a child is told apart by its card,
        // "achievement1" to "achievement5", while the arrays count from 0.
        dlg->textName[i] = kit::MakeText(c, "textName", "", {-80, 22, -1}, {400, 44}, 26);
        dlg->textName[i]->alignment = TextAlign::Left;
        dlg->textPercent[i] = kit::MakeText(c, "textPercent", "", {220, 22, -1}, {110, 44}, 26, pal::kEmber);
        GameObject* bar = kit::MakeShape(c, "bar", {-50, -25, -1}, {400, 18}, pal::kBorder)->gameObject();
        // Starts at full length, centred on the bar. To shorten it with its left end fixed, the
        // position has to move too: half full is 200 wide at x -100.
        dlg->imageBar[i] = kit::MakeShape(bar, "fill", {0, 0, -1}, {400, 18}, pal::kEmber);
        dlg->imageDone[i] =
            kit::Icon(c, "imageDone", "Icon/Button/check", {220, -25, -1}, 40, pal::kGreen)->gameObject();
    }
    return dlg->gameObject();
}

GameObject* BuildNickNameDlg(Engine& engine) {
    auto [dlg, p, popIn] =
        kit::ModalDialog<UINickNameDlg>(engine, "UINickNameDlg", {600, 460}, {.border = pal::kEmber});
    kit::Caption(p, "textTitle", 1476, {0, 160, -1}, {480, 60}, 32)->bold = true;
    dlg->btnClose = kit::CloseButton(p, {250, 180, -1});
    Image* box = kit::MakeShape(p, "field", {0, 40, -1}, {500, 90}, pal::kBackground);
    box->borderWidth = 2;
    box->borderColor = pal::kEmber;
    // The input component sits on the box itself, and the text it shows is a child in front of the
    // box's fill.
    auto* field = box->gameObject()->AddComponent<InputField>();
    field->label = kit::MakeText(box->gameObject(), "text", "", {0, 0, -1}, {470, 80}, 32);
    // The rank row's name line is sized for 16 letters, so a higher limit here needs more room
    // there.
    field->maxChars = 16;
    dlg->inputName = field;
    ANVIL_BUILD(dlg->textHint, kit::Caption, p, 1477, {0, -40, -1}, {480, 44}, 22, pal::kMuted);
    ANVIL_BUILD(dlg->btnOk, kit::CaptionButton, p, 1008, {0, -150, -1}, {280, 90}, pal::kEmber, 30);
    return dlg->gameObject();
}

GameObject* BuildTransferCodeDlg(Engine& engine) {
    auto [dlg, p, popIn] =
        kit::ModalDialog<UITransferCodeDlg>(engine, "UITransferCodeDlg", {600, 620}, {.border = pal::kEmber});
    kit::Caption(p, "textTitle", 3502, {0, 250, -1}, {480, 60}, 32)->bold = true;
    dlg->btnClose = kit::CloseButton(p, {250, 270, -1});
    Image* box = kit::MakeShape(p, "codeBox", {0, 140, -1}, {520, 110}, pal::kBackground);
    box->borderWidth = 2;
    box->borderColor = pal::kGold;
    // Text and expiry start empty; the box only reserves the room, 500 wide for the code at size
    // 52.
    ANVIL_BUILD(dlg->textCode, kit::MakeText, box->gameObject(), "", {0, 0, -1}, {500, 90}, 52, pal::kGold);
    dlg->textCode->bold = true;
    ANVIL_BUILD(dlg->textExpiry, kit::MakeText, p, "", {0, 20, -1}, {520, 100}, 22, pal::kText);
    kit::Caption(p, "textNote", 3504, {0, -110, -1}, {520, 130}, 20, pal::kMuted);
    ANVIL_BUILD(dlg->btnCopy, kit::CaptionButton, p, 3505, {0, -240, -1}, {280, 90}, pal::kEmber, 30);
    return dlg->gameObject();
}

GameObject* BuildTransferClaimDlg(Engine& engine) {
    auto [dlg, p, popIn] = kit::ModalDialog<UITransferClaimDlg>(engine, "UITransferClaimDlg", {600, 460},
                                                                {.border = pal::kEmber});
    kit::Caption(p, "textTitle", 3507, {0, 160, -1}, {480, 60}, 32)->bold = true;
    dlg->btnClose = kit::CloseButton(p, {250, 180, -1});
    Image* box = kit::MakeShape(p, "field", {0, 40, -1}, {500, 90}, pal::kBackground);
    box->borderWidth = 2;
    box->borderColor = pal::kEmber;
    // Same arrangement as the nickname field: the component on the box, its label as a child.
    auto* field = box->gameObject()->AddComponent<InputField>();
    field->label = kit::MakeText(box->gameObject(), "text", "", {0, 0, -1}, {470, 80}, 36);
    // Room for a code pasted with spaces; what is shown keeps only its letters, in groups.
    field->maxChars = 24;
    dlg->inputCode = field;
    ANVIL_BUILD(dlg->textHint, kit::Caption, p, 3508, {0, -40, -1}, {520, 44}, 22, pal::kMuted);
    ANVIL_BUILD(dlg->btnOk, kit::CaptionButton, p, 1008, {0, -150, -1}, {280, 90}, pal::kEmber, 30);
    return dlg->gameObject();
}

}  // namespace

// Hands over the builders without running them. The paths come from constants of the screen
// classes, and the row's is the one the rank list passes to its list, so without the first line
// that list would have no row to make.
void RegisterOnlineTemplates(Resources& resources) {
    resources.RegisterTemplate(UIRankList::kSlotPath, BuildRankSlot);
    resources.RegisterTemplate(UIRankListDlg::kPath, BuildRankListDlg);
    resources.RegisterTemplate(UIAchievementDlg::kPath, BuildAchievementDlg);
    resources.RegisterTemplate(UINickNameDlg::kPath, BuildNickNameDlg);
    resources.RegisterTemplate(UITransferCodeDlg::kPath, BuildTransferCodeDlg);
    resources.RegisterTemplate(UITransferClaimDlg::kPath, BuildTransferClaimDlg);
}

}  // namespace anvil
