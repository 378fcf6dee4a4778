// An effect shown again replays every tween below it, also after pieces of it were destroyed,
// and a fade keeps fading the alpha group it found, or a new one when that one is gone.
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"
#include "support/TestRun.h"
#include "ui/EffectSystem.h"

using namespace anvil;
using namespace platform;

namespace {

using EffectReplay = testing_support::PlatformTest;

TEST_F(EffectReplay, ShowingAgainRestartsEveryTweenAndSurvivesALostPiece) {
    e().BeginBuild();
    GameObject* root = e().CreateObject("fx");
    root->AddComponent<EffectSystem>();
    TweenAlpha* fades[2];
    for (int i = 0; i < 2; ++i) {
        fades[i] = e().CreateObject("piece", root)->AddComponent<TweenAlpha>();
        fades[i]->from = 1;
        fades[i]->to = 0;
        fades[i]->duration = 0.1f;
    }
    e().EndBuild();
    Frames(20);
    for (TweenAlpha* f : fades) ASSERT_FLOAT_EQ(f->progress(), 1);
    auto alpha = [](TweenAlpha* f) { return f->gameObject()->GetComponent<AlphaGroup>()->alpha; };
    EXPECT_FLOAT_EQ(alpha(fades[1]), 0);

    root->SetActive(false);
    root->SetActive(true);
    for (TweenAlpha* f : fades) EXPECT_FLOAT_EQ(f->progress(), 0);
    EXPECT_FLOAT_EQ(alpha(fades[1]), 1);

    // A piece destroyed, and the fade's own alpha group replaced: the replay goes on.
    e().Destroy(fades[0]->gameObject());
    e().Destroy(fades[1]->gameObject()->GetComponent<AlphaGroup>());
    Frames(20);
    root->SetActive(false);
    root->SetActive(true);
    EXPECT_FLOAT_EQ(fades[1]->progress(), 0);
    ASSERT_NE(fades[1]->gameObject()->GetComponent<AlphaGroup>(), nullptr);
    EXPECT_FLOAT_EQ(alpha(fades[1]), 1);
}

}  // namespace
