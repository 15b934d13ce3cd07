// The JSON reader every loader goes through: any text is read or refused (never a crash, never
// nesting past the limit), and what it reads writes back to a text that reads back the same.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz_support.h"
#include "platform/io/json_io.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::AsText(data, size);
    nlohmann::ordered_json doc;
    std::string error;
    if (!engine::ParseJson(text, doc, &error)) {
        fuzz::Check(!error.empty(), "a refused text without a reason");
        return 0;
    }
    const std::string written = engine::DumpJson(doc);
    nlohmann::ordered_json again;
    fuzz::Check(engine::ParseJson(written, again, &error), "a written document does not read back", error);
    fuzz::Check(again == doc, "a document reads back differently", written.substr(0, 200));
    fuzz::Check(engine::DumpJson(again) == written, "a document writes differently the second time");
    return 0;
}
