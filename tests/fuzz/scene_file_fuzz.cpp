// Scene and template files: a document that is refused builds nothing; one that builds saves to a
// text that builds again, and from then on build and save give the same text. (The first build may
// change what it built: a randomizer picks a car model at creation and removes the others, so the
// first save is the randomized scene; the round trip must be stable from there.)
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "app/game_setup.h"
#include "fuzz_support.h"
#include "platform/io/json_io.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/world.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    engine::LaunchOptions options;
    options.dataDir = fuzz::ScratchFolder().string();
    ConfigureGame(options); // every type a shipped scene names, and the shipped assets for its templates
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::AsText(data, size);
    nlohmann::ordered_json doc;
    if (!engine::ParseJson(text, doc)) return 0;
    std::string first;
    {
        engine::World world;
        const bool built = engine::BuildFromDocument(world, doc, "fuzz", nullptr);
        if (!built) {
            fuzz::Check(world.allObjects().empty(), "a refused document built objects", text);
            return 0;
        }
        first = engine::SaveObjectsText(world.activeScene().rootObjects());
    }
    auto rebuild = [](const std::string& saved) {
        nlohmann::ordered_json again;
        fuzz::Check(engine::ParseJson(saved, again), "a saved scene is not valid JSON", saved);
        engine::World world;
        fuzz::Check(engine::BuildFromDocument(world, again, "fuzz-again", nullptr), "a saved scene does not build", saved);
        return engine::SaveObjectsText(world.activeScene().rootObjects());
    };
    const std::string second = rebuild(first);
    const std::string third = rebuild(second);
    fuzz::Check(third == second, "a scene does not save back the same", second + "\n----\n" + third);
    return 0;
}
