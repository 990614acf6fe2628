// A player's own recordings in the \Windows folder, each named for its event, replace the
// built-in sounds of a whole game: the pops, the undo, the end and the high score.
#include <fstream>

#include "resources/resource.h"
#include "tests/game/play_fixture.h"
#include "tests/game/player_taps.h"

namespace {

class LooseSounds : public PlayTest {
protected:
    // Every event's file, each a copy of the built-in pop: the device plays what it finds.
    void PutLooseFiles() {
        HRSRC resource = FindResourceW(hInstance, WAV_POP, u"WAVE");
        const char* wave = static_cast<const char*>(LockResource(LoadResource(hInstance, resource)));
        for (const char* name : {"qobl_pop.wav", "qobl_woopop.wav", "qobl_undo.wav", "qobl_end.wav",
                                 "qobl_highscore.wav", "Critical.wav"})
            std::ofstream(root / "Windows" / name, std::ios::binary).write(wave, SizeofResource(hInstance, resource));
    }
};

}  // namespace

TEST_F(LooseSounds, ReplaceTheBuiltInSoundOfEveryEventOfAGame) {
    struct Case {
        uint32_t highScoreBefore;
        std::string endSound;
    } cases[] = {{0, "qobl_highscore.wav"}, {1000, "qobl_end.wav"}};
    PutLooseFiles();
    for (const Case& c : cases) {
        styleStats.styles[Standard].highScore = c.highScoreBefore;
        // The pair of D pops and is taken back, then pops again; the ten A end the game.
        Deal({"BDDCE",
              "AAAAA",
              "AAAAA",
              "CBCBC"});
        const size_t before = headless::SoundsPlayed().size();
        TapCellAt(1, 0);
        TapCellAt(1, 0);
        SendMessageW(window, WM_COMMAND, IDM_UNDO, 0);
        TapCellAt(1, 0);
        TapCellAt(1, 0);
        TapCellAt(0, 1);
        headless::WhenIdle([] { player::TapOk(); });
        TapCellAt(0, 1);
        ASSERT_EQ(gameStatus.gameInProgress, 0) << "high score " << c.highScoreBefore;
        TapCellAt(0, 3);  // no game to play on
        const std::vector<std::string>& all = headless::SoundsPlayed();
        std::vector<std::string> played(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        for (std::string& sound : played)
            if (sound.rfind("file \\Windows\\", 0) == 0) sound.erase(0, 14);
        const std::vector<std::string> expected = {"qobl_pop.wav", "qobl_undo.wav",  "qobl_pop.wav",
                                                   "qobl_woopop.wav", c.endSound, "Critical.wav"};
        EXPECT_EQ(played, expected) << "high score " << c.highScoreBefore;
    }
}
