/*
 * Runs the two dialogs that move a player between devices, and turns transfer results into message
 * texts. The code dialog is filled once in OpenDlg and afterwards only copies its code or closes.
 * The claim dialog regroups the typed code on each update; confirming it checks the form, asks the
 * player, and only then hands the code to CloudMgr, whose answer arrives in a callback. Since that
 * answer may come after the dialog has gone, the callback keeps its own depth value and only a
 * weak reference to the dialog.
 */
#include "online/UITransferDlg.h"

#include <algorithm>
#include <cstdio>

#include "base/ResUtil.h"
#include "core/GameDataManagement.h"
#include "core/MathUtil.h"
#include "core/StringFormat.h"
#include "online/OnlineReplies.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"
#include "ui/Binding.h"
#include "ui/UIBackAction.h"
#include "ui/UIMsgBoxMgr.h"
#include "ui/UIShowText.h"

namespace anvil {

namespace {

constexpr int32_t kExpiry = 3503, kCopy = 3505, kCopied = 3506, kReplaceAsk = 3509;
constexpr int32_t kWrongCode = 3510, kTooManyTries = 3511, kNoNetwork = 3512, kRefused = 3513,
                  kCopyNotLoaded = 3514, kNewPlayer = 3515, kSaveFailed = 3516, kNoCode = 3517;
// What these dialogs open stands this much in front of them.
constexpr float kInFront = -100;

std::string Text(int32_t index) { return Tables::Get<StringTable>().GetText(index); }

// A local moment in date-time ticks as "2027-01-04 09:30" (the proleptic Gregorian calendar the
// ticks count in, days to a date by the usual era arithmetic).
std::string LocalMinute(int64_t ticks) {
    // Cuts off the seconds, so the time shown is never later than the exact moment.
    const int64_t minutes = ticks / platform::Device::kTicksPerSecond / 60;
    const int64_t days = minutes / 1440, minute = minutes % 1440;
    // Days since 0001-01-01 to days since 0000-03-01, then eras of 400 years.
    const int64_t z = days + 306;
    // Years are counted from 1 March, which puts the leap day last in its year. Day 0 (0001-01-01)
    // gives z = 306, era 0 and doe 306.
    const int64_t era = z / 146'097, doe = z % 146'097;
    // Takes out the leap days before dividing by 365. The last day of an era, doe 146,096, gives
    // (146,096 - 100 + 4 - 1) / 365 = 399 and not 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months run from March = 0, so January is 10 and February 11. For doy 306, mp is 1532 / 153 =
    // 10 and day is 306 - 306 + 1 = 1, that is 1 January.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1, month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close a March-based year but belong to the next calendar year: yoe 0 in
    // era 0 becomes year 1.
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char text[40];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day),
                  static_cast<long long>(minute / 60), static_cast<long long>(minute % 60));
    return text;
}

// Sets an absolute depth, measured from the dialog and not from the box's own place: a dialog at
// -900 puts its box at -1000. A null box is ignored.
void InFrontOf(float z, UIMsgBox* box) {
    if (box) box->gameObject()->localPosition.z = z + kInFront;
}

}  // namespace

void NoticeNewPlayer() { UIMsgBoxMgr::Instance()->Notice(kNewPlayer); }

// The same result can read differently on each side: without a network, a claim reports the
// network, while a request for a code reports that there is no code. Results without a case of
// their own use the general line, `done` included, so callers must handle success before asking.
int32_t TransferFailureText(const TransferResult& r, bool claiming) {
    switch (r.result) {
        case eTRANSFER::saveFailed: return kSaveFailed;
        case eTRANSFER::noNetwork: return claiming ? kNoNetwork : kNoCode;
        case eTRANSFER::wrongCode: return kWrongCode;
        case eTRANSFER::tooManyTries: return kTooManyTries;
        case eTRANSFER::copyNotLoaded: return kCopyNotLoaded;
        default: return claiming ? kRefused : kNoCode;
    }
}

// ---- the code

UITransferCodeDlg* UITransferCodeDlg::OpenDlg(const TransferCode& code, float z) {
    auto* dlg = ResUtil::OpenDialog<UITransferCodeDlg>(kPath, nullptr, z);
    if (!dlg) return nullptr;
    dlg->m_code = code.code;
    ShowPlain(dlg->textCode, code.code);
    // The end is fixed once, at opening, so working out the text again later cannot move it.
    const int64_t until =
        dlg->engine().device().NowTicks() + code.expiresIn * platform::Device::kTicksPerSecond;
    // Whole hours, rounded up: a code of a day says 24.
    const int64_t hours = std::max<int64_t>(1, (code.expiresIn + 3599) / 3600);
    ShowText(dlg->textExpiry, [until, hours] {
        return StringFormat::Format(Text(kExpiry), {LocalMinute(until), hours});
    });
    return dlg;
}

void UITransferCodeDlg::Awake() {
    if (!FieldsBound(
            *this, "UITransferCodeDlg::Awake()",
            {ANVIL_BOUND(textCode), ANVIL_BOUND(textExpiry), ANVIL_BOUND(btnCopy), ANVIL_BOUND(btnClose)}))
        return;
    OnClick(btnCopy, this, &UITransferCodeDlg::OnClickCopy);
    BindClose(btnClose, this, &UITransferCodeDlg::Close);
}

