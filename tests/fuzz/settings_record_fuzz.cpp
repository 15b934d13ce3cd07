// Settings records: whatever a record file holds, what is read writes back to a text that reads
// back to the same record (the same text again) without a single complaint.
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/game_setup.h"
#include "fuzz_support.h"
#include "platform/io/json_io.h"
#include "platform/scene/type_registry.h"

namespace {

// The input's first byte picks an entry by its value modulo the array size, so adding, removing or
// reordering names changes which record an existing input exercises. With these twelve, byte 14
// gives 14 % 12 = 2, "SaleData".
const char* const kRecords[] = {"Level", "MonsterSettings", "SaleData", "CameraSettings", "MovementSettings",
                                "BossDifficultySettings", "BossSettings", "Upgrade", "LevelTask", "Sound",
                                "ServicesSettings", "SoundTable"};

struct ReadOutcome {
    std::string text;
    int errors = 0;
};

ReadOutcome ReadAndWrite(const engine::TypeInfo& type, const nlohmann::ordered_json& in) {
    // The record's type is known only at run time, so its own destroy function has to be the
    // deleter of the void pointer.
    std::unique_ptr<void, std::function<void(void*)>> record(type.createRecord(), type.destroyRecord);
    engine::ReadContext read;
    read.file = "fuzz";
    engine::TypeRegistry::ReadFields(type, record.get(), in, read);
    // Deferred fixups run before the write, so whatever they set in the record is part of the text
    // compared later.
    for (auto& fixup : read.deferred) fixup();
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    engine::WriteContext write;
    engine::TypeRegistry::WriteFields(type, record.get(), out, write, /*includeDefaults=*/true);
    return {engine::DumpJson(out), read.errors};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    engine::LaunchOptions options;
    options.dataDir = fuzz::ScratchFolder().string();
    ConfigureGame(options);
    // Checked once here, because each run dereferences the lookup and calls createRecord without
    // testing either.
    for (const char* name : kRecords) {
        const engine::TypeInfo* type = engine::TypeRegistry::Find(name);
        if (!type || !type->createRecord) fuzz::Fail("a settings record type is not registered", name);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without a selector byte there is no record to pick, and size - 1 below would wrap around.
    if (size == 0) return 0;
    // The first byte picks the record; a shipped file seeds it with its own record's byte.
    const engine::TypeInfo& type = *engine::TypeRegistry::Find(kRecords[data[0] % std::size(kRecords)]);
    const std::string_view text = fuzz::AsText(data + 1, size - 1);
    nlohmann::ordered_json doc;
    if (!engine::ParseJson(text, doc)) return 0;
    // Accepts both a document with its values under "fields" and a bare object; ReadAndWrite
    // produces the bare form.
    const nlohmann::ordered_json* fields = engine::FindMember(doc, "fields");
    // Complaints from this first read are ignored, since arbitrary input may earn them; only the
    // second read must have none.
    const ReadOutcome first = ReadAndWrite(type, fields ? *fields : doc);
    nlohmann::ordered_json written;
    fuzz::Check(engine::ParseJson(first.text, written), "a written record is not valid JSON", first.text);
    const ReadOutcome second = ReadAndWrite(type, written);
    fuzz::Check(second.errors == 0, "a written record reads back with complaints", first.text);
    fuzz::Check(second.text == first.text, "a record does not read back the same", first.text + "\n----\n" + second.text);
    return 0;
}
