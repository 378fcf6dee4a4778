// Scene builders.
#include "scenes/Scenes.h"

#include "core/UIIntroDlg.h"
#include "dice/UIDiceDlg.h"
#include "platform/Device.h"
#include "scenes/UiBuild.h"
#include "ui/UIBtnSceneLoad.h"
#include "ui/UIMainDlg.h"

namespace anvil {

using namespace platform;

namespace {

void BuildIntro(Engine& engine) {
    GameObject* root = ui::MakeUiRoot(engine);
    GameObject* dlg = ui::MakeObject(root, "introDlg");
    dlg->AddComponent<UIIntroDlg>();
    auto* title = ui::MakeText(dlg, "textTitle", "ANVIL", {0, 260}, {640, 140}, 96, ui::palette::kEmber);
    title->bold = true;
    // append, not "v" + ...: GCC 12 at -O3 reports a false -Wrestrict on that operator+.
    const std::string version = std::string("v").append(engine.device().version());
    ui::MakeText(dlg, "textVersion", version, {0, -600}, {640, 40}, 22, ui::palette::kBorder);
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
