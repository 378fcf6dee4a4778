// Texts by number in the device language, the stored language choice, and the text labels.
#include <gtest/gtest.h>

#include "game/TableMgr.h"
#include "game/UIIntroDlg.h"
#include "platform/Log.h"
#include "platform/Widgets.h"
#include "support/TestRun.h"
#include "ui/UIShowText.h"

using namespace anvil;
using platform::LogCapture;
using platform::LogLevel;
using platform::SystemLanguage;
using testing_support::TestRun;

namespace {

// The three texts differ, so the text returned tells which column was read.
const Row kText = {{"index", "7"}, {"kor_text", "칼"}, {"jap_text", "剣"}, {"eng_text", "Blade"}};

}  // namespace

// The same table object is used throughout, so the language has to be looked up at each GetText
// and not fixed when the table is built. Once a choice is set, all four device languages must
// leave it in force.
TEST(StringTable, TextFollowsTheDeviceLanguageUntilAChoiceIsMadeThenTheChoice) {
    struct Case {
        SystemLanguage language;
        const char* text;
    } cases[] = {
        {SystemLanguage::Japanese, "剣"},
        {SystemLanguage::Korean, "칼"},
        {SystemLanguage::English, "Blade"},
        {SystemLanguage::Other, "Blade"},  // French, say
    };
    TestRun run;
    StringTable texts({kText});
    ASSERT_FALSE(texts.hasChoice());
    for (const Case& c : cases) {
        run.rt().device().SetLanguage(c.language);
        EXPECT_EQ(texts.GetText(7), c.text);
    }
    const std::pair<eSTRING_TYPE, const char*> choices[] = {
        {eSTRING_TYPE::KOR, "칼"}, {eSTRING_TYPE::JAP, "剣"}, {eSTRING_TYPE::ENG, "Blade"}};
    for (auto [choice, text] : choices) {
        texts.SetStringType(choice);
        for (const Case& c : cases) {
            run.rt().device().SetLanguage(c.language);
            EXPECT_EQ(texts.getLanguage(), choice);
            EXPECT_EQ(texts.GetText(7), text);
            // strText takes the language as an argument and so names the column directly, whatever
            // the device or the choice says.
            EXPECT_EQ(texts.GetRecord(7)->strText(choice), text);
        }
    }
}

// An empty Japanese cell is a valid text: it is returned as it is, with no fallback to the filled
// Korean or English one.
TEST(StringTable, EmptyTextStaysEmpty) {
    TestRun run;
    run.rt().device().SetLanguage(SystemLanguage::Japanese);
    StringTable texts(
        std::vector<Row>{{{"index", "8"}, {"kor_text", "칼"}, {"jap_text", ""}, {"eng_text", "Blade"}}});
    EXPECT_EQ(texts.GetText(8), "");
}

// The returned text itself carries the missing number, so a caller gets something to show.
// Negative numbers take the same path, and unlike the getters of EtcTable this lookup logs no
// error.
TEST(StringTable, MissingNumberGivesTheNotFoundTextAndLogsNothing) {
    TestRun run;
    StringTable texts({kText});
    LogCapture log;
    EXPECT_EQ(texts.GetText(99999), "StringTable::GetText()[ not find  : 99999");
    EXPECT_EQ(texts.GetText(-1), "StringTable::GetText()[ not find  : -1");
    EXPECT_TRUE(log.Lines().empty());
}

// The first two runs sit in blocks so that each has ended before the next is made, and every run
// asks for TableMgr::Instance() afresh.
TEST(StringTable, StoredLanguageChoice) {
    {
        // Nothing stored: no choice in effect, the device language rules (texts and money).
        TestRun run;
        run.rt().device().SetLanguage(SystemLanguage::English);
        StringTable& texts = TableMgr::Instance()->stringTable;
        // KOR is also the value held when nothing was chosen, so getStringType alone can't tell
        // the two states apart. hasChoice does, and getLanguage then gives the device's language.
        EXPECT_EQ(texts.getStringType(), eSTRING_TYPE::KOR);
        EXPECT_FALSE(texts.hasChoice());
        EXPECT_EQ(texts.getLanguage(), eSTRING_TYPE::ENG);
        EXPECT_EQ(run.rt().device().textLanguage(), SystemLanguage::English);  // drawn as the device's
        run.rt().device().SetLanguage(SystemLanguage::Japanese);
        EXPECT_EQ(run.rt().device().textLanguage(), SystemLanguage::Japanese);
    }
    {
        // A stored 0 is a choice of Korean, whatever the device says.
        TestRun run;
        run.rt().device().SetLanguage(SystemLanguage::English);
        // Stored before this run first asks for TableMgr::Instance(), so that the value is there
        // when the tables are loaded.
        run.rt().prefs().SetInt("stringType", 0);
        EXPECT_EQ(TableMgr::Instance()->stringTable.getLanguage(), eSTRING_TYPE::KOR);
    }
    TestRun run;
    run.rt().device().SetLanguage(SystemLanguage::Korean);
    run.rt().prefs().SetInt("stringType", 2);
    StringTable& texts = TableMgr::Instance()->stringTable;
    EXPECT_EQ(texts.getStringType(), eSTRING_TYPE::ENG);
    EXPECT_EQ(texts.getLanguage(), eSTRING_TYPE::ENG);
    // The texts are drawn in the language they are written in (faces, line breaks), not the device's.
    EXPECT_EQ(run.rt().device().textLanguage(), SystemLanguage::English);
    // Built from rows, the table does not read the choice.
    EXPECT_EQ(StringTable({kText}).getStringType(), eSTRING_TYPE::KOR);
    // The stored 2 is still in the preferences here, so this shows that only the manager's table
    // takes it up.
    EXPECT_FALSE(StringTable({kText}).hasChoice());

    // A choice goes through three stages: SetStringType changes the table and the drawing language
    // at once, SaveStringType puts it into the preferences, and Flush writes these to disk.
    texts.SetStringType(eSTRING_TYPE::JAP);
    EXPECT_EQ(run.rt().device().textLanguage(), SystemLanguage::Japanese);
    EXPECT_EQ(run.rt().prefs().GetInt("stringType"), 2);  // not stored until saved
    texts.SaveStringType();
    run.rt().saveWriter().Flush();  // the preferences are written with the next save point
    platform::PlainPrefs onDisk(run.rt().prefs().file());
    // The file is read by a second object, so a value held only in memory would not pass. The
    // default of -1 differs from both the old 2 and the new 1, which makes a missing entry show.
    EXPECT_EQ(onDisk.GetInt("stringType", -1), 1);
}

