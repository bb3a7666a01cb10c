// Localised texts in a running scene: which file they come from, which look they get, and what a
// broken or missing file does.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "Localisation/language_fonts.hpp"
#include "Localisation/localisation.hpp"
#include "Localisation/localised_text.hpp"
#include "engine/engine.hpp"
#include "engine/platform/device_info.hpp"
#include "engine/platform/resources.hpp"
#include "test_support.hpp"

namespace {

using ::Localisation::AdditionalSettingForLanguage;
using ::Localisation::AdditionalSettingForUIText;
using ::Localisation::Languages;
using ::Localisation::Localisation;
using ::Localisation::LocalisedString;
using ::Localisation::LocalisedUIText;

// The text starts right after the opening parenthesis because an XML declaration must be the very
// first thing in a file; a line break before it would make the file malformed.
const char* kEnglish = R"(<?xml version="1.0" encoding="utf-8"?>
<strings>
  <string name="play">Play</string>
  <string name="quit">Quit</string>
</strings>
)";
// Has the same two keys as the English text but no declaration, so the tests read files of both
// forms.
const char* kRussian = R"(<strings>
  <string name="play">Играть</string>
  <string name="quit">Выход</string>
</strings>
)";

// Gives each test a temporary assets folder, an engine that reads from it and a capture of the
// log. A test writes its language files, runs a scene for one frame, and then looks at the texts,
// the parse count and the log lines.
class LocalisationTest : public ::testing::Test {
 protected:
  // The engine's reader keeps a pointer to this fixture and reads through `resources_`, so a test
  // decides which files exist by writing them into the folder.
  LocalisationTest() : resources_(dir_.path()) {
    eng_.services.readResource = [this](std::string_view p) { return resources_.ReadText(p); };
  }

  // Must be called before the first lookup to have an effect, since a run does not read its
  // language file a second time.
  void File(const std::string& language, const std::string& xml) {
    test_support::WriteFile(dir_.path() / "Localisation" / (language + ".xml"), xml);
  }
  /// Loads a scene made by `build` in the device language `device` and runs its first frame.
  void Run(const std::string& device, std::function<void(engine::GameObject*)> build) {
    // Set before the scene runs, because the language is detected at the first lookup and then
    // kept.
    eng_.services.device.language = device;
    // `build` is captured by copy, so the registered scene does not depend on this function's
    // parameter after it returns.
    eng_.RegisterScene("Test", [build](engine::Scene& s) { build(s.root()); });
    eng_.LoadScene(0);
    // The localised components replace their keys during this frame. Without it the texts would
    // still show the keys.
    eng_.Frame(1.0 / 60.0);
  }
  // The name must belong to an object in the scene, as the result of Find is used without a check.
  engine::Text* TextOf(const char* name) { return eng_.scene()->Find(name)->GetComponent<engine::Text>(); }

  // The text starts out as the key, which is where the localised components take it from. Base.ttf
  // and size 40 are the starting look; tests that expect no change compare against them. The Text
  // is returned so that the caller can reach its object and add a component.
  static engine::Text* Label(engine::GameObject* root, const char* name, const char* key) {
    auto* t = root->AddChild(name)->AddComponent<engine::Text>();
    t->text = key;
    t->font = "fonts/Base.ttf";
    t->fontSize = 40;
    return t;
  }

  // The order of the members matters. The folder must exist before `resources_` takes its path,
  // and the engine is declared after `resources_` so that it is destroyed first, while the files
  // it reads through are still there.
  test_support::TempDir dir_;
  engine::platform::Resources resources_;
  engine::Engine eng_;
  test_support::LogCapture log_;
};