void UITransferCodeDlg::OnClickCopy() {
    // The code is empty until OpenDlg has stored it.
    if (m_code.empty()) return;
    const bool copied = engine().device().CopyToClipboard(m_code);
    // A failed copy puts the normal caption back, so "copied" does not remain from an earlier
    // click.
    if (platform::Text* caption = btnCopy->gameObject()->GetComponentInChildren<platform::Text>())
        ShowText(caption, copied ? kCopied : kCopy);
}

void UITransferCodeDlg::Close() { engine().Destroy(gameObject()); }

// ---- the claim

UITransferClaimDlg* UITransferClaimDlg::OpenDlg(float z) {
    auto* dlg = ResUtil::OpenDialog<UITransferClaimDlg>(kPath, nullptr, z);
    if (!dlg) return nullptr;
    // Kept because the question, the loading overlay and the notices are all placed relative to
    // this depth.
    dlg->m_z = z;
    dlg->inputCode->placeholder = "XXXX-XXXX-XXXX";
    dlg->inputCode->Focus();
    return dlg;
}

void UITransferClaimDlg::Awake() {
    if (!FieldsBound(
            *this, "UITransferClaimDlg::Awake()",
            {ANVIL_BOUND(inputCode), ANVIL_BOUND(textHint), ANVIL_BOUND(btnOk), ANVIL_BOUND(btnClose)}))
        return;
    OnClick(btnOk, this, &UITransferClaimDlg::OnClickOk);
    BindClose(btnClose, this, &UITransferClaimDlg::Close);
    inputCode->onSubmit.AddListener(WeakCall(this, &UITransferClaimDlg::OnClickOk));
}

void UITransferClaimDlg::Update(float) {
    const std::string shown = online::GroupTransferCode(online::NormalizeTransferCode(inputCode->text));
    // Writes to the field only when its text is not yet in grouped form, so it is not set again on
    // every frame.
    if (shown == inputCode->text) return;
    inputCode->SetText(shown);
}

// Reached from the button and from submitting the field. It normalizes the text itself, so it does
// not depend on Update having regrouped the latest typing.
void UITransferClaimDlg::OnClickOk() {
    const std::string code = online::NormalizeTransferCode(inputCode->text);
    if (!online::IsTransferCode(code)) {
        textHint->color = platform::Color::FromHex("#E5484D");
        return;
    }
    if (CloudMgr::Exists() && CloudMgr::Instance()->transferBusy()) return;
    // What this device loses, named before anything is sent.
    const GameDataManagement& purse = *GameDataManagement::Instance();
    const std::string ask = StringFormat::Format(
        Text(kReplaceAsk),
        {purse.getStrengthenGrade(), MathUtil::GetMoney(purse.getGold()), purse.getCash()});
    // The code is captured by value, since the answer comes after this method has returned; it
    // claims the code the player confirmed even if the field has changed since.
    InFrontOf(m_z, UIMsgBoxMgr::Instance()->OpenMsgBox(
                       UIMsgBox::eBTN_TYPE::OK_CANCEL_BTN, "", ask,
                       WeakCall(this, [code](UITransferClaimDlg& d) { d.Claim(code); })));
}

void UITransferClaimDlg::Claim(const std::string& code) {
    // Checked again because a transfer may have started while the question was open.
    if (!CloudMgr::Exists() || CloudMgr::Instance()->transferBusy()) return;
    UIMsgBoxMgr& boxes = *UIMsgBoxMgr::Instance();
    boxes.OpenLoadingImg();
    if (boxes.loadingImg) boxes.loadingImg->localPosition.z = m_z + kInFront;
    const float z = m_z;
    // Claimed: the copy is taken and the scene reloads (this dialog and the overlay go with it).
    CloudMgr::Instance()->ContinueFromAnotherDevice(
        code, [z, self = platform::Weak<UITransferClaimDlg>(this)](const TransferResult& r) {
            // Success needs no clean-up here; the steps below are for failures alone.
            if (r.result == eTRANSFER::done) return;
            UIMsgBoxMgr& boxes = *UIMsgBoxMgr::Instance();
            // The overlay goes before the notice opens, so it does not cover the message.
            boxes.CloseLoadingImg();
            // The player is here already: there is no code to mend.
            if (r.result == eTRANSFER::copyNotLoaded)
                if (UITransferClaimDlg* dlg = self.Get()) dlg->Close();
            const int32_t line = TransferFailureText(r, true);
            UIMsgBox* box = r.result == eTRANSFER::tooManyTries
                                ? boxes.Notice(line, {std::max(1, (r.retryAfter + 59) / 60)})
                                : boxes.Notice(line);
            InFrontOf(z, box);
        });
}

void UITransferClaimDlg::Close() {
    // Gives up the focus only if this dialog's field holds it, so input does not keep pointing at
    // a destroyed field and another field's focus is left alone.
    if (engine().input().textFocus() == inputCode) engine().input().SetTextFocus(nullptr);
    engine().Destroy(gameObject());
}

}  // namespace anvil
