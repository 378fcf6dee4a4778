// One frame of a work battle in progress on the main scene's work panel, headless: the hero and
// the enemy fighting (walks done, blows on their clocks), the three buffs running and floating
// numbers rising on both sides, with the panel's per-frame numbers and the dragons' cooldowns.
// The state is kept steady outside the timed part: the buffs are set again when they run out,
// numbers are queued whenever a side's queue is low and the hero is healed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "BenchDir.h"
#include "BenchGame.h"
#include "app/App.h"
#include "base/XcSingleton.h"
#include "core/Define.h"
#include "core/ServerMgr.h"
#include "game/GameInfoMgr.h"
#include "platform/Automation.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Runtime.h"
#include "platform/Widgets.h"
#include "work/BattleActors.h"
#include "work/UIPannelMgr.h"
#include "work/UIWorkDlg.h"
#include "work/WorkManagement.h"

using namespace anvil;

namespace {

struct Battle {
    anvil_bench::RunDir dir{"work"};
    std::unique_ptr<platform::Runtime> rt;

    Battle() {
        std::string error;
        rt = anvil_bench::StartOnMainScene(dir.path(), 42, &error);
        rt->RunFrames(3);
        GameInfoMgr& info = *GameInfoMgr::Instance();
        info.invenData.SetItem(InvenData(0, Define::GetStgItemRecord(300)->index, 1, 300));
        WorkManagement& work = info.workData;
        // A fight that neither side ends while the benchmark runs: an enemy far too strong to
        // fall, and a hero healed between frames.
        work.hp_level = 6000;
        work.enemy_level = 1'000'000;
        work.dragon_level_fire = work.dragon_level_land = work.dragon_level_steel = 3;
        Tap("*/tabWork");
        rt->RunFrames(30);
        Tap("*/workDlg/item0");
        Tap("*/workDlg/btnClick");
        rt->RunFrames(120);  // both have walked in and started on their clocks
    }
    ~Battle() {
        rt.reset();
        SingletonRegistry::DestroyAll();
    }
    void Tap(const std::string& path) {
        if (platform::GameObject* o = platform::FindPath(rt->engine(), path))
            if (auto* s = o->GetComponentInChildren<platform::Selectable>()) s->Click();
    }
    // Three buffs running, numbers waiting on both sides, and the hero on its feet.
    static void KeepBusy(WorkManagement& work, UIPannelMgr& panels) {
        if (work.getHp_player() < work.GetMaxHp_Player() / 2) work.Add_player_hp(work.GetMaxHp_Player());
        if (work.getAttack_buff() <= 0) work.SetAttackBuff(115);
        if (work.getCri_buff() <= 0) work.SetCriBuff(115);
        if (work.getDef_buff() <= 0) work.SetDefBuff(115);
        if (panels.queued() < 2) {
            panels.Create("cri", 123'456, {1, 0.3f, 0.3f, 1});
            panels.Create("-", 4'567, {1, 0, 0, 1});
        }
        if (panels.queued_player() < 2) panels.Create_player("-", 8'910, {1, 0, 0, 1});
    }
};

size_t LiveLabels(platform::Engine& engine) {
    std::vector<UIPannelDamage*> labels;
    if (platform::GameObject* root = engine.FindWithTag("AttachUI")) root->GetComponentsInChildren(labels);
    return labels.size();
}

void BM_WorkBattleFrame(benchmark::State& state) {
    Battle battle;
    platform::Engine& engine = battle.rt->engine();
    WorkManagement& work = *WorkManagement::Instance();
    UIWorkDlg* dlg = UIWorkDlg::Instance();
    UIPannelMgr* panels = UIPannelMgr::Instance();
    if (!dlg || !panels || work.getBattleState() != WorkManagement::eSTATE::BATTLE || !dlg->getHeroEntity() ||
        !dlg->getSelectEntity()) {
        state.SkipWithError("no battle under way");
        return;
    }
    Fighter* hero = dlg->getHeroEntity()->gameObject()->GetComponent<Fighter>();
    Fighter* enemy = dlg->getSelectEntity()->gameObject()->GetComponent<Fighter>();
    const int32_t heroBlows = hero->landedCount(), enemyBlows = enemy->landedCount();
    std::vector<double> us;
    size_t labels = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Battle::KeepBusy(work, *panels);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        engine.Frame(platform::Runtime::kFrame);
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        state.PauseTiming();
        labels = std::max(labels, LiveLabels(engine));
        state.ResumeTiming();
    }
    if (work.getBattleState() != WorkManagement::eSTATE::BATTLE)
        state.SkipWithError("the battle ended during the benchmark");
    std::sort(us.begin(), us.end());
    if (!us.empty()) {
        state.counters["p50_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[us.size() * 99 / 100];
        state.counters["max_us"] = us.back();
    }
    state.counters["blows"] =
        static_cast<double>(hero->landedCount() - heroBlows + enemy->landedCount() - enemyBlows);
    state.counters["labels_max"] = static_cast<double>(labels);
    state.SetLabel("hero and enemy, 3 buffs, floating numbers");
}
BENCHMARK(BM_WorkBattleFrame)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace
