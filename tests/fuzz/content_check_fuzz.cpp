// The content checker on hostile content: an assets folder whose only scene is the input. The check
// never stops the program, names a file and a reason for every problem, and says the same twice.
#include <cstdint>
#include <string>

#include "app/content_check.h"
#include "app/game_setup.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    fuzz::WriteAsset("scenes/Fuzz.json", nullptr, 0);
    engine::LaunchOptions options;
    options.dataDir = fuzz::ScratchFolder().string();
    options.assetsDir = fuzz::ScratchAssets();
    ConfigureGame(options);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteAsset("scenes/Fuzz.json", data, size);
    const ContentCheckReport first = CheckContent();
    for (const ContentProblem& problem : first.problems)
        fuzz::Check(!problem.file.empty() && !problem.text.empty(), "a problem without its file or reason", problem.Line());
    const ContentCheckReport second = CheckContent();
    fuzz::Check(second.problems.size() == first.problems.size(), "the check says something else the second time");
    return 0;
}
