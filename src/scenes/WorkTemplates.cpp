// The work mode's actors, its floating number and the work panel.
#include "scenes/Builders.h"

#include <string>

#include "platform/Animator.h"
#include "platform/Resources.h"
#include "platform/Tween.h"
#include "scenes/WidgetKit.h"
#include "ui/UIShowText.h"
#include "ui/UITalkText.h"
#include "weapons/UIEventEquipListDlg.h"
#include "work/ActorPuppet.h"
#include "work/BattleActors.h"
#include "work/DragonEntity.h"
#include "work/UIPannelMgr.h"
#include "work/UIWorkDlg.h"

namespace anvil {
using namespace platform;

namespace {

// The field: actors stand on this line; the hero comes in from the left, the enemy from the right.
constexpr float kGroundY = 120;
constexpr float kBattleX = 150;
constexpr float kEntryX = 430;
// The dragons' row between the hero's hit points and his head, and each dragon's place in it: far
// enough in from the field's left edge that the first one's burst (reaching 90 from its centre)
// stays on the field, and far enough apart for a plate holding "Lv.301" (the most one kind gets)
// with room to spare under each.
constexpr float kDragonY = 327;
constexpr float kPlateWidth = 80;
float DragonX(int i) { return -255.0f + 84.0f * static_cast<float>(i); }

struct Look {
    const char* name;    // template "Actor/<name>"
    const char* sprite;  // "Icon/Actor/<sprite>" and its white copy
    float size;          // body height in field units (x 50 canvas units)
    int32_t title;       // text number of its name
};

// Enemies by enemy level, 15 levels each: a slime at the start, a dragon from level 120.
const Look kEnemies[] = {{"Enemy01", "enemy01", 2.2f, 3330}, {"Enemy02", "enemy02", 2.5f, 3331},
                         {"Enemy03", "enemy03", 2.8f, 3332}, {"Enemy04", "enemy04", 3.0f, 3333},
                         {"Enemy05", "enemy05", 3.2f, 3334}, {"Enemy06", "enemy06", 3.3f, 3335},
                         {"Enemy07", "enemy07", 3.5f, 3336}, {"Enemy08", "enemy08", 3.6f, 3337},
                         {"Enemy09", "enemy09", 3.8f, 3338}};

// A picture that takes no touches; the weapon's starts empty and is set per battle.
Image* Picture(GameObject* parent, const std::string& name, const std::string& sprite, Vec3 pos, Vec2 size) {
    return kit::Icon(parent, name, sprite.c_str(), pos, size.x);
}

using kit::Caption;

// A captioned button; text 0 leaves the caption to the screen.
Button* CaptionButton(GameObject* parent, const std::string& name, int32_t text, Vec3 pos, Vec2 size,
                      Color color, int fontSize = 28) {
    if (text > 0) return kit::CaptionButton(parent, name, text, pos, size, color, fontSize);
    Button* b = kit::MakeButton(parent, name, "", pos, size, color);
    kit::CaptionOf(b)->fontSize = fontSize;
    kit::CaptionOf(b)->bold = true;
    return b;
}
// The layered actor: face (mirrored) > shake (critical hits) > fade (death) > body (bob, lunge) >
// body picture, hit flash and, for the hero, the weapon on its pivot. The pictures face left as
// drawn.
GameObject* BuildActor(Engine& engine, const char* name, const std::string& sprite, float size, bool hero) {
    GameObject* root = engine.CreateObject(name);
    GameObject* face = kit::MakeObject(root, "face");
    GameObject* shake = kit::MakeObject(face, "shake");
    GameObject* fade = kit::MakeObject(shake, "fade");
    // A soft shadow on the ground, outside the bob.
    Image* shadow = kit::MakeImage(fade, "shadow", {0, 0.05f, 0.2f}, {size * 0.8f, size * 0.16f},
                                   {0, 0, 0, 0.35f}, ImageShape::Circle);
    shadow->raycastTarget = false;
    GameObject* body = kit::MakeObject(fade, "body");
    Picture(body, "bodyImage", "Icon/Actor/" + sprite, {0, size / 2, 0}, {size, size});
    Image* flash =
        Picture(body, "flash", "Icon/Actor/" + sprite + "_white", {0, size / 2, -0.05f}, {size, size});
    auto* puppet = root->AddComponent<ActorPuppet>();
    puppet->body = body;
    puppet->fade = fade;
    puppet->shake = shake;
    puppet->flash = flash->gameObject();
    if (hero) {
        // The weapon is held forward (to the left as drawn), raised over the shoulder.
        GameObject* pivot = kit::MakeObject(body, "weaponPivot", {-0.35f * size, 0.45f * size, -0.1f});
        Image* weapon =
            Picture(pivot, "weapon", "", {-0.25f * size, 0.25f * size, 0}, {size * 0.62f, size * 0.62f});
        weapon->gameObject()->SetActive(false);
        puppet->weaponPivot = pivot;
        puppet->weapon = weapon;
    }
    auto* anim = root->AddComponent<Animator>();
    puppet->anim = anim;
    // In update order: the walk and the attack timers before the entity that starts the next one.
    root->AddComponent<Alive>();
    auto* walker = root->AddComponent<Walker>();
    walker->walkSpeed = 420;
    auto* fighter = root->AddComponent<Fighter>();
    fighter->attack_target = hero ? Fighter::eATTACK_TARGET::monster : Fighter::eATTACK_TARGET::hero;
    fighter->startTime = 0.4f;
    fighter->attackRate = 1.0f;
    fighter->left = -1.0f;
    auto* visual = root->AddComponent<VisualController>();
    visual->anim = anim;
    visual->swappingFaceTransform = face;
    auto* controller = root->AddComponent<CharController>();
    controller->collisionShape = nullptr;
    if (hero) {
        root->AddComponent<Hero>();
        root->AddComponent<HeroEntity>();
    } else {
        root->AddComponent<Minion>();
        root->AddComponent<MinionEntity>();
    }
    return root;
}

GameObject* BuildPannel(Engine& engine) {
    GameObject* root = engine.CreateObject("UIGoldPannel");
    auto* pannel = root->AddComponent<UIPannelDamage>();
    ANVIL_BUILD(pannel->textDamage, kit::MakeText, root, "", {}, {320, 56}, 36, pal::kRed);
    pannel->textDamage->bold = true;
    pannel->criticalColor = pal::kGold;
    pannel->positionTween = root->AddComponent<TweenPosition>();
    pannel->positionTween->duration = 1.0f;
    pannel->positionTween->ease = Ease::EaseOut;
    pannel->fadeTween = root->AddComponent<TweenAlpha>();
    pannel->fadeTween->from = 1;
    pannel->fadeTween->to = 0;
    pannel->fadeTween->duration = 1.0f;
    pannel->fadeTween->ease = Ease::EaseIn;
    return root;
}

// A hit-point bar: a dark track and its fill.
Image* HpBar(GameObject* parent, const std::string& name, Vec3 pos, Color color) {
    Image* track = kit::MakeImage(parent, name + "Back", pos, {230, 22}, pal::kBackground);
    track->cornerRadius = 8;
    track->raycastTarget = false;
    Image* fill = kit::MakeImage(parent, name, {pos.x, pos.y, pos.z - 0.1f}, {226, 18}, color);
    fill->cornerRadius = 7;
    fill->raycastTarget = false;
    return fill;
}

// A level-up row: icon, level, description and the price on its button, which leaves room for
// prices in the trillions.
void LevelRow(GameObject* page, const char* name, float y, const char* icon, Color accent, Button*& btn,
              Text*& level, Text*& dest, Text*& cost) {
    Image* card = kit::MakeImage(page, name, {0, y, 0}, {680, 84}, pal::kBackground);
    card->raycastTarget = false;
    GameObject* c = card->gameObject();
    Image* ring = kit::MakeImage(c, "iconBack", {-290, 0, -0.1f}, {70, 70}, accent, ImageShape::Circle);
    ring->raycastTarget = false;
    Picture(c, "icon", icon, {-290, 0, -0.2f}, {52, 52});
    level = kit::MakeText(c, "level", "", {-140, 16, -0.1f}, {220, 34}, 28, pal::kText);
    level->bold = true;
    level->alignment = TextAlign::Left;
    dest = kit::MakeText(c, "dest", "", {-77, -20, -0.1f}, {346, 32}, 22, pal::kMuted);
    dest->alignment = TextAlign::Left;
    btn = kit::MakeButton(c, "btn", "", {220, 0, -0.1f}, {240, 80}, pal::kSteel);
    btn->gameObject()->FindChild("text")->SetActive(false);
    Picture(btn->gameObject(), "coin", "Icon/Money/gold", {-96, 0, -0.1f}, {32, 32});
    cost = kit::MakeText(btn->gameObject(), "cost", "", {19, 0, -0.1f}, {190, 40}, 26, pal::kGold);
    cost->bold = true;
    cost->alignment = TextAlign::Right;
}

// The dragon actor's states: it hovers, and "Attack" marks the frame it acts.
AnimatorController DragonController() {
    AnimatorController c;
    c.parameters = {{"Attack", AnimatorParameterType::Bool}};
    AnimatorState idle;
    idle.name = "Idle";
    idle.clip.name = "Idle";
    idle.clip.length = 1.2f;
    idle.clip.loop = true;
    c.states = {idle};
    c.defaultState = "Idle";
    return c;
}

// One dragon per kind above the hero, listed on the work screen; each shows once it is owned.
void AddWorkDragons(GameObject* workPage, UIWorkDlg* dlg) {
    struct Kind {
        DragonEntity::eKIND kind;
        const char* name;
        Color color;
        Text** level;
    };
    const Kind kinds[] = {
        {DragonEntity::eKIND::fire, "fire", pal::kRed, &dlg->text_fire},
        {DragonEntity::eKIND::ice, "ice", pal::kCash, &dlg->text_ice},
        {DragonEntity::eKIND::land, "land", Color::FromHex("#C9A14A"), &dlg->text_land},
        {DragonEntity::eKIND::silver, "silver", Color::FromHex("#C8D2DE"), &dlg->text_silver},
        {DragonEntity::eKIND::steel, "steel", pal::kSteel, &dlg->text_steel}};
    // Above and behind the hero, in front of the field, under the numbers.
    GameObject* flock = kit::MakeObject(workPage, "dragons_field", {0, 0, -1.5f});
    int i = 0;
    for (const Kind& k : kinds) {
        GameObject* o = kit::MakeObject(flock, std::string("dragon_") + k.name, {DragonX(i), kDragonY, 0});
        GameObject* hover = kit::MakeObject(o, "hover");
        auto* bob = hover->AddComponent<TweenPosition>();
        bob->from = {0, -5, 0};
        bob->to = {0, 5, 0};
        bob->duration = 1.1f + 0.13f * static_cast<float>(i);
        bob->style = TweenStyle::PingPong;
        bob->ease = Ease::EaseInOut;
        Image* ringBack =
            kit::MakeShape(hover, "ringBack", {0, 0, 0}, {56, 56}, pal::kBorder, ImageShape::Circle);
        ringBack->raycastTarget = false;
        Image* ring =
            kit::MakeShape(hover, "cooldown", {0, 0, -0.05f}, {56, 56}, k.color, ImageShape::Circle);
        ring->fillMethod = FillMethod::Radial360;
        ring->fillAmount = 0;
        kit::MakeShape(hover, "core", {0, 0, -0.1f}, {48, 48}, Color::FromHex("#1D1A22"), ImageShape::Circle);
        kit::Icon(hover, "icon", (std::string("Icon/Dragon/") + k.name).c_str(), {0, 0, -0.2f}, 44);
        // The level on a plate at the ring's foot, bobbing with it: there is no room for a line of
        // its own between the hero's hit points and his head.
        Image* plate =
            kit::MakeShape(hover, "levelPlate", {0, -30, -0.25f}, {kPlateWidth, 34}, pal::kBackground);
        plate->cornerRadius = 8;
        plate->borderWidth = 2;
        plate->borderColor = k.color;
        plate->raycastTarget = false;
        *k.level = kit::MakeText(plate->gameObject(), std::string("text_") + k.name, "", {0, 0, -0.01f},
                                 {kPlateWidth - 8, 32}, 22, pal::kText);
        (*k.level)->bold = true;
        auto* anim = o->AddComponent<Animator>();
        anim->SetController(DragonController());
        auto* dragon = o->AddComponent<DragonEntity>();
        dragon->kind = k.kind;
        dragon->cooldownRing = ring;
        ANVIL_BUILD(dragon->attackEffect, MakeAttemptEffect, hover, k.color);
        dragon->attackEffect->localPosition = {0, 0, -0.3f};
        dragon->attackEffect->localScale = {0.45f, 0.45f, 1};
        o->SetActive(false);
        dlg->dragonEntityList.push_back(dragon);
        ++i;
    }
}

}  // namespace

const std::vector<std::string>& WorkEnemyTemplates() {
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> v;
        for (const Look& l : kEnemies) v.push_back(std::string("Actor/") + l.name);
        return v;
    }();
    return paths;
}