TEST_F(LocalisationTest, RussianDeviceReadsTheRussianFileAndGetsItsFont) {
  File("English", kEnglish);
  File("Russian", kRussian);
  Run("Russian", [](engine::GameObject* root) {
    Label(root, "Play", "play");
    auto* l = Label(root, "Quit", "quit")->gameObject()->AddComponent<LocalisedUIText>();
    // Both languages have a font, so the test shows that the one for the device language is
    // chosen, not the first in the list.
    l->AdditionalSettingForUIText = {{Languages::English, "fonts/En.ttf"}, {Languages::Russian, "fonts/Ru.ttf"}};
    // This component has no settings, so its text is translated while its font stays Base.ttf.
    root->Find("Play")->AddComponent<LocalisedUIText>();
  });
  EXPECT_EQ(Localisation::CurrentLanguage(eng_.services), Languages::Russian);
  EXPECT_EQ(TextOf("Play")->text, "Играть");
  EXPECT_EQ(TextOf("Play")->font, "fonts/Base.ttf");
  EXPECT_EQ(TextOf("Quit")->text, "Выход");
  EXPECT_EQ(TextOf("Quit")->font, "fonts/Ru.ttf");
  EXPECT_EQ(TextOf("Quit")->fontSize, 40) << "a user-interface text keeps its size";
  EXPECT_EQ(Localisation::ParseCount(eng_.services), 1) << "two texts, one parse";
  // Detection has to be logged at least once, but loading exactly once, although two texts asked
  // for strings.
  EXPECT_NE(std::find(log_.lines.begin(), log_.lines.end(), "DetectedLanguage"), log_.lines.end());
  EXPECT_EQ(std::count(log_.lines.begin(), log_.lines.end(), "LoadLanguage"), 1);
}

TEST_F(LocalisationTest, DanishWithoutAFileReadsEnglishButKeepsDanishLooks) {
  File("English", kEnglish);
  Run("Danish", [](engine::GameObject* root) {
    auto* ui = Label(root, "Play", "play")->gameObject()->AddComponent<LocalisedUIText>();
    // The words come from the English file, yet the Danish font must win over the English one: the
    // look follows the detected language, not the file that was read.
    ui->AdditionalSettingForUIText = {{Languages::English, "fonts/En.ttf"}, {Languages::Danish, "fonts/Da.ttf"}};
    auto* mesh = Label(root, "Title", "quit")->gameObject()->AddComponent<LocalisedString>();
    // Unlike the user-interface component, LocalisedString sets a size along with the font.
    mesh->AdditionalSettingForLanguages = {{Languages::Danish, 28, "fonts/DaTitle.ttf"}};
    Label(root, "Missing", "no_such_key")->gameObject()->AddComponent<LocalisedUIText>()->AdditionalSettingForUIText =
        {{Languages::Danish, "fonts/Da.ttf"}};
  });
  EXPECT_EQ(Localisation::CurrentLanguage(eng_.services), Languages::Danish);
  EXPECT_EQ(TextOf("Play")->text, "Play");
  EXPECT_EQ(TextOf("Play")->font, "fonts/Da.ttf");
  EXPECT_EQ(TextOf("Title")->text, "Quit");
  EXPECT_EQ(TextOf("Title")->fontSize, 28);
  EXPECT_EQ(TextOf("Title")->font, "fonts/DaTitle.ttf");
  // A key the file lacks reads "Unknown string"; the language's look still applies.
  EXPECT_EQ(TextOf("Missing")->text, "Unknown string");
  EXPECT_EQ(TextOf("Missing")->font, "fonts/Da.ttf");
}

TEST_F(LocalisationTest, SettingsOfTheLanguageApplyInOrder) {
  File("English", kEnglish);
  Run("English", [](engine::GameObject* root) {
    // Every entry for the current language is applied in list order, so the later one wins: size
    // 30 is set first and then 50. The German entry between them is skipped.
    Label(root, "Two", "play")->gameObject()->AddComponent<LocalisedString>()->AdditionalSettingForLanguages = {
        {Languages::English, 30, "fonts/First.ttf"},
        {Languages::German, 10, "fonts/German.ttf"},
        {Languages::English, 50, "fonts/Second.ttf"}};
    // An empty font leaves the font alone while the size is still applied: 22 with Base.ttf.
    Label(root, "SizeOnly", "play")->gameObject()->AddComponent<LocalisedString>()->AdditionalSettingForLanguages = {
        {Languages::English, 22, ""}};
    // The second entry matches the language too, but its empty font must not erase the one the
    // first entry set.
    Label(root, "UiNoFont", "play")->gameObject()->AddComponent<LocalisedUIText>()->AdditionalSettingForUIText = {
        {Languages::English, "fonts/A.ttf"}, {Languages::English, ""}};
    Label(root, "Other", "play")->gameObject()->AddComponent<LocalisedString>()->AdditionalSettingForLanguages = {
        {Languages::German, 10, "fonts/German.ttf"}};
  });
  EXPECT_EQ(TextOf("Two")->fontSize, 50);
  EXPECT_EQ(TextOf("Two")->font, "fonts/Second.ttf");
  EXPECT_EQ(TextOf("SizeOnly")->fontSize, 22);
  EXPECT_EQ(TextOf("SizeOnly")->font, "fonts/Base.ttf");
  EXPECT_EQ(TextOf("UiNoFont")->font, "fonts/A.ttf") << "an entry without a font sets nothing";
  EXPECT_EQ(TextOf("Other")->fontSize, 40);
  EXPECT_EQ(TextOf("Other")->font, "fonts/Base.ttf");
}

TEST_F(LocalisationTest, ComponentOnAnObjectWithoutTextDoesNothing) {
  File("English", kEnglish);
  Run("English", [](engine::GameObject* root) {
    root->AddChild("Bare")->AddComponent<LocalisedUIText>()->AdditionalSettingForUIText = {
        {Languages::English, "fonts/A.ttf"}};
    root->AddChild("BareMesh")->AddComponent<LocalisedString>();
  });
  // Without a Text the component has no key to look up. It leaves CurrentText null and does not
  // add a Text of its own.
  EXPECT_EQ(eng_.scene()->Find("Bare")->GetComponent<LocalisedUIText>()->CurrentText, nullptr);
  EXPECT_EQ(eng_.scene()->Find("Bare")->GetComponent<engine::Text>(), nullptr);
  EXPECT_EQ(Localisation::ParseCount(eng_.services), 0) << "no lookup, so nothing is loaded";
}

TEST_F(LocalisationTest, BrokenFileLeavesKeysAndLooksAndIsReadOncePerRun) {
  // Well-formed XML, but a comment among the entries fails the whole file. It stands on the third
  // line, which is the number expected in the log message below.
  File("English", "<strings>\n  <string name=\"play\">Play</string>\n  <!-- todo -->\n</strings>");
  Run("English", [](engine::GameObject* root) {
    Label(root, "A", "play")->gameObject()->AddComponent<LocalisedUIText>()->AdditionalSettingForUIText = {
        {Languages::English, "fonts/A.ttf"}};
    Label(root, "B", "play")->gameObject()->AddComponent<LocalisedString>()->AdditionalSettingForLanguages = {
        {Languages::English, 12, "fonts/B.ttf"}};
    // With A and B this makes six texts asking for a string, so a reader that tried again after a
    // failure would show up in the parse count.
    for (const char* name : {"C", "D", "E", "F"}) Label(root, name, "quit")->gameObject()->AddComponent<LocalisedUIText>();
  });
  EXPECT_FALSE(Localisation::LanguageLoaded(eng_.services));
  // The "play" entry stands before the comment that fails the file, and it is still not used.
  EXPECT_EQ(TextOf("A")->text, "play");
  // After a failed load the look is not applied either, although an English font is configured.
  // This differs from a missing key in a good file, where the font is still set.
  EXPECT_EQ(TextOf("A")->font, "fonts/Base.ttf");
  EXPECT_EQ(TextOf("B")->text, "play");
  EXPECT_EQ(TextOf("B")->fontSize, 40);
  EXPECT_EQ(TextOf("F")->text, "quit");
  // When no language is loaded the lookup gives back the key itself; "Unknown string" is for a
  // loaded file that lacks the key.
  EXPECT_EQ(Localisation::GetString(eng_.services, "play"), "play");
  EXPECT_EQ(Localisation::ParseCount(eng_.services), 1) << "a file that failed is not read again in this run";
  const auto said = std::count_if(log_.lines.begin(), log_.lines.end(), [](const std::string& l) {
    return l.find("Localisation/English.xml does not load: a comment among the entries at line 3") != std::string::npos;
  });
  EXPECT_EQ(said, 1) << "the reason is said once";

  // Mended on disk, it counts from the next start.
  File("English", kEnglish);
  // The file is good now, but this run remembers the failure and does not look at the disk again.
  EXPECT_EQ(Localisation::GetString(eng_.services, "quit"), "quit");
  EXPECT_EQ(Localisation::ParseCount(eng_.services), 1);
  // A second engine has its own localisation state, so it reads the mended file. It shares the
  // reader and so the same folder, but the device language has to be set again.
  engine::Engine next;
  next.services.readResource = eng_.services.readResource;
  next.services.device.language = "English";
  // No scene is needed: the first lookup detects the language and loads the file.
  EXPECT_EQ(Localisation::GetString(next.services, "quit"), "Quit");
  EXPECT_TRUE(Localisation::LanguageLoaded(next.services));
}

TEST_F(LocalisationTest, AHugeTextIsCutWithOneLine) {
  // A megabyte under one key: the text is cut to what a box can show, with one line.
  File("English", "<strings><string name=\"play\">" + std::string(1 << 20, 'p') +
                      "</string><string name=\"quit\">Quit</string></strings>");
  Run("English", [](engine::GameObject* root) {
    Label(root, "A", "play")->gameObject()->AddComponent<LocalisedUIText>();
    Label(root, "B", "play")->gameObject()->AddComponent<LocalisedUIText>();
  });
  // The text shrinks from 1,048,576 bytes to the limit. The leading :: is needed because the
  // using-declarations make plain Localisation mean the class, while the constant belongs to the
  // namespace.
  EXPECT_EQ(TextOf("A")->text, std::string(::Localisation::kMaxTextBytes, 'p'));
  // The entry after the huge one is still read, so cutting a text does not stop the parse.
  EXPECT_EQ(Localisation::GetString(eng_.services, "quit"), "Quit");
  EXPECT_EQ(std::count_if(log_.lines.begin(), log_.lines.end(),
                          [](const std::string& l) { return l.find("1 text(s) longer than 4096 bytes cut") != std::string::npos; }),
            1);
}

TEST_F(LocalisationTest, AFileLargerThanAnyLanguageFileIsRefusedUnreadAndSaidOnce) {
  // 5,242,880 letters and 48 bytes of markup make 5,242,928 bytes. The log check below looks for
  // just the first digits, 5242.
  File("Russian", "<strings><string name=\"play\">" + std::string(5 << 20, 'x') + "</string></strings>");
  File("English", kEnglish);
  Run("Russian", [](engine::GameObject* root) {
    for (const char* name : {"C", "D", "E"}) Label(root, name, "play")->gameObject()->AddComponent<LocalisedUIText>();
  });
  EXPECT_EQ(TextOf("C")->text, "Play");  // as a language without a file: English
  // Three labels asked for a string, but the refusal is logged once.
  EXPECT_EQ(std::count_if(log_.lines.begin(), log_.lines.end(),
                          [](const std::string& l) { return l.find("Localisation/Russian.xml\" is 5242") != std::string::npos; }),
            1);
}

