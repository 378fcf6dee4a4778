// Scene builders.
#include "scenes/Scenes.h"

#include "core/UIIntroDlg.h"
#include "dice/UIDiceDlg.h"
#include "platform/Device.h"
#include "scenes/UiBuild.h"
#include "ui/UIBtnSceneLoad.h"
#include "ui/UIMainDlg.h"
#include "ui/UIShowText.h"

namespace anvil {

using namespace platform;

namespace {

void BuildIntro(Engine& engine) {
    GameObject* root = ui::MakeUiRoot(engine);
    GameObject* dlg = ui::MakeObject(root, "introDlg");
    dlg->AddComponent<UIIntroDlg>();
    auto* title = ui::MakeText(dlg, "textTitle", "ANVIL", {0, 260}, {640, 140}, 96, ui::palette::kEmber);
    title->bold = true;
    // The tagline is the first text the player sees, so the tables load here.
    ui::MakeText(dlg, "textTagline", "", {0, 150}, {640, 80}, 28, ui::palette::kGold)
        ->gameObject()
        ->AddComponent<UIShowText>()
        ->tableIdx = 2000;
    ui::MakeText(dlg, "textVersion", "v" + engine.device().version(), {0, -600}, {640, 40}, 22,
                 ui::palette::kBorder);
    Button* start = ui::MakeButton(dlg, "btnStart", "▶", {0, -300}, {320, 120});
    start->gameObject()->AddComponent<UIBtnSceneLoad>()->loadSceneName = "MainScene";
}

void BuildMain(Engine& engine) {
    GameObject* root = ui::MakeUiRoot(engine);
    ui::MakeObject(root, "mainDlg")->AddComponent<UIMainDlg>();
}

void BuildDice(Engine& engine) {
    GameObject* root = ui::MakeUiRoot(engine);
    ui::MakeObject(root, "diceDlg")->AddComponent<UIDiceDlg>();
}

}  // namespace

void RegisterScenes(Engine& engine) {
    engine.RegisterScene("IntroScene", BuildIntro);
    engine.RegisterScene("MainScene", BuildMain);
    engine.RegisterScene("DiceScene", BuildDice);
}

}  // namespace anvil
