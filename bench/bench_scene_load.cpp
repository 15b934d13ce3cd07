// Reading a scene file with many objects: the text parsed and the objects built, for 10,000 to 160,000
// plain objects. The cost grows in proportion to the objects (the report's BigO line says O(N)); past
// the object budget of one load the building stops, and only the parse still grows with the text.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/io/json_io.h"
#include "platform/log/log.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/world.h"

namespace {

std::string SceneText(int objects) {
    nlohmann::ordered_json doc;
    doc["format_version"] = engine::kSceneFormatVersion;
    doc["objects"] = nlohmann::ordered_json::array();
    for (int i = 0; i < objects; ++i)
        doc["objects"].push_back({{"name", "Extra" + std::to_string(i)}, {"transform", {{"position", {i % 100, 0, i / 100}}}}});
    return doc.dump();
}

void BM_ParseScene(benchmark::State& state) {
    const std::string text = SceneText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        nlohmann::ordered_json doc;
        benchmark::DoNotOptimize(engine::ParseJson(text, doc, nullptr, 256 * 1024 * 1024));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseScene)->RangeMultiplier(2)->Range(10000, 160000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_LoadScene(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    const std::string text = SceneText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        nlohmann::ordered_json doc;
        engine::ParseJson(text, doc, nullptr, 256 * 1024 * 1024);
        engine::World world;
        benchmark::DoNotOptimize(engine::BuildFromDocument(world, doc, "bench", nullptr));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadScene)->RangeMultiplier(2)->Range(10000, 160000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