TEST_F(LocalisationTest, ACopyOfAnAlreadyLocalisedTextKeepsItsKey) {
  File("English", kEnglish);
  File("Russian", kRussian);
  Run("Russian", [](engine::GameObject* root) {
    Label(root, "Play", "play")->gameObject()->AddComponent<LocalisedUIText>();
  });
  ASSERT_EQ(TextOf("Play")->text, "Играть");
  // The original already shows the translation when it is copied. Had the copy taken its visible
  // text as the key, it would look up "Играть", which no file contains.
  engine::GameObject* copy = eng_.scene()->Instantiate(eng_.scene()->Find("Play"));
  // The copy is localised in a frame of its own, as the original was.
  eng_.Frame(1.0 / 60.0);
  EXPECT_EQ(copy->GetComponent<engine::Text>()->text, "Играть") << "not \"Unknown string\"";
}

TEST_F(LocalisationTest, NoFileAtAllKeepsKeys) {
  Run("German", [](engine::GameObject* root) { Label(root, "A", "play")->gameObject()->AddComponent<LocalisedUIText>(); });
  EXPECT_EQ(TextOf("A")->text, "play");
  EXPECT_EQ(Localisation::GetString(eng_.services, "play"), "play");
  // TryGetString lets a caller tell that nothing was found, where GetString covers it by returning
  // the key.
  EXPECT_FALSE(Localisation::TryGetString(eng_.services, "play"));
  // The detected language stands even though neither a German nor an English file could be read.
  EXPECT_EQ(Localisation::CurrentLanguage(eng_.services), Languages::German);
}

TEST_F(LocalisationTest, LanguageIsNotDetectedAgainOnceLoaded) {
  File("English", kEnglish);
  File("Russian", kRussian);
  eng_.services.device.language = "Russian";
  // This call performs the detection. CurrentLanguage, used in other tests, just reports the
  // result and gives Undefined before any detection.
  EXPECT_EQ(Localisation::GetCurrentLanguage(eng_.services), Languages::Russian);
  eng_.services.device.language = "English";
  // The change of device language comes too late: the string is read from the Russian file, as
  // that language was already settled.
  EXPECT_EQ(Localisation::GetString(eng_.services, "play"), "Играть");
  EXPECT_EQ(Localisation::GetCurrentLanguage(eng_.services), Languages::Russian);
}

TEST_F(LocalisationTest, TextsThatCodeSetsFallBackToTheirEnglish) {
  File("English", kEnglish);
  File("Russian", kRussian);
  eng_.services.device.language = "Russian";
  // ShowText needs a Text and the services but no scene, so a lone object is enough.
  engine::GameObject obj("Label");
  auto* text = obj.AddComponent<engine::Text>();
  ::Localisation::ShowText(text, eng_.services, "quit", "Quit");
  EXPECT_EQ(text->text, "Выход");
  // ShowText sets the font for the loaded language as well as the words.
  EXPECT_EQ(text->font, ::Localisation::FontForLanguage(Languages::Russian));
  ::Localisation::ShowText(text, eng_.services, "reward_in", "Reward in {0} s");
  // The caller's English is the fallback here, in place of the "Unknown string" that the
  // components show for a missing key.
  EXPECT_EQ(text->text, "Reward in {0} s") << "a key the file lacks keeps its English";
  EXPECT_EQ(::Localisation::Format(text->text, "5"), "Reward in 5 s");
  // The argument is put in as it stands and the rest is kept: "{0} / 2997" with "12" gives "12 /
  // 2997". A text without the placeholder comes back unchanged and the argument is not used.
  EXPECT_EQ(::Localisation::Format("{0} / 2997", "12"), "12 / 2997");
  EXPECT_EQ(::Localisation::Format("no place", "12"), "no place");
}

TEST_F(LocalisationTest, TextsThatCodeSetsWithoutAnyFileShowEnglish) {
  engine::GameObject obj("Label");
  auto* text = obj.AddComponent<engine::Text>();
  text->font = "fonts/Mine.ttf";
  ::Localisation::ShowText(text, eng_.services, "quit", "Quit");
  EXPECT_EQ(text->text, "Quit");
  // With no language loaded ShowText leaves the font as it was and changes just the words.
  EXPECT_EQ(text->font, "fonts/Mine.ttf");
}

// Runs side by side in one process, each with its own assets folder and device language: what
// one run loads, fails or logs, no other run sees.
TEST(LocalisationRunsTest, EachRunHasItsOwnLanguage) {
  // Bundles a folder, its reader and an engine so that several runs can exist at once. The
  // engine's reader keeps a pointer to the Run object, so a Run has to stay where it was
  // constructed.
  struct Run {
    explicit Run(const char* device) : resources(dir.path()) {
      eng.services.readResource = [this](std::string_view p) { return resources.ReadText(p); };
      eng.services.device.language = device;
    }
    void File(const std::string& language, const std::string& xml) {
      test_support::WriteFile(dir.path() / "Localisation" / (language + ".xml"), xml);
    }
    /// A scene with one localised label, started on the run's first frame.
    std::string Shown(const char* key) {
      // Captures the pointer, not the characters, so the key must outlive the scene. The string
      // literals passed below do.
      eng.RegisterScene("Test", [key](engine::Scene& s) {
        auto* t = s.root()->AddChild("Label")->AddComponent<engine::Text>();
        t->text = key;
        t->gameObject()->AddComponent<LocalisedUIText>();
      });
      eng.LoadScene(0);
      eng.Frame(1.0 / 60.0);
      return eng.scene()->Find("Label")->GetComponent<engine::Text>()->text;
    }
    // Declared first because `resources` is constructed from its path, and ahead of the engine so
    // that the folder outlives it.
    test_support::TempDir dir;
    engine::platform::Resources resources;
    engine::Engine eng;
  };
  // One capture serves all three runs, so the counts below are totals for the whole process.
  test_support::LogCapture log;
  const std::string broken = "<strings><string name=\"play\">Play</string><!-- todo --></strings>";
  Run russian("Russian"), english("English"), alsoBroken("English");
  // The Russian run has a good English file while the other two have a broken one under the same
  // name. A mix-up between their folders would change the results.
  russian.File("English", kEnglish);
  russian.File("Russian", kRussian);
  english.File("English", broken);
  alsoBroken.File("English", broken);

  EXPECT_EQ(russian.Shown("play"), "Играть");
  EXPECT_TRUE(Localisation::LanguageLoaded(russian.eng.services));
  EXPECT_EQ(Localisation::CurrentLanguage(russian.eng.services), Languages::Russian);
  EXPECT_EQ(Localisation::ParseCount(russian.eng.services), 1);
  // The other runs have looked nothing up yet: nothing detected, nothing loaded.
  EXPECT_EQ(Localisation::CurrentLanguage(english.eng.services), Languages::Undefined);
  EXPECT_FALSE(Localisation::LanguageLoaded(english.eng.services));
  EXPECT_EQ(Localisation::ParseCount(english.eng.services), 0);
  EXPECT_TRUE(Localisation::Strings(english.eng.services).empty());

  EXPECT_EQ(english.Shown("play"), "play") << "its own broken file, not the other run's texts";
  // LanguageLoaded was already false before the lookup, so it can't show that a load was tried.
  // LanguageFailed does.
  EXPECT_TRUE(Localisation::LanguageFailed(english.eng.services));
  EXPECT_FALSE(Localisation::LanguageLoaded(english.eng.services));
  EXPECT_EQ(Localisation::CurrentLanguage(english.eng.services), Languages::English);
  EXPECT_EQ(Localisation::ParseCount(english.eng.services), 1);
  EXPECT_EQ(Localisation::GetString(english.eng.services, "quit"), "quit");
  EXPECT_EQ(Localisation::ParseCount(english.eng.services), 1) << "failed once, not read again in that run";

  // The first run is untouched by the second's failure.
  EXPECT_FALSE(Localisation::LanguageFailed(russian.eng.services));
  EXPECT_EQ(Localisation::GetString(russian.eng.services, "quit"), "Выход");
  // Both Russian entries are still there after the other run's failure, and they were not read
  // again.
  EXPECT_EQ(Localisation::Strings(russian.eng.services).size(), 2u);
  EXPECT_EQ(Localisation::ParseCount(russian.eng.services), 1);

  // A run says why its file fails once; another run with the same file says it again.
  const auto said = [&] {
    // Counts the captured log afresh at each call, so it can be used before and after the third
    // run.
    return std::count_if(log.lines.begin(), log.lines.end(),
                         [](const std::string& l) { return l.find("Localisation/English.xml does not load") != std::string::npos; });
  };
  EXPECT_EQ(said(), 1);
  EXPECT_EQ(alsoBroken.Shown("play"), "play");
  EXPECT_EQ(Localisation::GetString(alsoBroken.eng.services, "play"), "play");
  // The third run looked the key up twice but adds one line: the reason is logged once for each
  // run, not once for each lookup.
  EXPECT_EQ(said(), 2);
  EXPECT_EQ(Localisation::ParseCount(english.eng.services), 1);
}

