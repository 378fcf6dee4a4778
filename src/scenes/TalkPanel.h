// The talk panel of the intro: the smith, his speech panel and his animations.
#pragma once

namespace platform {
class GameObject;
}  // namespace platform

namespace anvil {
class UITalkDlg;
// Built under `parent`, closed until a line plays.
UITalkDlg* BuildTalkPanel(platform::GameObject* parent);
}  // namespace anvil
