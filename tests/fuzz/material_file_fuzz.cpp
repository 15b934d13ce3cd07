// Material files: whatever materials/<name>.json holds, the loader gives a material of that name
// (plain white when refused), and reads the file the same way each time.
#include <cstdint>

#include "fuzz_support.h"
#include "platform/render/material.h"
#include "platform/scene/assets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    engine::Assets::SetDir(fuzz::ScratchAssets());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteAsset("materials/FuzzMaterial.json", data, size);
    engine::MaterialLibrary first, second;
    const engine::MaterialPtr material = first.Load("FuzzMaterial");
    fuzz::Check(material != nullptr && material->name() == "FuzzMaterial", "no material of that name");
    const engine::MaterialPtr again = second.Load("FuzzMaterial");
    fuzz::Check(again->shader() == material->shader(), "a material file reads differently twice");
    const engine::Color a = material->color(), b = again->color();
    fuzz::Check(a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a, "a material's colour reads differently twice");
    return 0;
}