TEST(DeviceLanguageMappingTest, EnvironmentToLanguage) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    Languages expected;
  };
  // A null pointer stands for an unset variable. Region and encoding do not matter: "zh_TW" and
  // "zh_CN.UTF-8" are both Chinese. The language code is compared whole, so "ast_ES" is Unknown
  // and not taken for a language with a shorter code. With nothing set the result is English.
  const Case cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", Languages::German},
      {nullptr, nullptr, "pt_BR", Languages::Portuguese},
      {nullptr, nullptr, "zh_TW", Languages::Chinese},
      {nullptr, nullptr, "zh_CN.UTF-8", Languages::Chinese},
      {nullptr, nullptr, "nb", Languages::Norwegian},
      {nullptr, nullptr, "nn_NO", Languages::Norwegian},
      {nullptr, nullptr, "C", Languages::English},
      {nullptr, nullptr, "POSIX", Languages::English},
      {nullptr, nullptr, "uk_UA.UTF-8", Languages::Ukrainian},
      {nullptr, nullptr, "ar_EG.UTF-8", Languages::Arabic},
      {nullptr, nullptr, "sr_RS", Languages::Unknown},  // Serbo-Croatian has no file of its own
      {nullptr, nullptr, "ast_ES", Languages::Unknown},
      {"fr_FR.UTF-8", "de_DE", "ru_RU", Languages::French},  // first set wins
      {"", "de_DE", "ru_RU", Languages::German},             // an empty one counts as unset
      {nullptr, nullptr, "ja_JP.UTF-8", Languages::Japanese},
      {nullptr, nullptr, nullptr, Languages::English},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " + (c.lcMessages ? c.lcMessages : "-") + " " +
                 (c.lang ? c.lang : "-"));
    // The lookup function takes the place of the real environment, so the result does not depend
    // on the machine and nothing has to be restored afterwards.
    const std::string device = engine::platform::LanguageFromEnvironment([&](const char* name) -> const char* {
      // Made a std::string so that == compares the characters; on two const char pointers it would
      // compare addresses.
      const std::string n = name;
      return n == "LC_ALL" ? c.lcAll : n == "LC_MESSAGES" ? c.lcMessages : n == "LANG" ? c.lang : nullptr;
    });
    // The mapping has two steps: the environment gives a platform language name, and that name
    // gives the Languages member. The name is printed on failure to show which step went wrong.
    EXPECT_EQ(::Localisation::LanguageForDeviceName(device), c.expected) << device;
  }
  // Every platform name lands on a member; only Undefined is never detected.
  for (std::string_view name : engine::platform::DeviceLanguageNames())
    EXPECT_NE(::Localisation::LanguageForDeviceName(name), Languages::Undefined) << name;
  // Undefined marks a run that has not detected a language yet, so even a device that reports that
  // very name must get Unknown.
  EXPECT_EQ(::Localisation::LanguageForDeviceName("Undefined"), Languages::Unknown);
  EXPECT_EQ(::Localisation::LanguageForDeviceName("russian"), Languages::Unknown) << "names match exactly";
}

}  // namespace
