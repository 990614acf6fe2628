// The monkey's checks: what must hold after every tap of the records, the statistics, the Undo
// button and the saved file, and what the tap itself must have done.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>

#include "tests/game/monkey.h"

namespace monkey {

class Checker {
public:
    Checker(const MonkeyRun& run, std::filesystem::path stateFile, Coverage& coverage);

    // The first look, before any tap: a fresh game and empty statistics. The problems found,
    // one line each; empty when all is well.
    std::string First(const Records& now);
    // After a tap, with the records before it.
    std::string After(const Records& was, const Tap& tap, const Records& now);
    // The saved file is the records back to back; a selection that shows need not be saved.
    void CheckFile(const Records& now, std::ostringstream& problems) const;
    // After a failure the statistics are taken as they are, so that one fault does not hide the next.
    void TakeStatistics(const Records& now);

private:
    static void CheckRecords(const Records& now, std::ostringstream& problems);
    static void CheckShape(const Records& now, std::ostringstream& problems);
    static void CheckSelection(const Records& now, std::ostringstream& problems);
    void CheckNewGame(const Records& now, std::ostringstream& problems) const;
    void CheckStatistics(const Records& was, const Records& now, std::ostringstream& problems, bool reset) const;
    void CheckTapEffect(const Records& was, const Tap& tap, const Records& now, std::ostringstream& problems) const;

    const MonkeyRun& run;
    std::filesystem::path stateFile;
    Coverage& coverage;
    StyleRecord expected[4]{};  // the statistics of the four styles as the games played make them
    Records lastPop{};          // before the last pop that may still be taken back
    int32_t lastPopFeedIndex = 0;
    bool hasLastPop = false;
};

}  // namespace monkey
