/*
 * Drives a test scene built from the store and mission pieces. The constructor starts a TestRun,
 * lets the caller prepare files, runs the intro's frames and then, if asked, enters the scene. The
 * other helpers look objects up by path or tag in the live engine, so they see whatever the frames
 * run so far have built.
 */
#include "support/StoreScene.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "scenes/Builders.h"
#include "scenes/WidgetKit.h"

namespace store_test {

using namespace platform;

StoreScene::StoreScene(anvil::AppOptions options, bool dailyCheck, bool enter,
                       const std::function<void(testing_support::TestRun&)>& setup)
    : run(std::move(options), dailyCheck) {
    if (setup) setup(run);
    run.Frames(2);  // the intro: store, advertising, the save files and the daily check
    if (enter) Enter();
}

void StoreScene::Enter() {
    engine().RegisterScene("StoreTestScene", [](Engine& e) {
        GameObject* root = anvil::kit::MakeUiRoot(e);
        anvil::AddMainStorePieces(root);
        anvil::AddMisstionPanel(root);
    });
    // Loading is asynchronous, so frames have to run before the new scene's objects can be looked
    // up.
    engine().LoadSceneAsync("StoreTestScene");
    run.Frames(2);
}

bool StoreScene::Tap(const std::string& path) {
    GameObject* o = Find(path);
    if (!o) return false;
    // Unlike TestRun::Press, this runs no frame after the click; the caller does that when an
    // effect needs one.
    auto* s = o->GetComponentInChildren<Selectable>();
    if (!s || !s->CanAct()) return false;
    s->Click();
    return true;
}

std::string StoreScene::TextAt(const std::string& path) {
    GameObject* o = Find(path);
    Text* t = o ? o->GetComponentInChildren<Text>(true) : nullptr;
    return t ? t->text : "(missing)";
}

bool StoreScene::Visible(const std::string& path) {
    GameObject* o = Find(path);
    return o && o->activeInHierarchy();
}

std::vector<std::string> StoreScene::MsgBoxes() {
    std::vector<std::string> out;
    GameObject* root = engine().FindWithTag("AttachUI");
    if (!root) return out;
    for (size_t i = 0; i < root->childCount(); ++i) {
        GameObject* c = root->child(i);
        // A box already marked for destruction can still be among the children, and counts as
        // closed.
        if (c->name() != "MsgBox" || c->destroyPending()) continue;
        if (GameObject* t = c->Find("panel/text")) out.push_back(t->GetComponent<Text>()->text);
    }
    return out;
}

void StoreScene::CloseMsgBoxes() {
    GameObject* root = engine().FindWithTag("AttachUI");
    if (!root) return;
    for (size_t i = 0; i < root->childCount(); ++i)
        if (root->child(i)->name() == "MsgBox") engine().Destroy(root->child(i));
    run.Frames(1);
}

}  // namespace store_test
