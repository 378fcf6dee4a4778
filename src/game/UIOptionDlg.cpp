// Options screen.
#include "game/UIOptionDlg.h"

#include <vector>

#include "base/ResUtil.h"
#include "core/SoundMgr.h"
#include "core/StringFormat.h"
#include "game/GameInfoMgr.h"
#include "game/UILanguageDlg.h"
#include "online/CloudMgr.h"
#include "online/UITransferDlg.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"
#include "ui/Binding.h"
#include "ui/UIBackAction.h"
#include "ui/UIMsgBoxMgr.h"
#include "ui/UIShowText.h"
#include "weapons/UIBookDlg.h"

namespace anvil {

namespace {

constexpr int32_t kSaveAsk = 1364, kLoadAsk = 1365;
constexpr int32_t kSaved = 1492, kSaveFailed = 1493, kLoadFailed = 1494;
constexpr int32_t kCreditsTitle = 1495, kCreditsText = 1496;

std::string Text(int32_t index) { return Tables::Get<StringTable>().GetText(index); }

bool SignedIn() { return CloudMgr::Exists() && CloudMgr::Instance()->IsLogin(); }
// A cloud copy, a move or a claim waits for the server.
bool TransferUnderWay() { return CloudMgr::Exists() && CloudMgr::Instance()->transferBusy(); }

// A box in front of the options screen (both would stand at the same depth).
void InFront(UIMsgBox* box) {
    if (box) box->gameObject()->localPosition.z = UIOptionDlg::kFrontDepth;
}

// The overlay while the server answers, in front of the screen too.
void Waiting() {
    UIMsgBoxMgr& boxes = *UIMsgBoxMgr::Instance();
    boxes.OpenLoadingImg();
    if (boxes.loadingImg) boxes.loadingImg->localPosition.z = UIOptionDlg::kFrontDepth;
}

}  // namespace

void UIOptionDlg::OpenDlg() {
    ResUtil::OpenSingleton<UIOptionDlg>("UI/UIOptionDlg", "UIOptionDlg()[ null == attachUI ]");
}

void UIOptionDlg::Awake() {
    if (!FieldsBound(
            *this, "UIOptionDlg::Awake()",
            {ANVIL_BOUND(tweenScale), ANVIL_BOUND(btnNaver), ANVIL_BOUND(btnFacebook), ANVIL_BOUND(btnGames),
             ANVIL_BOUND(btnClose), ANVIL_BOUND(btnLanguage), ANVIL_BOUND(btnBook), ANVIL_BOUND(textVersion),
             ANVIL_BOUND(toggle_Sound), ANVIL_BOUND(toggle_Music), ANVIL_BOUND(toggle_push)}))
        return;
    MonoSingletonBase<UIOptionDlg>::Awake();
    BindClose(btnClose, this, &UIOptionDlg::Close);
    OnClick(btnBook, this, &UIOptionDlg::OnClickBook);
    OnClick(btnLanguage, this, &UIOptionDlg::OnClickLanguage);
    OnClick(btnNaver, this, &UIOptionDlg::OnClick_naver);
    OnClick(btnFacebook, this, &UIOptionDlg::OnClick_facebook);
    for (size_t i = 0; i < btnGames.size(); ++i)
        OnClick(btnGames[i], this, [i](UIOptionDlg& d) { d.OnClickGame(i); });
    OnClick(btnReview, this, &UIOptionDlg::OnClickReview);
    OnClick(btnSave, this, &UIOptionDlg::OnClickSave);
    OnClick(btnLoad, this, &UIOptionDlg::OnClickLoad);
    OnClick(btnMove, this, &UIOptionDlg::OnClickMove);
    OnClick(btnContinue, this, &UIOptionDlg::OnClickContinue);
    OnClick(btnCredits, this, &UIOptionDlg::OnClickCredits);
    OnToggle(toggle_Sound, this, &UIOptionDlg::OnChangeSound);
    OnToggle(toggle_Music, this, &UIOptionDlg::OnChangeMusic);
    OnToggle(toggle_push, this, &UIOptionDlg::OnChangePush);
    // A page the build gave no address has no button.
    btnNaver->gameObject()->SetActive(!linkUrls[static_cast<size_t>(eLINK::naver)].empty());
    btnFacebook->gameObject()->SetActive(!linkUrls[static_cast<size_t>(eLINK::facebook)].empty());
    for (size_t i = 0; i < btnGames.size(); ++i)
        btnGames[i]->gameObject()->SetActive(!linkUrls[static_cast<size_t>(eLINK::game1) + i].empty());
    if (btnReview) btnReview->gameObject()->SetActive(!GameInfoMgr::GetReviewURL().empty());
    if (panel) {
        m_builtHeight = panel->size.y;
        platform::GameObject* p = panel->gameObject();
        for (size_t i = 0; i < p->childCount(); ++i)
            m_builtY.emplace_back(p->child(i), p->child(i)->localPosition.y);
    }
    ShowCloudButtons();
    ArrangeRows();
}

void UIOptionDlg::Start() { toggle_push->SetIsOn(engine().prefs().GetInt(kPushKey, 1) == 1, false); }

void UIOptionDlg::Update(float) { ShowCloudButtons(); }

void UIOptionDlg::ShowCloudButtons() {
    // The cloud copy lives at the game server: signed out (no address, offline, a retired key),
    // there is nothing to save to or load from.
    // A code is claimed with this install's own id and secret, so claiming needs only a server.
    const bool online = SignedIn();
    const bool server = CloudMgr::Exists() && CloudMgr::Instance()->getCloudBase();
    bool changed = false;
    for (auto [b, shown] :
         {std::pair{btnSave, online}, {btnLoad, online}, {btnMove, online}, {btnContinue, server}})
        if (b && b->gameObject()->activeSelf() != shown) {
            b->gameObject()->SetActive(shown);
            changed = true;
        }
    if (changed) ArrangeRows();
}

void UIOptionDlg::ArrangeRows() {
    if (!panel || m_builtY.empty()) return;
    auto builtY = [this](const platform::GameObject* o) {
        for (const auto& [child, y] : m_builtY)
            if (child == o) return y;
        return o->localPosition.y;
    };
    auto height = [](const platform::GameObject* o) {
        const auto* w = o->GetComponent<platform::Widget>();
        return w ? w->size.y : 0.0f;
    };
    // Top to bottom, as built: the caption, then the rows it heads, then the cloud copy.
    std::vector<std::vector<platform::GameObject*>> rows;
    auto row = [&rows](std::initializer_list<platform::Button*> buttons) {
        std::vector<platform::GameObject*> r;
        for (platform::Button* b : buttons)
            if (b) r.push_back(b->gameObject());
        if (!r.empty()) rows.push_back(std::move(r));
    };
    if (textLinks) rows.push_back({textLinks});
    row({btnReview});
    row({btnNaver, btnFacebook});
    row({btnGames[0], btnGames[1], btnGames[2]});
    const size_t cloudRow = rows.size();
    row({btnSave, btnLoad});
    row({btnMove, btnContinue});
    auto shown = [](const std::vector<platform::GameObject*>& r) {
        for (const platform::GameObject* o : r)
            if (o->activeSelf()) return true;
        return false;
    };
    if (textLinks) {
        bool links = false;
        for (size_t i = 1; i < cloudRow; ++i) links = links || shown(rows[i]);  // rows[0]: the caption
        textLinks->SetActive(links);
    }
    auto top = [&](size_t i) { return builtY(rows[i][0]) + height(rows[i][0]) / 2; };
    auto bottom = [&](size_t i) { return builtY(rows[i][0]) - height(rows[i][0]) / 2; };

    // The rows shown, each under the one before with the gap built before it.
    std::vector<std::pair<platform::GameObject*, float>> placed;
    float cursor = top(0);
    bool any = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!shown(rows[i])) continue;
        const float rowTop = any ? cursor - (bottom(i - 1) - top(i)) : cursor;
        const float shift = rowTop - top(i);
        for (platform::GameObject* o : rows[i]) placed.emplace_back(o, builtY(o) + shift);
        cursor = rowTop - height(rows[i][0]);
        any = true;
    }
    // What the hidden rows leave below; the panel loses it, half at the top and half at the bottom.
    const float lost = cursor - bottom(rows.size() - 1);
    const float rowsTop = top(0);
    for (const auto& [child, y] : m_builtY) {
        float to = y > rowsTop ? y : y + lost;  // above the rows, or below them (the version)
        for (const auto& [o, py] : placed)
            if (o == child) to = py;
        child->localPosition.y = to - lost / 2;
    }
    panel->size.y = m_builtHeight - lost;
}

