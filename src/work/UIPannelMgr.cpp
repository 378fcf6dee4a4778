// Floating numbers: the per-side queues and the rising labels.
#include "work/UIPannelMgr.h"

#include "base/ResUtil.h"
#include "core/MathUtil.h"
#include "core/StringFormat.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"
#include "ui/UIShowText.h"
#include "work/BattleActors.h"
#include "work/WorkManagement.h"

namespace anvil {
using namespace platform;

// The end of the rise, not of the fade, destroys the label. The listener holds it weakly and does
// nothing if the label is gone by then.
void UIPannelDamage::Awake() {
    if (!positionTween) return;
    Weak<UIPannelDamage> self(this);
    positionTween->onFinished.AddListener([self] {
        if (self) self->engine().Destroy(self->gameObject());
    });
}

void UIPannelDamage::Open(const std::string& dest, int64_t amount, Color color, Vec3 position) {
    if (textDamage) {
        textDamage->color = color;
        // The critical extra is named in the player's language; the other marks are signs.
        ShowText(textDamage, [critical = dest == kCriticalDest, dest, amount] {
            return StringFormat::Format("{0} {1}",
                                        {critical ? Tables::Get<StringTable>().GetText(3004) : dest,
                                         MathUtil::GetlongGoldString(amount)});
        });
        // A critical extra stands out by its size and colour.
        if (dest == kCriticalDest) {
            // Added to the size the label already has, so Open is meant to run once per label; a
            // second critical Open would add 14 again.
            textDamage->fontSize += kCriticalFontGrowth;
            if (criticalColor.a > 0) textDamage->color = criticalColor;
        }
    }
    gameObject()->localPosition = position;
    if (positionTween) {
        // A rise of 105 units: a start at y = 0 runs from -5 to 100. A label without this tween
        // keeps the position set above.
        positionTween->from = {position.x, position.y - 5, position.z};
        positionTween->to = {position.x, position.y + 100, position.z};
        positionTween->Restart();
    }
    if (fadeTween) fadeTween->Restart();
}

namespace {
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kCri{1, 0.3f, 0.3f, 1};
}  // namespace

void UIPannelMgr::Awake() {
    MonoSingletonBase<UIPannelMgr>::Awake();
    Weak<UIPannelMgr> self(this);
    WorkManagement& work = *WorkManagement::Instance();
    // Critical extras and the enemy's damage share one queue, so a blow that raises both events
    // takes two turns and shows as two labels about half a second apart.
    m_onCriticalExtra = work.onCriticalExtra.AddListener([self](int64_t extra) {
        if (self) self->Create(UIPannelDamage::kCriticalDest, extra, kCri);
    });
    m_onEnemyHurt = work.onEnemyHurt.AddListener([self](int64_t damage) {
        if (self) self->Create("-", damage, kRed);
    });
    m_onHeroHurt = work.onHeroHurt.AddListener([self](int64_t damage) {
        if (self) self->Create_player("-", damage, kRed);
    });
}

void UIPannelMgr::OnDestroy() {
    // With WorkManagement already gone there is nothing left to unsubscribe from.
    if (!WorkManagement::Exists()) return;
    WorkManagement& work = *WorkManagement::Instance();
    work.onCriticalExtra.RemoveListener(m_onCriticalExtra);
    work.onEnemyHurt.RemoveListener(m_onEnemyHurt);
    work.onHeroHurt.RemoveListener(m_onHeroHurt);
}

void UIPannelMgr::Create(const std::string& dest, int64_t amount, Color color) {
    m_list.push_back({amount, color, dest});
    if (dest == UIPannelDamage::kCriticalDest) onCritical.Invoke();
}

void UIPannelMgr::Create_player(const std::string& dest, int64_t amount, Color color) {
    m_list_player.push_back({amount, color, dest});
}

void UIPannelMgr::Update(float seconds) {
    // A frame of 2 seconds counts as 0.1 here, the same cap the dragons' clocks use.
    const float dt = BattleSeconds(seconds);
    Pace(m_list_player, m_time_player, dt, hpPosition);
    Pace(m_list, m_time, dt, attackPosition);
}

// The timer starts at the cap and runs on while the queue is empty, so a number after a quiet
// spell shows at the next update. Three queued together then come out at about 0, 0.5 and 1
// second.
void UIPannelMgr::Pace(std::deque<UIPannelData>& list, float& timer, float dt, Vec3 at) {
    if (timer < kIdleCap) timer += dt;
    if (list.empty() || timer < kPace) return;
    // Copied, because pop_front destroys the entry that a reference would point to.
    const UIPannelData data = list.front();
    list.pop_front();
    Show(data, at);
    timer = 0;
}

void UIPannelMgr::Show(const UIPannelData& data, Vec3 at) {
    GameObject* root = Engine::Current().FindWithTag("AttachUI");
    // The entry has left its queue by now, so a number without a place to go is dropped and not
    // tried again.
    if (!root) {
        Log::Error("UIPannelMgr::Show()[ null == AttachUI ]");
        return;
    }
    GameObject* label = ResUtil::CreateObject(kLabelPath, root);
    if (!label) return;
    if (auto* pannel = label->GetComponent<UIPannelDamage>())
        pannel->Open(data.text_dest, data.damage, data.text_color, at);
}

}  // namespace anvil
