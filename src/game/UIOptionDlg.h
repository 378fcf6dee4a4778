// UIOptionDlg: the options screen: the sound and notification switches, the version, the weapon
// book, the language screen, the pages of the game and its maker opened in the browser, the
// cloud copy's save and load (shown while signed in to the game server), moving the player to or
// from another device, and the credits.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "base/XcSingleton.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"

namespace anvil {

class UIOptionDlg : public MonoSingletonBase<UIOptionDlg> {
public:
    static constexpr const char* kPushKey = "push";
    // The pages of the link buttons, in button order.
    enum class eLINK { naver = 0, facebook, game1, game2, game3 };
    static constexpr size_t kLinkCount = 5;
    // Depth of the book and the language screen opened from here: in front of this screen.
    static constexpr float kFrontDepth = -1100;
    // The build's addresses of those pages; an empty one hides its button.
    static inline std::array<std::string, kLinkCount> linkUrls{
        ANVIL_FAN_URL, ANVIL_SOCIAL_URL, ANVIL_GAME1_URL, ANVIL_GAME2_URL, ANVIL_GAME3_URL};

    platform::TweenScale* tweenScale = nullptr;
    platform::Button* btnNaver = nullptr;         // fan page
    platform::Button* btnFacebook = nullptr;      // social page
    std::array<platform::Button*, 3> btnGames{};  // store pages of the maker's other games
    platform::Button* btnReview = nullptr;        // the game's own store page (optional)
    platform::Button* btnClose = nullptr;
    platform::Button* btnLanguage = nullptr;
    platform::Button* btnBook = nullptr;
    platform::Text* textVersion = nullptr;
    // Optional: the credits of the pictures and the font the game ships (their licences ask it).
    platform::Button* btnCredits = nullptr;
    platform::Toggle* toggle_Sound = nullptr;
    platform::Toggle* toggle_Music = nullptr;
    platform::Toggle* toggle_push = nullptr;
    // The cloud copy (optional): shown only while signed in.
    platform::Button* btnSave = nullptr;
    platform::Button* btnLoad = nullptr;
    // Moving the player (optional): "Move to another device" while signed in, "Continue from
    // another device" while there is a server to claim a code at.
    platform::Button* btnMove = nullptr;
    platform::Button* btnContinue = nullptr;
    // Optional: the panel whose height follows the rows shown, and the caption over the link rows.
    platform::Image* panel = nullptr;
    platform::GameObject* textLinks = nullptr;

    // Opens the screen, made under "AttachUI" when there is none.
    static void OpenDlg();

    void Awake() override;
    void Start() override;
    // Follows the sign-in: the cloud buttons come and go while the screen is open.
    void Update(float seconds) override;
    void Open();
    void Close();

    // Effect volume 1 or 0, stored at once; the players already made follow.
    void OnChangeSound(bool on);
    // The music's volume, full or none, kept as "bgm".
    void OnChangeMusic(bool on);
    // "push" 1 or 0, flushed at once.
    void OnChangePush(bool on);
    void OnClick_naver();
    void OnClick_facebook();
    void OnClickOpenURL();
    void OnClickGame(size_t i);
    void OnClickReview();
    void OnClickLanguage();
    void OnClickBook();
    // A notice of who made the pictures and the font, in front of this screen.
    void OnClickCredits();
    // Confirm (texts 1364, 1365), then upload the seven save forms or take the cloud's copy (the
    // game then reloads). A press while a copy is under way is ignored.
    void OnClickSave();
    void OnClickLoad();
    static void AskForCopy(int32_t ask, void (*copy)());
    // Saves the cloud copy, then shows the code that moves the player to the device that types it.
    void OnClickMove();
    // The code from the other device: typed, confirmed, claimed; the game then reloads.
    void OnClickContinue();

private:
    static void OpenLink(const std::string& url);
    void ShowCloudButtons();
    // Closes up the rows of hidden buttons (a page the build has no address for, the cloud copy
    // while signed out): the rows shown stand one under the other, the version under the last,
    // and the panel shrinks around its centre to fit.
    void ArrangeRows();

    // The panel's children at their built heights, and the panel's built height.
    std::vector<std::pair<platform::GameObject*, float>> m_builtY;
    float m_builtHeight = 0;
};

}  // namespace anvil