void UIOptionDlg::Open() {
    if (!enabled()) return;
    gameObject()->SetActive(true);
    gameObject()->localPosition = {0, 0, -1000};
    tweenScale->Restart();
    ShowText(textVersion,
             [version = engine().device().version()] { return StringFormat::Format(Text(3000), {version}); });
    toggle_Sound->SetIsOn(SoundMgr::Instance()->getEffectSoundVolume() > 0, false);
    toggle_Music->SetIsOn(SoundMgr::Instance()->getBgmVolume() > 0, false);
    ShowCloudButtons();
}

void UIOptionDlg::Close() { engine().Destroy(gameObject()); }

void UIOptionDlg::OnChangeSound(bool on) {
    SoundMgr& sound = *SoundMgr::Instance();
    sound.SetEffectSoundVolume(on ? 1.0f : 0.0f, true);
    if (platform::GameObject* players = engine().FindRoot("SoundParent"))
        SoundMgr::SetEffectSoundVolume(players);
}

void UIOptionDlg::OnChangeMusic(bool on) {
    SoundMgr::Instance()->SetBgmVolume(on ? 1.0f : 0.0f);
    platform::Prefs& prefs = engine().prefs();
    prefs.SetFloat("bgm", on ? 1.0f : 0.0f);
    prefs.Save();
}