// The label is added before UIShowText, which finds it on its own object when no other is given.
// It stays empty until a frame has run; ResetText later fills it at once, without another frame.
TEST(UIShowText, FillsItsLabelOnTheFirstFrameAndOnReset) {
    TestRun run;
    run.rt().device().SetLanguage(SystemLanguage::English);
    run.Frames(1);  // the intro scene is in place; objects made now stay
    auto& engine = run.engine();
    auto* label = engine.CreateObject("label")->AddComponent<platform::Text>();
    auto* show = label->gameObject()->AddComponent<UIShowText>();
    show->tableIdx = 1008;
    EXPECT_EQ(show->textDest.Get(), label);  // the label on its own object
    EXPECT_EQ(label->text, "");
    run.Frames(1);
    EXPECT_EQ(label->text, "OK");
    show->tableIdx = 1009;
    show->ResetText();
    EXPECT_EQ(label->text, "Cancel");
}

// A bound label on another object is used as given. The last part has no label at all: neither the
// frame nor ResetText may fail, and textDest stays unset.
TEST(UIShowText, UsesTheLabelItIsGivenAndDoesWithoutOne) {
    TestRun run;
    run.rt().device().SetLanguage(SystemLanguage::English);
    run.Frames(1);
    auto& engine = run.engine();
    auto* other = engine.CreateObject("other")->AddComponent<platform::Text>();
    platform::GameObject* holder = engine.CreateObject("holder");
    engine.BeginBuild();  // fields are bound before the component wakes
    auto* show = holder->AddComponent<UIShowText>();
    show->textDest = other;
    show->tableIdx = 1009;
    engine.EndBuild();
    run.Frames(1);
    EXPECT_EQ(other->text, "Cancel");

    auto* bare = engine.CreateObject("bare")->AddComponent<UIShowText>();
    bare->tableIdx = 1008;
    run.Frames(1);
    bare->ResetText();
    EXPECT_FALSE(bare->textDest);
}

TEST(UIShowText, ResetAllRemakesEveryLabelOfTheScene) {
    TestRun run;
    run.rt().device().SetLanguage(SystemLanguage::English);
    run.Frames(2);
    UIIntroDlg* intro = UIIntroDlg::Instance();
    ASSERT_NE(intro, nullptr);
    auto* tagline = intro->gameObject()->Find("textTagline")->GetComponent<platform::Text>();
    const std::string english = TableMgr::Instance()->stringTable.GetText(2000);
    EXPECT_EQ(tagline->text, english);

    tagline->gameObject()->SetActive(false);  // hidden labels are refreshed too
    run.rt().device().SetLanguage(SystemLanguage::Korean);
    UIShowText::ResetAll(run.engine());
    EXPECT_EQ(tagline->text, TableMgr::Instance()->stringTable.GetText(2000));
    EXPECT_NE(tagline->text, english);
}

// A label written from values keeps them: at a switch it says the same in the new language.
TEST(UIShowText, ASourceIsMadeAgainInTheLanguageInEffect) {
    TestRun run;
    run.rt().device().SetLanguage(SystemLanguage::English);
    run.Frames(1);
    auto* label = run.engine().CreateObject("label")->AddComponent<platform::Text>();
    int32_t count = 3;
    ShowText(label,
             [count] { return TableMgr::Instance()->stringTable.GetText(1009) + std::to_string(count); });
    count = 4;  // the value shown was taken when it was written
    EXPECT_EQ(label->text, "Cancel3");
    run.rt().device().SetLanguage(SystemLanguage::Japanese);
    UIShowText::ResetAll(run.engine());
    EXPECT_EQ(label->text, "キャンセル3");
    ShowText(label, 1008);  // a text number in its place
    UIShowText::ResetAll(run.engine());
    EXPECT_EQ(label->text, "決定");
    EXPECT_EQ(label->gameObject()->components().size(), 2u);  // the label and one UIShowText
    ShowText(nullptr, 1008);                                  // no label: nothing to do
}
