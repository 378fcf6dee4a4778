// Options, language and weapon book templates.
#include "scenes/Builders.h"

#include <string>

#include "game/UILanguageDlg.h"
#include "game/UIOptionDlg.h"
#include "platform/Resources.h"
#include "scenes/WidgetKit.h"
#include "ui/UIShowText.h"
#include "weapons/UIBookDlg.h"

namespace anvil {

using namespace platform;

namespace {

// A sliding switch: a dark track with its knob on the left; when on, the lit track with the knob
// on the right covers it.
Toggle* MakeSwitch(GameObject* parent, const std::string& name, Vec3 pos) {
    // The track's object carries the toggle and both looks of the switch, so it stays active in
    // either state.
    Image* track = kit::MakeImage(parent, name, pos, {120, 64}, pal::kBorder);
    auto* toggle = track->gameObject()->AddComponent<Toggle>();
    // Centred on -28 and 52 wide, the knob leaves 6 to the track's left end at -60; the lit knob
    // at 28 mirrors this.
    kit::MakeShape(track->gameObject(), "knob", {-28, 0, -1}, {52, 52}, pal::kMuted, ImageShape::Circle);
    // As large as the track and nearer than the dark knob (z -2 against -1), so it hides both when
    // shown and the dark knob never has to be switched off.
    Image* on = kit::MakeShape(track->gameObject(), "on", {0, 0, -2}, {120, 64}, pal::kEmber);
    // A child of the lit track, so it comes and goes with it.
    kit::MakeShape(on->gameObject(), "knob", {28, 0, -1}, {52, 52}, pal::kText, ImageShape::Circle);
    toggle->graphic = on->gameObject();
    return toggle;
}

// A row of the switches: icon, caption on the left, the switch on the right.
Toggle* SwitchRow(GameObject* panel, const std::string& name, const char* icon, int32_t caption, float y) {
    // The card takes the name with "Row" added, which leaves the plain name to the switch.
    GameObject* row = kit::Card(panel, name + "Row", {0, y, 0}, {540, 96})->gameObject();
    kit::Icon(row, "icon", icon, {-226, 0, -1}, 56);
    Text* t = kit::Caption(row, "text", caption, {-40, 0, -1}, {300, 56}, 28);
    t->alignment = TextAlign::Left;
    // Returns the switch and not the row, because the dialog's field is bound to the toggle.
    return MakeSwitch(row, name, {190, 0, -1});
}

// The positions count from the panel's centre, so its 1200 units run from y 600 down to -600, and
// the widgets are placed by hand within them. Moving or resizing one means checking its
// neighbours.
GameObject* BuildOptionDlg(Engine& engine) {
    auto [dlg, p, popIn] = kit::ModalDialog<UIOptionDlg>(engine, "UIOptionDlg", {600, 1200});
    kit::Icon(p, "icon", "Icon/Button/option", {-240, 536, -1}, 56);
    kit::Caption(p, "textTitle", 1430, {0, 536, -1}, {360, 60}, 40, pal::kGold)->bold = true;
    dlg->tweenScale = popIn;
    dlg->btnClose = kit::CloseButton(p, {246, 536, -1});

    // ANVIL_BUILD passes the parent, then a name it supplies itself, then the remaining arguments,
    // and stores the result in the field. Here those are the icon, the caption's text number and
    // y. Rows 96 high at steps of 100 leave 4 between them.
    ANVIL_BUILD(dlg->toggle_Sound, SwitchRow, p, "Icon/Button/sound_on", 1431, 440);
    ANVIL_BUILD(dlg->toggle_Music, SwitchRow, p, "Icon/Button/music", 3207, 340);
    ANVIL_BUILD(dlg->toggle_push, SwitchRow, p, "Icon/Button/hourglass", 1432, 240);

    // Two buttons 266 wide at x -137 and 137 leave a gap of 8 and reach -270 and 270, flush with
    // the switch rows; the other pairs of this width follow the same sum.
    ANVIL_BUILD(dlg->btnBook, kit::CaptionButton, p, 1433, {-137, 130, -1}, {266, 100}, pal::kEmber, 28);
    ANVIL_BUILD(dlg->btnLanguage, kit::CaptionButton, p, 1434, {137, 130, -1}, {266, 100}, pal::kSteel, 28);

    dlg->panel = p->GetComponent<Image>();
    ANVIL_BUILD(dlg->textLinks, kit::Caption, p, 1464, {0, 45, -1}, {540, 44}, 22, pal::kMuted);
    ANVIL_BUILD(dlg->btnNaver, kit::CaptionButton, p, 1435, {-137, -115, -1}, {266, 88}, pal::kSteel, 24);
    ANVIL_BUILD(dlg->btnFacebook, kit::CaptionButton, p, 1436, {137, -115, -1}, {266, 88}, pal::kSteel, 24);
    // The centres fall at x -180, 0 and 180; 170 wide, the buttons stand 10 apart.
    for (int i = 0; i < 3; ++i) {
        Button* b =
            kit::MakeButton(p, "btnGame" + std::to_string(i + 1), "",
                            {-180.0f + 180.0f * static_cast<float>(i), -205, -1}, {170, 88}, pal::kSteel);
        Text* t = kit::CaptionOf(b);
        t->fontSize = 24;
        t->bold = true;
        // The three text numbers are not in one run: i = 0 gives 1437, then 1 and 2 give 1460 and
        // 1461.
        ShowText(t, i == 0 ? 1437 : 1459 + i);
        dlg->btnGames[static_cast<size_t>(i)] = b;
    }
    // Built after the link buttons but placed above them, at y -25 between the links caption and
    // the row at -115.
    ANVIL_BUILD(dlg->btnReview, kit::CaptionButton, p, 1438, {0, -25, -1}, {540, 88}, pal::kGold, 28);
    // The gold button takes the dark background colour for its caption to keep it readable.
    kit::CaptionOf(dlg->btnReview)->color = pal::kBackground;

    // The rows of link buttons, then the cloud copy and the move: a row with none shown closes up.
    ANVIL_BUILD(dlg->btnSave, kit::CaptionButton, p, 1490, {-137, -315, -1}, {266, 100}, pal::kEmber, 26);
    ANVIL_BUILD(dlg->btnLoad, kit::CaptionButton, p, 1491, {137, -315, -1}, {266, 100}, pal::kSteel, 26);
    // Moving the player between devices: a code from here, or one from the other device.
    ANVIL_BUILD(dlg->btnMove, kit::CaptionButton, p, 3500, {-137, -425, -1}, {266, 100}, pal::kEmber, 24);
    ANVIL_BUILD(dlg->btnContinue, kit::CaptionButton, p, 3501, {137, -425, -1}, {266, 100}, pal::kSteel, 24);

    // The bottom line: the version, and who made the pictures and the font.
    ANVIL_BUILD(dlg->textVersion, kit::MakeText, p, "", {-100, -540, -1}, {320, 40}, 22, pal::kMuted);
    ANVIL_BUILD(dlg->btnCredits, kit::CaptionButton, p, 1495, {170, -540, -1}, {200, 56}, pal::kSteel, 22);
    return dlg->gameObject();
}

GameObject* BuildLanguageDlg(Engine& engine) {
    const kit::Dialog<UILanguageDlg> frame =
        kit::ModalDialog<UILanguageDlg>(engine, "UILanguageDlg", {600, 640});
    UILanguageDlg* dlg = frame.screen;
    GameObject* p = frame.panel;
    dlg->tweenScale = frame.popIn;
    kit::Caption(p, "textTitle", 1439, {-40, 250, -1}, {440, 60}, 40, pal::kGold)->bold = true;
    dlg->btnClose = kit::CloseButton(p, {246, 250, -1});
    // Makes one large button and gives back two pointers: the button as the result and its caption
    // through `label`, which is written without a check and so must not be null. The parameters
    // start with parent and name because ANVIL_BUILD calls it that way.
    auto big = [&](GameObject* parent, const char* name, float y, Text** label) {
        Button* b = kit::MakeButton(parent, name, "", {0, y, -1}, {480, 120}, pal::kSteel);
        *label = kit::CaptionOf(b);
        (*label)->fontSize = 48;
        (*label)->bold = true;
        return b;
    };
    // Steps of 150 with buttons 120 high leave 30 between them.
    ANVIL_BUILD(dlg->btnKor, big, p, 110, &dlg->textKor);
    ANVIL_BUILD(dlg->btnJap, big, p, -40, &dlg->textJap);
    ANVIL_BUILD(dlg->btnEng, big, p, -190, &dlg->textEng);
    return dlg->gameObject();
}

GameObject* BuildBookDlg(Engine& engine) {
    auto [dlg, p, popIn] = kit::ModalDialog<UIBookDlg>(engine, "UIBookDlg", {640, 900});
    dlg->tweenScale = popIn;
    kit::Icon(p, "icon", "Icon/Button/book", {-260, 390, -1}, 56);
    // The same text number as the book button of the options screen, so a change to that text
    // shows in both places.
    kit::Caption(p, "textTitle", 1433, {0, 390, -1}, {380, 60}, 40, pal::kGold)->bold = true;
    dlg->btnClose = kit::CloseButton(p, {266, 390, -1});
    // The card: the model's frame, the name and the band's grades.
    GameObject* card = kit::Card(p, "card", {0, 20, -1}, {540, 620})->gameObject();
    kit::MakeShape(card, "frame", {0, 80, -1}, {440, 400}, pal::kBackground);
    // An empty object at the frame's centre and one step in front of it, so that what is attached
    // there is not hidden by the frame.
    ANVIL_BUILD(dlg->attach, kit::MakeObject, card, {0, 80, -2});
    Text* unknown = kit::MakeText(card, "imageUnknown", "?", {0, 80, -2}, {200, 200}, 160, pal::kBorder);
    unknown->bold = true;
    // The question mark shares its place and depth with `attach`, so only one of the two should
    // have something to show at a time.
    dlg->imageUnknown = unknown->gameObject();
    ANVIL_BUILD(dlg->textName, kit::MakeText, card, "", {0, -180, -1}, {500, 60}, 40, pal::kText);
    dlg->textName->bold = true;
    ANVIL_BUILD(dlg->textGrade, kit::MakeText, card, "", {0, -250, -1}, {500, 50}, 28, pal::kGold);
    // The page text ends at x -120 and 120 and the arrow buttons begin at -130 and 130, so a wider
    // text would run under them.
    ANVIL_BUILD(dlg->textPage, kit::MakeText, p, "", {0, -370, -1}, {240, 50}, 28, pal::kMuted);
    ANVIL_BUILD(dlg->btnLeft, kit::MakeButton, p, "◀", {-200, -370, -1}, {140, 96}, pal::kSteel);
    ANVIL_BUILD(dlg->btnRight, kit::MakeButton, p, "▶", {200, -370, -1}, {140, 96}, pal::kSteel);
    return dlg->gameObject();
}

}  // namespace

// These paths are written out as literals, so code that loads one of the screens has to use
// exactly the same string. The builders are only handed over here, not run.
void RegisterOptionTemplates(Resources& resources) {
    resources.RegisterTemplate("UI/UIOptionDlg", BuildOptionDlg);
    resources.RegisterTemplate("UI/UILanguageDlg", BuildLanguageDlg);
    resources.RegisterTemplate("UI/UIBookDlg", BuildBookDlg);
}

}  // namespace anvil
