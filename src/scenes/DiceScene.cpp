// Layout of the dice scene: the header (pot, next win, multiplier) at the top, the table in 3D in
// the middle, the sub-screen of the moment at the bottom, the gold panel over the table.
#include "scenes/DiceScene.h"

#include <string>

#include "dice/DiceObject.h"
#include "dice/UIDiceController.h"
#include "dice/UIDiceDlg.h"
#include "game/GameBaseMgr.h"
#include "platform/GameObject.h"
#include "platform/Tween.h"
#include "platform/View3D.h"
#include "scenes/DiceTableBuilder.h"
#include "scenes/WidgetKit.h"

namespace anvil {
using namespace platform;

namespace {

// A money line: the coin and the amount beside it, left-aligned from the coin.
Text* MoneyLine(GameObject* parent, const std::string& name, Vec3 pos, float width, int fontSize) {
    // The position is the centre of the whole line, coin included. For x 90, width 380 and font
    // size 36 the coin is 39.6 px wide and starts at -100, and the text runs from about -48 to
    // 280, the line's right edge. The coin is a sibling of the returned text, so hiding or moving
    // the text alone leaves the coin where it was.
    const float coin = static_cast<float>(fontSize) * 1.1f;
    kit::Icon(parent, name + "Coin", "Icon/Money/gold", {pos.x - width / 2 + coin / 2, pos.y, pos.z}, coin);
    Text* t = kit::MakeText(parent, name, "", {pos.x + coin / 2 + 6, pos.y, pos.z},
                            {width - coin - 12, coin + 8}, fontSize, pal::kGold);
    t->bold = true;
    t->alignment = TextAlign::Left;
    return t;
}

// One segment of the bet: a large button-like toggle with its die and caption, lit in ember while
// chosen.
Toggle* Segment(GameObject* parent, const char* name, int32_t caption, const char* die, Vec3 pos, Vec2 size,
                ToggleGroup* group) {
    Image* back = kit::MakeImage(parent, name, pos, size, pal::kBorder);
    auto* t = back->gameObject()->AddComponent<Toggle>();
    // The link is made on both sides: the toggle knows its group and the group gets it as a
    // member. The two segments of a bet must share one group to act as a single choice.
    t->group = group;
    group->Join(t);
    Image* lit = kit::MakeShape(back->gameObject(), "lit", {0, 0, -0.1f}, size, pal::kEmber);
    lit->borderWidth = 3;
    lit->borderColor = Color::FromHex("#FFD27A");
    // The lit face is what the toggle shows when chosen. It lies over the plain back but behind
    // die and caption, which therefore stay readable in both states.
    t->graphic = lit->gameObject();
    lit->gameObject()->SetActive(false);
    // Die and caption are laid out from the segment's size. At 330 by 120 the die is 67 px wide
    // and starts 26 px in, and the caption gets the remaining 213 px, beginning 7 px after the
    // die.
    const float icon = size.y * 0.56f;
    kit::Icon(back->gameObject(), "die", die, {-size.x / 2 + icon / 2 + 26, 0, -0.2f}, icon);
    Text* label = kit::Caption(back->gameObject(), "caption", caption, {icon / 2 + 8, 0, -0.2f},
                               {size.x - icon - 50, size.y - 10}, size.y > 100 ? 44 : 36);
    label->bold = true;
    return t;
}

// Hands the parts of a bet row back to the start and result screens, which each copy them into
// their own fields.
struct BetRow {
    Toggle* odd;
    Toggle* even;
    Text* label;
};
// The question, the chosen bet beside it, and the two segments below.
BetRow Bet(GameObject* parent, float y, Vec2 segment) {
    GameObject* row = kit::MakeObject(parent, "bet", {0, y, 0});
    auto* group = row->AddComponent<ToggleGroup>();
    Text* q = kit::Caption(row, "question", 1455, {-50, 0, 0}, {300, 40}, 28, pal::kMuted);
    q->alignment = TextAlign::Right;
    Text* chosen = kit::MakeText(row, "textSelect", "", {214, 0, 0}, {200, 44}, 32, pal::kEmber);
    chosen->bold = true;
    chosen->alignment = TextAlign::Left;
    // The segments' top edge lies 44 px below the row's centre whatever their height: a height of
    // 120 gives -104 for their centre, 92 gives -90. Sideways they stand evenly about the middle
    // with the gap between them.
    const float gap = 14, dy = -(segment.y / 2 + 44);
    Toggle* odd =
        Segment(row, "toggleSelect", 1350, "Icon/Dice/5", {-(segment.x + gap) / 2, dy, 0}, segment, group);
    Toggle* even =
        Segment(row, "toggleEven", 1351, "Icon/Dice/6", {(segment.x + gap) / 2, dy, 0}, segment, group);
    return {odd, even, chosen};
}

// A big button whose caption sits over a money line.
Button* MoneyButton(GameObject* parent, const char* name, Vec3 pos, Vec2 size, Color color, Text** caption,
                    Text** money) {
    // The button is made with an empty caption, and that same text is then moved up to leave room
    // for the money line. Both out pointers are written without a check, so they must not be null.
    Button* b = kit::MakeButton(parent, name, "", pos, size, color);
    Text* c = kit::CaptionOf(b);
    c->gameObject()->localPosition = {0, 22, -0.1f};
    c->size = {size.x - 24, 52};
    c->fontSize = 36;
    c->bold = true;
    *caption = c;
    *money = MoneyLine(b->gameObject(), "money", {0, -28, -0.1f}, size.x - 60, 28);
    return b;
}

void BuildHeader(GameObject* dlgObj, UIDiceDlg* dlg) {
    // Below the banner strip (60 px at the top), which stays up from the main scene.
    GameObject* top = kit::MakeObject(dlgObj, "header", {0, 0, -5});
    ANVIL_BUILD(dlg->btnClose, kit::MakeButton, top, "", {-306, 534, 0}, {88, 88}, pal::kSteel);
    kit::Icon(dlg->btnClose->gameObject(), "icon", "Icon/Button/back", {}, 56);
    kit::Icon(top, "dice", "Icon/Button/dice", {0, 534, 0}, 72, pal::kEmber);

    kit::Panel(top, "panel", {0, 416, 1}, {704, 136})->raycastTarget = false;
    auto column = [&](float x, int32_t caption) {
        kit::Caption(top, "caption" + std::to_string(caption), caption, {x, 454, 0}, {220, 32}, 22,
                     pal::kMuted);
    };
    column(-232, 1450);
    column(0, 1451);
    column(232, 1452);
    ANVIL_BUILD(dlg->textHaveGold, MoneyLine, top, {-232, 404, 0}, 224, 28);
    ANVIL_BUILD(dlg->textRewardGold, MoneyLine, top, {0, 404, 0}, 224, 28);
    dlg->textRewardGold->color = pal::kGreen;
    kit::MakeText(top, "times", "\u00D7", {196, 402, 0}, {40, 56}, 40, pal::kEmber)->bold = true;
    ANVIL_BUILD(dlg->textAdd, kit::MakeText, top, "", {280, 404, 0}, {110, 64}, 52, pal::kEmber);
    dlg->textAdd->bold = true;
    dlg->textAdd->alignment = TextAlign::Left;
}

UIDice_Start* BuildStart(GameObject* dlgObj) {
    GameObject* o = kit::MakeObject(dlgObj, "uiStart", {0, 0, -2});
    auto* s = o->AddComponent<UIDice_Start>();
    const BetRow bet = Bet(o, -240, {330, 120});
    s->toggleSelect = bet.odd;
    s->toggleEven = bet.even;
    s->textSelect = bet.label;
    // The stake is the header's; the button carries what a roll costs under its caption.
    ANVIL_BUILD(s->btnStart, MoneyButton, o, {0, -540, 0}, {480, 128}, pal::kEmber, &s->textStart,
                &s->textNeedGold);
    s->textStart->fontSize = 44;
    s->textNeedGold->color = Color::White();
    s->textNeedGold->gameObject()->SetName("textNeedGold");  // as scripts know it
    s->tween = kit::PopIn(o);
    return s;
}

UIDice_Play* BuildPlay(GameObject* dlgObj) {
    GameObject* o = kit::MakeObject(dlgObj, "uiPlay", {0, 0, -2});
    auto* p = o->AddComponent<UIDice_Play>();
    ANVIL_BUILD(p->textTitle, kit::MakeText, o, "", {0, -262, 0}, {660, 60}, 40, pal::kEmber);
    p->textTitle->bold = true;
    kit::Caption(o, "rewardLabel", 1454, {0, -350, 0}, {400, 36}, 28, pal::kMuted);
    ANVIL_BUILD(p->textReward, MoneyLine, o, {0, -410, 0}, 440, 44);
    // A die spinning while the real ones roll.
    Image* die = kit::Icon(o, "spinner", "Icon/Button/dice", {0, -540, 0}, 110, pal::kSteel);
    auto* spin = die->gameObject()->AddComponent<TweenRotation>();
    spin->from = {0, 0, 0};
    spin->to = {0, 0, -360};
    spin->duration = 1.2f;
    spin->style = TweenStyle::Loop;
    return p;
}

UIDice_Result* BuildResult(GameObject* dlgObj) {
    GameObject* o = kit::MakeObject(dlgObj, "uiResult", {0, 0, -2});
    auto* r = o->AddComponent<UIDice_Result>();
    // Behind the title: a warm glow after a win, a red panel after a loss.
    // Everything below the table's near rim (y -175): the title, the special stake's card while it
    // is offered (the title then moves up to make room), the bet and the two buttons.
    const float titleY = UIDice_Result::kTitleYWithSpec;
    Image* glow = kit::MakeShape(o, "effect_succ", {0, titleY, 0.5f}, {640, 62}, Color::FromHex("#3A2E12"));
    glow->borderWidth = 2;
    glow->borderColor = pal::kGold;
    r->effect_succ = glow->gameObject();
    Image* red = kit::MakeShape(o, "effect_failed", {0, titleY, 0.5f}, {640, 62}, Color::FromHex("#5A1A1F"));
    red->borderWidth = 2;
    red->borderColor = pal::kRed;
    r->effect_failed = red->gameObject();
    ANVIL_BUILD(r->textTitle, kit::MakeText, o, "", {0, titleY, 0}, {620, 56}, 38, pal::kText);
    r->textTitle->bold = true;

    const BetRow bet = Bet(o, -354, {300, 76});
    r->toggleSelect = bet.odd;
    r->toggleEven = bet.even;
    r->textSelect = bet.label;

    ANVIL_BUILD(r->btn_reward_reStart, MoneyButton, o, {-174, -552, 0}, {332, 128}, pal::kGreen,
                &r->text_reward_reStart, &r->text_reward_gold);
    ANVIL_BUILD(r->btn_up, MoneyButton, o, {174, -552, 0}, {332, 128}, pal::kEmber, &r->text_up,
                &r->text_up_needGold);
    r->text_reward_gold->color = Color::White();
    r->tween = kit::PopIn(o);

    // The special stake: a gold card between the title and the bet.
    Image* spec = kit::MakeImage(o, "btnSpec", {0, -284, -1}, {600, 76}, Color::FromHex("#2E2614"));
    spec->borderWidth = 3;
    spec->borderColor = pal::kGold;
    r->btnSpec = spec->gameObject()->AddComponent<Button>();
    GameObject* so = spec->gameObject();
    kit::Icon(so, "icon", "Icon/Glow/ember", {-250, 0, -0.1f}, 72, pal::kGold);
    kit::Icon(so, "dice", "Icon/Button/dice", {-250, 0, -0.2f}, 50, pal::kGold);
    Text* title = kit::Caption(so, "caption", 1453, {10, 16, -0.1f}, {380, 38}, 30, pal::kGold);
    title->bold = true;
    title->alignment = TextAlign::Left;
    Text* need = kit::Caption(so, "needLabel", 1456, {-110, -18, -0.1f}, {140, 30}, 22, pal::kMuted);
    need->alignment = TextAlign::Left;
    ANVIL_BUILD(r->textSped_gold, MoneyLine, so, {110, -18, -0.1f}, 300, 24);
    Image* badge = kit::Badge(so, "badge", {284, 30, -0.3f}, 40);
    ANVIL_BUILD(r->textSped, kit::MakeText, badge->gameObject(), "", {0, 0, -0.1f}, {40, 40}, 22,
                Color::White());
    r->textSped->bold = true;
    return r;
}

UIDiceGoldPannel* BuildGoldPannel(GameObject* dlgObj) {
    GameObject* o = kit::MakeObject(dlgObj, "goldPannel", {0, 0, -50});
    auto* g = o->AddComponent<UIDiceGoldPannel>();
    ANVIL_BUILD(g->panel, kit::MakeShape, o, {0, 0, 0.1f}, {480, 100}, pal::kPanel);
    g->panel->borderWidth = 3;
    ANVIL_BUILD(g->textGold, kit::MakeText, o, "", {0, 0, 0}, {460, 84}, 56, Color::White());
    g->textGold->bold = true;
    g->tween_scale = kit::PopIn(o, {.from = 0.6f, .duration = 0.25f});
    g->tween_position = o->AddComponent<TweenPosition>();
    g->tween_position->from = {0, 0, -50};
    g->tween_position->to = {0, 70, -50};
    g->tween_position->duration = 1.0f;
    g->tween_position->ease = Ease::EaseOut;
    return g;
}

}  // namespace

// The table comes first because the controller, the dice and the 3D view all need it. The dialog
// follows, and then the builders fill its fields with the parts they make.
void BuildDiceScene(Engine& engine) {
    // The table, its markers and the dice live in the world; the screens under the UI root.
    DiceTable table = MakeDiceTable(engine);
    auto* controller = table.world->AddComponent<UIDiceController>();
    // The controller gets the markers that were made along with the table.
    controller->positionList = table.positionList;
    // The two dice start 0.6 apart, at x -0.3 and 0.3.
    for (int i = 0; i < 2; ++i)
        controller->diceObjectList.push_back(MakeDice(table.world, "dice" + std::to_string(i), "white",
                                                      {-0.3f + 0.6f * static_cast<float>(i), 0, 0.2f}));

    GameObject* root = kit::MakeUiRoot(engine);
    kit::MakeShape(root, "background", {0, 0, 10}, {720, 1280}, pal::kBackground, ImageShape::Rectangle);
    GameObject* dlgObj = kit::MakeObject(root, "diceDlg");
    auto* dlg = dlgObj->AddComponent<UIDiceDlg>();
    // The manager is looked up when the dialog asks to leave, not while the scene is being built.
    dlg->openMainScene = [] { GameBaseMgr::Instance()->OpenMainScene(); };

    // The view spans y -232 to 348, so its top edge meets the lower edge of the header panel. Its
    // z of 5 puts it before the backdrop at 10 and behind the header and sub-screens.
    View3D* view = MakeDiceView(dlgObj, table, {0, 58, 5}, {720, 580});
    // The table fills the band between the header and the buttons.
    view->camera.fieldOfView = 23;
    // A clear background lets the backdrop show around the table.
    view->background = {0, 0, 0, 0};

    BuildHeader(dlgObj, dlg);
    // The three sub-screens share the same depth and the same lower part of the screen, so they
    // would overlap if more than one were active.
    dlg->uiStart = BuildStart(dlgObj);
    dlg->uiPlay = BuildPlay(dlgObj);
    dlg->uiResult = BuildResult(dlgObj);
    dlg->goldPannel = BuildGoldPannel(dlgObj);
}

}  // namespace anvil