void RegisterWorkTemplates(Resources& resources) {
    resources.RegisterTemplate("Actor/Hero",
                               [](Engine& e) { return BuildActor(e, "Hero", "hero", 3.2f, true); });
    for (const Look& l : kEnemies)
        resources.RegisterTemplate(std::string("Actor/") + l.name,
                                   [l](Engine& e) { return BuildActor(e, l.name, l.sprite, l.size, false); });
    resources.RegisterTemplate(UIPannelMgr::kLabelPath, BuildPannel);
}

UIWorkDlg* BuildWorkPage(GameObject* panels) {
    GameObject* page = kit::MakeObject(panels, "workDlg");
    auto* dlg = page->AddComponent<UIWorkDlg>();
    dlg->playerObject = "Actor/Hero";
    dlg->enemyObject = WorkEnemyTemplates();
    for (const Look& l : kEnemies) dlg->enemyName.push_back(l.title);
    Image* back = kit::MakeImage(page, "panel", {0, -20, 1}, {704, 996}, pal::kPanel);
    back->borderWidth = 2;
    back->raycastTarget = false;

    // ---- the field (upper half)
    Image* field = kit::MakeImage(page, "field", {0, 255, 0.8f}, {690, 440}, Color::FromHex("#1D1A22"));
    field->raycastTarget = false;
    Image* ground = kit::MakeImage(page, "ground", {0, kGroundY - 40, 0.7f}, {690, 80},
                                   Color::FromHex("#2B2531"), ImageShape::Rectangle);
    ground->raycastTarget = false;
    Image* line = kit::MakeImage(page, "groundLine", {0, kGroundY, 0.6f}, {690, 3}, pal::kBorder,
                                 ImageShape::Rectangle);
    line->raycastTarget = false;
    GameObject* actors = kit::MakeObject(page, "actors", {0, 0, -1});
    ANVIL_BUILD(dlg->playerPosition, kit::MakeObject, actors, {-kEntryX, kGroundY, 0});
    ANVIL_BUILD(dlg->enemyPosition, kit::MakeObject, actors, {kEntryX, kGroundY, 0});
    ANVIL_BUILD(dlg->playerPosition_battle, kit::MakeObject, actors, {-kBattleX, kGroundY, 0});
    ANVIL_BUILD(dlg->enemyPosition_batlle, kit::MakeObject, actors, {kBattleX, kGroundY, 0});

    // Names, bars and numbers above the two battle positions.
    GameObject* hud = kit::MakeObject(page, "hud", {0, 0, -2});
    Picture(hud, "heroIcon", "Icon/Tab/work", {-306, 440, 0}, {34, 34});
    ANVIL_BUILD(dlg->textAttack_player, kit::MakeText, hud, "", {-137, 440, 0}, {296, 36}, 26);
    dlg->textAttack_player->alignment = TextAlign::Left;
    dlg->textAttack_player->bold = true;
    ANVIL_BUILD(dlg->imageHp_player, HpBar, hud, {-kBattleX - 20, 400, 0}, pal::kGreen);
    ANVIL_BUILD(dlg->textHp_player, kit::MakeText, hud, "", {-kBattleX - 20, 372, 0}, {260, 30}, 22,
                pal::kText);
    // The enemy's name and level, from the right edge toward the hero's attack.
    ANVIL_BUILD(dlg->textLevel_enemy, kit::MakeText, hud, "", {182, 440, 0}, {300, 40}, 28, pal::kEmber);
    dlg->textLevel_enemy->bold = true;
    dlg->textLevel_enemy->alignment = TextAlign::Right;
    ANVIL_BUILD(dlg->imageHp_enemey, HpBar, hud, {kBattleX + 20, 400, 0}, pal::kRed);
    ANVIL_BUILD(dlg->textHp_enemy, kit::MakeText, hud, "", {kBattleX + 20, 372, 0}, {260, 30}, 22,
                pal::kText);
    // The reward for this enemy on the ground under the two, one line from the middle: its caption
    // to the left of the coin, the amount to the right, with room for the largest rewards.
    GameObject* reward = kit::MakeObject(hud, "reward", {0, kGroundY - 44, 0});
    ANVIL_BUILD(dlg->textReceive_dest, kit::MakeText, reward, "", {-112, 0, 0}, {200, 30}, 24, pal::kMuted);
    dlg->textReceive_dest->alignment = TextAlign::Right;
    Picture(reward, "coin", "Icon/Money/gold", {4, 0, 0}, {28, 28});
    ANVIL_BUILD(dlg->textReceive_cost, kit::MakeText, reward, "", {186, 0, 0}, {316, 32}, 26, pal::kGold);
    dlg->textReceive_cost->bold = true;
    dlg->textReceive_cost->alignment = TextAlign::Left;
    Image* vs = Picture(hud, "battle_image", "Icon/Tab/work", {0, 396, 0}, {44, 44});
    vs->color = pal::kEmber;
    dlg->battle_image = vs->gameObject();
    dlg->battle_image->SetActive(false);

    // The ranges under the field, one line each: the hero's critical extra from the left edge, the
    // enemy's blows from the right; buffed, either takes most of the width.
    ANVIL_BUILD(dlg->textCri, kit::MakeText, page, "", {0, 17, -1}, {676, 30}, 22, pal::kText);
    dlg->textCri->alignment = TextAlign::Left;
    ANVIL_BUILD(dlg->textAttack_enemy, kit::MakeText, page, "", {0, -15, -1}, {676, 30}, 22, pal::kText);
    dlg->textAttack_enemy->alignment = TextAlign::Right;

    // The speech line.
    Image* bubble = kit::MakeImage(page, "talkBack", {-40, -68, 0}, {460, 60}, pal::kBackground);
    bubble->borderWidth = 2;
    bubble->borderColor = pal::kEmber;
    bubble->raycastTarget = false;
    Picture(page, "talker", "Icon/Logo/anvil", {-316, -68, -1}, {56, 56});
    Text* talk = kit::MakeText(page, "talkText", "", {-36, -68, -1}, {430, 54}, 22, pal::kText);
    talk->alignment = TextAlign::Left;
    dlg->talkText = talk->gameObject()->AddComponent<UITalkText>();
    dlg->talkText->textTalk = talk;

    // The action row: the start buttons, the battle's buttons, or the result.
    GameObject* actions = kit::MakeObject(page, "actions", {0, -160, -1});
    ANVIL_BUILD(dlg->btnClick, CaptionButton, actions, 1325, {-130, 0, 0}, {300, 96}, pal::kEmber, 36);
    ANVIL_BUILD(dlg->btnAutoAttack, CaptionButton, actions, 1327, {200, 0, 0}, {260, 96}, pal::kSteel, 32);
    ANVIL_BUILD(dlg->btnAction, CaptionButton, actions, 0, {-130, 0, 0}, {300, 96}, pal::kEmber, 30);
    dlg->textActionRemainTime = dlg->btnAction->gameObject()->FindChild("text")->GetComponent<Text>();
    ANVIL_BUILD(dlg->btnResetEntityLevel_1, CaptionButton, actions, 1329, {200, 0, 0}, {260, 96}, pal::kRed,
                30);
    ANVIL_BUILD(dlg->btnReceive, CaptionButton, actions, 1358, {0, 0, 0}, {420, 96}, pal::kEmber, 34);
    Image* alarm = kit::MakeImage(dlg->btnReceive->gameObject(), "alarm_receive", {200, 42, -0.3f}, {28, 28},
                                  pal::kRed, ImageShape::Circle);
    alarm->borderWidth = 3;
    alarm->borderColor = Color::White();
    alarm->raycastTarget = false;
    dlg->alarm_receive = alarm->gameObject();
    // The lost battle: a banner over the field and its two answers.
    GameObject* failed = kit::MakeObject(page, "failedObject", {0, 0, -3});
    Image* banner = kit::MakeImage(failed, "banner", {0, 215, 0}, {520, 92}, {0.1f, 0.02f, 0.03f, 0.85f});
    banner->borderWidth = 2;
    banner->borderColor = pal::kRed;
    banner->raycastTarget = false;
    Text* lost = Caption(failed, "textFailed", 1330, {0, 215, -0.1f}, {500, 70}, 40, pal::kRed);
    lost->bold = true;
    ANVIL_BUILD(dlg->btnFailed, CaptionButton, failed, 1008, {-130, -160, 0}, {300, 96}, pal::kSteel, 32);
    ANVIL_BUILD(dlg->btnResetEntityLevel, CaptionButton, failed, 1332, {200, -160, 0}, {260, 96}, pal::kEmber,
                26);
    {
        GameObject* b = dlg->btnResetEntityLevel->gameObject();
        Text* t = b->FindChild("text")->GetComponent<Text>();
        t->gameObject()->localPosition = {0, 16, 0};
        t->size = {240, 40};
        Picture(b, "gem", "Icon/Money/cash", {-22, -24, -0.1f}, {28, 28});
        kit::MakeText(b, "price", "5", {14, -24, -0.1f}, {40, 28}, 24, pal::kCash)->bold = true;
    }
    dlg->failedObject = failed;
    failed->SetActive(false);

    // The two level-ups.
    LevelRow(page, "hpLevel", -258, "Icon/Item/shield", pal::kGreen, dlg->btnHpLevel, dlg->textHpLevel,
             dlg->textHpLevel_dest, dlg->textHpLevel_cost);
    LevelRow(page, "criLevel", -346, "Icon/Item/rate_up", pal::kEmber, dlg->btnCriLevel, dlg->textCriLevel,
             dlg->textCriLevel_dest, dlg->textCriLevel_cost);
    dlg->btnHpLevel->gameObject()->SetName("btnHpLevel");
    dlg->btnCriLevel->gameObject()->SetName("btnCriLevel");
    dlg->textHpLevel_cost->gameObject()->SetName("textHpLevel_cost");
    dlg->textCriLevel_cost->gameObject()->SetName("textCriLevel_cost");
    dlg->textHpLevel->gameObject()->SetName("textHpLevel");
    dlg->textCriLevel->gameObject()->SetName("textCriLevel");
    dlg->textHpLevel_dest->gameObject()->SetName("textHpLevel_dest");
    dlg->textCriLevel_dest->gameObject()->SetName("textCriLevel_dest");

    dlg->equipListDlg = BuildWeaponPicker(page, -452, 124, UIEventEquipListDlg::eINVEN_STATE::battle);
    AddWorkDragons(page, dlg);

    // The floating numbers rise from the struck actor; the hero's end at its head, under the
    // dragons' row.
    auto* numbers = page->AddComponent<UIPannelMgr>();
    numbers->hpPosition = {-kBattleX, kGroundY + 60, -50};
    numbers->attackPosition = {kBattleX, kGroundY + 95, -50};
    return dlg;
}

}  // namespace anvil
