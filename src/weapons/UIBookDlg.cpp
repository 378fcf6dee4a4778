// Weapon book.
#include "weapons/UIBookDlg.h"

#include "base/ResUtil.h"
#include "core/Define.h"
#include "core/GameDataManagement.h"
#include "core/StringFormat.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "tables/ItemTable.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"
#include "ui/Binding.h"
#include "ui/UIBackAction.h"
#include "ui/UIShowText.h"

namespace anvil {

// Pages through the weapon grade bands, pairing each band's text with a pooled model that stands
// outside the dialog. Open restarts the pop-in, whose finish handler from Awake shows page 1; the
// arrows then move m_index and call ShowPage. m_attachObject holds the one model on show, which
// has to be released before another page is drawn or the dialog goes, since it is not part of the
// dialog's own objects.
void UIBookDlg::OpenDlg() {
    ResUtil::OpenSingleton<UIBookDlg>("UI/UIBookDlg", "UIBookDlg()[ null == attachUI ]");
}

void UIBookDlg::Awake() {
    if (!FieldsBound(
            *this, "UIBookDlg::Awake()",
            {ANVIL_BOUND(btnClose), ANVIL_BOUND(btnLeft), ANVIL_BOUND(btnRight), ANVIL_BOUND(tweenScale),
             ANVIL_BOUND(attach), ANVIL_BOUND(textGrade), ANVIL_BOUND(textName)}))
        return;
    MonoSingletonBase<UIBookDlg>::Awake();
    BindClose(btnClose, this, &UIBookDlg::Close);
    OnClick(btnLeft, this, &UIBookDlg::OnClickLeft);
    OnClick(btnRight, this, &UIBookDlg::OnClickRight);
    // Runs at the end of each pop-in, so a page turned to while the dialog is still growing is put
    // back to page 1.
    tweenScale->onFinished.AddListener(WeakCall(this, [](UIBookDlg& d) {
        d.m_index = 1;
        d.ShowPage(1);
    }));
}

void UIBookDlg::OnDestroy() { ReleaseModel(); }

void UIBookDlg::Open() {
    if (!enabled()) return;
    gameObject()->SetActive(true);
    gameObject()->localPosition = {0, 0, -1000};
    tweenScale->Restart();
}

void UIBookDlg::Close() {
    ReleaseModel();
    engine().Destroy(gameObject());
}

void UIBookDlg::OnClickLeft() {
    m_index -= 1;
    if (m_index > 0) {
        ShowPage(m_index);
        return;
    }
    // Left from page 1 gives 0, so the index returns to 1 and the page is not drawn again.
    m_index = 1;
}

void UIBookDlg::OnClickRight() {
    if (m_index + 1 > kPageCount) return;
    m_index += 1;
    ShowPage(m_index);
}

void UIBookDlg::ReleaseModel() {
    // The handle is weak and is cleared below, so a second release, as from OnDestroy after Close,
    // finds no model.
    if (ObjectBase* model = m_attachObject.Get()) model->Death();
    m_attachObject.Reset();
}

void UIBookDlg::ShowPage(int32_t page) {
    ReleaseModel();
    const int32_t min = Define::GetGrade_min(page);
    ShowPlain(textGrade, StringFormat::Format("+{0} ~ +{1}", {min, Define::GetGrade_max(page)}));
    ShowPlain(textPage, StringFormat::Format("{0} / {1}", {page, kPageCount}));
    // An arrow with no page beyond it is off.
    btnLeft->SetInteractable(page > 1);
    btnRight->SetInteractable(page < kPageCount);
    // Page 2 needs a best grade of 60: with 65, pages 1 and 2 are passed and page 3, at 90, is
    // not. A passed band without a record is shown as unknown too.
    const bool passed = GameDataManagement::Instance()->getStrengthenGrade() >= 30 * page;
    const ItemRecord* record = passed ? Define::GetStgItemRecord(min) : nullptr;
    if (imageUnknown) imageUnknown->SetActive(!record);
    if (!record) {
        ShowText(textName, kUnknownText);
        return;
    }
    ShowText(textName, [record] { return record->getName(); });
    // The pool's objects stand outside the dialog: in front of it, where the marker is.
    const platform::Vec3 p = attach->WorldPosition();
    ObjectBase* model = ObjectManager::Instance()->GetObject(record->path, {p.x, p.y, p.z - 11});
    if (!model) return;
    m_attachObject = model;
    model->gameObject()->localScale = {2.5f, 2.5f, 2.5f};
}

}  // namespace anvil