void UIOptionDlg::OnChangePush(bool on) {
    platform::Prefs& prefs = engine().prefs();
    prefs.SetInt(kPushKey, on ? 1 : 0);
    prefs.Save();
}

void UIOptionDlg::OnClick_naver() { OpenLink(linkUrls[static_cast<size_t>(eLINK::naver)]); }
void UIOptionDlg::OnClick_facebook() { OpenLink(linkUrls[static_cast<size_t>(eLINK::facebook)]); }
void UIOptionDlg::OnClickOpenURL() { OnClick_facebook(); }
void UIOptionDlg::OnClickGame(size_t i) {
    if (i < btnGames.size()) OpenLink(linkUrls[static_cast<size_t>(eLINK::game1) + i]);
}
void UIOptionDlg::OnClickReview() { OpenLink(GameInfoMgr::GetReviewURL()); }
// The screens opened from here stand in front of this one (whose widgets lie nearer than its own
// depth).
void UIOptionDlg::OnClickLanguage() {
    UILanguageDlg::OpenDlg();
    if (UILanguageDlg* dlg = UILanguageDlg::Instance()) dlg->gameObject()->localPosition.z = kFrontDepth;
}
void UIOptionDlg::OnClickBook() {
    UIBookDlg::OpenDlg();
    if (UIBookDlg* dlg = UIBookDlg::Instance()) dlg->gameObject()->localPosition.z = kFrontDepth;
}

void UIOptionDlg::OnClickCredits() {
    InFront(UIMsgBoxMgr::Instance()->OpenMsgBox(UIMsgBox::eBTN_TYPE::OK_BTN, Text(kCreditsTitle),
                                                Text(kCreditsText)));
}

void UIOptionDlg::OnClickSave() {
    AskForCopy(kSaveAsk, [] {
        // The screen may be gone by the reply: nothing here refers to it.
        CloudMgr::Instance()->SaveCloudCopy([](bool ok) {
            UIMsgBoxMgr::Instance()->CloseLoadingImg();
            InFront(UIMsgBoxMgr::Instance()->Notice(ok ? kSaved : kSaveFailed));
        });
    });
}

void UIOptionDlg::OnClickLoad() {
    AskForCopy(kLoadAsk, [] {
        // Taken: the scene reloads and shows the copy (the overlay goes with the old scene). Not
        // taken: nothing changed, and the player hears so.
        CloudMgr::Instance()->LoadCloudCopy([](bool ok) {
            if (ok) return;
            UIMsgBoxMgr::Instance()->CloseLoadingImg();
            InFront(UIMsgBoxMgr::Instance()->Notice(kLoadFailed));
        });
    });
}

// The question `ask` in front of the screen; OK, while still signed in with no copy under way,
// shows the overlay and starts `copy`.
void UIOptionDlg::AskForCopy(int32_t ask, void (*copy)()) {
    if (!SignedIn() || TransferUnderWay()) return;
    const std::string text = Tables::Get<StringTable>().GetText(ask);
    InFront(UIMsgBoxMgr::Instance()->OpenMsgBox(UIMsgBox::eBTN_TYPE::OK_CANCEL_BTN, "", text, [copy] {
        if (!SignedIn() || TransferUnderWay()) return;
        Waiting();
        copy();
    }));
}

void UIOptionDlg::OnClickMove() {
    if (!SignedIn() || TransferUnderWay()) return;
    Waiting();
    // The screen may be gone by the reply: nothing here refers to it.
    CloudMgr::Instance()->MoveToAnotherDevice([](const TransferResult& r) {
        UIMsgBoxMgr::Instance()->CloseLoadingImg();
        if (r.result == eTRANSFER::done) {
            UITransferCodeDlg::OpenDlg(r.code, kFrontDepth);
            return;
        }
        InFront(UIMsgBoxMgr::Instance()->Notice(TransferFailureText(r, false)));
    });
}

void UIOptionDlg::OnClickContinue() {
    if (TransferUnderWay()) return;
    UITransferClaimDlg::OpenDlg(kFrontDepth);
}

void UIOptionDlg::OpenLink(const std::string& url) {
    if (url.empty()) return;
    platform::Engine::Current().device().OpenURL(url);
}

}  // namespace anvil
